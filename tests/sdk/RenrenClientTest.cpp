// The Renren library against the stand-in's network over HTTPS: the one
// client of the process, its login dialog, what it stores and finds again,
// expiry, and the share request with its rules for sending.

#include "tests/sdk/SocialFixture.h"

namespace sdktest {
namespace {

// Adds helpers for the process-wide RenrenClient and for planting a stored authorisation that the
// next client loads.
class RenrenClientTest : public SocialTest {
protected:
    // Returns the one shared client. The root view controller is set on every call, so a client
    // created after a reset also has a page to show its dialog on.
    std::shared_ptr<sdk::RenrenClient> client() {
        auto c = sdk::RenrenClient::sharedClient(config(Network::Renren));
        c->setRootViewController(page);
        return c;
    }
    // Stores the token with its expiry under the configuration's storage name. The reset drops the
    // shared client, so the next sharedClient call creates one that loads this token.
    std::string link() {
        auto t = social().issueToken(Network::Renren, account(Network::Renren).stringValue("user"));
        sdk::RenrenClient::storeAuthorization(config(Network::Renren), t->token, now() + t->lifetime);
        sdk::RenrenClient::resetSharedClient();  // made again, it loads what is stored
        return t->token;
    }
};

TEST_F(RenrenClientTest, LoginThroughTheDialogIsFoundByTheNextClient) {
    auto c = client();
    // Once a client exists, a different configuration still returns the same object.
    EXPECT_EQ(sdk::RenrenClient::sharedClient(sdk::SocialAppConfig{}), c) << "one client per process";
    // With nothing stored, the authorisation does not count as expired.
    EXPECT_FALSE(c->isAuthorizeExpired()) << "none stored";
    c->authorize({"publish_share"}, reports);
    ASSERT_TRUE(grant(c->dialogWebView(), Network::Renren));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports->joined(), "login");
    EXPECT_FALSE(c->dialogWebView());
    EXPECT_TRUE(pageShown());
    EXPECT_EQ(harness.service().lastRequest("/oauth/authorize").field("scope"), "publish_share");

    const std::string token = c->accessToken();
    auto issued = social().token(Network::Renren, token);
    ASSERT_TRUE(issued);
    // The stored authorisation's file has mode 0600.
    EXPECT_EQ(krmtest::CredentialReader::fileMode(sdk::RenrenClient::storageName(config(Network::Renren))), 0600);
    sdk::RenrenClient::resetSharedClient();
    auto next = client();
    // After the reset a new object is created, and it finds the token stored by the login.
    EXPECT_NE(next, c);
    EXPECT_EQ(next->accessToken(), token);
    EXPECT_TRUE(next->isSessionValid());
    // One second past the lifetime, the authorisation is expired and the session invalid.
    harness.advance(static_cast<double>(issued->lifetime) + 1);
    EXPECT_TRUE(next->isAuthorizeExpired());
    EXPECT_FALSE(next->isSessionValid());

