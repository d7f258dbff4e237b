// Linking the networks on the share login page, over HTTPS against the
// stand-in's login pages: the follow question after a Sina Weibo link, the
// Tencent Weibo redirects, the close button and the unlinks.

#include <gtest/gtest.h>

#include <set>

#include "base/NotificationCenter.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "service/Fault.h"
#include "sharing/ShareAuthStore.h"
#include "sharing/ShareLoginViewController.h"
#include "sharing/ShareUtil.h"
#include "support/Harness.h"
#include "ui/CueBackground.h"
#include "uikit/Button.h"
#include "uikit/Finger.h"
#include "uikit/Keyboard.h"
#include "uikit/ScreenReader.h"
#include "uikit/TextField.h"
#include "uikit/UIKit.h"
#include "uikit/WebView.h"
#include "uikit/Window.h"

using namespace uikit;

namespace {

// Puts a fresh window with a host controller on screen and counts each switch-status notification
// in changes. Its helpers act as a person would: typing into fields, tapping buttons and images,
// and reading the screen text.
class ShareLinkingTest : public krmtest::HarnessTest {
protected:
    // Resets the UI kit and the shared cue background before building the window, so nothing
    // presented by an earlier test is still up.
    void SetUp() override {
        uikit::resetForTests();
        CueBackground::resetSharedInstance();
        window = std::make_shared<Window>();
        host = std::make_shared<ViewController>();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        // The observer only counts; tests zero changes themselves before each case. The token is
        // kept so TearDown can drop the observer.
        observer = base::NotificationCenter::defaultCenter().addObserver(
            ShareUtil::kChangeSwitchStatusNotification, [this](const base::Notification&) { ++changes; });
    }
    // The observer is dropped first, so no notification sent during teardown reaches this fixture;
    // the window is hidden before the resets.
    void TearDown() override {
        observer.reset();
        window->setHidden(true);
        CueBackground::resetSharedInstance();
        uikit::resetForTests();
    }
    // Presents the login page without animation and drains the harness, so the page is in place
    // before the test acts. type picks the network; isShip, per the tests' own comments, marks a
    // page asked for from the More menu.
    std::shared_ptr<ShareLoginViewController> openPage(int type, bool isShip = false) {
        page = std::make_shared<ShareLoginViewController>();
        page->setType(type);
        page->setIsShip(isShip);
        host->presentViewController(page, false);
        harness.drain();
        return page;
    }
    // True only while this page is what the host presents; a closed page makes it false.
    bool pageShown() const { return host->presentedViewController() == page; }
    // Takes the last web view on screen, or null when there is none.
    std::shared_ptr<WebView> webView() {
        auto views = ScreenReader::viewsOfClass("UIWebView");
        return views.empty() ? nullptr : std::dynamic_pointer_cast<WebView>(views.back());
    }
    // A person at the network's login page: name, password, then the button.
    bool fill(const std::string& network, size_t account, const std::string& button = "授权") {
        // Waits for the page to finish loading with a status before typing. It returns false if
        // there is no web view, the load never settles, or a field or button is missing, so
        // callers can ASSERT on it.
        auto web = webView();
        if (!web || !harness.runUntil([&] { return !web->isLoading() && web->pageStatus() > 0; })) return false;
        // Credentials come from the harness by network and index, so accounts 0 and 1 log in as
        // two different users.
        const base::Value a = harness.socialAccount(network, account);
        return type("用户名", a.stringValue("user")) && type("密码", a.stringValue("password")) && tap(button);
    }
    // Types into the first text field that shows the placeholder; a non-field view with the same
    // text is passed over.
    static bool type(const std::string& placeholder, const std::string& text) {
        for (auto& v : ScreenReader::viewsWithText(placeholder))
            if (auto field = std::dynamic_pointer_cast<TextField>(v)) return Finger::tap(field) && Keyboard::type(text);
        return false;
    }
    // Walks up from each view that shows the title to its nearest enclosing button, so a title
    // label inside a button still reaches the button.
    static bool tap(const std::string& title) {
        for (auto& v : ScreenReader::viewsWithText(title))
            for (auto p = v; p; p = p->superview())
                if (auto b = std::dynamic_pointer_cast<Button>(p)) return Finger::tap(b);
        return false;
    }
    static bool shows(const std::string& text) { return ScreenReader::screenTextJoined().find(text) != std::string::npos; }
    // The ASSERT returns from this helper only, so the calling test still goes on after a missing
    // image is reported.
    static void tapImage(const std::string& image) {
        auto views = ScreenReader::viewsWithImage(image);
        ASSERT_FALSE(views.empty()) << image;
        Finger::tap(views.back());
    }
    // Counts the follow steps in the social log. Tests compare against a count taken beforehand,
    // since the log persists across a test's cases.
    size_t follows() {
        size_t n = 0;
        for (const auto& e : harness.service().social().log()) n += e.step == "follow";
        return n;
    }
    // Synchronizes first so the file holds what is in memory, then returns the raw text for
    // searching.
    static std::string defaultsText() {
        base::UserDefaults::standard().synchronize();
        return krmtest::readFile(base::UserDefaults::standard().filePath());
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> host;
    std::shared_ptr<ShareLoginViewController> page;
    base::NotificationCenter::ObserverToken observer;
    int changes = 0;
};

// Account 0 is asked on its first link only; linking it again shows just the tip, and account 1 is
// asked again. The asked-ids key therefore ends with 2 entries, and declining sends no follow.
TEST_F(ShareLinkingTest, ASinaWeiboLinkAsksToFollowOncePerAccount) {
    auto& defaults = base::UserDefaults::standard();
    struct Case {
        size_t account;
        bool asked;
    } cases[] = {{0, true}, {0, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        changes = 0;
        openPage(ShareUtil::kSina);
        ASSERT_TRUE(fill("sina", c.account));
        ASSERT_TRUE(harness.runUntil([&] { return changes > 0; }));
        EXPECT_TRUE(defaults.boolForKey("SNS_SET_SINA"));
        EXPECT_TRUE(defaults.exists("SNS_SET_SINA_APPKEY") && defaults.exists("SNS_SET_SINA_SECRET"));
        // Without the question, the tip is already on screen when the change notification arrives.
        if (!c.asked) { EXPECT_TRUE(shows("授权成功")) << "the tip"; }
        // By 0.3 s the question has shown, if it is going to.
        harness.advance(0.3);
        EXPECT_EQ(shows("授权成功，即刻关注澜声坊官方微博?"), c.asked);
        if (c.asked) {
            tapImage("Alert_Cancel");  // no follow: the page closes half a second after the question
            harness.advance(2);
        } else {
            EXPECT_TRUE(pageShown());
            harness.advance(1.2);  // closing starts at half a second
        }
        EXPECT_FALSE(pageShown());
    }
    EXPECT_EQ(defaults.objectForKey(ShareUtil::kShipMeSinaUserIdsKey).size(), 2u);
    EXPECT_EQ(follows(), 0u);
    // No token in the user defaults.
    for (const auto& t : harness.service().social().tokens(service::Network::Sina))
        EXPECT_EQ(defaultsText().find(t.token), std::string::npos);
}

// With isShip the follow goes out right after linking. The test then reads the logged follow's
// fields: the official uid, the screen name, and an access token of any value.
TEST_F(ShareLinkingTest, FollowingTheOfficialAccountReachesTheNetwork) {
    // Asked from the More menu: the follow goes at once, without the question.
    openPage(ShareUtil::kSina, true);
    ASSERT_TRUE(fill("sina", 0));
    ASSERT_TRUE(harness.runUntil([&] { return follows() == 1; }));
    EXPECT_FALSE(shows("授权成功，即刻关注澜声坊官方微博?"));
    const auto log = harness.service().social().log();
    const auto& follow = log.back();
    // Returns the first value for the key, or "(absent)", so a missing field differs from an empty
    // one.
    auto field = [&](const std::string& k) {
        for (const auto& [key, v] : follow.fields)
            if (key == k) return v;
        return std::string("(absent)");
    };
    EXPECT_EQ(field("uid"), ShareConfig::sinaOfficialUserId());
    EXPECT_EQ(field("screen_name"), "澜声坊");
    EXPECT_NE(field("access_token"), "(absent)");
    ASSERT_TRUE(harness.runUntil([&] { return shows("关注成功"); }));
    harness.advance(1.2);
    EXPECT_FALSE(pageShown());
}

// Each error code is scripted as the follow's answer. 20506 and 20003 show their tip and close the
// page; 20019 shows its tip but the page stays until the close button. Only the case's own tip may
// show.
TEST_F(ShareLinkingTest, AFollowTheNetworkRefusesFromTheMoreMenuIsTold) {
    struct Case {
        const char* code;  // the network's error_code
        const char* tip;
        bool closes;
    } cases[] = {
        {"20506", "您已经关注澜声坊", true},
        {"20003", "未成功关注澜声坊", true},
        {"20019", "请不要重复分享", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(harness.service().social().script(service::Network::Sina, "follow", "error", {c.code}));
        // follows() counts the whole log, so the wait is for one more than before.
        const size_t before = follows();
        openPage(ShareUtil::kSina, true);
        ASSERT_TRUE(fill("sina", 0));
        ASSERT_TRUE(harness.runUntil([&] { return follows() == before + 1; }));
        ASSERT_TRUE(harness.runUntil([&] { return shows(c.tip); }));
        for (const char* tip : {"您已经关注澜声坊", "未成功关注澜声坊", "请不要重复分享", "关注成功"})
            EXPECT_EQ(shows(tip), std::string(tip) == c.tip) << tip;
        harness.advance(1.2);
        EXPECT_EQ(pageShown(), !c.closes);
        if (pageShown()) {
            tapImage("close_btn_src_normal.png");
            harness.advance(1);
            EXPECT_FALSE(pageShown()) << "the close button closes the page";
        }
    }
}

// A follow confirmed at the question and refused by the network closes the page quietly. The loop
// steps 20 ms at a time, so even a briefly shown tip would be caught.
TEST_F(ShareLinkingTest, AFollowConfirmedAtTheQuestionThatTheNetworkRefusesClosesThePageWithoutATip) {
    ASSERT_TRUE(harness.service().social().script(service::Network::Sina, "follow", "error", {"20003"}));
    openPage(ShareUtil::kSina);
    ASSERT_TRUE(fill("sina", 0));
    ASSERT_TRUE(harness.runUntil([&] { return changes > 0; }));
    harness.advance(0.3);
    ASSERT_TRUE(shows("授权成功，即刻关注澜声坊官方微博?"));
    tapImage("Alert_Sure_Green");
    harness.advance(1);
    ASSERT_TRUE(harness.runUntil([&] { return follows() == 1; }));
    bool told = false;
    EXPECT_TRUE(harness.runUntil([&] {
        harness.advance(0.02);
        told = told || shows("未成功关注澜声坊");
        return !pageShown();
    }));
    EXPECT_FALSE(told);
}

// Each case sets the origin and the network's answer: drop, server-error, success under another
// screen name, error 20019, or a held reply. The page either closes by itself within 3 s or waits
// for the close button, and the tips seen must be exactly the case's tip or none.
TEST_F(ShareLinkingTest, EveryFollowOutcomeLeavesThePageClosedOrClosable) {
    struct Case {
        bool isShip;  // asked from the More menu: no question
        std::vector<std::string> follow;  // the network's answer to the follow
        const char* tip;                  // none: no tip
        bool closesItself;
    } cases[] = {
        {false, {"drop"}, nullptr, true},
        {false, {"server-error"}, nullptr, true},
        {false, {"success", "screen_name=另一个名字"}, "关注成功", true},
        {false, {"error", "20019"}, "请不要重复分享", false},
        {false, {"hold"}, nullptr, false},
        {true, {"drop"}, "未成功关注澜声坊", true},
        {true, {"server-error"}, "未成功关注澜声坊", true},
        {true, {"success", "screen_name=另一个名字"}, "关注成功", true},
    };
    const char* tips[] = {"关注成功", "未成功关注澜声坊", "您已经关注澜声坊", "请不要重复分享", "授权失败"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.isShip ? "asked from the More menu, " : "at the question, ") + c.follow[0]);
        // Clears the asked-ids record, so account 0 is asked the question again in every case.
        base::UserDefaults::standard().removeObjectForKey(ShareUtil::kShipMeSinaUserIdsKey);
        // The elements after the outcome name are passed on as its arguments, such as
        // screen_name=… for a success.
        harness.nextSocialOutcome("sina", "follow", c.follow[0], {c.follow.begin() + 1, c.follow.end()});
        const size_t before = follows();
        openPage(ShareUtil::kSina, c.isShip);
        ASSERT_TRUE(fill("sina", 0));
        if (!c.isShip) {
            ASSERT_TRUE(harness.runUntil([&] { return shows("授权成功，即刻关注澜声坊官方微博?"); }));
            tapImage("Alert_Sure_Green");
            harness.advance(0.5);  // the question fades before it acts
        }
        ASSERT_TRUE(harness.runUntil([&] { return follows() == before + 1; }));
        std::set<std::string> seen;
        auto look = [&] {
            for (const char* tip : tips)
                if (shows(tip)) seen.insert(tip);
        };
        if (c.closesItself) {
            EXPECT_TRUE(harness.runUntil(
                [&] {
                    harness.advance(0.02);
                    look();
                    return !pageShown();
                },
                3))
                << "the page stays";
        } else {
            // With no tip to wait for it just runs 0.5 s. Its result is unchecked because look()
            // and the close-button check do the checking.
            harness.runUntil([&] { return c.tip && shows(c.tip); }, c.tip ? 3 : 0.5);
            look();
            harness.advance(2);
            EXPECT_TRUE(pageShown());
            tapImage("close_btn_src_normal.png");
            harness.advance(1);
            EXPECT_FALSE(pageShown()) << "the close button closes the page";
        }
        EXPECT_EQ(seen, c.tip ? std::set<std::string>{c.tip} : std::set<std::string>{});
        // A page still up is dismissed so the next case presents afresh. A held reply is released
        // and given 3 s to land before the next case.
        if (pageShown()) host->dismissViewController(false);  // for the next case
        harness.service().releaseHeld();
        harness.advance(3);
    }
}

// While the follow reply is held, no share indicator shows, and after 31 s there is no share
// time-out tip and the page stays. Only after the release does the follow's success tip show and
// the page close.
TEST_F(ShareLinkingTest, AFollowShowsNoShareIndicatorAndNoShareTimeOut) {
    harness.nextSocialOutcome("sina", "follow", "hold");
    openPage(ShareUtil::kSina, true);
    ASSERT_TRUE(fill("sina", 0));
    ASSERT_TRUE(harness.runUntil([&] { return follows() == 1; }));
    harness.runUntil([] { return false; }, 0.2);
    EXPECT_FALSE(shows("分享中"));
    harness.advance(31);
    EXPECT_FALSE(shows("网络连接超时, 分享失败!"));
    EXPECT_TRUE(pageShown());
    harness.service().releaseHeld();
    ASSERT_TRUE(harness.runUntil([&] { return shows("关注成功"); }));
    harness.advance(1.2);
    EXPECT_FALSE(pageShown());
}

// tencentRedirect accepts only the configured address over https with the same path. A fragment
// with token, openid and openkey is a complete login, and an empty openkey is a login that is
// incomplete. An error or code query is a refusal, and another host, path or plain http is an
// ordinary load.
TEST_F(ShareLinkingTest, TencentWeiboRedirectsAreTakenOnlyAtTheConfiguredAddress) {
    const std::string home = "https://www.krm.test/";
    using Kind = ShareUtil::TencentRedirect::Kind;
    struct Case {
        std::string url;
        Kind kind;
        bool complete;
    } cases[] = {
        {home + "#access_token=T&expires_in=600&openid=O&openkey=K", Kind::Login, true},
        {home + "#access_token=T&expires_in=600&openid=O&openkey=", Kind::Login, false},
        {home + "?error=access_denied&error_code=100", Kind::Refusal, false},
        {home + "?state=1", Kind::Load, false},
        {home + "?code=abc", Kind::Refusal, false},
        {"https://evil.test/#access_token=T&openid=O&openkey=K", Kind::Load, false},
        {"https://www.krm.test/other#access_token=T&openid=O&openkey=K", Kind::Load, false},
        {"http://www.krm.test/#access_token=T&openid=O&openkey=K", Kind::Load, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto r = ShareUtil::tencentRedirect(c.url, home);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.complete(), c.complete);
    }
    // The token is percent-decoded: a%20b becomes "a b".
    EXPECT_EQ(ShareUtil::tencentRedirect(home + "#access_token=a%20b&openid=O&openkey=K", home).accessToken, "a b");

    // Through the stand-in's page: linked, "授权成功", closed half a second later.
    openPage(ShareUtil::kTencent);
    ASSERT_TRUE(fill("tencent", 0));
    ASSERT_TRUE(harness.runUntil([&] { return changes > 0; }));
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("SNS_SET_QWEIBO"));
    EXPECT_TRUE(shows("授权成功"));
    EXPECT_TRUE(ShareAuthStore::tencent()->get("TOKEN"));
    EXPECT_TRUE(pageShown());
    harness.advance(1.2);
    EXPECT_FALSE(pageShown());
    // Its unlink removes the stored login; Qzone's keeps its values.
    auto tencent = ShareUtil::initWithDelegate(host, ShareUtil::kTencent);
    tencent->logout();
    EXPECT_FALSE(ShareAuthStore::tencent()->get("TOKEN"));
    EXPECT_FALSE(base::UserDefaults::standard().exists("SNS_SET_QWEIBO"));
    ShareAuthStore::qzone()->set("TOKEN", "kept");
    // Sets the Qzone marker so its logout has something to remove.
    ShareUtil::setLinkMarkers(ShareUtil::kQzone, true);
    ShareUtil::initWithDelegate(host, ShareUtil::kQzone)->logout();
    EXPECT_FALSE(base::UserDefaults::standard().exists("SNS_SET_QZONE"));
    EXPECT_EQ(ShareAuthStore::qzone()->get("TOKEN"), "kept");
}

// A lifetime is read as the other networks' are: whole seconds, short of absurd.
TEST_F(ShareLinkingTest, ATencentWeiboRedirectWithAnUnusableTokenOrLifetimeIsAFailedLinkThatStoresNothing) {
    // Each case redirects the grant with a bad token or lifetime. The token is oversized or holds
    // an encoded CR LF; the lifetime is oversized, holds CR LF, is not a number, negative, zero,
    // in exponent form, empty, or 13 digits. Each must be a failed link: the failure tip, no
    // marker and nothing stored.
    const std::string home = "https://www.krm.test/";
    const std::pair<std::string, std::string> cases[] = {
        {std::string(60 * 1024, 't'), "600"}, {"t%0D%0AX-Injected:%201", "600"},
        {"T", std::string(60 * 1024, 'x')},   {"T", "1%0D%0A2"},
        {"T", "nan"},                         {"T", "-600"},
        {"T", "0"},                           {"T", "1e9"},
        {"T", ""},                            {"T", "9999999999999"},
    };
    for (const auto& [token, lifetime] : cases) {
        SCOPED_TRACE(token.substr(0, 16) + " " + lifetime.substr(0, 16));
        changes = 0;
        // The fault makes /oauth/grant answer with a 302 to the configured address carrying the
        // case's values; it is cleared at the end of each case.
        harness.service().setFault(
            "/oauth/grant", service::Fault::redirect(home + "#access_token=" + token + "&expires_in=" + lifetime +
                                                         "&openid=O&openkey=K",
                                                     302));
        openPage(ShareUtil::kTencent);
        ASSERT_TRUE(fill("tencent", 0));
        ASSERT_TRUE(harness.runUntil([&] { return changes > 0; }));
        EXPECT_TRUE(shows("授权失败"));
        EXPECT_FALSE(shows("授权成功"));
        EXPECT_FALSE(base::UserDefaults::standard().exists("SNS_SET_QWEIBO"));
        EXPECT_FALSE(ShareAuthStore::tencent()->get("TOKEN"));
        EXPECT_FALSE(ShareAuthStore::tencent()->get("OPENID"));
        EXPECT_FALSE(ShareAuthStore::tencent()->get("EXPIREIN"));
        harness.advance(1.2);
        EXPECT_FALSE(pageShown());
        harness.service().clearFault("/oauth/grant");
    }
}

// Each case scripts one login step of QQ or Renren. It must fire exactly one change notification,
// set the marker only on grant, show only its own tip, and close the page.
TEST_F(ShareLinkingTest, QzoneAndRenrenLinksEndAsTheirLoginPagesAnswer) {
    struct Case {
        int type;
        service::Network network;
        const char* step;     // of the login
        const char* outcome;  // what the network answers at that step
        const char* tip;  // none: no tip at all
        bool linked;
    } cases[] = {
        {ShareUtil::kQzone, service::Network::QQ, "login", "grant", "授权成功", true},
        {ShareUtil::kQzone, service::Network::QQ, "login", "refuse", nullptr, false},  // a refusal is the user's cancel
        {ShareUtil::kQzone, service::Network::QQ, "login", "server-error", "授权失败", false},
        {ShareUtil::kQzone, service::Network::QQ, "openid", "malformed", "授权失败", false},
        {ShareUtil::kQzone, service::Network::QQ, "openid", "server-error", "授权失败", false},
        {ShareUtil::kQzone, service::Network::QQ, "login", "drop", "您的网络不给力", false},
        {ShareUtil::kRenren, service::Network::Renren, "login", "grant", "授权成功", true},
        {ShareUtil::kRenren, service::Network::Renren, "login", "refuse", "授权失败", false},
        {ShareUtil::kRenren, service::Network::Renren, "login", "drop", "授权失败", false},
    };
    // markers[c.type] requires each type to be an index from 0 to 3 in this order.
    const char* markers[] = {"SNS_SET_SINA", "SNS_SET_QZONE", "SNS_SET_QWEIBO", "SNS_SET_RENREN"};
    auto& defaults = base::UserDefaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(markers[c.type]) + " " + c.step + " " + c.outcome);
        // Clears the marker so a link left by an earlier case cannot pass the linked check.
        defaults.removeObjectForKey(markers[c.type]);
        changes = 0;
        ASSERT_TRUE(harness.service().social().script(c.network, c.step, c.outcome, {}));
        openPage(c.type);
        ASSERT_TRUE(fill(service::networkName(c.network), 0));
        ASSERT_TRUE(harness.runUntil([&] { return changes > 0; }));
        // The tip shows where the user is, also when the QQ library's dialog is taking the page away already.
        harness.advance(0.1);
        for (const char* tip : {"授权成功", "授权失败", "您的网络不给力"})
            EXPECT_EQ(shows(tip), c.tip && std::string(tip) == c.tip) << tip;
        EXPECT_EQ(defaults.boolForKey(markers[c.type]), c.linked);
        harness.advance(1.2);
        // Still exactly one change notification after the page has closed.
        EXPECT_EQ(changes, 1);
        EXPECT_FALSE(pageShown());
    }
}

