// The headless web view over real HTTPS against the stand-in: pages shown as
// views, every navigation offered before it loads, and the ways a load fails.
// Pages are served by the stand-in's scripted bodies on the web site's host.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/Url.h"
#include "service/Fault.h"
#include "support/Harness.h"
#include "support/WebViewProbe.h"
#include "uikit/ScreenReader.h"
#include "uikit/TextField.h"

namespace {

using krmtest::WebViewProbe;
using service::Fault;
using uikit::WebViewNavigationType;

// Every served page lives under this https origin. The failure cases compare a URL's scheme with
// "https" to decide whether the service is given anything for it.
const std::string kSite = "https://www.krm.test";

class WebViewTest : public krmtest::HarnessTest {
protected:
    // Scripts the service to answer requests for path with this body, content type and status. The
    // web view reaches it as kSite + path.
    void serve(const std::string& path, const std::string& html, const std::string& type = "text/html; charset=utf-8",
               int status = 200) {
        harness.service().setFault(path, Fault::withBody(html, type, status));
    }
    // Counts the requests the service has seen for path, ignoring the query. Tests use it to prove
    // that an address was never fetched.
    size_t fetched(const std::string& path) { return harness.service().requestCount(path); }
};

// Exercises most of what the reader handles in one page: a script and a style in the head, an
// entity and a double space, a line break, and a relative link. It also holds a POST form with a
// hidden field and a prefilled password, a GET form with a relative action and a named button, and
// a noscript block.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><title>小站</title>
<style>p { color: red }</style>
<script>alert("x"); document.write("<p>注入</p>");</script>
</head>
<body><h1>你好</h1>
<p>第一段 &amp;  更多<br>第二行</p>
<a href="next?x=1">下一页</a>
<form action="/t/form" method="post">
<input type="hidden" name="h" value="藏起来">
<input name="user" placeholder="用户名">
<input type="password" name="pw" placeholder="密码" value="abc">
<input type="submit" value="登录">
</form>
<form action="search"><input name="q" value="a b"><button name="go" value="1">搜索</button></form>
<noscript>没有脚本</noscript>
</body></html>)";

TEST_F(WebViewTest, APageShowsAsViewsAndItsScriptsAndStylesStayOut) {
    serve("/t/page", kPage);
    WebViewProbe web(harness);
    // load reports whether the load finished. On failure, kinds() prints the delegate events seen
    // so far.
    ASSERT_TRUE(web.load(kSite + "/t/page")) << web.recorder->kinds();
    // The title comes first. "&amp;" is decoded, the double space collapses to one, and <br>
    // becomes a newline. The password field shows the escaped text rather than its value "abc".
    // Noscript content shows because scripts never run.
    EXPECT_EQ(web.texts(), (std::vector<std::string>{"小站", "你好", "第一段 & 更多\n第二行", "下一页", "用户名",
                                                     "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2", "登录", "a b", "搜索",
                                                     "没有脚本"}));
    EXPECT_EQ(web.view->page().title, "小站");
    // The password field is secure; the hidden field has no view.
    auto fields = uikit::ScreenReader::viewsOfType<uikit::TextField>();
    // The three fields are user, password and q, in document order. The hidden input gets no view,
    // and the submit input is not a TextField.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_FALSE(fields[0]->secureTextEntry());
    EXPECT_TRUE(fields[1]->secureTextEntry());
    EXPECT_TRUE(uikit::ScreenReader::viewsContainingText("藏起来").empty());
    // The document.write output never appears, so the head script did not run.
    EXPECT_TRUE(uikit::ScreenReader::viewsContainingText("注入").empty());
    EXPECT_TRUE(uikit::ScreenReader::viewsContainingText("color").empty());
    // Everything lies on screen in the web view's width.
    for (const auto& f : fields) {
        // Each field's frame must stay inside the 320 by 480 window.
        auto r = f->frameInWindow();
        EXPECT_GE(r.origin.x, 0);
        EXPECT_LE(r.origin.x + r.size.width, 320);
        EXPECT_LE(r.origin.y + r.size.height, 480);
    }
}

