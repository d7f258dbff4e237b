// The server client on the wire, against the stand-in service over real HTTP
// and HTTPS on loopback: what reaches the service, and what the target hears.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Analytics.h"
#include "base/Crypto.h"
#include "base/Device.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "core/DataRequest.h"
#include "core/NetworkFlowUtil.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "core/WriteRequest.h"
#include "Logging/TraceLog.h"
#include "net/NetError.h"
#include "net/NetSettings.h"
#include "net/Queue.h"
#include "net/Request.h"
#include "service/Service.h"
#include "support/Harness.h"

using base::Value;

namespace {

// A screen that sends requests: it notes every reply and every failure.
struct Screen {
    // Every reply given to the success operation, in arrival order. Server error dictionaries also
    // land here, not in errors.
    std::vector<Value> replies;
    // Error codes of failed transfers, as handed to the error operation.
    std::vector<int> errors;
    // The lambdas capture this raw. The fixture keeps the Screen alive in a shared_ptr, and
    // TearDown resets the client before the fixture releases the Screen.
    DataRequest::Success success() {
        return [this](Value reply) { replies.push_back(reply); };
    }
    DataRequest::Error error() {
        return [this](const std::shared_ptr<net::Request>& r) { errors.push_back(r->errorCode()); };
    }
};

class DataRequestWireTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        // Config and login state live in singletons, so a gateway, network type or token left by
        // an earlier test is cleared before each test.
        ShareConfig::resetForTests();
        UserAccountInfo::resetForTests();
        screen = std::make_shared<Screen>();
    }
    void TearDown() override {
        client.reset();
        ShareConfig::resetForTests();
        UserAccountInfo::resetForTests();
    }

    // The screen is passed as the target through a shared_ptr, which lets the client notice a
    // target that has gone, as GoneTargetIsNotCalled expects.
    void send(const std::string& spec, Value params = Value()) {
        client->sendWithError(screen, spec, params, screen->success(), screen->error());
    }
    // Replies and errors are counted together because a case may end either way. The result is
    // false if the harness stops waiting first.
    bool waitForAnswers(size_t n) {
        return harness.runUntil([&] { return screen->replies.size() + screen->errors.size() >= n; });
    }
    // Lets transfers that should not report have their chance to.
    void settle() {
        // The wait first lasts until the service and the queue are idle (up to 5 s). It then runs
        // 0.2 s more, so that a callback that should not come would have arrived and failed the
        // test.
        harness.runUntil([&] { return stub().inFlight() == 0 && net::Queue::shared().operationCount() == 0; }, 5.0);
        harness.runUntil([] { return false; }, 0.2);
    }
    // Logs in as a user the stand-in knows; answers the token.
    std::string logIn() {
        // The token is issued by the service for account 1001 and stored as the current login.
        std::string token = stub().accounts().issueToken(1001);
        UserAccountInfo::getInstance()->storeAccessToken(token);
        return token;
    }

    service::Service& stub() { return harness.service(); }
    // Each test starts with a fresh client. Tests that reset it play a screen releasing its
    // client.
    std::unique_ptr<DataRequest> client = std::make_unique<DataRequest>();
    std::shared_ptr<Screen> screen;
};

}  // namespace

// Although the spec says GET, the wire shows POST over plain HTTP to the default gateway. There is
// no Authorization header and no access_token despite the login. Offset 0 and size 20 are added
// and gzip is offered. reqParam keeps the caller's parameters after sending.
TEST_F(DataRequestWireTest, CatalogueReadGoesAsPostToTheGatewayWithoutToken) {
    logIn();  // a login does not put the token on a request that does not ask for it
    send(ShareConfig::contentBase() + "video/list.json#GET#", Value::dict({{"area", "ML"}}));
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(screen->replies.size(), 1u);
    EXPECT_TRUE(screen->replies[0].has("success"));

    auto r = stub().lastRequest("video/list.json");
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.scheme, "http");
    EXPECT_EQ(r.hostName(), ShareConfig::defaultGateway());
    EXPECT_EQ(r.header("Authorization"), "");
    EXPECT_FALSE(r.hasField("access_token"));
    EXPECT_EQ(r.field("offset"), "0");
    EXPECT_EQ(r.field("size"), "20");
    EXPECT_EQ(r.field("area"), "ML");
    EXPECT_NE(r.header("Accept-Encoding").find("gzip"), std::string::npos);
    EXPECT_EQ(client->reqParam().stringValue("area"), "ML");
}

