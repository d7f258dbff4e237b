// The Sina Weibo library against the stand-in's network over HTTPS: the
// login through its page and the token exchange, the refusal, what is
// stored and found again, expiry on the clock, posts and follows.

#include "sdk/SocialError.h"
#include "tests/sdk/SocialFixture.h"

namespace sdktest {
namespace {

// Each engine is wired to the page, the fixture's reports, and a refusal handler that only counts
// how often it runs.
class SinaWeiboTest : public SocialTest {
protected:
    std::shared_ptr<sdk::SinaWeiboEngine> engine(const sdk::SocialAppConfig& app) {
        auto e = sdk::SinaWeiboEngine::create(app);
        e->setRootViewController(page);
        e->setDelegate(reports);
        e->setRefusalHandler([this] { ++refusals; });
        return e;
    }
    std::shared_ptr<sdk::SinaWeiboEngine> engine() { return engine(config(Network::Sina)); }
    // A login the stand-in issued, stored as a completed login stores it.
    std::string link(size_t index = 0) {
        // EXPECT_TRUE marks a failed issue. The token, user id and expiry are then stored just as
        // a completed login stores them.
        auto t = social().issueToken(Network::Sina, account(Network::Sina, index).stringValue("user"));
        EXPECT_TRUE(t);
        sdk::SinaWeiboEngine::storeAuthorization(config(Network::Sina), t->token, t->userId, now() + t->lifetime);
        return t->token;
    }
    // The credential-store name for the standard configuration, used to read or overwrite the
    // stored authorisation directly.
    std::string storeName() { return sdk::SinaWeiboEngine::storageName(config(Network::Sina)); }

    int refusals = 0;
};

TEST_F(SinaWeiboTest, LoginThroughThePageStoresTheTokenThatEveryNewEngineFinds) {
    auto e = engine();
    e->logIn();
    ASSERT_TRUE(e->loginWebView());
    // The login web view is added to the page's own view.
    EXPECT_EQ(e->loginWebView()->superview(), page->view());
    ASSERT_TRUE(grant(e->loginWebView(), Network::Sina));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports->joined(), "login");
    EXPECT_FALSE(e->loginWebView());
    EXPECT_TRUE(pageShown()) << "the caller closes the page once it has told the user";

    // The code went to the token endpoint with the application's secret.
    const auto exchange = harness.service().lastRequest("/oauth/token");
    // The code exchange goes over HTTPS and carries the application's secret.
    EXPECT_EQ(exchange.scheme, "https");
    EXPECT_EQ(exchange.field("client_secret"), config(Network::Sina).appSecret);
    const std::string code = exchange.field("code");
    EXPECT_FALSE(code.empty());

    // A fresh engine loads the stored authorisation, so token, user id and login state come from
    // storage.
    auto later = sdk::SinaWeiboEngine::create(config(Network::Sina));
    const std::string token = later->accessToken();
    ASSERT_TRUE(social().token(Network::Sina, token));
    EXPECT_EQ(later->userID(), account(Network::Sina).stringValue("uid"));
    EXPECT_TRUE(later->isLoggedIn());
    EXPECT_FALSE(later->isAuthorizeExpired());
    // The file has mode 0600 and its folder 0700.
    EXPECT_EQ(krmtest::CredentialReader::fileMode(storeName()), 0600);
    EXPECT_EQ(krmtest::CredentialReader::folderMode(), 0700);
    // The log must hold something, so that the secret check below is not trivially true.
    ASSERT_FALSE(logLines.empty());
    const std::string seen = defaultsAndLog();
    for (const std::string& secret :
         {token, code, config(Network::Sina).appSecret, account(Network::Sina).stringValue("password")})
        EXPECT_EQ(seen.find(secret), std::string::npos) << "a secret in the user defaults or the log";

