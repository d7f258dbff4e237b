// Replies of the wrong shape from the networks (a token reply without a
// token, JSON that is not an object, an empty or broken body, a login
// redirect without its values) become failures without user information,
// and leave what is stored as it was.

#include "service/Fault.h"
#include "tests/sdk/SocialFixture.h"

namespace sdktest {
namespace {

// Drives each network's client library against the harness service while the service's answers on
// one path are replaced by a service::Fault, then checks the single report that results and what
// stays stored. The fixture keeps the one faulted path in faultPath: fault() clears the previous
// path before setting a new one, and TearDown clears whatever is left so a later test starts with
// normal answers. storeQQLogin and storeRenrenLogin store a current login built from a token the
// service itself issues, so share calls go straight to the faulted path. logInToSinaWeibo loads
// the login page normally and installs its fault only then. Each table-driven case clears the
// shared reports first and waits for exactly one report.
class WrongShapeRepliesTest : public SocialTest {
protected:
    // Clears here even when a test ended early through an ASSERT, because fault() clears a
    // previous path only when a new one is set.
    void TearDown() override { harness.service().clearFault(faultPath); }
    void fault(const std::string& path, service::Fault f) {
        // Only one path is faulted at a time: the previous path's answers go back to normal first,
        // so a case cannot inherit an earlier case's replacement.
        if (!faultPath.empty()) harness.service().clearFault(faultPath);
        faultPath = path;
        harness.service().setFault(path, std::move(f));
    }
    // Logins the stand-in issued, stored as a completed login leaves them.
    std::shared_ptr<sdk::AuthStore> storeQQLogin() {
        // The token comes from the service for the fixture's QQ account, so the service accepts it
        // on the share path.
        auto t = social().issueToken(Network::QQ, account(Network::QQ).stringValue("user"));
        auto store = std::make_shared<sdk::CredentialAuthStore>("QQ_");
        store->set(sdk::QQLogin::kTokenName, t->token);
        // The expiry is whole seconds 1000 past now, written as decimal text; e.g. now() of
        // 1700000000.4 is truncated to 1700000000 and stored as "1700001000".
        store->set(sdk::QQLogin::kDateName, std::to_string(static_cast<long long>(now()) + 1000));
        store->set(sdk::QQLogin::kOpenIdName, t->userId);
        return store;
    }
    void storeRenrenLogin() {
        auto t = social().issueToken(Network::Renren, account(Network::Renren).stringValue("user"));
        // Renren's login goes into the client's static authorization, so later sharedClient calls
        // find it without a store being passed.
        sdk::RenrenClient::storeAuthorization(config(Network::Renren), t->token, now() + 1000);
    }
    // Logs in to Sina Weibo at its page, the answers of `path` replaced by `f`.
    void logInToSinaWeibo(const std::string& path, service::Fault f) {
        auto e = sdk::SinaWeiboEngine::create(config(Network::Sina));
        e->setRootViewController(page);
        e->setDelegate(reports);
        e->logIn();
        // The fault is installed only after the page has loaded, so the page itself is served
        // normally and only the answers after the tap are replaced.
        ASSERT_TRUE(waitForPage(e->loginWebView()));
        fault(path, std::move(f));
        const base::Value a = account(Network::Sina);
        // Fills the fields found by these captions with the Sina account's name and password and
        // taps the authorise control; && stops at the first control not found.
        ASSERT_TRUE(type("用户名", a.stringValue("user")) && type("密码", a.stringValue("password")) && tap("授权"));
        ASSERT_TRUE(waitForReports(1));
    }
    // The path whose answers are replaced now; empty until the first fault().
    std::string faultPath;
};

TEST_F(WrongShapeRepliesTest, SinaWeiboRepliesAndRedirects) {
    struct Case {
        const char* what;
        const char* path;
        service::Fault fault;
        bool login;  // a login (else a post)
    };
    // The configured redirect URI, so the grant's 302 lands where the engine watches but carries
    // only a state and no code.
    const std::string redirect = config(Network::Sina).redirectUri;
    const Case cases[] = {
        {"token reply without a token", "/oauth/token", service::Fault::withBody(R"({"uid":"1","expires_in":100})"), true},
        {"token reply not an object", "/oauth/token", service::Fault::withBody(R"(["access_token"])"), true},
        {"redirect without a code", "/oauth/grant", service::Fault::redirect(redirect + "?state=1", 302), true},
        {"post reply not an object", "/2/statuses/update.json", service::Fault::withBody("[1,2]"), false},
        {"empty post reply", "/2/statuses/update.json", service::Fault::emptyBody(), false},
        {"broken post reply", "/2/statuses/update.json", service::Fault::withBody(R"({"id":)"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reports are shared by all cases, so each case starts from none and waitForReports(1)
        // then means this case's report.
        reports->events.clear();
        auto t = social().issueToken(Network::Sina, account(Network::Sina).stringValue("user"));
        // A current login is stored before each case so the last check can show that a failed
        // login or post leaves this token in place.
        sdk::SinaWeiboEngine::storeAuthorization(config(Network::Sina), t->token, t->userId, now() + 1000);
        auto e = sdk::SinaWeiboEngine::create(config(Network::Sina));
        e->setRootViewController(page);
        e->setDelegate(reports);
        if (c.login) {
            e->logIn();
            ASSERT_TRUE(waitForPage(e->loginWebView()));
            fault(c.path, c.fault);
            const base::Value a = account(Network::Sina);
            ASSERT_TRUE(type("用户名", a.stringValue("user")) && type("密码", a.stringValue("password")) && tap("授权"));
        } else {
            // A post needs no page: the stored login lets sendWeiBoWithText go straight to the
            // faulted update path.
            fault(c.path, c.fault);
            e->sendWeiBoWithText("hello");
        }
        ASSERT_TRUE(waitForReports(1));
        EXPECT_EQ(reports->joined(), c.login ? "login failed" : "failure");
        // The error carries no user information, so nothing taken from the wrong-shaped reply
        // reaches the delegate.
        EXPECT_FALSE(reports->error.hasUserInfo());
        // A fresh engine reads the stored authorization, showing the case left the earlier token
        // stored.
        EXPECT_EQ(sdk::SinaWeiboEngine::create(config(Network::Sina))->accessToken(), t->token);
    }
}

TEST_F(WrongShapeRepliesTest, QQAndRenrenLoginRedirectsWithoutAToken) {
    for (Network n : {Network::QQ, Network::Renren}) {
        SCOPED_TRACE(service::networkName(n));
        reports->events.clear();
        // The previous network's run may have dismissed the page, so it is shown again before
        // authorising.
        if (!pageShown()) host->presentViewController(page, false);
        // The fragment carries an expiry and an open id but no access_token.
        fault("/oauth/grant", service::Fault::redirect(config(n).redirectUri + "#expires_in=100&openid=x", 302));
        std::shared_ptr<uikit::WebView> web;
        std::shared_ptr<sdk::QQLogin> qq;
        auto store = std::make_shared<sdk::CredentialAuthStore>("QQ_");
        // Holds "earlier" under the QQ_ prefix; the credential check below expects this to be the
        // only entry, so neither network writes anything from a redirect without a token.
        store->set(sdk::QQLogin::kTokenName, "earlier");
        if (n == Network::QQ) {
            qq = sdk::QQLogin::create(config(n), reports, store);
            qq->setRootViewController(page);
            qq->authorize({"add_share"});
            web = qq->dialogWebView();
        } else {
            auto rr = sdk::RenrenClient::sharedClient(config(n));
            rr->setRootViewController(page);
            rr->authorize({"publish_share"}, reports);
            web = rr->dialogWebView();
        }
        ASSERT_TRUE(grant(web, n));
        ASSERT_TRUE(waitForReports(1));
        // QQ reports "not logged in" where Renren reports "login failed" for the same redirect.
        EXPECT_EQ(reports->joined(), n == Network::QQ ? "not logged in" : "login failed");
        EXPECT_FALSE(reports->error.hasUserInfo());
        EXPECT_EQ(krmtest::CredentialReader::names(), (std::vector<std::string>{"QQ_TOKEN"}));
        // Letting the dismissal finish keeps pageShown() accurate for the next network's run.
        harness.advance(1);  // the page's dismissal ends
    }
}

TEST_F(WrongShapeRepliesTest, QQAndRenrenShareReplies) {
    // Both logins are stored first so each share reaches its faulted path without asking for a
    // login.
    auto store = storeQQLogin();
    storeRenrenLogin();

    // A JSON array, an empty body, form-style text and an object without ret; for Renren the
    // object is swapped for "[1]", since an object without error_code, such as {"result":1}, is a
    // success there.
    for (const std::string body : {"[0]", "", "ret=0", R"({"msg":"ok"})"}) {
        SCOPED_TRACE(body);
        reports->events.clear();
        fault("/share/add_share", service::Fault::withBody(body));
        sdk::QQLogin::create(config(Network::QQ), reports, store)->addShare({{"title", "t"}});
        ASSERT_TRUE(waitForReports(1));
        // Every one of these bodies gives QQ's kRetBadReply rather than a code read from the
        // reply.
        EXPECT_EQ(reports->retCode, sdk::QQLogin::kRetBadReply);

        reports->events.clear();
        fault("/restserver.do", service::Fault::withBody(body == R"({"msg":"ok"})" ? "[1]" : body));
        sdk::RenrenClient::sharedClient(config(Network::Renren))
            ->requestWithParam(std::make_shared<ShareParam>("10", "http://www.krm.test/video/1"), reports);
        ASSERT_TRUE(waitForReports(1));
        EXPECT_EQ(reports->joined(), "failure");
        EXPECT_FALSE(reports->error.hasUserInfo());
    }
}

// A share is done only when QQ says 0 as a number, and Renren's answer is a
// refusal whenever it carries "error_code", whatever the code's type.
TEST_F(WrongShapeRepliesTest, OnlyANumericReturnCodeOfZeroIsAShareAndAnyErrorCodeIsARefusal) {
    auto store = storeQQLogin();
    storeRenrenLogin();
    constexpr int kBad = sdk::QQLogin::kRetBadReply;
    // ret counts only as a JSON number with no fractional part that fits an int: 0.0 gives 0,
    // while 0.5, 1e300 and 9999999999 (past a 32-bit int) give kBad, as do null, strings (even
    // "0"), booleans, arrays and objects.
    const std::pair<const char*, int> qq[] = {
        {R"({"ret":0,"msg":"ok"})", 0},   {R"({"ret":0.0})", 0},       {R"({"ret":100030})", 100030},
        {R"({"ret":null})", kBad},        {R"({"ret":"error"})", kBad}, {R"({"ret":false})", kBad},
        {R"({"ret":true})", kBad},        {R"({"ret":[]})", kBad},      {R"({"ret":{}})", kBad},
        {R"({"ret":"0"})", kBad},         {R"({"ret":0.5})", kBad},     {R"({"ret":1e300})", kBad},
        {R"({"ret":9999999999})", kBad},
    };
    for (const auto& [body, ret] : qq) {
        SCOPED_TRACE(body);
        reports->events.clear();
        fault("/share/add_share", service::Fault::withBody(body));
        sdk::QQLogin::create(config(Network::QQ), reports, store)->addShare({{"title", "t"}});
        ASSERT_TRUE(waitForReports(1));
        EXPECT_EQ(reports->retCode, ret);
    }
    // Any error_code key makes a failure, even null, false, a string or 0 beside a result; only
    // the body without it succeeds.
    const std::pair<const char*, const char*> renren[] = {
        {R"({"result":1})", "success"},          {R"({"error_code":null})", "failure"},
        {R"({"error_code":"x"})", "failure"},    {R"({"error_code":false})", "failure"},
        {R"({"error_code":0,"result":1})", "failure"},
    };
    for (const auto& [body, outcome] : renren) {
        SCOPED_TRACE(body);
        reports->events.clear();
        fault("/restserver.do", service::Fault::withBody(body));
        // The same shared client serves every row, its stored login letting each request go
        // straight to the faulted path.
        sdk::RenrenClient::sharedClient(config(Network::Renren))
            ->requestWithParam(std::make_shared<ShareParam>("10", "http://www.krm.test/video/1"), reports);
        ASSERT_TRUE(waitForReports(1));
        EXPECT_EQ(reports->joined(), outcome);
    }
}

// A lifetime is whole seconds, as a number or as digits, and short of
// absurd; any other makes a failed login that keeps the earlier one.
TEST_F(WrongShapeRepliesTest, ASinaWeiboLifetimeIsABoundedWholeNumberOrTheLoginFails) {
    // Accepted: 86400 as a number, as a digit string, or as 86400.0. Refused, marked by 0:
    // exponent forms, non-finite or huge values, zero, negatives, fractions, non-digit text, null,
    // true and an array; 1e12 is whole yet refused, so the bound lies below it.
    const std::pair<const char*, long long> cases[] = {
        {"86400", 86400},  {"\"86400\"", 86400}, {"86400.0", 86400},
        {"1e19", 0},       {"1e300", 0},         {"-1e300", 0},   {"\"inf\"", 0},  {"\"1e19\"", 0},
        {"\"99999999999999999999\"", 0},         {"1e12", 0},     {"0", 0},        {"-5", 0},
        {"0.5", 0},        {"\"abc\"", 0},       {"null", 0},     {"true", 0},     {"[86400]", 0},
    };
    for (const auto& [lifetime, seconds] : cases) {
        SCOPED_TRACE(lifetime);
        reports->events.clear();
        // Each row starts from a stored token "earlier", so a refused lifetime can be seen to keep
        // it.
        sdk::SinaWeiboEngine::storeAuthorization(config(Network::Sina), "earlier", "1", now() + 1000);
        // The row's text is spliced raw into the JSON; e.g. "\"86400\"" yields
        // "expires_in":"86400".
        logInToSinaWeibo("/oauth/token", service::Fault::withBody(std::string(R"({"access_token":"T1","uid":"7","expires_in":)") +
                                                                   lifetime + "}"));
        auto e = sdk::SinaWeiboEngine::create(config(Network::Sina));
        if (seconds) {
            EXPECT_EQ(reports->joined(), "login");
            EXPECT_EQ(e->accessToken(), "T1");
            // The expiry is now plus the lifetime, within 5 seconds for the time the login takes;
            // for 86400 it lies a day ahead.
            EXPECT_NEAR(e->expireTime(), now() + static_cast<double>(seconds), 5);
        } else {
            EXPECT_EQ(reports->joined(), "login failed");
            EXPECT_EQ(e->accessToken(), "earlier");
        }
    }
}

// Every token, code, open id and scope a library takes is held to the bound
// the product's own login uses: printable ASCII, at most the configured bytes.
TEST_F(WrongShapeRepliesTest, ATokenCodeOrOpenIdOutOfBoundsIsAFailedLoginThatStoresNothing) {
    // The Sina configuration's maxTokenBytes serves as the limit for all three networks' values.
    const size_t limit = config(Network::Sina).maxTokenBytes;
    // over is one byte past the limit, atLimit exactly at it, and huge is 92160 bytes.
    const std::string over(limit + 1, 't'), huge(90 * 1024, 't'), atLimit(limit, 't');
    const std::string sina = config(Network::Sina).redirectUri;
    // QQ and Renren read the token from the fragment after #, here with a 600-second lifetime; the
    // Renren scope rows append "&scope=..." after the token.
    auto fragment = [&](Network n, const std::string& token) {
        return service::Fault::redirect(config(n).redirectUri + "#access_token=" + token + "&expires_in=600", 302);
    };
    auto tokenReply = [](const std::string& token, const std::string& uid) {
        // In C++ "ab\\r\\ncd" puts the JSON escapes \r\n into the body, so the parsed token holds
        // a real line break.
        return service::Fault::withBody(R"({"access_token":")" + token + R"(","uid":")" + uid + R"(","expires_in":600})");
    };
    struct Case {
        const char* what;
        Network network;
        const char* path;
        service::Fault fault;
        // Whether the login should succeed and store credentials.
        bool linked;
        const char* notAsked = nullptr;  // where a refused token or code would have gone next
    };
    // Line breaks travel percent-encoded as %0D%0A in URLs; a scope of two permissions joined by
    // an encoded space is accepted, so a space between permissions passes where a line break does
    // not.
    const Case cases[] = {
        {"Sina Weibo: a code past the limit", Network::Sina, "/oauth/grant",
         service::Fault::redirect(sina + "?code=" + over, 302), false, "/oauth/token"},
        {"Sina Weibo: a code with a line break", Network::Sina, "/oauth/grant",
         service::Fault::redirect(sina + "?code=ab%0D%0Acd", 302), false, "/oauth/token"},
        {"Sina Weibo: a token past the limit", Network::Sina, "/oauth/token", tokenReply(huge, "7"), false},
        {"Sina Weibo: a token with a line break", Network::Sina, "/oauth/token", tokenReply("ab\\r\\ncd", "7"), false},
        {"Sina Weibo: a user id past the limit", Network::Sina, "/oauth/token", tokenReply("T1", over), false},
        {"Sina Weibo: a token at the limit", Network::Sina, "/oauth/token", tokenReply(atLimit, "7"), true},
        {"QQ: a token past the limit", Network::QQ, "/oauth/grant", fragment(Network::QQ, over), false, "/oauth/me"},
        {"QQ: a token with a line break", Network::QQ, "/oauth/grant", fragment(Network::QQ, "ab%0D%0Acd"), false,
         "/oauth/me"},
        {"QQ: an open id past the limit", Network::QQ, "/oauth/me",
         service::Fault::withBody("callback( {\"client_id\":\"1\",\"openid\":\"" + over + "\"} );"), false},
        {"QQ: an open id with a tab", Network::QQ, "/oauth/me",
         service::Fault::withBody("callback( {\"client_id\":\"1\",\"openid\":\"a\\tb\"} );"), false},
        {"Renren: a token of 90 KB", Network::Renren, "/oauth/grant", fragment(Network::Renren, huge), false},
        {"Renren: a token with a line break", Network::Renren, "/oauth/grant", fragment(Network::Renren, "ab%0D%0Acd"), false},
        {"Renren: a token at the limit", Network::Renren, "/oauth/grant", fragment(Network::Renren, atLimit), true},
        {"Renren: a scope of 90 KB", Network::Renren, "/oauth/grant", fragment(Network::Renren, "T1&scope=" + huge), false},
        {"Renren: a scope with a line break", Network::Renren, "/oauth/grant",
         fragment(Network::Renren, "T1&scope=publish_share%0D%0Aread"), false},
        {"Renren: a scope of two permissions", Network::Renren, "/oauth/grant",
         fragment(Network::Renren, "T1&scope=publish_share%20read_user"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports->events.clear();
        // All credentials are removed and the shared Renren client reset so the emptiness check
        // below reflects this case alone.
        for (const auto& name : krmtest::CredentialReader::names()) base::CredentialStore::remove(name);
        sdk::RenrenClient::resetSharedClient();
        if (!pageShown()) host->presentViewController(page, false);
        // Counts what the next path has already served, so the check below sees whether this case
        // sent anything on; 0 when the row names no next path.
        const size_t askedBefore = c.notAsked ? served(c.notAsked) : 0;
        if (c.network == Network::Sina) {
            logInToSinaWeibo(c.path, c.fault);
            EXPECT_EQ(reports->joined(), c.linked ? "login" : "login failed");
        } else {
            std::shared_ptr<uikit::WebView> web;
            std::shared_ptr<sdk::QQLogin> qq;
            if (c.network == Network::QQ) {
                qq = sdk::QQLogin::create(config(c.network), reports);
                qq->setRootViewController(page);
                qq->authorize({"add_share"});
                web = qq->dialogWebView();
            } else {
                auto rr = sdk::RenrenClient::sharedClient(config(c.network));
                rr->setRootViewController(page);
                rr->authorize({"publish_share"}, reports);
                web = rr->dialogWebView();
            }
            // As in logInToSinaWeibo, the fault goes in only after the dialog page has loaded.
            ASSERT_TRUE(waitForPage(web));
            fault(c.path, c.fault);
            ASSERT_TRUE(grant(web, c.network));
            ASSERT_TRUE(waitForReports(1));
            const char* failed = c.network == Network::QQ ? "not logged in" : "login failed";
            EXPECT_EQ(reports->joined(), c.linked ? "login" : failed);
        }
        // Credentials exist exactly when the login succeeded; a refused value stores nothing.
        EXPECT_EQ(krmtest::CredentialReader::names().empty(), !c.linked);
        if (c.notAsked) {
            EXPECT_EQ(served(c.notAsked), askedBefore) << "what was refused is not sent on";
        }
        harness.advance(1);  // a dismissal of the page ends
        // Cleared here as well as in TearDown because the next row loads its page before calling
        // fault().
        harness.service().clearFault(faultPath);
    }
}

}  // namespace
}  // namespace sdktest