TEST_F(DataRequestWireTest, DeviceInformationText) {
    auto& device = base::Device::current();
    device.machine = "TestPhone9,9";
    device.carrierName = "Tele\"com";
    device.setIdentifier("device-1");
    // WWAN is set so that "as" reads "非WIFI" in the expected text.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    send(ShareConfig::contentBase() + "video/list.json#GET#");
    ASSERT_TRUE(waitForAnswers(1));
    // The expected text pins exact bytes, not just JSON content. The carrier's quote is escaped,
    // uid is the MD5 hex of the identifier, and clid is unquoted. Fields are joined by ", " except
    // the last join before "clid".
    const std::string expected = "{\"aid\":\"" + ShareConfig::App_Id() +
                                 "\", \"as\":\"非WIFI\", \"cr\":\"Tele\\\"com\", \"dn\":\"TestPhone9,9\", "
                                 "\"os\":\"iPhone OS\", \"ov\":\"6.1\", \"rn\":\"640*960\", \"uid\":\"" +
                                 base::crypto::md5Hex("device-1") + "\",\"clid\":" + ShareConfig::KoramiChannelId() +
                                 "}";
    const std::string sent = stub().lastRequest("video/list.json").field("deviceinfo");
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(Value::parseJSON(sent).isDict());  // the text stays valid JSON
}

// A token spec always carries Basic authorization built from App_Key and App_Secret, whether or
// not a user is logged in. Only after login is an access_token field added.
TEST_F(DataRequestWireTest, TokenRequestsCarryBasicAuthAndTheTokenWhenLoggedIn) {
    const std::string spec = ShareConfig::apiBaseSecure() + "account/message_notify.json#GET#TOKEN";
    const std::string basic =
        "Basic " + base::crypto::base64Encode(ShareConfig::App_Key() + ":" + ShareConfig::App_Secret());

    send(spec);
    ASSERT_TRUE(waitForAnswers(1));
    auto out = stub().lastRequest("account/message_notify.json");
    EXPECT_EQ(out.scheme, "https");  // verified against the API host's name though sent to the gateway
    EXPECT_EQ(out.hostName(), ShareConfig::defaultGateway());
    EXPECT_EQ(out.header("Authorization"), basic);
    EXPECT_FALSE(out.hasField("access_token"));

    const std::string token = logIn();
    // The caller's "forged" token must be replaced by the stored one.
    send(spec, Value::dict({{"access_token", "forged"}}));
    ASSERT_TRUE(waitForAnswers(2));
    auto in = stub().lastRequest("account/message_notify.json");
    EXPECT_EQ(in.header("Authorization"), basic);
    EXPECT_EQ(in.field("access_token"), token);
    EXPECT_EQ(screen->replies.back()["success"].size(), 2u);  // the user's unread counts

    // No "#" at all: POST with the token, the whole string as URL.
    send(ShareConfig::apiBaseSecure() + "account/message_notify.json");
    ASSERT_TRUE(waitForAnswers(3));
    EXPECT_EQ(stub().lastRequest("account/message_notify.json").field("access_token"), token);
}

// Of the four cases, only the two plain-HTTP POST start-up calls reach the API host. Switching to
// HTTPS or to GET sends the same path to the gateway.
TEST_F(DataRequestWireTest, GatewayHostOrExempt) {
    struct Case {
        std::string spec;
        std::string path;
        std::string host;
    } cases[] = {
        {ShareConfig::apiBasePlain() + "common/resources.json#POST#", "common/resources.json", ShareConfig::apiHost()},
        {ShareConfig::apiBasePlain() + "operators/network.json#POST#", "operators/network.json", ShareConfig::apiHost()},
        {ShareConfig::apiBaseSecure() + "common/resources.json#POST#", "common/resources.json",
         ShareConfig::defaultGateway()},
        {ShareConfig::apiBasePlain() + "operators/network.json#GET#", "operators/network.json",
         ShareConfig::defaultGateway()},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        // Requests are cleared so lastRequest can only find this case's request.
        stub().clearRequests();
        send(c.spec);
        // n counts answers over all cases, because the screen's lists are never cleared between
        // them.
        ASSERT_TRUE(waitForAnswers(++n)) << c.spec;
        EXPECT_EQ(stub().lastRequest(c.path).hostName(), c.host) << c.spec;
    }
}