// When the Tencent login page cannot load, the page stays briefly and then closes, with no change
// notification, no failure tip and no marker.
TEST_F(ShareLinkingTest, ATencentWeiboPageThatCannotLoadClosesWithoutATip) {
    ASSERT_TRUE(harness.service().social().script(service::Network::Tencent, "login", "drop", {}));
    openPage(ShareUtil::kTencent);
    auto web = webView();
    ASSERT_TRUE(fill("tencent", 0));
    // Waits on the web view captured before fill, the same one fill typed into.
    ASSERT_TRUE(harness.runUntil([&] { return !web->isLoading(); }));
    harness.advance(0.3);
    EXPECT_TRUE(pageShown());
    harness.advance(1);
    EXPECT_FALSE(pageShown());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(shows("授权失败"));
    EXPECT_FALSE(base::UserDefaults::standard().exists("SNS_SET_QWEIBO"));
}

// Closing right after opening links nothing. Sina sends no change notification; each of the other
// networks sends one.
TEST_F(ShareLinkingTest, TheCloseButtonEndsTheLinkByNetwork) {
    struct Case {
        int type;
        int changes;
    } cases[] = {{ShareUtil::kSina, 0}, {ShareUtil::kQzone, 1}, {ShareUtil::kTencent, 1}, {ShareUtil::kRenren, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        changes = 0;
        openPage(c.type);
        harness.advance(1);
        tapImage("close_btn_src_normal.png");
        harness.advance(1);
        EXPECT_FALSE(pageShown());
        EXPECT_EQ(changes, c.changes);
        // Indexed by type in the same order as the markers in the Qzone and Renren test.
        const char* keys[] = {"SNS_SET_SINA", "SNS_SET_QZONE", "SNS_SET_QWEIBO", "SNS_SET_RENREN"};
        EXPECT_FALSE(base::UserDefaults::standard().exists(keys[c.type])) << "nothing linked";
    }
}

}  // namespace
