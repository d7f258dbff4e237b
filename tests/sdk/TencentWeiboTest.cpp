// The Tencent Weibo library against the stand-in's network over HTTPS: the
// authorise page in a caller's web view, what the authorisation object
// stores and how it expires, and posts with exactly one report each.

#include "support/WebViewProbe.h"
#include "tests/sdk/SocialFixture.h"

namespace sdktest {
namespace {

class TencentWeiboTest : public SocialTest {
protected:
    // Each call builds a fresh auth object over the same "TW_" store, so a later call reads back
    // what an earlier one recorded; the tests check persistence this way.
    sdk::TencentWeiboAuth auth() {
        return sdk::TencentWeiboAuth(config(Network::Tencent), sdk::TencentWeiboAuth::kOAuth2,
                                     std::make_shared<sdk::CredentialAuthStore>("TW_"));
    }
    // The service issues a token for the first account and auth records it, so the credentials
    // returned are both stored and known to the network.
    sdk::TencentWeiboCredentials link() {
        auto t = social().issueToken(Network::Tencent, account(Network::Tencent).stringValue("user"));
        auto a = auth();
        // No secret is passed, and the service's numeric lifetime is stored as text.
        a.recordSuccess(t->token, std::nullopt, t->userId, t->openKey, std::to_string(t->lifetime));
        return a.credentials();
    }
    std::shared_ptr<sdk::TencentWeiboApi> api(const sdk::TencentWeiboCredentials& c) {
        auto a = sdk::TencentWeiboApi::create(config(Network::Tencent), c);
        // Every API object reports to the fixture's one Reports, so all outcomes land in the same
        // list.
        a->setDelegate(reports);
        return a;
    }
    // jing and wei are sent empty, so the field check must tell an empty value from an absent one.
    static net::FormFields postFields() {
        return {{"content", "好听 http://www.krm.test/video/3"},
                {"pic_url", "http://img.krm.test/3.jpg"},
                {"jing", ""},
                {"wei", ""},
                {"format", "json"},
                {"clientip", "192.0.2.10"},
                {"syncflag", "0"}};
    }
};

TEST_F(TencentWeiboTest, TheAuthorisePageLoadsInTheCallersViewAndOffersItTheRedirect) {
    krmtest::WebViewProbe web(harness);
    // The caller reads the redirect itself and does not load it.
    web.recorder->allow = [](const uikit::WebRequest& r) { return r.url.find("access_token=") == std::string::npos; };
    auto a = auth();
    a.loadAuthorizePage(*web.view);
    ASSERT_TRUE(web.waitForEnd(0));
    EXPECT_EQ(web.view->pageStatus(), 200);
    ASSERT_TRUE(web.type("用户名", account(Network::Tencent).stringValue("user")));
    ASSERT_TRUE(web.type("密码", account(Network::Tencent).stringValue("password")));
    ASSERT_TRUE(web.tapAndWait("授权"));
    const auto offers = web.recorder->offers();
    ASSERT_FALSE(offers.empty());
    const std::string redirect = offers.back().request.url;
    // rfind with position 0 tests only for a prefix: the redirect must start with the configured
    // redirect URI.
    EXPECT_EQ(redirect.rfind(config(Network::Tencent).redirectUri, 0), 0u) << redirect;
    // The token fields sit after '#'; without one, find returns npos, npos + 1 wraps to 0, and the
    // whole URL would be decoded.
    const net::FormFields f = net::formDecode(redirect.substr(redirect.find('#') + 1));
    const std::string token = fieldOf(f, "access_token");
    // The token from the redirect must be one the service actually issued.
    ASSERT_TRUE(social().token(Network::Tencent, token));

    a.recordSuccess(token, std::nullopt, fieldOf(f, "openid"), fieldOf(f, "openkey"), fieldOf(f, "expires_in"));
    EXPECT_EQ(a.result(), sdk::TencentWeiboAuth::Result::Succeeded);
    // A new object reading only from the store, so each check below proves the value survived.
    auto later = auth();
    EXPECT_EQ(later.accessToken(), token);
    EXPECT_EQ(later.openId(), account(Network::Tencent).stringValue("uid"));
    EXPECT_EQ(later.openKey(), fieldOf(f, "openkey"));
    EXPECT_EQ(later.lifetime(), fieldOf(f, "expires_in"));
    EXPECT_EQ(later.accessSecret(), "");
    // The secret was passed as nullopt, so no TW_SECRET name may exist in the store.
    EXPECT_FALSE(krmtest::CredentialReader::value("TW_SECRET")) << "an absent secret removes its name";
    // 0600 leaves the token file readable and writable by its owner alone.
    EXPECT_EQ(krmtest::CredentialReader::fileMode("TW_TOKEN"), 0600);
    const std::string seen = defaultsAndLog();
    // None of the token, the open key or the application secret may appear in the defaults file or
    // in any log line.
    for (const std::string& secret : {token, fieldOf(f, "openkey"), config(Network::Tencent).appSecret})
        EXPECT_EQ(seen.find(secret), std::string::npos);
}

TEST_F(TencentWeiboTest, AWrongApplicationKeyGetsAnErrorPageAndNoRedirect) {
    krmtest::WebViewProbe web(harness);
    auto app = config(Network::Tencent);
    app.appKey = "800000000";
    sdk::TencentWeiboAuth(app).loadAuthorizePage(*web.view);
    ASSERT_TRUE(web.waitForEnd(0));
    EXPECT_EQ(web.view->pageStatus(), 400);
    EXPECT_FALSE(web.tap("授权"));
    EXPECT_EQ(web.recorder->offers().size(), 1u) << "only the page itself";
}

TEST_F(TencentWeiboTest, ExpiryIsTheLoginTimePlusTheLifetime) {
    auto a = auth();
    // Nothing has been recorded yet, so with no lifetime it counts as expired.
    EXPECT_TRUE(a.isAuthorizeExpired()) << "no lifetime";
    a.recordSuccess("t", std::string("s"), "o", "k", "100");
    EXPECT_EQ(auth().accessSecret(), "s");
    // With a lifetime of 100, 99 seconds on is still valid, and 2 more (101 in all) pass the
    // expiry.
    harness.advance(99);
    EXPECT_FALSE(auth().isAuthorizeExpired());
    harness.advance(2);
    EXPECT_TRUE(auth().isAuthorizeExpired());

    // A lifetime kept without a login time (an older version's) does not expire.
    base::CredentialStore::remove("TW_LOGINTIME");
    EXPECT_FALSE(auth().isAuthorizeExpired());

    auto b = auth();
    b.logout();
    EXPECT_EQ(b.accessToken(), "");
    // Logout empties the store entirely, not only the token.
    EXPECT_TRUE(krmtest::CredentialReader::names().empty());
}

TEST_F(TencentWeiboTest, ATokenOpenIdOrOpenKeyOutOfBoundsIsRecordedAsAFailureAndNothingIsStored) {
    const size_t limit = config(Network::Tencent).maxTokenBytes;
    // One byte past the limit must be refused, while exactly the limit is accepted in the last
    // case.
    const std::string over(limit + 1, 'k'), atLimit(limit, 'k');
    struct Case {
        const char* what;
        std::string token, openId, openKey;
        bool taken;
    } cases[] = {
        {"a token of 60 KB", std::string(60 * 1024, 't'), "o", "k", false},
        {"a token with a line break", "t\r\nX-Injected: 1", "o", "k", false},
        {"an open id past the limit", "t", over, "k", false},
        {"an open key with a control byte", "t", "o", "k\x01", false},
        {"an open key beyond ASCII", "t", "o", "\xE5\xAF\x86", false},
        {"no token", "", "o", "k", false},
        {"all three at the limit", atLimit, atLimit, atLimit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Logs out first so an earlier accepted case leaves no names in the store.
        auth().logout();
        auto a = auth();
        EXPECT_EQ(a.recordSuccess(c.token, std::nullopt, c.openId, c.openKey, "600"), c.taken);
        EXPECT_EQ(a.result(), c.taken ? sdk::TencentWeiboAuth::Result::Succeeded : sdk::TencentWeiboAuth::Result::Failed);
        // The store holds names exactly when the values were taken; a refusal stores nothing at
        // all.
        EXPECT_EQ(krmtest::CredentialReader::names().empty(), !c.taken);
        EXPECT_EQ(auth().accessToken(), c.taken ? c.token : "");
    }
}

TEST_F(TencentWeiboTest, APostSendsItsFieldsAndGetsExactlyOneReport) {
    struct Case {
        const char* what;
        std::vector<std::string> outcome;
        bool unknownToken;
        const char* report;
    };
    // outcome holds the step, the result and any extra arguments for the network's next answer; an
    // empty outcome lets the post go through normally.
    const Case cases[] = {
        {"posted", {}, false, "success"},
        {"refused", {"post", "error", "67"}, false, "failure"},
        {"server error", {"post", "server-error"}, false, "failure"},
        {"dropped", {"post", "drop"}, false, "failure"},
        {"token not issued", {}, true, "failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports->events.clear();
        auto creds = link();
        // A token the service never issued, to see the network's refusal reported as one failure.
        if (c.unknownToken) creds.accessToken = "not-a-token";
        if (!c.outcome.empty()) harness.nextSocialOutcome("tencent", c.outcome[0], c.outcome[1], {c.outcome.begin() + 2, c.outcome.end()});
        api(creds)->postWithPictureUrl(postFields());
        ASSERT_TRUE(waitForReports(1));
        // Waits for the first report, then moves the clock on 40 seconds so any late second report
        // would show in joined.
        harness.advance(40);
        EXPECT_EQ(reports->joined(), c.report);
        const auto got = lastAction(Network::Tencent);
        // Every post field reaches the network unchanged, the empty ones included, even when the
        // post fails.
        for (const auto& [k, v] : postFields()) EXPECT_EQ(fieldOf(got.fields, k), v) << k;
        EXPECT_EQ(fieldOf(got.fields, "access_token"), creds.accessToken);
        EXPECT_EQ(fieldOf(got.fields, "openid"), creds.openId);
        EXPECT_EQ(fieldOf(got.fields, "oauth_consumer_key"), config(Network::Tencent).appKey);
        // After every outcome the token and open key must stay out of the defaults and the log.
        for (const std::string& secret : {creds.accessToken, creds.openKey})
            EXPECT_EQ(defaultsAndLog().find(secret), std::string::npos) << "a secret in the user defaults or the log";
    }
}

TEST_F(TencentWeiboTest, AHeldPostIsReportedOnceWithTheNetworksLateAnswer) {
    // The library keeps no clock of its own: the caller decides when to stop waiting.
    harness.nextSocialOutcome("tencent", "post", "hold");
    api(link())->postWithPictureUrl(postFields());
    // Waits until the service logs the post as held, so the clock advance below happens while the
    // answer is outstanding.
    ASSERT_TRUE(harness.runUntil([&] { return !social().log().empty() && social().log().back().result == "held"; }));
    // 45 seconds pass with no report, since the library keeps no timeout of its own.
    harness.advance(45);
    EXPECT_TRUE(reports->events.empty());
    harness.service().releaseHeld();
    ASSERT_TRUE(waitForReports(1));
    // After release and the single report, a further 60 seconds must bring no second report.
    harness.advance(60);
    EXPECT_EQ(reports->joined(), "success");
}

}  // namespace
}  // namespace sdktest