// A stored "freeFlowIp" is used only when it is a dotted quad without leading zeros and a unicast
// address of another host. Otherwise the built-in default gateway is used, including for an empty
// or absent value.
TEST_F(DataRequestWireTest, StoredGatewayMustBeACanonicalUnicastAddress) {
    auto& ud = base::UserDefaults::standard();
    const std::string spec = ShareConfig::contentBase() + "video/list.json#GET#";
    struct Case {
        const char* stored;  // nullptr: absent
        std::string host;
    } cases[] = {
        {"10.0.0.9", "10.0.0.9"},
        {"198.51.100.7", "198.51.100.7"},
        {"evil.example.com", ShareConfig::defaultGateway()},  // refused: the built-in default
        // Leading zeros read as octal elsewhere ("010.010.010.010" is 8.8.8.8 there).
        {"010.010.010.010", ShareConfig::defaultGateway()},
        {"10.0.0.09", ShareConfig::defaultGateway()},
        // Not a unicast address of another host.
        {"0.0.0.0", ShareConfig::defaultGateway()},
        {"0.1.2.3", ShareConfig::defaultGateway()},
        {"127.0.0.9", ShareConfig::defaultGateway()},
        {"169.254.169.254", ShareConfig::defaultGateway()},
        {"224.0.0.1", ShareConfig::defaultGateway()},
        {"255.255.255.255", ShareConfig::defaultGateway()},
        {"", ShareConfig::defaultGateway()},
        {nullptr, ShareConfig::defaultGateway()},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        // An empty string and an absent key are tried separately; both must fall back to the
        // default.
        if (c.stored)
            ud.setString("freeFlowIp", c.stored);
        else
            ud.removeObjectForKey("freeFlowIp");
        send(spec);
        ASSERT_TRUE(waitForAnswers(++n));
        EXPECT_EQ(stub().lastRequest("video/list.json").hostName(), c.host) << (c.stored ? c.stored : "(absent)");
    }
    // A refused stored value falls back to the board's gateway address when there is one.
    ShareConfig::getInstance().setFreeFlowIp("10.0.0.7");
    ud.setString("freeFlowIp", "10.0.0.1:8080");
    send(spec);
    ASSERT_TRUE(waitForAnswers(++n));
    EXPECT_EQ(stub().lastRequest("video/list.json").hostName(), "10.0.0.7");
}

// Every completed transfer, even one with a blank, HTML or truncated body, reaches the success
// operation as an error dictionary. Only the "1002" cases carry the maintenance message. A server
// error passes on its own code and "error" text.
TEST_F(DataRequestWireTest, ReplyTableOnTheWire) {
    const std::string spec = ShareConfig::contentBase() + "video/list.json#GET#";
    struct Case {
        service::Fault fault;
        const char* code;
        const char* error;
    } cases[] = {
        {service::Fault::emptyBody(), "1002", nullptr},
        {service::Fault::withBody("  \t "), "1002", nullptr},
        {service::Fault::html(500), "1002", "Analysis Faile!"},
        {service::Fault::withBody("{\"videos\": [", "application/json", 200), "1002", "Analysis Faile!"},
        {service::Fault::errorReply(30001, "bad area", "地区错误"), "30001", "bad area"},
    };
    size_t n = 0;
    for (auto& c : cases) {
        stub().setFault("video/list.json", c.fault);
        send(spec);
        ASSERT_TRUE(waitForAnswers(++n));
        ASSERT_EQ(screen->replies.size(), n) << "a completed transfer reaches the success operation";
        const Value& r = screen->replies.back();
        EXPECT_EQ(r.stringValue("error_code"), c.code);
        if (c.error) {
            EXPECT_EQ(r.stringValue("error"), c.error);
        }
        if (std::string(c.code) == "1002") {
            EXPECT_EQ(r.stringValue("display_message"), "远程服务器维护中");
        }
    }
    stub().clearFaults();
    // After clearing faults, a "[]" body must arrive as an array payload under "success".
    stub().setFault("video/list.json", service::Fault::withBody("[]"));
    send(spec);
    ASSERT_TRUE(waitForAnswers(++n));
    EXPECT_TRUE(screen->replies.back()["success"].isArray());
}

// The network type reported by the service is stored on the board only from a fully successful
// reply. A server error, an empty body and a dropped connection each leave "WAP"; the next clean
// reply stores "NET".
TEST_F(DataRequestWireTest, NetworkTypeIsTakenFromSuccessfulRepliesOnly) {
    const std::string spec = ShareConfig::contentBase() + "video/list.json#GET#";
    auto& board = ShareConfig::getInstance();
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);  // where "WAP" exists
    stub().setNetworkType("WAP");
    send(spec);
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(board.networkType, std::optional<std::string>("WAP"));

    stub().setNetworkType("NET");
    stub().setFault("video/list.json", service::Fault::errorReply(30001, "x", "y"));
    send(spec);
    ASSERT_TRUE(waitForAnswers(2));
    stub().setFault("video/list.json", service::Fault::emptyBody());
    send(spec);
    ASSERT_TRUE(waitForAnswers(3));
    stub().setFault("video/list.json", service::Fault::drop(0));
    send(spec);
    ASSERT_TRUE(waitForAnswers(4));
    EXPECT_EQ(board.networkType, std::optional<std::string>("WAP"));

    stub().clearFaults();
    send(spec);
    ASSERT_TRUE(waitForAnswers(5));
    EXPECT_EQ(board.networkType, std::optional<std::string>("NET"));
}

