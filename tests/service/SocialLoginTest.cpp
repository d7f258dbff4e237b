// The four networks' login side on the stand-in, over real HTTPS: their
// login pages as the web view shows them, the redirects a grant or a refusal
// makes, Sina Weibo's token exchange, QQ's open-id call, the scripted
// outcomes, and what the networks keep (tokens, the social log).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Bundle.h"
#include "net/Request.h"
#include "net/Url.h"
#include "service/SocialNetworks.h"
#include "support/Harness.h"
#include "support/WebViewProbe.h"

namespace {

using krmtest::WebViewProbe;
using service::Network;

std::string field(const net::FormFields& fields, const std::string& key, bool* present = nullptr) {
    for (const auto& [k, v] : fields) {
        if (k == key) {
            if (present) *present = true;
            return v;
        }
    }
    if (present) *present = false;
    return {};
}

bool has(const net::FormFields& fields, const std::string& key) {
    bool present = false;
    field(fields, key, &present);
    return present;
}

class SocialLoginTest : public krmtest::HarnessTest {
protected:
    service::SocialNetworks& social() { return harness.service().social(); }
    service::SocialApp app(Network n) { return social().settings().app(n); }

    net::Request::Ptr send(const std::string& method, const std::string& url, const net::FormFields& form = {}) {
        auto r = net::Request::create(url);
        r->setFollowRedirects(false);
        r->setMethod(method);
        if (method == "POST" && form.empty()) r->setBody("", "application/x-www-form-urlencoded");
        for (const auto& [k, v] : form) r->addPostValue(k, v);
        r->startAsynchronous();
        EXPECT_TRUE(harness.waitFor(r)) << url;
        return r;
    }
    // The login form as the page posts it.
    net::Request::Ptr grant(Network n, const std::string& user, const std::string& password,
                            const std::string& action = "grant") {
        const auto a = app(n);
        return send("POST", "https://" + a.host + "/oauth/grant",
                    {{"client_id", a.clientId},
                     {"redirect_uri", a.redirectUri},
                     {"response_type", n == Network::Sina ? "code" : "token"},
                     {"username", user},
                     {"password", password},
                     {"action", action}});
    }
    net::Request::Ptr grantFixture(Network n, size_t index = 0) {
        auto account = harness.socialAccount(service::networkName(n), index);
        return grant(n, account.stringValue("user"), account.stringValue("password"));
    }
    net::Request::Ptr exchange(const std::string& code, const std::string& secret = {}, const std::string& redirect = {}) {
        const auto a = app(Network::Sina);
        return send("POST", "https://" + a.host + "/oauth/token",
                    {{"client_id", a.clientId},
                     {"client_secret", secret.empty() ? a.clientSecret : secret},
                     {"grant_type", "authorization_code"},
                     {"code", code},
                     {"redirect_uri", redirect.empty() ? a.redirectUri : redirect}});
    }
    std::string codeOf(const net::Request::Ptr& r) {
        return field(net::queryFields(r->responseHeader("Location")), "code");
    }
};

TEST_F(SocialLoginTest, EachNetworkRedirectsAGrantAndARefusalThroughItsRenderedLoginPage) {
    for (Network n : service::kAllNetworks) {
        const std::string name = service::networkName(n);
        SCOPED_TRACE(name);
        const auto a = app(n);
        const auto account = harness.socialAccount(name);
        WebViewProbe web(harness);
        // As a client library does: the redirect address is taken, not loaded.
        web.recorder->allow = [&](const uikit::WebRequest& r) { return r.url.rfind(a.redirectUri, 0) != 0; };
        ASSERT_TRUE(web.load(harness.socialLoginPage(name)));
        for (const char* shown : {service::networkTitle(n), "用户名", "密码", "授权", "取消"})
            EXPECT_TRUE(web.shows(shown)) << shown;
        ASSERT_TRUE(web.type("用户名", account.stringValue("user")));
        ASSERT_TRUE(web.type("密码", account.stringValue("password")));
        ASSERT_TRUE(web.tapAndWait("授权"));
        auto offers = web.recorder->offers();
        ASSERT_EQ(offers.size(), 3u) << web.recorder->kinds();
        EXPECT_EQ(offers[1].type, uikit::WebViewNavigationType::FormSubmitted);
        EXPECT_EQ(field(offers[1].request.form, "password"), account.stringValue("password"));
        const std::string redirect = offers[2].request.url;
        EXPECT_EQ(offers[2].type, uikit::WebViewNavigationType::Other);
        ASSERT_EQ(redirect.rfind(a.redirectUri, 0), 0u) << redirect;
        EXPECT_EQ(web.recorder->events.back().error.code, 102);

        const auto query = net::queryFields(redirect);
        const auto fragment = net::fragmentFields(redirect);
        if (n == Network::Sina) {
            EXPECT_EQ(field(query, "code").size(), 32u) << redirect;
            EXPECT_FALSE(has(fragment, "access_token"));
        } else {
            const std::string token = field(fragment, "access_token");
            auto issued = social().token(n, token);
            ASSERT_TRUE(issued) << redirect;
            EXPECT_EQ(issued->account, account.stringValue("user"));
            EXPECT_EQ(field(fragment, "expires_in"), "7776000");
            EXPECT_FALSE(social().token(n == Network::QQ ? Network::Renren : Network::QQ, token))
                << "a token is good on its own network only";
        }
        if (n == Network::Tencent) {
            EXPECT_EQ(field(fragment, "openid"), account.stringValue("uid"));
            EXPECT_EQ(field(fragment, "openkey").size(), 32u);
        }
        ASSERT_FALSE(social().log().empty());
        EXPECT_EQ(social().log().back().network, n);
        EXPECT_EQ(social().log().back().account, account.stringValue("user"));
        EXPECT_EQ(social().log().back().userId, account.stringValue("uid"));

        // "取消": the network's refusal, and nothing issued.
        const size_t logged = social().log().size();
        const size_t tokens = social().tokens(n).size();
        ASSERT_TRUE(web.load(harness.socialLoginPage(name)));
        ASSERT_TRUE(web.tapAndWait("取消"));
        const std::string refusal = web.recorder->offers().back().request.url;
        ASSERT_EQ(refusal.rfind(a.redirectUri, 0), 0u) << refusal;
        EXPECT_EQ(refusal.find("access_token="), std::string::npos) << refusal;
        switch (n) {
            case Network::Sina:
                ASSERT_NE(refusal.find("code="), std::string::npos);
                EXPECT_EQ(refusal.substr(refusal.find("code=") + 5, 5), "21330") << refusal;
                break;
            case Network::QQ:
            case Network::Renren:
                EXPECT_EQ(field(net::fragmentFields(refusal), "error"), "access_denied") << refusal;
                break;
            case Network::Tencent: EXPECT_NE(refusal.find("code="), std::string::npos) << refusal; break;
        }
        EXPECT_EQ(social().log().size(), logged);
        EXPECT_EQ(social().tokens(n).size(), tokens);
        uikit::resetForTests();
    }
}

TEST_F(SocialLoginTest, TencentWeibosRefusalLoadsTheWebSitesHomePage) {
    WebViewProbe web(harness);
    ASSERT_TRUE(web.load(harness.socialLoginPage("tencent")));
    ASSERT_TRUE(web.tapAndWait("取消"));
    EXPECT_EQ(web.recorder->events.back().kind, "finish") << web.recorder->kinds();
    EXPECT_EQ(web.view->pageUrl().rfind(app(Network::Tencent).redirectUri + "?", 0), 0u) << web.view->pageUrl();
    EXPECT_TRUE(web.shows("首页"));
}

TEST_F(SocialLoginTest, AWrongApplicationOrRedirectGetsTheErrorPageAndAWrongPasswordTheFormAgain) {
    const auto sina = app(Network::Sina);
    const auto qq = app(Network::QQ);
    const std::string sinaPage = "https://" + sina.host + "/oauth/authorize?";
    const std::string qqPage = "https://" + qq.host + "/oauth/authorize?";
    struct Case {
        std::string url, error;
    };
    for (const Case& c : std::vector<Case>{
             {sinaPage + net::formEncode({{"client_id", "1"}, {"redirect_uri", sina.redirectUri}, {"response_type", "code"}}),
              "invalid_client"},
             {sinaPage + net::formEncode({{"client_id", sina.clientId}, {"redirect_uri", "https://evil.test/cb"},
                                          {"response_type", "code"}}),
              "redirect_uri_mismatch"},
             {sinaPage + net::formEncode({{"client_id", sina.clientId}, {"redirect_uri", sina.redirectUri + "/x"},
                                          {"response_type", "code"}}),
              "redirect_uri_mismatch"},
             {qqPage + net::formEncode({{"client_id", sina.clientId}, {"redirect_uri", qq.redirectUri},
                                        {"response_type", "token"}}),
              "invalid_client"},
             {qqPage + net::formEncode({{"client_id", qq.clientId}, {"redirect_uri", qq.redirectUri},
                                        {"response_type", "code"}}),
              "unsupported_response_type"},
             {qqPage, "invalid_client"},
         }) {
        SCOPED_TRACE(c.url);
        WebViewProbe web(harness);
        ASSERT_TRUE(web.load(c.url));
        EXPECT_TRUE(web.shows("授权出错"));
        EXPECT_TRUE(web.shows("错误: " + c.error));
        EXPECT_FALSE(web.shows("授权")) << "no form to grant from";
        uikit::resetForTests();
    }

    WebViewProbe web(harness);
    ASSERT_TRUE(web.load(harness.socialLoginPage("sina")));
    ASSERT_TRUE(web.type("用户名", "weibo_tester"));
    ASSERT_TRUE(web.type("密码", "wrong"));
    ASSERT_TRUE(web.tapAndWait("授权"));
    EXPECT_EQ(web.recorder->events.back().kind, "finish");
    EXPECT_TRUE(web.shows("用户名或密码错误"));
    EXPECT_TRUE(web.shows("weibo_tester")) << "the name stays";
    EXPECT_TRUE(web.shows("授权"));
    EXPECT_TRUE(social().log().empty());
}

TEST_F(SocialLoginTest, SinaWeiboExchangesEachCodeOnceForTheRightApplication) {
    const std::string code = codeOf(grantFixture(Network::Sina));
    ASSERT_EQ(code.size(), 32u);
    struct Refused {
        const char* why;
        std::function<net::Request::Ptr()> send;
        long long errorCode;
        std::string error;
    };
    for (const auto& c : std::vector<Refused>{
             {"wrong secret", [&] { return exchange(code, "00000000000000000000000000000000"); }, 21401,
              "invalid_client"},
             {"other redirect", [&] { return exchange(code, {}, "https://www.krm.test/other"); }, 21403,
              "redirect_uri_mismatch"},
             {"unknown code", [&] { return exchange("abc"); }, 21402, "invalid_grant"},
             {"no code", [&] { return exchange(""); }, 21402, "invalid_grant"},
             {"a GET", [&] { return send("GET", "https://" + app(Network::Sina).host + "/oauth/token?code=" + code); },
              21400, "invalid_request"},
         }) {
        SCOPED_TRACE(c.why);
        auto r = c.send();
        EXPECT_EQ(r->responseStatusCode(), 400);
        auto body = base::Value::parseJSON(r->responseString());
        EXPECT_EQ(body.longLongValue("error_code"), c.errorCode);
        EXPECT_EQ(body.stringValue("error"), c.error);
        EXPECT_EQ(body.stringValue("request"), "/oauth/token");
    }
    // The refusals did not use the code up: the right application gets its token once.
    auto ok = exchange(code);
    ASSERT_EQ(ok->responseStatusCode(), 200) << ok->responseString();
    auto reply = base::Value::parseJSON(ok->responseString());
    const std::string token = reply.stringValue("access_token");
    EXPECT_EQ(reply.stringValue("uid"), "2301234567");
    EXPECT_EQ(reply.longLongValue("expires_in"), 7776000);
    auto issued = social().token(Network::Sina, token);
    ASSERT_TRUE(issued);
    EXPECT_EQ(issued->account, "weibo_tester");
    EXPECT_EQ(social().log().back().step, "token");
    auto again = exchange(code);
    EXPECT_EQ(base::Value::parseJSON(again->responseString()).stringValue("error"), "invalid_grant");
}

TEST_F(SocialLoginTest, QQAnswersTheOpenIdInsideItsCallback) {
    const std::string token = field(net::fragmentFields(grantFixture(Network::QQ)->responseHeader("Location")),
                                    "access_token");
    const std::string me = "https://" + app(Network::QQ).host + "/oauth/me?access_token=";
    auto r = send("GET", me + token);
    const std::string body = r->responseString();
    ASSERT_EQ(body.rfind("callback( ", 0), 0u) << body;
    ASSERT_GE(body.size(), 14u);
    // The wrapper off: the text from its 11th character, without its last 3.
    auto inner = base::Value::parseJSON(body.substr(10, body.size() - 13));
    EXPECT_EQ(inner.stringValue("openid"), harness.socialAccount("qq").stringValue("uid"));
    EXPECT_EQ(inner.stringValue("client_id"), app(Network::QQ).clientId);

    auto unknown = send("GET", me + "nope")->responseString();
    EXPECT_EQ(unknown.rfind("callback( ", 0), 0u);
    EXPECT_EQ(unknown.find("openid"), std::string::npos) << unknown;
}

TEST_F(SocialLoginTest, EachScriptedOutcomeShowsInWhatTheNetworkAnswers) {
    struct Case {
        std::string network, outcome;
        std::vector<std::string> args;
        std::function<void(const net::Request::Ptr& grant)> check;
    };
    auto location = [](const net::Request::Ptr& r) { return r->responseHeader("Location"); };
    auto uidAfterExchange = [&](const net::Request::Ptr& r) {
        return base::Value::parseJSON(exchange(codeOf(r))->responseString());
    };
    const std::vector<Case> cases = {
        {"sina", "grant", {""}, [&](auto& r) { EXPECT_EQ(uidAfterExchange(r).stringValue("uid"), ""); }},
        {"sina", "grant", {"42"}, [&](auto& r) { EXPECT_EQ(uidAfterExchange(r).stringValue("uid"), "42"); }},
        {"sina", "lifetime", {"60"}, [&](auto& r) { EXPECT_EQ(uidAfterExchange(r).longLongValue("expires_in"), 60); }},
        {"qq", "lifetime", {"-5"},
         [&](auto& r) { EXPECT_EQ(field(net::fragmentFields(location(r)), "expires_in"), "-5"); }},
        {"tencent", "empty-openkey", {},
         [&](auto& r) {
             const auto f = net::fragmentFields(location(r));
             EXPECT_TRUE(has(f, "openkey") && field(f, "openkey").empty()) << location(r);
             EXPECT_FALSE(field(f, "openid").empty());
         }},
        {"tencent", "no-openid", {},
         [&](auto& r) {
             EXPECT_EQ(location(r).find("openid="), std::string::npos) << location(r);
             EXPECT_NE(location(r).find("access_token="), std::string::npos);
         }},
        {"renren", "refuse", {},
         [&](auto& r) {
             EXPECT_EQ(field(net::fragmentFields(location(r)), "error"), "access_denied");
             EXPECT_EQ(location(r).find("access_token="), std::string::npos);
         }},
        {"qzone", "cancel", {},
         [&](auto& r) { EXPECT_EQ(field(net::fragmentFields(location(r)), "error"), "access_denied"); }},
        {"sina", "server-error", {}, [&](auto& r) { EXPECT_EQ(r->responseStatusCode(), 500); }},
        {"tencent", "drop", {},
         [&](auto& r) {
             EXPECT_EQ(r->state(), net::Request::State::Failed);
             EXPECT_EQ(r->errorCode(), net::ConnectionFailure);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network + " " + c.outcome);
        const Network n = *service::networkNamed(c.network);
        harness.nextSocialOutcome(c.network, "login", c.outcome, c.args);
        c.check(grantFixture(n));
        EXPECT_TRUE(social().queued(n).empty()) << "one request takes one outcome";
        // The next grant is a plain one again.
        auto next = grantFixture(n);
        EXPECT_EQ(next->responseStatusCode(), 302);
        EXPECT_EQ(location(next).find("error="), std::string::npos) << location(next);
    }

    // A wrong password leaves a queued grant for the next try; a refusal needs no password.
    harness.nextSocialOutcome("sina", "login", "grant", {"7"});
    EXPECT_EQ(grant(Network::Sina, "weibo_tester", "wrong")->responseStatusCode(), 200);
    EXPECT_EQ(uidAfterExchange(grantFixture(Network::Sina)).stringValue("uid"), "7");
    harness.nextSocialOutcome("sina", "login", "refuse");
    EXPECT_NE(location(grant(Network::Sina, "", "")).find("error_code=21330"), std::string::npos);

    // The token exchange and the open-id call.
    harness.nextSocialOutcome("sina", "token", "error", {"20019"});
    const std::string code = codeOf(grantFixture(Network::Sina));
    auto refused = exchange(code);
    EXPECT_EQ(refused->responseStatusCode(), 400);
    EXPECT_EQ(base::Value::parseJSON(refused->responseString()).longLongValue("error_code"), 20019);
    harness.nextSocialOutcome("sina", "token", "drop");
    EXPECT_EQ(exchange(code)->errorCode(), net::ConnectionFailure);
    EXPECT_EQ(exchange(code)->responseStatusCode(), 200) << "the scripted answers left the code unused";

    const std::string token = field(net::fragmentFields(location(grantFixture(Network::QQ))), "access_token");
    const std::string me = "https://" + app(Network::QQ).host + "/oauth/me?access_token=" + token;
    harness.nextSocialOutcome("qq", "openid", "malformed");
    auto malformed = send("GET", me)->responseString();
    EXPECT_EQ(malformed.find("callback"), std::string::npos);
    EXPECT_FALSE(base::Value::parseJSON(malformed).stringValue("openid").empty()) << malformed;
    harness.nextSocialOutcome("qq", "openid", "server-error");
    EXPECT_EQ(send("GET", me)->responseStatusCode(), 500);
    EXPECT_EQ(send("GET", me)->responseString().rfind("callback( ", 0), 0u);
}

TEST_F(SocialLoginTest, ABadOutcomeIsRefusedAndQueuesNothing) {
    struct Case {
        std::string network, step, outcome;
        std::vector<std::string> args;
    };
    for (const auto& c : std::vector<Case>{
             {"sina", "login", "bogus", {}},
             {"sina", "fly", "grant", {}},
             {"sina", "openid", "malformed", {}},
             {"qq", "token", "error", {}},
             {"sina", "login", "empty-openkey", {}},
             {"sina", "login", "lifetime", {}},
             {"sina", "login", "lifetime", {"soon"}},
             {"sina", "login", "refuse", {"now"}},
             {"sina", "login", "grant", {"1", "2"}},
             {"sina", "token", "error", {"x"}},
         }) {
        std::string why;
        EXPECT_FALSE(social().script(*service::networkNamed(c.network), c.step, c.outcome, c.args, &why))
            << c.network << " " << c.step << " " << c.outcome;
        EXPECT_FALSE(why.empty());
    }
    for (Network n : service::kAllNetworks) EXPECT_TRUE(social().queued(n).empty());
    EXPECT_EQ(social().validOutcomes(Network::Tencent),
              "login: grant [USER_ID], refuse, lifetime SECONDS, server-error, drop, empty-openkey, no-openid\n"
              "post: success [FIELD=VALUE...], error CODE, server-error, drop, hold\n");
    EXPECT_FALSE(service::networkNamed("weibo"));
}

TEST_F(SocialLoginTest, MalformedRequestsGetAnErrorPageOrReplyNeverACrash) {
    const auto sina = app(Network::Sina);
    const std::string grantUrl = "https://" + sina.host + "/oauth/grant";
    struct Case {
        const char* why;
        std::string method, url;
        net::FormFields form;
        int status;
        std::string says;
    };
    for (const auto& c : std::vector<Case>{
             {"no fields", "POST", grantUrl, {}, 400, "授权出错"},
             {"no button", "POST", grantUrl,
              {{"client_id", sina.clientId}, {"redirect_uri", sina.redirectUri}, {"response_type", "code"},
               {"username", "weibo_tester"}, {"password", "sina1234"}},
              400, "invalid_request"},
             {"unknown user", "POST", grantUrl,
              {{"client_id", sina.clientId}, {"redirect_uri", sina.redirectUri}, {"response_type", "code"},
               {"username", "<script>x</script>"}, {"password", "p"}, {"action", "grant"}},
              200, "用户名或密码错误"},
             {"a GET of the form", "GET", grantUrl, {}, 404, "页面不存在"},
             {"an unknown path", "GET", "https://" + sina.host + "/../../etc/passwd", {}, 404, "页面不存在"},
             {"QQ's call on Sina's host", "GET", "https://" + sina.host + "/oauth/me", {}, 404, "页面不存在"},
             {"plain HTTP", "GET", "http://" + sina.host + "/oauth/authorize", {}, 403, "HTTPS"},
         }) {
        SCOPED_TRACE(c.why);
        auto r = send(c.method, c.url, c.form);
        EXPECT_EQ(r->responseStatusCode(), c.status);
        EXPECT_NE(r->responseString().find(c.says), std::string::npos) << r->responseString();
        EXPECT_EQ(r->responseString().find("<script>x"), std::string::npos) << "what came in is escaped";
    }
    EXPECT_TRUE(social().log().empty());
}

TEST_F(SocialLoginTest, TheNetworksCheckTheSettingsTheClientReads) {
    const auto client = service::SocialSettings::fromConfig(base::Bundle::config());
    for (Network n : service::kAllNetworks) {
        SCOPED_TRACE(service::networkName(n));
        EXPECT_FALSE(client.app(n).host.empty());
        EXPECT_EQ(client.app(n).host, app(n).host);
        EXPECT_EQ(client.app(n).clientId, app(n).clientId);
        EXPECT_EQ(client.app(n).clientSecret, app(n).clientSecret);
        EXPECT_EQ(client.app(n).redirectUri, app(n).redirectUri);
    }
    // The official account is a fixture with the configured user id.
    bool official = false;
    const base::Value sinaAccounts = social().accounts(Network::Sina);
    for (const auto& a : sinaAccounts.items())
        official |= a.stringValue("name") == "澜声坊" &&
                    a.stringValue("uid") == client.app(Network::Sina).settings.stringValue("OfficialUserId");
    EXPECT_TRUE(official);
    // The stand-in's side can change: the client's page is then refused.
    auto changed = app(Network::Renren);
    changed.clientId = "another";
    social().setApp(Network::Renren, changed);
    WebViewProbe web(harness);
    ASSERT_TRUE(web.load("https://" + client.app(Network::Renren).host + "/oauth/authorize?" +
                         net::formEncode({{"client_id", client.app(Network::Renren).clientId},
                                          {"redirect_uri", client.app(Network::Renren).redirectUri},
                                          {"response_type", "token"}})));
    EXPECT_TRUE(web.shows("错误: invalid_client"));
}

}  // namespace