    const std::string seen = defaultsAndLog();
    for (const std::string& secret : {token, account(Network::Renren).stringValue("password")})
        EXPECT_EQ(seen.find(secret), std::string::npos);
}

TEST_F(RenrenClientTest, ALoginThatFailsOrIsCancelledKeepsTheEarlierAuthorisation) {
    struct Case {
        const char* what;
        bool refuse, wrongKey, userCloses;
        const char* report;
        bool pageCloses;
    };
    // A refusal or a wrong key reports "login failed" and leaves the page shown. The user closing
    // the dialog reports "cancelled" and closes the page.
    const Case cases[] = {
        {"refused at the page", true, false, false, "login failed", false},
        {"wrong application key", false, true, false, "login failed", false},
        {"the user closes the dialog", false, false, true, "cancelled", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports->events.clear();
        if (!pageShown()) host->presentViewController(page, false);
        // Each case first stores an earlier authorisation, which must still be loadable after the
        // failed login.
        const std::string earlier = link();
        auto app = config(Network::Renren);
        if (c.wrongKey) app.appKey = std::string(32, 'a');
        // The reset makes sharedClient take this case's configuration, including a wrong key.
        sdk::RenrenClient::resetSharedClient();
        auto rr = sdk::RenrenClient::sharedClient(app);
        rr->setRootViewController(page);
        if (c.refuse) harness.nextSocialOutcome("renren", "login", "refuse");
        rr->authorize({"publish_share"}, reports);
        if (c.userCloses) {
            ASSERT_TRUE(waitForPage(rr->dialogWebView()));
            rr->cancelDialog();
        } else if (!c.wrongKey) {
            ASSERT_TRUE(grant(rr->dialogWebView(), Network::Renren));
        }
        ASSERT_TRUE(waitForReports(1));
        harness.advance(1);
        EXPECT_EQ(reports->joined(), c.report);
        EXPECT_EQ(pageShown(), !c.pageCloses);
        EXPECT_FALSE(rr->dialogWebView());
        // The reset makes client() load from storage, which shows the failed login stored nothing
        // new.
        sdk::RenrenClient::resetSharedClient();
        EXPECT_EQ(client()->accessToken(), earlier);
    }
}

TEST_F(RenrenClientTest, AShareSendsItsParametersAndReportsOnce) {
    struct Case {
        const char* what;
        std::vector<std::string> outcome;
        bool unknownToken;
        const char* report;
        long long errorCode;
    };
    // A network error code such as 9 reaches the user information. An unissued token yields 2002.
    // A server error and a dropped connection report failure with no user information.
    const Case cases[] = {
        {"shared", {}, false, "success", 0},
        {"repeated", {"share", "error", "9"}, false, "failure", 9},
        {"token not issued", {}, true, "failure", 2002},
        {"server error", {"share", "server-error"}, false, "failure", 0},
        {"dropped", {"share", "drop"}, false, "failure", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports->events.clear();
        std::string token = link();
        if (c.unknownToken) {
            token = "not-a-token";
            sdk::RenrenClient::storeAuthorization(config(Network::Renren), token, now() + 100);
            sdk::RenrenClient::resetSharedClient();
        }
        if (!c.outcome.empty()) harness.nextSocialOutcome("renren", c.outcome[0], c.outcome[1], {c.outcome.begin() + 2, c.outcome.end()});
        client()->requestWithParam(std::make_shared<ShareParam>("10", "http://www.krm.test/playlist/5"), reports);
        ASSERT_TRUE(waitForReports(1));
        harness.advance(1);
        EXPECT_EQ(reports->joined(), c.report);
        // When no error code is expected, the error must carry no user information.
        EXPECT_EQ(reports->error.hasUserInfo() && c.errorCode == 0, false);
        if (c.errorCode) {
            EXPECT_EQ(reports->error.userInfo.intValue("error_code"), c.errorCode);
        }
        const auto got = lastAction(Network::Renren);
        // The share goes out as the share.share method with the type, address and token.
        EXPECT_EQ(fieldOf(got.fields, "method"), "share.share");
        EXPECT_EQ(fieldOf(got.fields, "type"), "10");
        EXPECT_EQ(fieldOf(got.fields, "url"), "http://www.krm.test/playlist/5");
        EXPECT_EQ(fieldOf(got.fields, "access_token"), token);
    }
}

TEST_F(RenrenClientTest, WithoutAValidAuthorisationOrAsAnotherMethodNothingIsSentOrReported) {
    // The first request has no stored authorisation at all.
    client()->requestWithParam(std::make_shared<ShareParam>("10", "http://www.krm.test/video/1"), reports);
    link();
    // Overwrites the stored authorisation with one that expired a second ago. client() loads it,
    // because link already reset the shared client.
    sdk::RenrenClient::storeAuthorization(config(Network::Renren), "old", now() - 1);
    client()->requestWithParam(std::make_shared<ShareParam>("10", "http://www.krm.test/video/1"), reports);
    sdk::RenrenClient::resetSharedClient();
    link();
    // The third request has a valid authorisation but asks for another method, status.set.
    client()->requestWithParam(std::make_shared<ShareParam>("10", "http://www.krm.test/video/1", "status.set"), reports);
    // Runs the loop for 0.3 seconds and then a minute of clock, so any late send or report would
    // have appeared.
    harness.runUntil([] { return false; }, 0.3);
    harness.advance(60);
    EXPECT_TRUE(reports->events.empty());
    EXPECT_TRUE(social().log().empty());
    EXPECT_EQ(served("/restserver.do"), 0u);
}

TEST_F(RenrenClientTest, LogoutReportsBeforeReturningAndDropsTheAuthorisation) {
    link();
    auto c = client();
    ASSERT_TRUE(c->isSessionValid());
    // Logout reports before returning, and no stored credential remains.
    c->logout(reports);
    EXPECT_EQ(reports->joined(), "logout");
    EXPECT_FALSE(c->isSessionValid());
    EXPECT_TRUE(krmtest::CredentialReader::names().empty());
}

}  // namespace
}  // namespace sdktest