// A 20314 answer to a token request logs the user out and posts "refreshMoreView" before the
// target sees the reply. The observer therefore records the logged-out state first.
TEST_F(DataRequestWireTest, LogoutCodeLogsOutAndPostsBeforeTheTarget) {
    logIn();
    std::vector<std::string> order;
    auto token = base::NotificationCenter::defaultCenter().addObserver("refreshMoreView", [&](const base::Notification&) {
        order.push_back(DataRequest::isLogin() ? "posted-logged-in" : "posted-logged-out");
    });
    stub().setFault("account/message_notify.json", service::Fault::errorReply(20314, "token expired", "请重新登录"));
    client->sendWithError(screen, ShareConfig::apiBaseSecure() + "account/message_notify.json#GET#TOKEN", Value(),
                          [&](Value reply) {
                              order.push_back("target:" + reply.stringValue("error_code"));
                          });
    ASSERT_TRUE(harness.runUntil([&] { return order.size() >= 2; }, 10));
    EXPECT_EQ(order, (std::vector<std::string>{"posted-logged-out", "target:20314"}));
    EXPECT_FALSE(UserAccountInfo::getInstance()->isLogin());
}

// A login that came while a request of the former one travelled is not the
// one the service says has ended; nor does a write of the former login go
// again with the new login's token.
TEST_F(DataRequestWireTest, AnswersToTheFormerLoginLeaveTheLoginThatCameSince) {
    // A 20314 answer to a request sent under the first login must not end the login stored while
    // that request travelled.
    logIn();
    stub().setFault("account/message_notify.json", service::Fault::errorReply(20314, "token expired", "请重新登录"));
    send(ShareConfig::apiBaseSecure() + "account/message_notify.json#GET#TOKEN");
    // The new token for account 1002 is stored after sending but before the answer arrives.
    const std::string since = stub().accounts().issueToken(1002);
    UserAccountInfo::getInstance()->storeAccessToken(since);
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(UserAccountInfo::getInstance()->access_token, std::optional<std::string>(since));

    // A write under a fresh login fails by dropped connection. The error operation then swaps in
    // the other login and asks for a resend. The write must see the login changed, give up at once
    // with no resends left, and leave the service with a single request carrying the former token.
    const char* path = "video/favorites/create.json";
    const std::string former = logIn();
    stub().setFault(path, service::Fault::drop());
    std::vector<int> failures;  // the resends made when each failure came
    bool answered = false;
    WriteRequest::send(
        {path}, ShareConfig::apiBase() + path + "#POST#TOKEN", Value::dict({{"id", 100001}}),
        [&](WriteRequest&, const Value&) { answered = true; },
        [&](WriteRequest& write, const std::shared_ptr<net::Request>&) {
            failures.push_back(write.resends());
            // Returning once resends reach 3 keeps this operation from asking again when called
            // for the give-up.
            if (write.resends() >= 3) return;
            UserAccountInfo::getInstance()->storeAccessToken(since);
            EXPECT_FALSE(write.sameLogin());
            write.resend();
        });
    ASSERT_TRUE(harness.runUntil([&] { return failures.size() >= 2; }, 10));
    settle();
    EXPECT_FALSE(answered);
    ASSERT_EQ(failures.size(), 2u) << "given up at once";
    EXPECT_GE(failures[1], 3) << "no resends left";
    EXPECT_EQ(stub().requestCount(path), 1u);
    EXPECT_EQ(stub().lastRequest(path).field("access_token"), former);
    // After giving up, no write on this path is left in flight.
    EXPECT_FALSE(WriteRequest::inFlight(path));
}

// A second send on the same client replaces the first. Only one reply arrives, the replaced
// transfer reports nothing, and reqParam holds offset 20. Cancelling, and releasing the client,
// also report nothing.
TEST_F(DataRequestWireTest, OneCallbackForTwoSendsAndNoneAfterCancelOrRelease) {
    const std::string spec = ShareConfig::contentBase() + "video/list.json#GET#";
    // The delay applies once, so the first request is still in flight when the second replaces it.
    stub().setFault("video/list.json", service::Fault::delay(0.2).once());
    send(spec, Value::dict({{"offset", 0}}));
    send(spec, Value::dict({{"offset", 20}}));
    ASSERT_TRUE(waitForAnswers(1));
    settle();
    ASSERT_EQ(screen->replies.size(), 1u);
    EXPECT_TRUE(screen->errors.empty());  // the replaced transfer is not reported
    EXPECT_EQ(client->reqParam().intValue("offset"), 20);

    stub().setFault("video/list.json", service::Fault::delay(0.2));
    send(spec);
    // The method name is spelled cacelRequest in the client.
    client->cacelRequest();
    settle();
    send(spec);
    client.reset();  // a screen releasing its client
    settle();
    EXPECT_EQ(screen->replies.size(), 1u);
    EXPECT_TRUE(screen->errors.empty());
}

