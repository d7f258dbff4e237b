// The QQ library against the stand-in's network over HTTPS: the login
// dialog and the open-id call, the ways a login does not complete, what is
// stored through the caller's store, and the add-share call.

#include "tests/sdk/SocialFixture.h"

namespace sdktest {
namespace {

// A caller's store that keeps the values in memory under its own names.
class MapStore : public sdk::AuthStore {
public:
    // Keys are stored with an "APP_" prefix, so the test can see exactly which names the library
    // writes through the caller's store.
    std::map<std::string, std::string> values;
    // Returns nullopt for an absent name. The library then treats that value as missing.
    std::optional<std::string> get(const std::string& name) const override {
        auto it = values.find("APP_" + name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void set(const std::string& name, const std::string& value) override { values["APP_" + name] = value; }
    void remove(const std::string& name) override { values.erase("APP_" + name); }
};

// Adds helpers that build QQLogin objects on the fixture's reports and shared MapStore, and that
// plant a completed login in that store.
class QQLoginTest : public SocialTest {
protected:
    // Setting the root view controller lets the login dialog be shown from the fixture's page.
    std::shared_ptr<sdk::QQLogin> login(const sdk::SocialAppConfig& app) {
        auto q = sdk::QQLogin::create(app, reports, store);
        q->setRootViewController(page);
        return q;
    }
    std::shared_ptr<sdk::QQLogin> login() { return login(config(Network::QQ)); }
    // Writes token, expiry date and open id as a completed login would. The date is now plus the
    // lifetime in seconds, as decimal text: now 1000 with lifetime 7200 gives "8200". Returns the
    // token.
    std::string link() {
        auto t = social().issueToken(Network::QQ, account(Network::QQ).stringValue("user"));
        store->set(sdk::QQLogin::kTokenName, t->token);
        store->set(sdk::QQLogin::kDateName, std::to_string(static_cast<long long>(now()) + t->lifetime));
        store->set(sdk::QQLogin::kOpenIdName, t->userId);
        return t->token;
    }

    // A single store for the whole test, so a later QQLogin object finds what an earlier one
    // wrote.
    std::shared_ptr<MapStore> store = std::make_shared<MapStore>();
};

TEST_F(QQLoginTest, LoginThroughTheDialogStoresTokenDateAndOpenId) {
    auto q = login();
    // The two scopes reach the authorize request joined by a comma, as checked below.
    ASSERT_TRUE(q->authorize({"get_user_info", "add_share"}));
    ASSERT_TRUE(q->dialogWebView());
    ASSERT_TRUE(grant(q->dialogWebView(), Network::QQ));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports->joined(), "login");
    // The dialog's web view is removed after login, but the caller's page stays shown.
    EXPECT_FALSE(q->dialogWebView());
    EXPECT_TRUE(pageShown());
    EXPECT_EQ(harness.service().lastRequest("/oauth/authorize").field("scope"), "get_user_info,add_share");

    const std::string token = store->values["APP_TOKEN"];
    auto issued = social().token(Network::QQ, token);
    ASSERT_TRUE(issued);
    EXPECT_EQ(store->values["APP_OPENID"], account(Network::QQ).stringValue("uid"));
    // The stored date is compared as a number: now plus the issued lifetime.
    EXPECT_EQ(base::Value(store->values["APP_DATE"]).longLongValue(), static_cast<long long>(now()) + issued->lifetime);

    // A new object finds them through the store, and validity follows the clock.
    auto later = sdk::QQLogin::create(config(Network::QQ), reports, store);
    // A fresh object reads token, date and open id back through the store.
    EXPECT_EQ(later->accessToken(), token);
    EXPECT_TRUE(later->isSessionValid());
    EXPECT_TRUE(later->isOpenIdValid());
    // One second past the lifetime makes the session invalid and the authorisation expired.
    harness.advance(static_cast<double>(issued->lifetime) + 1);
    EXPECT_FALSE(later->isSessionValid());
    EXPECT_TRUE(later->isAuthorizeExpired());

    // Neither the token nor the account's password may appear in the user defaults or the log.
    const std::string seen = defaultsAndLog();
    for (const std::string& secret : {token, account(Network::QQ).stringValue("password")})
        EXPECT_EQ(seen.find(secret), std::string::npos);
}

TEST_F(QQLoginTest, TheDefaultStoreIsTheProtectedCredentialStore) {
    // No store is passed, so the library falls back to its default store.
    auto q = sdk::QQLogin::create(config(Network::QQ), reports);
    q->setRootViewController(page);
    ASSERT_TRUE(q->authorize({"add_share"}));
    ASSERT_TRUE(grant(q->dialogWebView(), Network::QQ));
    ASSERT_TRUE(waitForReports(1));
    // The default store keeps three entries under QQ_ names. The token file has mode 0600,
    // readable and writable by its owner only.
    EXPECT_EQ(krmtest::CredentialReader::names(), (std::vector<std::string>{"QQ_DATE", "QQ_OPENID", "QQ_TOKEN"}));
    EXPECT_EQ(krmtest::CredentialReader::fileMode("QQ_TOKEN"), 0600);
    // Another object created without a reports receiver still reads the open id from the default
    // store.
    EXPECT_EQ(sdk::QQLogin::create(config(Network::QQ), nullptr)->openId(), account(Network::QQ).stringValue("uid"));
}

TEST_F(QQLoginTest, ALoginThatDoesNotCompleteStoresNothingAndSaysWhy) {
    struct Case {
        const char* what;
        std::vector<std::string> outcome;  // step outcome
        bool wrongAppId;
        bool userCloses;
        const char* report;
        bool pageCloses;
    };
    const Case cases[] = {
        {"open id without its wrapper", {"openid", "malformed"}, false, false, "not logged in", true},
        {"open id call fails", {"openid", "server-error"}, false, false, "not logged in", true},
        {"open id call dropped", {"openid", "drop"}, false, false, "no network", false},
        {"refused at the page", {"login", "refuse"}, false, false, "not logged in, cancelled", true},
        {"wrong application identifier", {}, true, false, "not logged in", true},
        {"the user closes the dialog", {}, false, true, "not logged in, cancelled", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports->events.clear();
        logLines.clear();
        // Each case starts with an earlier login in the store. The check below proves that a
        // failed login neither overwrites nor removes it.
        store->values = {{"APP_TOKEN", "earlier"}, {"APP_OPENID", "earlier-id"}};
        // An earlier case may have closed the page, so it is shown again before the next login.
        if (!pageShown()) host->presentViewController(page, false);
        if (!c.outcome.empty()) harness.nextSocialOutcome("qq", c.outcome[0], c.outcome[1]);
        auto app = config(Network::QQ);
        if (c.wrongAppId) app.appKey = "100000000";
        auto q = login(app);
        ASSERT_TRUE(q->authorize({"get_user_info", "add_share"}));
        if (c.userCloses) {
            ASSERT_TRUE(waitForPage(q->dialogWebView()));
            q->cancelDialog();
        } else if (!c.wrongAppId) {
            ASSERT_TRUE(grant(q->dialogWebView(), Network::QQ));
        }
        // Waits for the single report, then advances one more second so that any late page closing
        // or second report happens before the checks.
        ASSERT_TRUE(waitForReports(1));
        harness.advance(1);
        EXPECT_EQ(reports->joined(), c.report);
        EXPECT_EQ(pageShown(), !c.pageCloses);
        EXPECT_FALSE(q->dialogWebView());
        EXPECT_EQ(store->values, (std::map<std::string, std::string>{{"APP_TOKEN", "earlier"}, {"APP_OPENID", "earlier-id"}}));
        // The "received didLoad error" log line is expected only when the open-id call answered
        // malformed or with a server error.
        const bool malformed = !c.outcome.empty() && c.outcome[1] == "malformed";
        bool logged = false;
        for (const auto& l : logLines) logged |= l.find("received didLoad error") != std::string::npos;
        EXPECT_EQ(logged, malformed || (!c.outcome.empty() && c.outcome[1] == "server-error"));
    }
}

TEST_F(QQLoginTest, AddShareSendsTheFieldsAndReportsTheReturnCode) {
    struct Case {
        const char* what;
        std::vector<std::string> outcome;
        bool unknownToken;
        int ret;
    };
    // A refusal code from the network is passed through as is, here 100030. An unissued token
    // yields 100014. A server error and a dropped connection map to the library's own return
    // codes.
    const Case cases[] = {
        {"shared", {}, false, 0},
        {"refused by the network", {"share", "error", "100030"}, false, 100030},
        {"token not issued", {}, true, 100014},
        {"server error", {"share", "server-error"}, false, sdk::QQLogin::kRetBadReply},
        {"dropped", {"share", "drop"}, false, sdk::QQLogin::kRetNetworkError},
    };
    // The values include non-ASCII text, so the fields must arrive byte for byte as given.
    const net::FormFields params = {{"title", "月光"},
                                    {"url", "http://www.krm.test/video/7"},
                                    {"comment", "分享一首歌"},
                                    {"summary", "分享一首歌"},
                                    {"images", "http://img.krm.test/7.jpg"},
                                    {"source", "10"},
                                    {"type", "5"},
                                    {"playurl", "http://player.krm.test/video/player/7/v_0.swf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports->events.clear();
        std::string token = link();
        if (c.unknownToken) store->values["APP_TOKEN"] = token = "not-a-token";
        // Elements after the step and outcome are passed as the outcome's argument, such as the
        // error code.
        if (!c.outcome.empty()) harness.nextSocialOutcome("qq", c.outcome[0], c.outcome[1], {c.outcome.begin() + 2, c.outcome.end()});
        // A new object for each case, which reads the login that link just stored.
        login()->addShare(params);
        ASSERT_TRUE(waitForReports(1));
        harness.advance(1);
        ASSERT_EQ(reports->events.size(), 1u);
        EXPECT_EQ(reports->retCode, c.ret);
        const auto got = lastAction(Network::QQ);
        EXPECT_EQ(got.step, "share");
        // Every caller field arrives unchanged, alongside the token, open id and application key
        // that the library adds.
        for (const auto& [k, v] : params) EXPECT_EQ(fieldOf(got.fields, k), v) << k;
        EXPECT_EQ(fieldOf(got.fields, "access_token"), token);
        EXPECT_EQ(fieldOf(got.fields, "openid"), account(Network::QQ).stringValue("uid"));
        EXPECT_EQ(fieldOf(got.fields, "oauth_consumer_key"), config(Network::QQ).appKey);
        EXPECT_EQ(store->values["APP_TOKEN"], token) << "a failed share keeps the login";
    }
}

TEST_F(QQLoginTest, LogoutReportsBeforeReturningAndKeepsWhatIsStored) {
    const std::string token = link();
    auto q = login();
    ASSERT_TRUE(q->isSessionValid());
    // The report arrives before logout returns, so it is checked without waiting.
    q->logout(reports);
    EXPECT_EQ(reports->joined(), "logout");
    EXPECT_EQ(store->values["APP_TOKEN"], token);
    // Logout leaves the stored values in place, so the accessor answers from the store.
    EXPECT_EQ(q->accessToken(), token) << "the held token gone, the stored one answers";
}

TEST_F(QQLoginTest, NoDateIsNotExpiredAndNoSessionSharesNothing) {
    auto q = login();
    // With no stored date the authorisation does not count as expired, yet no session is valid.
    EXPECT_FALSE(q->isAuthorizeExpired());
    EXPECT_FALSE(q->isSessionValid());
    q->addShare({{"title", "x"}});
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports->retCode, sdk::QQLogin::kRetNotAuthorized);
    EXPECT_TRUE(social().log().empty());
}

}  // namespace
}  // namespace sdktest