TEST_F(WebViewTest, EachLinkFormAndRedirectIsOfferedWithItsKindBeforeItLoads) {
    serve("/t/page", kPage);
    harness.service().setFault("/t/next", Fault::redirect("/t/final#part", 302));
    serve("/t/final", "<p>终点</p>");
    serve("/t/form", "<p>收到</p>");
    serve("/t/search", "<p>结果</p>");
    WebViewProbe web(harness);
    // What the stand-in had seen of an address when it was offered: nothing yet.
    std::vector<size_t> seenAtOffer;
    // Allows every offer, and records how often the service had already fetched that path at the
    // moment of the offer.
    web.recorder->allow = [&](const uikit::WebRequest& r) {
        // Only the path is counted, so "/t/next?x=1" and "/t/final#part" are looked up as
        // "/t/next" and "/t/final".
        seenAtOffer.push_back(harness.service().requestCount(net::parseUrl(r.url).path));
        return true;
    };
    ASSERT_TRUE(web.load(kSite + "/t/page"));
    // Taps the link found by its text and waits for the load it starts.
    ASSERT_TRUE(web.tapAndWait("下一页"));
    EXPECT_TRUE(web.shows("终点"));
    ASSERT_TRUE(web.load(kSite + "/t/page"));
    // Finds the field by its placeholder.
    ASSERT_TRUE(web.type("用户名", "小明"));
    ASSERT_TRUE(web.tapAndWait("登录"));
    EXPECT_TRUE(web.shows("收到"));
    ASSERT_TRUE(web.load(kSite + "/t/page"));
    ASSERT_TRUE(web.tapAndWait("搜索"));

    struct Expected {
        WebViewNavigationType type;
        std::string method, url;
    };
    // Six loads produce seven offers. The redirect target is offered as Other inside the load
    // started by the link, with its fragment kept. The link and both form actions resolve against
    // /t/page. The GET form puts its fields in the query, with the space as %20, and includes the
    // named button's go=1.
    const std::vector<Expected> expected = {
        {WebViewNavigationType::Other, "GET", kSite + "/t/page"},
        {WebViewNavigationType::LinkClicked, "GET", kSite + "/t/next?x=1"},
        {WebViewNavigationType::Other, "GET", kSite + "/t/final#part"},
        {WebViewNavigationType::Other, "GET", kSite + "/t/page"},
        {WebViewNavigationType::FormSubmitted, "POST", kSite + "/t/form"},
        {WebViewNavigationType::Other, "GET", kSite + "/t/page"},
        {WebViewNavigationType::FormSubmitted, "GET", kSite + "/t/search?q=a%20b&go=1"},
    };
    const auto offers = web.recorder->offers();
    ASSERT_EQ(offers.size(), expected.size()) << web.recorder->kinds();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(offers[i].type, expected[i].type) << i;
        EXPECT_EQ(offers[i].request.method, expected[i].method) << i;
        EXPECT_EQ(offers[i].request.url, expected[i].url) << i;
    }
    // Each offer comes before its fetch. /t/page was fetched 0 times at its first offer, 1 time at
    // its second and 2 times at its third. Every other address shows 0.
    EXPECT_EQ(seenAtOffer, (std::vector<size_t>{0, 0, 0, 1, 0, 2, 0}));
    // The form went with its hidden field, the typed text and the password's value; the unnamed button adds nothing.
    const std::vector<std::pair<std::string, std::string>> form = {{"h", "藏起来"}, {"user", "小明"}, {"pw", "abc"}};
    // The fields follow document order, and the submit input has no name.
    EXPECT_EQ(offers[4].request.form, form);
    auto posted = harness.service().lastRequest("/t/form");
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.field("user"), "小明");
    EXPECT_EQ(posted.field("h"), "藏起来");
    // The button that submitted the search form adds its name and value.
    EXPECT_EQ(harness.service().lastRequest("/t/search").field("go"), "1");
    // Every load started, then finished.
    EXPECT_EQ(web.recorder->count("start"), 6u);
    EXPECT_EQ(web.recorder->count("finish"), 6u);
    EXPECT_EQ(web.recorder->count("fail"), 0u);
}