// The test holds the only shared_ptr to the target. Resetting it during the 0.2 s delay must leave
// both callbacks uncalled.
TEST_F(DataRequestWireTest, GoneTargetIsNotCalled) {
    stub().setFault("video/list.json", service::Fault::delay(0.2));
    auto target = std::make_shared<int>(0);
    int calls = 0;
    client->sendWithError(target, ShareConfig::contentBase() + "video/list.json#GET#", Value(),
                          [&](Value) { ++calls; }, [&](const std::shared_ptr<net::Request>&) { ++calls; });
    target.reset();
    settle();
    EXPECT_EQ(calls, 0);
}

// A dropped connection reaches only the error operation, as ConnectionFailure.
TEST_F(DataRequestWireTest, TransportFailuresReachTheErrorOperationOnly) {
    stub().setFault("video/list.json", service::Fault::drop(0));
    send(ShareConfig::contentBase() + "video/list.json#GET#");
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(screen->errors.size(), 1u);
    EXPECT_EQ(screen->errors[0], net::ConnectionFailure);
    EXPECT_TRUE(screen->replies.empty());

    // A URL the rewrite cannot read fails as a bad-URL transfer.
    for (const char* bad : {"video/list.json#GET#", "http://no-path-here#GET#"}) {
        send(bad);
        ASSERT_TRUE(waitForAnswers(screen->errors.size() + 1)) << bad;
        EXPECT_EQ(screen->errors.back(), net::BadURL) << bad;
    }

    // A target without an error operation, without a success one, or whose
    // success operation throws: nothing breaks and nothing more is reported.
    client->sendWithError(screen, ShareConfig::contentBase() + "video/list.json#GET#", Value(), screen->success());
    settle();
    stub().clearFaults();
    client->sendWithError(screen, ShareConfig::contentBase() + "video/list.json#GET#", Value(), nullptr);
    settle();
    bool threw = false;
    client->sendWithError(screen, ShareConfig::contentBase() + "video/list.json#GET#", Value(), [&](Value) {
        threw = true;
        throw std::runtime_error("screen failed");
    });
    ASSERT_TRUE(harness.runUntil([&] { return threw; }, 10));
    EXPECT_TRUE(screen->replies.empty());
    // The three errors are the drop and the two bad URLs; the later sends add none.
    EXPECT_EQ(screen->errors.size(), 3u);
}

// What the log shows when the target lacks an operation, and what a request
// without a target still does: it is sent, its bytes are counted and a lost
// login still logs the user out, but nothing is called.
TEST_F(DataRequestWireTest, MissingOperationsAreLoggedAndANullTargetIsNeverCalled) {
    const std::string spec = ShareConfig::contentBase() + "video/list.json#GET#";
    auto& log = TraceLog::log();
    log.setEnabled(true);
    // Flushes the log and counts the entries that contain the text.
    auto logged = [&](const std::string& text) {
        log.flush();
        size_t n = 0;
        for (const auto& entry : log.logEntries()) n += entry.find(text) != std::string::npos;
        return n;
    };
    stub().setFault("video/list.json", service::Fault::drop(0));
    client->sendWithError(screen, spec, Value(), screen->success());
    settle();
    EXPECT_EQ(logged(std::string("error:") + net::errorName(net::ConnectionFailure)), 2u);  // the failure line twice
    stub().clearFaults();
    client->sendWithError(screen, spec, Value(), nullptr);
    settle();
    // With a null success operation, the completed reply is logged once under this line and
    // nothing is called.
    EXPECT_EQ(logged("SendWithError RequestSuccess Exception"), 1u);
    EXPECT_TRUE(screen->replies.empty());
    EXPECT_TRUE(screen->errors.empty());

    logIn();
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    int posted = 0;
    auto observer = base::NotificationCenter::defaultCenter().addObserver(
        "refreshMoreView", [&](const base::Notification&) { ++posted; });
    stub().setFault("account/message_notify.json", service::Fault::errorReply(20314, "token expired", "请重新登录"));
    int calls = 0;
    // With a null target, the request is still sent and its bytes counted, and the 20314 still
    // logs out and posts once. Neither callback runs, and the request line names the module
    // "(null)".
    std::shared_ptr<Screen> none;
    client->sendWithError(none, ShareConfig::apiBaseSecure() + "account/message_notify.json#GET#TOKEN", Value(),
                          [&](Value) { ++calls; }, [&](const std::shared_ptr<net::Request>&) { ++calls; });
    settle();
    EXPECT_EQ(stub().requestCount("account/message_notify.json"), 1u);
    EXPECT_GT(NetworkFlowUtil::getInstance().networkFlow(), 0);
    EXPECT_FALSE(DataRequest::isLogin());
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(logged("模块名称(null):"), 1u);
    TraceLog::resetForTesting();
}