    // Expiry follows the clock, and an expired authorisation is deleted.
    harness.advance(later->expireTime() - now() - 1);
    // Advancing to one second before expireTime leaves the authorisation valid. With expiry at now
    // + 7200, that means advancing 7199 seconds.
    EXPECT_FALSE(sdk::SinaWeiboEngine::create(config(Network::Sina))->isAuthorizeExpired());
    // Two more seconds put the clock one second past expiry. The engine created next reports
    // expired and deletes the stored value.
    harness.advance(2);
    EXPECT_TRUE(sdk::SinaWeiboEngine::create(config(Network::Sina))->isAuthorizeExpired());
    EXPECT_FALSE(krmtest::CredentialReader::value(storeName()));
    EXPECT_TRUE(sdk::SinaWeiboEngine::create(config(Network::Sina))->isAuthorizeExpired()) << "none stored: expired";
}

TEST_F(SinaWeiboTest, AFailedLoginReportsOnceAndKeepsTheEarlierAuthorisation) {
    struct Case {
        const char* what;
        std::function<void(sdk::SocialAppConfig&)> change;
        const char* tokenOutcome;  // scripted answer of the token endpoint
        bool pageRefuses;          // the login page itself refuses the application
        long long errorCode;       // "error_code" in the user information, 0 for none
    };
    // With a wrong key the page itself refuses, so no grant is made. A wrong secret fails the
    // exchange with 21401, and a refused token with 21409. A server error or a dropped connection
    // reports without user information.
    const Case cases[] = {
        {"wrong application key", [](auto& c) { c.appKey = "3000000000"; }, nullptr, true, 0},
        {"wrong secret", [](auto& c) { c.appSecret = std::string(32, '0'); }, nullptr, false, 21401},
        {"token refused", {}, "error", false, 21409},
        {"token endpoint fails", {}, "server-error", false, 0},
        {"connection dropped", {}, "drop", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports->events.clear();
        // An earlier authorisation is stored first. It must still be there after the failed login.
        const std::string earlier = link();
        auto app = config(Network::Sina);
        // Only the first two cases change the configuration, and only the copy passed to this
        // engine.
        if (c.change) c.change(app);
        if (c.tokenOutcome) harness.nextSocialOutcome("sina", "token", c.tokenOutcome);
        auto e = engine(app);
        e->logIn();
        if (!c.pageRefuses) {
            ASSERT_TRUE(grant(e->loginWebView(), Network::Sina));
        }
        ASSERT_TRUE(waitForReports(1));
        harness.advance(1);
        // Exactly one "login failed" report per case, even after the extra second.
        EXPECT_EQ(reports->joined(), "login failed");
        EXPECT_EQ(reports->error.hasUserInfo(), c.errorCode != 0);
        if (c.errorCode) {
            EXPECT_EQ(reports->error.userInfo.intValue("error_code"), c.errorCode);
        }
        EXPECT_FALSE(e->loginWebView());
        // An engine on the unchanged configuration still loads the earlier token.
        EXPECT_EQ(sdk::SinaWeiboEngine::create(config(Network::Sina))->accessToken(), earlier);
    }
}

TEST_F(SinaWeiboTest, TheRefusalCallsTheHandlerClosesThePageAndAsksNoToken) {
    // The login page refuses after the grant.
    harness.nextSocialOutcome("sina", "login", "refuse");
    auto e = engine();
    e->logIn();
    ASSERT_TRUE(grant(e->loginWebView(), Network::Sina));
    // Waits until the refusal handler has run at least once.
    ASSERT_TRUE(harness.runUntil([&] { return refusals > 0; }));
    harness.advance(1);
    EXPECT_EQ(refusals, 1);
    EXPECT_FALSE(pageShown());
    EXPECT_FALSE(e->loginWebView());
    // A refusal goes only to the handler. It closes the page, makes no report, never reaches the
    // token endpoint, and stores nothing.
    EXPECT_TRUE(reports->events.empty());
    EXPECT_EQ(served("/oauth/token"), 0u);
    EXPECT_TRUE(krmtest::CredentialReader::names().empty());
}

TEST_F(SinaWeiboTest, OnlyTheRedirectAddressCanHandOverACode) {
    auto e = engine();
    e->logIn();
    ASSERT_TRUE(waitForPage(e->loginWebView()));
    const std::string redirect = config(Network::Sina).redirectUri;  // https://www.krm.test/sns/sina/callback
    // Each address differs from the redirect address in only one part: the path, the host or the
    // scheme. None of them may start the token exchange.
    for (const std::string& elsewhere : {std::string("https://www.krm.test/?code=abc"),
                                         std::string("https://sina.sns.test/sns/sina/callback?code=abc"),
                                         std::string("http://www.krm.test/sns/sina/callback?code=abc")}) {
        SCOPED_TRACE(elsewhere);
        ASSERT_TRUE(e->loginWebView());
        e->loginWebView()->loadRequest(elsewhere);
        // Waits until the load finishes or the login view has been removed.
        harness.runUntil([&] { return !e->loginWebView() || !e->loginWebView()->isLoading(); });
        EXPECT_EQ(served("/oauth/token"), 0u);
        for (const auto& r : reports->events) EXPECT_NE(r, "login");
        if (!e->loginWebView()) {  // a page that answered an error status ends the login
            reports->events.clear();
            e->logIn();
            ASSERT_TRUE(waitForPage(e->loginWebView()));
        }
    }
    // The redirect contains the path that the second and third addresses copy, so those two differ
    // from it only in host or scheme.
    EXPECT_NE(redirect.find("/sns/sina/callback"), std::string::npos);
}

TEST_F(SinaWeiboTest, PostsAndFollowsArriveWithTheirFieldsAndReportOnce) {
    struct Case {
        const char* what;
        bool follow;
        std::vector<std::string> outcome;  // scripted: step outcome [argument]
        bool unknownToken;
        bool success;
        long long errorCode;  // in the user information; 0 for none
        const char* request;  // "request" in the user information
    };
    // Network error codes are passed through with the request path in the user information. An
    // unissued token gives 21332. A server error or a dropped connection carries no user
    // information.
    const Case cases[] = {
        {"post", false, {}, false, true, 0, nullptr},
        {"follow", true, {}, false, true, 0, nullptr},
        {"repeated post", false, {"post", "error", "20019"}, false, false, 20019, "/2/statuses/update.json"},
        {"followed already", true, {"follow", "error", "20506"}, false, false, 20506, "/2/friendships/create.json"},
        {"server error", false, {"post", "server-error"}, false, false, 0, nullptr},
        {"dropped", true, {"follow", "drop"}, false, false, 0, nullptr},
        {"token not issued", false, {}, true, false, 21332, "/2/statuses/update.json"},
    };
    // The account at index 2 is the one followed.
    const std::string official = account(Network::Sina, 2).stringValue("uid");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports->events.clear();
        std::string token = link();
        if (c.unknownToken) {
            token = "not-a-token";
            sdk::SinaWeiboEngine::storeAuthorization(config(Network::Sina), token, "1", now() + 100);
        }
        if (!c.outcome.empty())
            harness.nextSocialOutcome("sina", c.outcome[0], c.outcome[1],
                                      {c.outcome.begin() + 2, c.outcome.end()});
        auto e = engine();
        if (c.follow) e->followUser(official, "澜声坊");
        else e->sendWeiBoWithText("好听的歌 http://www.krm.test/video/1");
        // Waits for the report, then advances and drains, so a second report would show up in the
        // count below.
        ASSERT_TRUE(waitForReports(1));
        harness.advance(1);
        harness.drain();
        ASSERT_EQ(reports->events.size(), 1u);
        EXPECT_EQ(reports->events[0], c.success ? "success" : "failure");

        const service::SocialEvent got = lastAction(Network::Sina);
        EXPECT_EQ(got.step, c.follow ? "follow" : "post");
        EXPECT_EQ(fieldOf(got.fields, "access_token"), token);
        if (c.follow) {
            EXPECT_EQ(fieldOf(got.fields, "uid"), official);
            EXPECT_EQ(fieldOf(got.fields, "screen_name"), "澜声坊");
        } else {
            EXPECT_EQ(fieldOf(got.fields, "status"), "好听的歌 http://www.krm.test/video/1");
        }
        // On success, the result echoes the followed screen name or the posted text.
        if (c.success && c.follow) {
            EXPECT_EQ(reports->result.stringValue("screen_name"), "澜声坊");
        }
        if (c.success && !c.follow) {
            EXPECT_EQ(reports->result.stringValue("text"), "好听的歌 http://www.krm.test/video/1");
        }
        if (!c.success) {
            EXPECT_EQ(reports->error.hasUserInfo(), c.errorCode != 0);
            if (c.errorCode) {
                EXPECT_EQ(reports->error.userInfo.intValue("error_code"), c.errorCode);
            }
            if (c.request) {
                EXPECT_EQ(reports->error.userInfo.stringValue("request"), c.request);
            }
        }
        // A failed post or follow leaves the stored token unchanged.
        EXPECT_EQ(sdk::SinaWeiboEngine::create(config(Network::Sina))->accessToken(), token) << "a failure keeps the login";
    }
}

TEST_F(SinaWeiboTest, APictureGoesWithTheStatusAndNoLoginSendsNothing) {
    auto e = engine();
    e->sendWeiBoWithText("no login yet");
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports->error.code, sdk::kSocialErrorNotAuthorized);
    EXPECT_TRUE(social().log().empty());