TEST_F(WebViewTest, ARefusedNavigationLoadsNothingAndARefusedRedirectFailsWithFrameLoadInterrupted) {
    serve("/t/page", kPage);
    harness.service().setFault("/t/hop", Fault::redirect(kSite + "/sns/x/callback?code=1", 302));
    WebViewProbe web(harness);
    // Refuses any address containing "callback" or "next". This covers a direct load, a tapped
    // link and a redirect target.
    web.recorder->allow = [](const uikit::WebRequest& r) {
        return r.url.find("callback") == std::string::npos && r.url.find("next") == std::string::npos;
    };
    // Refused outside a load: nothing happens, nothing is fetched.
    web.view->loadRequest(kSite + "/sns/x/callback");
    EXPECT_EQ(web.recorder->kinds(), "offer");
    EXPECT_FALSE(web.view->isLoading());
    ASSERT_TRUE(web.load(kSite + "/t/page"));
    ASSERT_TRUE(web.tap("下一页"));
    // Runs pending work, so a load would have started here had the link been allowed.
    harness.drain();
    // The events are the refused direct load's offer, the page's offer, start and finish, and then
    // the refused link's offer with no start.
    EXPECT_EQ(web.recorder->kinds(), "offer offer start finish offer");
    EXPECT_TRUE(web.shows("你好")) << "the page stays";
    // Refused during a load: the load ends with WebKitErrorDomain 102.
    web.recorder->events.clear();
    ASSERT_FALSE(web.load(kSite + "/t/hop"));
    EXPECT_EQ(web.recorder->kinds(), "offer start offer fail");
    EXPECT_EQ(web.recorder->events.back().error.domain, "WebKitErrorDomain");
    EXPECT_EQ(web.recorder->events.back().error.code, 102);
    // events[2] is the second offer, the redirect target with its query, which was refused.
    EXPECT_EQ(web.recorder->events[2].request.url, kSite + "/sns/x/callback?code=1");
    // The path is counted without its query, so this covers the refused redirect target.
    EXPECT_EQ(fetched("/sns/x/callback"), 0u);
    EXPECT_EQ(fetched("/t/next"), 0u);
    EXPECT_TRUE(web.shows("你好")) << "the shown page stays";
}