TEST_F(DataRequestWireTest, CertificateNameIsCheckedAgainstTheNamedHost) {
    // Sent to the gateway's address, but the certificate must carry the host the
    // caller named: a host the stand-in's certificate does not name is refused.
    send("https://other.krm.test/account/message_notify.json#GET#TOKEN");
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(screen->errors.size(), 1u);
    EXPECT_EQ(screen->errors[0], net::SecurityFailure);
}

// The install ping is a GET over plain HTTP to the analytics host, on path /ping/<key>/, with the
// device name and identifier as fields. A start record is also made. A second analyticsSetConfig
// sends no further ping.
TEST_F(DataRequestWireTest, AnalyticsInstallPingGoesOutOncePerInstallation) {
    auto pings = [&] {
        size_t n = 0;
        for (const auto& r : stub().requests())
            if (r.hostName() == ShareConfig::setting("AnalyticsInstallHost")) ++n;
        return n;
    };
    base::Device::current().name = "My Phone";
    ShareConfig::analyticsSetConfig();
    ASSERT_TRUE(harness.runUntil([&] { return pings() == 1; }, 10));
    auto ping = stub().requests().back();
    EXPECT_EQ(ping.method, "GET");
    EXPECT_EQ(ping.scheme, "http");
    EXPECT_EQ(ping.path, "/ping/" + ShareConfig::setting("AnalyticsInstallKey") + "/");
    EXPECT_EQ(ping.field("devicename"), "My Phone");
    EXPECT_EQ(ping.field("udid"), base::Device::current().identifier());
    const auto starts = base::Analytics::shared().recordsOfKind("start");
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().name, ShareConfig::AnalyticsAppKeyId());
    EXPECT_EQ(starts.back().label, ShareConfig::AnalyticsChannelId());

    ShareConfig::analyticsSetConfig();
    settle();
    EXPECT_EQ(pings(), 1u);
}

TEST_F(DataRequestWireTest, AFailedInstallPingIsNotRepeated) {
    // With connections to port 80 removed, the ping fails, yet the activation flag is still set.
    // After the route is restored, the second call therefore sends nothing.
    net::removeConnectTo("", 80);  // the tracking host cannot be reached
    ShareConfig::analyticsSetConfig();
    settle();
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("AnalyticsTrackSystemHasActivated"));
    net::setConnectTo("", 80, "127.0.0.1", harness.httpPort());
    ShareConfig::analyticsSetConfig();
    settle();
    EXPECT_EQ(stub().requestCount(), 0u);
}

// No log entry may hold the token, any piece of the password, App_Secret or a Basic header. The
// request line must still name the target's class, the path with "?" and the other fields.
TEST_F(DataRequestWireTest, RequestLogLeavesOutTheTokenPasswordsAndCredentials) {
    auto& log = TraceLog::log();
    log.setEnabled(true);
    const std::string token = logIn();
    send(ShareConfig::apiBaseSecure() + "account/message_notify.json#GET#TOKEN",
         Value::dict({{"password", "hunter2 secret&part\"q\",}rest"}, {"area", "ML"}}));
    ASSERT_TRUE(waitForAnswers(1));
    log.flush();
    std::string requestLine;
    for (const auto& entry : log.logEntries()) {
        EXPECT_EQ(entry.find(token), std::string::npos) << entry;
        // Nothing of a password with blanks, "&", quotes, "," or "}" in it.
        for (const char* part : {"hunter2", "secret", "part", "rest"})
            EXPECT_EQ(entry.find(part), std::string::npos) << entry;
        EXPECT_EQ(entry.find(ShareConfig::App_Secret()), std::string::npos) << entry;
        EXPECT_EQ(entry.find("Basic "), std::string::npos) << entry;
        if (entry.find("模块名称") != std::string::npos) requestLine = entry;
    }
    EXPECT_NE(requestLine.find("Screen"), std::string::npos) << requestLine;  // the target's class
    EXPECT_NE(requestLine.find("account/message_notify.json?"), std::string::npos) << requestLine;
    EXPECT_NE(requestLine.find("area=ML"), std::string::npos) << requestLine;
    TraceLog::resetForTesting();
}

// ---- A hostile network or server