    reports->events.clear();
    // The engine made before link sends successfully afterwards, so it picks up the stored
    // authorisation when it sends.
    link();
    // With picture bytes the post goes to the upload endpoint. The six bytes are expected in the
    // pic field as the text compared below.
    e->sendWeiBoWithText("with a picture", std::string("\x89PNG\r\n", 6));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports->joined(), "success");
    EXPECT_EQ(harness.service().lastRequest().path, "/2/statuses/upload.json");
    EXPECT_EQ(fieldOf(lastAction(Network::Sina).fields, "pic"), "iVBORw0K");
}

TEST_F(SinaWeiboTest, LogoutReportsBeforeReturningAndDeletesTheAuthorisation) {
    link();
    auto e = engine();
    ASSERT_TRUE(e->isLoggedIn());
    // The report arrives before logOut returns, and the stored authorisation is deleted.
    e->logOut();
    EXPECT_EQ(reports->joined(), "logout");
    EXPECT_FALSE(krmtest::CredentialReader::value(storeName()));
    EXPECT_FALSE(sdk::SinaWeiboEngine::create(config(Network::Sina))->isLoggedIn());
}

TEST_F(SinaWeiboTest, HideRemovesTheLoginViewAndClosesThePage) {
    auto e = engine();
    e->logIn();
    ASSERT_TRUE(waitForPage(e->loginWebView()));
    // Hiding removes the login view and closes the page. No UIWebView is left and no report is
    // made.
    e->hide();
    harness.advance(1);
    EXPECT_FALSE(e->loginWebView());
    EXPECT_FALSE(pageShown());
    EXPECT_TRUE(uikit::ScreenReader::viewsOfClass("UIWebView").empty());
    EXPECT_TRUE(reports->events.empty());
}

TEST_F(SinaWeiboTest, AStoredAuthorisationThatCannotBeReadCountsAsNone) {
    // A stored value that does not parse counts as no authorisation: not logged in, an empty
    // token, and expired.
    base::CredentialStore::set(storeName(), "{not json");
    auto e = engine();
    EXPECT_FALSE(e->isLoggedIn());
    EXPECT_EQ(e->accessToken(), "");
    EXPECT_TRUE(e->isAuthorizeExpired());
}

}  // namespace
}  // namespace sdktest