TEST_F(WebViewTest, AFailedLoadSaysWhyAndFetchesNothingItMayNot) {
    struct Case {
        const char* name;
        std::string url;
        Fault fault;         // served at the URL's path (none for "")
        std::string domain;  // of the did-fail
        int code;
        std::string offeredLast;  // the redirect target, offered before the failure ("" = none)
        std::string neverFetched;
    };
    // Drop(0) cuts the connection, and the 2 << 20 body is 2,097,152 bytes. The scheme change and
    // the https-to-http redirect are offered before failing, and /t/plain is never fetched. The
    // javascript: and file: addresses fail with code 101 without any request.
    const std::vector<Case> cases = {
        {"dropped connection", kSite + "/t/drop", Fault::drop(0), "NetworkRequestErrorDomain", 1, "", ""},
        {"2 MB page", kSite + "/t/big", Fault::withBody(std::string(2 << 20, 'x'), "text/html"),
         "NetworkRequestErrorDomain", 15, "", ""},
        {"redirect without Location", kSite + "/t/noloc", Fault::withBody("", "text/html", 302),
         "NetworkRequestErrorDomain", 13, "", ""},
        {"redirect to another scheme", kSite + "/t/app", Fault::redirect("krmmv://play?id=1", 302), "WebKitErrorDomain",
         101, "krmmv://play?id=1", ""},
        {"redirect from https to http", kSite + "/t/down", Fault::redirect("http://www.krm.test/t/plain", 302),
         "NetworkRequestErrorDomain", 9, "http://www.krm.test/t/plain", "/t/plain"},
        {"script address", "javascript:alert(1)", Fault{}, "WebKitErrorDomain", 101, "", ""},
        {"file address", "file:///etc/passwd", Fault{}, "WebKitErrorDomain", 101, "", "/etc/passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = net::parseUrl(c.url).path;
        // Only https addresses get a scripted answer. The javascript: and file: cases have no path
        // on the service, and their empty Fault is unused.
        const bool served = net::urlScheme(c.url) == "https";
        if (served) harness.service().setFault(path, c.fault);
        // /t/plain is served every round so that a fetch would succeed and be counted. The
        // https-to-http case checks that it stays at 0.
        serve("/t/plain", "<p>明文</p>");
        WebViewProbe web(harness);
        // This total over all paths is compared afterwards for the unserved schemes.
        const size_t requestsBefore = harness.service().requestCount();
        EXPECT_FALSE(web.load(c.url));
        ASSERT_EQ(web.recorder->events.back().kind, "fail") << web.recorder->kinds();
        EXPECT_EQ(web.recorder->events.back().error.domain, c.domain);
        EXPECT_EQ(web.recorder->events.back().error.code, c.code);
        EXPECT_FALSE(web.view->isLoading());
        const auto offers = web.recorder->offers();
        // The first offer is always the loaded address itself, even when the load then fails
        // without a request.
        EXPECT_EQ(offers.front().request.url, c.url) << "the address was offered first";
        if (!c.offeredLast.empty()) {
            ASSERT_EQ(offers.size(), 2u);
            EXPECT_EQ(offers.back().request.url, c.offeredLast);
        }
        if (!c.neverFetched.empty()) {
            EXPECT_EQ(fetched(c.neverFetched), 0u);
        }
        if (!served) {
            EXPECT_EQ(harness.service().requestCount(), requestsBefore) << "nothing was fetched";
        }
        // Clears the faults and the UI state, so each case starts with a fresh service script and
        // a fresh view.
        harness.service().clearFaults();
        uikit::resetForTests();
    }
}

TEST_F(WebViewTest, AfterStopLoadingOrWithTheDelegateGoneNothingMoreIsReported) {
    // The service keeps the request unanswered until releaseHeld.
    harness.service().setFault("/t/slow", Fault::hold());
    WebViewProbe web(harness);
    auto settled = [&] {
        // The held answer went out and whatever it brought has reached the loop.
        EXPECT_TRUE(harness.runUntil([&] { return harness.service().inFlight() == 0; }));
        // The predicate never holds, so the loop runs for the whole 0.2 limit and gives late
        // callbacks time to arrive.
        harness.runUntil([] { return false; }, 0.2);
        harness.drain();
    };

    web.view->loadRequest(kSite + "/t/slow");
    ASSERT_TRUE(harness.waitForServiceRequests("/t/slow", 1));
    // Stops after the request has reached the service, while its answer is still held.
    web.view->stopLoading();
    EXPECT_FALSE(web.view->isLoading());
    harness.service().releaseHeld();
    settled();
    // Neither finish nor fail follows the stop, even though the held answer was then sent.
    EXPECT_EQ(web.recorder->kinds(), "offer start");

    // Without a delegate the page still loads; nobody hears of it.
    harness.service().setFault("/t/slow2", Fault::hold());
    web.view->loadRequest(kSite + "/t/slow2");
    ASSERT_TRUE(harness.waitForServiceRequests("/t/slow2", 1));
    web.recorder->events.clear();
    // The delegate is removed after the events are cleared and while the answer is held.
    web.view->setDelegate(nullptr);
    harness.service().releaseHeld();
    // The load still completes without a delegate, which shows the page loads but reports nothing.
    EXPECT_TRUE(harness.runUntil([&] { return !web.view->isLoading(); }));
    EXPECT_TRUE(web.recorder->events.empty()) << web.recorder->kinds();

    // A view that goes away mid-load is not called back either.
    harness.service().setFault("/t/slow", Fault::hold());
    // Observes whether the view is destroyed once the probe drops it.
    std::weak_ptr<uikit::WebView> gone = web.view;
    web.view->setDelegate(web.recorder);
    web.view->loadRequest(kSite + "/t/slow");
    // Waits for 2 because the first /t/slow load already counted once.
    ASSERT_TRUE(harness.waitForServiceRequests("/t/slow", 2));
    web.view->removeFromSuperview();
    // Once the view is removed from its superview and the probe lets go, expired() shows that
    // nothing else keeps it alive.
    web.view.reset();
    EXPECT_TRUE(gone.expired());
    web.recorder->events.clear();
    harness.service().releaseHeld();
    settled();
    EXPECT_TRUE(web.recorder->events.empty()) << web.recorder->kinds();
}

TEST_F(WebViewTest, APageItCannotFullyReadShowsWhatItCould) {
    struct Case {
        const char* name;
        std::string body;
        std::string type;
        std::vector<std::string> texts;
    };
    // Every case must still load. Unclosed blocks end at the next one, a lone "<" and unknown
    // entities stay as written, and both numeric forms of the same reference decode alike. The
    // unquoted value shows instead of its placeholder. The blank line in plain text yields two
    // texts, and the picture and the empty page yield none.
    const std::vector<Case> cases = {
        {"no body, unclosed blocks", "<title>T</title><p>一<p>二<a href=x>链", "text/html", {"T", "一", "二", "链"}},
        {"form without fields", "<form action=/x><p>空表单</form>", "text/html", {"空表单"}},
        {"stray brackets and entities", "a < b &lt; c &#x4E2D;&#20013; &bogus; &#xZZ; &#0;", "text/html",
         {"a < b < c 中中 &bogus; &#xZZ; \xEF\xBF\xBD"}},
        {"tag cut off at the end", "<p>文字</p><a href=\"x", "text/html", {"文字"}},
        {"script never closed", "<p>前</p><script>document.write('x')", "text/html", {"前"}},
        {"comment never closed", "<p>前</p><!-- <p>后</p>", "text/html", {"前"}},
        {"unquoted attributes", "<input name=q value=你好 placeholder=搜>", "text/html", {"你好"}},
        {"plain text", "第一行\n\n第二行\n", "text/plain; charset=utf-8", {"第一行", "第二行"}},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "image/png", {}},
        {"empty page", "", "text/html", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve("/t/odd", c.body, c.type);
        WebViewProbe web(harness);
        ASSERT_TRUE(web.load(kSite + "/t/odd")) << web.recorder->kinds();
        EXPECT_EQ(web.texts(), c.texts);
        // Clears the UI before the next case's probe is built.
        uikit::resetForTests();
    }
}

// Pages as large as the view takes, of the shapes a hostile page uses against
// a reader: each is read whole, and what it holds is read as on any page.
TEST_F(WebViewTest, APageAsLargeAsTheLimitIsReadWholeWhateverItsShape) {
    // Every body below is kept within this size, so none is refused for being too large.
    const size_t limit = static_cast<size_t>(uikit::WebView::kMaxPageBytes);
    // Distinct attribute names ("x0", "x1"...) filling the tag up to the limit.
    auto attributes = [](size_t bytes) {
        std::string s;
        // attributes(10) builds " x0 x1 x2" (9 bytes), then adds " x3" to reach 12. The result
        // reaches the target and overshoots by at most one token.
        for (size_t n = 0; s.size() < bytes; ++n) s += " x" + std::to_string(n);
        return s;
    };
    std::string words;
    while (words.size() < limit - 100) words += "很长的文字 and words ";
    // Drops the trailing space, so the expected text matches the shown item exactly.
    words.pop_back();
    // A run of bare '&' with no ';' anywhere inside it.
    const std::string ampersands(limit - 20, '&');

    struct Case {
        const char* name;
        std::string body;
        std::function<void(const uikit::HtmlPage&)> check;
    };
    const std::vector<Case> cases = {
        {"one tag with a hundred thousand attributes, a repeated name's first value kept",
         "<form action=/t/form method=post><input name=user" + attributes(limit - 200) +
             " name=other placeholder=账号 type=password placeholder=x></form>",
         [](const uikit::HtmlPage& page) {
             // Thousands of attributes come before name=other, type and the second placeholder,
             // yet each is still read. The first name and placeholder win over the repeated ones.
             ASSERT_EQ(page.items.size(), 1u);
             EXPECT_EQ(page.items[0].inputType, "password");
             EXPECT_EQ(page.items[0].name, "user");
             EXPECT_EQ(page.items[0].placeholder, "账号");
         }},
        {"a megabyte of '&' with no ';', a reference after it",
         "<p>" + ampersands + "&amp;&#x4E2D;</p>",
         [&](const uikit::HtmlPage& page) {
             ASSERT_EQ(page.items.size(), 1u);
             // The bare '&' run stays literal. The "&amp;" and "&#x4E2D;" after it still decode to
             // "&" and "中".
             EXPECT_EQ(page.items[0].text, ampersands + "&中");
         }},
        {"markup nested a hundred thousand deep",
         [&] {
             // Each pass adds one div, span and b, all left unclosed, and the text sits at the
             // bottom.
             std::string s;
             while (s.size() < limit - 100) s += "<div><span class=x><b>";
             return s + "深处";
         }(),
         [](const uikit::HtmlPage& page) {
             ASSERT_EQ(page.items.size(), 1u);
             EXPECT_EQ(page.items[0].text, "深处");
         }},
        {"one block of text", "<p>" + words,
         [&](const uikit::HtmlPage& page) {
             ASSERT_EQ(page.items.size(), 1u);
             // The <p> is never closed, so the whole text is one item.
             EXPECT_EQ(page.items[0].text, words);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure each case fits the limit before serving it.
        ASSERT_LE(c.body.size(), limit);
        serve("/t/large", c.body);
        WebViewProbe web(harness);
        ASSERT_TRUE(web.load(kSite + "/t/large")) << web.recorder->kinds();
        // Checks the parsed page model rather than the views built from it.
        c.check(web.view->page());
        uikit::resetForTests();
    }
}

}  // namespace