TEST_F(DataRequestWireTest, AHugeParameterNeitherCrashesNorFloodsTheLog) {
    // An area code of "token=" and 40 KB, as a forged area list can leave in the defaults for a day.
    const std::string area = "token=" + std::string(40 * 1024, 'a');
    // 40 × 1024 = 40960 'a's after the six bytes of "token=" make the 40966 bytes the log line
    // reports.
    const std::string spec = ShareConfig::contentBase() + "video/list.json#GET#";
    send(spec, Value::dict({{"area", area}}));
    ASSERT_TRUE(waitForAnswers(1));  // log off: nothing is formatted

    auto& log = TraceLog::log();
    log.setEnabled(true);
    send(spec, Value::dict({{"area", area}}));
    ASSERT_TRUE(waitForAnswers(2));
    log.flush();
    std::string requestLine;
    for (const auto& entry : log.logEntries())
        if (entry.find("模块名称") != std::string::npos) requestLine = entry;
    EXPECT_NE(requestLine.find("area=token=aaaa"), std::string::npos) << requestLine;
    EXPECT_NE(requestLine.find("(40966 bytes)"), std::string::npos) << requestLine;
    // The request line shows the start of the value and its length, and stays under 2 KB.
    EXPECT_LT(requestLine.size(), 2048u);
    TraceLog::resetForTesting();
}

// A 307 redirect to another host, to plain HTTP, or to the same API host over plain HTTP ends in
// TooManyRedirects, and the echo path is never reached.
TEST_F(DataRequestWireTest, ARedirectCannotCarryTheFormToAnotherHostOrToPlainHttp) {
    logIn();
    for (const char* to : {"http://evil.krm.test/test/echo.json", "https://evil.krm.test/test/echo.json",
                           "http://api.krm.test/test/echo.json"}) {
        SCOPED_TRACE(to);
        stub().clearRequests();
        stub().setFault("test/redirect.json", service::Fault::redirect(to, 307));
        const size_t errors = screen->errors.size();
        send(ShareConfig::apiBaseSecure() + "test/redirect.json#POST#TOKEN");
        // The wait is for one more answer of either kind, since the outcome is checked separately
        // below.
        ASSERT_TRUE(waitForAnswers(screen->replies.size() + errors + 1));
        ASSERT_EQ(screen->errors.size(), errors + 1);
        EXPECT_EQ(screen->errors.back(), net::TooManyRedirects);
        EXPECT_EQ(stub().requestCount("test/echo.json"), 0u);
    }
}

// The network layer's deadline is set to 1 s. The service streams a 100 << 10 = 102400 byte body
// slowly, so the transfer ends as TimedOut.
TEST_F(DataRequestWireTest, SlowRepliesEndAtTheNetworkLayersDeadline) {
    net::Limits limits;
    limits.deadline = 1;
    net::setDefaultLimits(limits);
    stub().setFault("video/list.json", service::Fault::stream(100 << 10, 500, 0.1));
    send(ShareConfig::contentBase() + "video/list.json#GET#");
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(screen->errors.size(), 1u);
    EXPECT_EQ(screen->errors[0], net::TimedOut);
}

TEST_F(DataRequestWireTest, ASendWaitsForItsNextByteAsLongAsItsClientsTimeOut) {
    // Real time passes: a reply held back 1.5 s.
    struct Case {
        double timeout;
        bool answered;
    };
    // The client's timeout bounds the wait for the next byte. A 0.5 s timeout against a 1.5 s
    // delay gives TimedOut, while 3 s lets the reply through.
    for (const Case c : {Case{0.5, false}, Case{3, true}}) {
        SCOPED_TRACE(c.timeout);
        screen->replies.clear();
        screen->errors.clear();
        stub().setFault("video/list.json", service::Fault::delay(1.5).once());
        client->setTimeout(c.timeout);
        send(ShareConfig::contentBase() + "video/list.json#GET#");
        ASSERT_TRUE(waitForAnswers(1));
        EXPECT_EQ(screen->replies.size(), c.answered ? 1u : 0u);
        if (!c.answered) {
            ASSERT_EQ(screen->errors.size(), 1u);
            EXPECT_EQ(screen->errors[0], net::TimedOut);
        }
        // Settling keeps the late reply of the first case from being counted in the second.
        settle();
    }
}

// The content request carried no token, so a 20314 is handed on as a plain server error. The user
// stays logged in and nothing is posted.
TEST_F(DataRequestWireTest, ALogoutCodeCountsOnlyOnARequestThatCarriedTheToken) {
    logIn();
    int refreshes = 0;
    auto observer = base::NotificationCenter::defaultCenter().addObserver(
        "refreshMoreView", [&](const base::Notification&) { ++refreshes; });
    stub().setFault("video/list.json", service::Fault::errorReply(20314, "token expired", "请重新登录"));
    send(ShareConfig::contentBase() + "video/list.json#GET#");
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(screen->replies.size(), 1u);
    EXPECT_EQ(screen->replies[0].intValue("error_code"), 20314);  // handed on as a plain server error
    EXPECT_TRUE(DataRequest::isLogin());
    EXPECT_EQ(refreshes, 0);
}

// "WAP" is taken only on WWAN. On Wi-Fi, networkType stays unset and apiBase stays secure. On
// cellular, "WAP" switches apiBase to the plain base.
TEST_F(DataRequestWireTest, WapIsBelievedOnlyOnTheCellularNetwork) {
    const std::string spec = ShareConfig::contentBase() + "video/list.json#GET#";
    auto& board = ShareConfig::getInstance();
    stub().setFault("video/list.json", service::Fault::withNetworkType("WAP").once());
    send(spec);
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_FALSE(board.networkType.has_value());  // on Wi-Fi: not taken
    EXPECT_EQ(ShareConfig::apiBase(), ShareConfig::apiBaseSecure());

    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    stub().setFault("video/list.json", service::Fault::withNetworkType("WAP").once());
    send(spec);
    ASSERT_TRUE(waitForAnswers(2));
    EXPECT_EQ(board.networkType.value_or(""), "WAP");
    EXPECT_EQ(ShareConfig::apiBase(), ShareConfig::apiBasePlain());
}

// A token or password over plain HTTP goes to a stored gateway only if it was learned on cellular.
// It always goes to the built-in default. Otherwise the request fails as SecurityFailure and
// nothing reaches the service.
TEST_F(DataRequestWireTest, SecretsGoInTheClearOnlyToTheConfiguredHostsOrAGatewayLearnedOnCellular) {
    const std::string token = logIn();
    auto& ud = base::UserDefaults::standard();
    const std::string tokenCall = ShareConfig::apiBasePlain() + "account/message_notify.json#GET#TOKEN";
    const std::string passwordCall = ShareConfig::apiBasePlain() + "test/echo.json#POST#";
    struct Case {
        const char* stored;  // the stored gateway, nullptr: none (the built-in default)
        bool learnedOnCellular;
        bool sent;
    } cases[] = {
        {"198.51.100.66", false, false},  // learned on Wi-Fi: may be anyone's
        {"198.51.100.66", true, true},
        {nullptr, false, true},
    };
    size_t answers = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(default)") + (c.learnedOnCellular ? " on cellular" : ""));
        if (c.stored)
            ud.setString("freeFlowIp", c.stored);
        else
            ud.removeObjectForKey("freeFlowIp");
        ud.setBool(ShareConfig::kGatewayOnCellularKey, c.learnedOnCellular);
        // Each gateway setting is tried with a token request and with a POST carrying an old
        // password.
        for (const auto& [spec, params] : {std::pair{tokenCall, Value()},
                                           std::pair{passwordCall, Value::dict({{"oldPassword", "pw1"}})}}) {
            stub().clearRequests();
            const size_t errors = screen->errors.size();
            send(spec, params);
            // answers counts every reply and error so far; each send adds exactly one.
            ASSERT_TRUE(waitForAnswers(++answers));
            settle();
            EXPECT_EQ(stub().requestCount(), c.sent ? 1u : 0u) << spec;
            if (!c.sent) {
                ASSERT_EQ(screen->errors.size(), errors + 1) << spec;
                EXPECT_EQ(screen->errors.back(), net::SecurityFailure) << spec;
            }
        }
    }
    // Over HTTPS, or without secrets, the learned gateway is used as before.
    ud.setString("freeFlowIp", "198.51.100.66");
    ud.setBool(ShareConfig::kGatewayOnCellularKey, false);
    stub().clearRequests();
    send(ShareConfig::apiBaseSecure() + "account/message_notify.json#GET#TOKEN");
    // The second send replaces the first on this client, so only one answer is awaited.
    send(ShareConfig::contentBase() + "video/list.json#GET#");  // replaces the first on this client
    ASSERT_TRUE(waitForAnswers(++answers));
    // A separate client makes the HTTPS token call, so it is not replaced.
    auto other = std::make_unique<DataRequest>();
    other->sendWithError(screen, ShareConfig::apiBaseSecure() + "account/message_notify.json#GET#TOKEN", Value(),
                         screen->success(), screen->error());
    ASSERT_TRUE(waitForAnswers(++answers));
    EXPECT_EQ(stub().lastRequest("video/list.json").hostName(), "198.51.100.66");
    EXPECT_EQ(stub().lastRequest("account/message_notify.json").field("access_token"), token);
    EXPECT_EQ(stub().lastRequest("account/message_notify.json").scheme, "https");
}
