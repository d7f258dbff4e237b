// The start-up requests of the free-traffic route against the stand-in:
// gateway and pattern, free-traffic flags and the route switch, unread counts,
// the device-identifier report and the reachability handling.

#include <gtest/gtest.h>

#include "base/Crypto.h"
#include "base/Device.h"
#include "base/KeyedArchive.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "core/CoreDataObject.h"
#include "core/DataRequest.h"
#include "core/DownVideo.h"
#include "core/FreeTrafficBootstrap.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "core/VideoInfo.h"
#include "net/NetError.h"
#include "net/Request.h"
#include "support/Harness.h"

using base::Value;
using Boot = FreeTrafficBootstrap;

namespace {

// What the application delegate lends to the bootstrap.
struct FakeDelegate {
    DataRequest orderResourcessRequest, dataRequest, unreadDataReq, changeUniqueIdRquest;
    int retryCount = 0;
    bool isEnterForeground = false;
    int finished = 0;
    std::shared_ptr<base::Reachability> wifiReach = base::Reachability::reachabilityForLocalWiFi();
};

class FreeTrafficBootstrapTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        base::Reachability::reset();
        ShareConfig::resetForTests();
        ShareMemCache::resetForTests();
        UserAccountInfo::resetForTests();
        Boot::resetForTests();
        CoreDataObject::resetForTesting();
        ShareConfig::setDownloadCancelHook([this](std::optional<long long> id) { stopped.push_back(id.value_or(-1)); });
    }
    void TearDown() override {
        base::Device::reset();
        ShareConfig::setDownloadCancelHook(nullptr);
        CoreDataObject::resetForTesting();
        ShareConfig::resetForTests();
        ShareMemCache::resetForTests();
        base::Reachability::reset();
    }

    Boot::Links links() {
        Boot::Links l;
        l.owner = delegate;
        l.orderResourcessRequest = &delegate->orderResourcessRequest;
        l.dataRequest = &delegate->dataRequest;
        l.unreadDataReq = &delegate->unreadDataReq;
        l.changeUniqueIdRquest = &delegate->changeUniqueIdRquest;
        l.retryCount = &delegate->retryCount;
        l.isEnterForeground = &delegate->isEnterForeground;
        l.wifiReach = delegate->wifiReach.get();
        std::weak_ptr<FakeDelegate> weak = delegate;
        l.finishLaunch = [weak] {
            if (auto d = weak.lock()) ++d->finished;
        };
        return l;
    }
    base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
    service::Service& service() { return harness.service(); }
    size_t sent(const std::string& path) { return service().requestCount(path); }
    // Runs the loop until the client's last transfer and every retry it led to
    // have been answered and handled.
    void settle(DataRequest& client) {
        for (int i = 0; i < 10; ++i) {
            auto r = client.req();
            ASSERT_TRUE(r);
            ASSERT_TRUE(harness.waitFor(r));
            harness.drain();
            if (client.req() == r) return;
        }
        FAIL() << "the client kept sending";
    }
    void launchNetworkCheck() {
        const int before = delegate->finished;
        Boot::freeTraffic(links());
        settle(delegate->dataRequest);
        ASSERT_EQ(delegate->finished, before + 1);
    }

    std::shared_ptr<FakeDelegate> delegate = std::make_shared<FakeDelegate>();
    std::vector<long long> stopped;  // downloads stopped through the engine's hook
};

TEST_F(FreeTrafficBootstrapTest, LaunchLearnsGatewayPatternFlagsAndNetworkType) {
    service().setNetworkType("3G");
    service().setFreeTraffic(false, true);

    Boot::orderResources(links());
    settle(delegate->orderResourcessRequest);
    launchNetworkCheck();

    // Both start-up calls keep the API host over plain HTTP, without the token.
    for (const char* path : {Boot::kResourcesPath, Boot::kNetworkPath}) {
        auto r = service().lastRequest(path);
        EXPECT_EQ(r.hostName(), krmtest::kApiHost) << path;
        EXPECT_EQ(r.scheme, "http") << path;
        EXPECT_EQ(r.header("Authorization"), "") << path;
    }
    const std::string gateway = service().options().gatewayAddress;
    EXPECT_EQ(defaults().stringForKey("freeFlowIp"), gateway);
    EXPECT_EQ(ShareConfig::getInstance().freeFlowIp(), gateway);
    EXPECT_EQ(ShareConfig::getInstance().filterImageUrlStr, service().options().imageUrlPattern);
    EXPECT_EQ(ShareConfig::getInstance().networkType.value_or(""), "3G");
    EXPECT_FALSE(ShareConfig::getInstance().freeTrafficNet);
    EXPECT_TRUE(ShareConfig::getInstance().freeTrafficWap);
    EXPECT_TRUE(defaults().exists("netFreeTraffic"));
    EXPECT_FALSE(defaults().boolForKey("netFreeTraffic"));
    EXPECT_TRUE(defaults().boolForKey("wapFreeTraffic"));
    EXPECT_EQ(delegate->finished, 1);

    // The next request goes to the gateway learnt, over the scheme its caller chose.
    Boot::changeUniqueId(links());
    settle(delegate->changeUniqueIdRquest);
    auto report = service().lastRequest(Boot::kChangeUniqueIdPath);
    EXPECT_EQ(report.hostName(), gateway);
    EXPECT_EQ(report.scheme, "https");
}

TEST_F(FreeTrafficBootstrapTest, FlagsStoredAreTheOnesApplied) {
    // A reply without the flags turns both off, and the next launch starts from that.
    service().setFault(Boot::kNetworkPath, service::Fault::withBody(R"({"netFreeTraffic": "yes"})"));
    launchNetworkCheck();
    EXPECT_TRUE(ShareConfig::getInstance().freeTrafficNet);
    EXPECT_FALSE(ShareConfig::getInstance().freeTrafficWap);
    EXPECT_TRUE(defaults().objectForKey("netFreeTraffic").isBool());
    EXPECT_TRUE(defaults().boolForKey("netFreeTraffic"));
    EXPECT_TRUE(defaults().exists("wapFreeTraffic"));
    EXPECT_FALSE(defaults().boolForKey("wapFreeTraffic"));
}

TEST_F(FreeTrafficBootstrapTest, ServerErrorOrFailureStillCompletesTheLaunch) {
    service().setFault(Boot::kNetworkPath, service::Fault::errorReply(30001, "busy", "忙").once());
    launchNetworkCheck();
    EXPECT_TRUE(ShareConfig::getInstance().freeTrafficNet);
    EXPECT_FALSE(defaults().exists("netFreeTraffic"));

    service().setFault(Boot::kNetworkPath, service::Fault::drop().once());
    launchNetworkCheck();
    EXPECT_EQ(sent(Boot::kNetworkPath), 2u);  // never retried
}

TEST_F(FreeTrafficBootstrapTest, SwitchingToOrFromWapClearsWhatTheOldRouteFetched) {
    struct Case {
        const char* recorded;  // nullptr: nothing recorded
        const char* reported;
        bool cleared;
    } cases[] = {
        {"WAP", "3G", true},
        {"3G", "WAP", true},
        {"3G", "WIFI", false},
        {"WAP", "WAP", false},
        {nullptr, "WAP", false},
    };
    CoreDataObject* store = CoreDataObject::getInstance();
    ASSERT_TRUE(store);
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);  // where "WAP" exists
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.recorded ? c.recorded : "(none)") + " -> " + c.reported);
        // A download running over the old route, and a cached reply.
        auto video = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        video->setDataForDict(Value::dict({{"id", 77}, {"url", "http://media.krm.test/mv/77.mp4"}}));
        auto download = store->initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
        download->setDownState(DownVideo::Running);
        download->setDownVideo(video);
        store->saveData();
        stopped.clear();
        ShareMemCache::getInstance().setFirstModuleCacheData(Value::array({1}));
        if (c.recorded)
            defaults().setString("oldNetworkType", c.recorded);
        else
            defaults().removeObjectForKey("oldNetworkType");
        service().setNetworkType(c.reported);
        const size_t resourcesBefore = sent(Boot::kResourcesPath);

        launchNetworkCheck();
        if (c.cleared) settle(delegate->orderResourcessRequest);

        EXPECT_EQ(ShareMemCache::getInstance().firstModuleCacheData().isNull(), c.cleared);
        EXPECT_EQ(download->downState(), c.cleared ? DownVideo::Paused : DownVideo::Running);
        EXPECT_EQ(video->videoUrl().empty(), c.cleared);
        EXPECT_EQ(stopped, c.cleared ? std::vector<long long>{77} : std::vector<long long>{});
        EXPECT_EQ(sent(Boot::kResourcesPath), resourcesBefore + (c.cleared ? 1 : 0));
        // The recorded type is left for the next reachability change to update.
        EXPECT_EQ(defaults().exists("oldNetworkType"), c.recorded != nullptr);
        store->deleteEntityByObject(download);
        store->deleteEntityByObject(video);
        store->saveData();
    }
}

TEST_F(FreeTrafficBootstrapTest, AForgedGatewayAndWapOnWiFiGetNoSecretsInTheClear) {
    const std::string token = service().accounts().issueToken(1001);
    UserAccountInfo::getInstance()->storeAccessToken(token);
    auto& board = ShareConfig::getInstance();
    // On Wi-Fi, a peer answers both plain-HTTP start-up calls with its own address and "WAP".
    const std::string attacker = "198.51.100.66";
    service().setFault(Boot::kResourcesPath,
                       service::Fault::withBody(R"({"custom": {"TELVIA_FREE_TRAFFIC_IP": ")" + attacker + R"("}})")
                           .reportingNetworkType("WAP"));
    service().setFault(Boot::kNetworkPath, service::Fault::withNetworkType("WAP"));
    defaults().setString("oldNetworkType", "WIFI");
    Boot::orderResources(links());
    settle(delegate->orderResourcessRequest);
    launchNetworkCheck();
    EXPECT_EQ(board.freeFlowIp(), attacker);
    EXPECT_FALSE(board.networkType.has_value());  // not applied on Wi-Fi...
    EXPECT_EQ(sent(Boot::kResourcesPath), 1u);     // ...so no route switch either
    EXPECT_EQ(ShareConfig::apiBase(), ShareConfig::apiBaseSecure());
    Boot::unreadCounts(links());
    settle(delegate->unreadDataReq);
    // To the address learned, but over HTTPS, where only the API's own certificate passes.
    EXPECT_EQ(service().lastRequest(Boot::kMessageNotifyPath).hostName(), attacker);
    EXPECT_EQ(service().lastRequest(Boot::kMessageNotifyPath).scheme, "https");

    // On the cellular network, where "WAP" is real, the address learned on Wi-Fi still gets no token in the clear.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    board.networkType = "WAP";
    const size_t before = sent(Boot::kMessageNotifyPath);
    Boot::unreadCounts(links());
    settle(delegate->unreadDataReq);
    EXPECT_EQ(sent(Boot::kMessageNotifyPath), before);
    EXPECT_EQ(delegate->unreadDataReq.req()->errorCode(), net::SecurityFailure);

    // Once the operator's network hands out the gateway, the plain route carries the token again.
    service().clearFaults();
    service().setNetworkType("WAP");
    Boot::orderResources(links());
    settle(delegate->orderResourcessRequest);
    EXPECT_TRUE(ShareConfig::gatewayLearnedOnCellular());
    Boot::unreadCounts(links());
    settle(delegate->unreadDataReq);
    auto plain = service().lastRequest(Boot::kMessageNotifyPath);
    EXPECT_EQ(plain.hostName(), service().options().gatewayAddress);
    EXPECT_EQ(plain.scheme, "http");
    EXPECT_EQ(plain.field("access_token"), token);
}

TEST_F(FreeTrafficBootstrapTest, FourFailedResourceRequestsFallBackToAGateway) {
    auto round = [&] {
        service().clearRequests();
        Boot::orderResources(links());
        settle(delegate->orderResourcessRequest);
    };
    // Nothing stored: the built-in default.
    service().setFault(Boot::kResourcesPath, service::Fault::drop());
    round();
    EXPECT_EQ(sent(Boot::kResourcesPath), 4u);
    EXPECT_EQ(defaults().stringForKey("freeFlowIp"), ShareConfig::defaultGateway());
    EXPECT_EQ(ShareConfig::getInstance().freeFlowIp(), ShareConfig::defaultGateway());
    EXPECT_EQ(Boot::resourcesRetryCount(), 0);

    // A stored address is kept.
    defaults().setString("freeFlowIp", "10.9.8.7");
    round();
    EXPECT_EQ(sent(Boot::kResourcesPath), 4u);
    EXPECT_EQ(defaults().stringForKey("freeFlowIp"), "10.9.8.7");

    // Two failures then an answer: the counter starts again, so the next round has four sends.
    service().setFault(Boot::kResourcesPath, service::Fault::drop().count(2));
    round();
    EXPECT_EQ(sent(Boot::kResourcesPath), 3u);
    EXPECT_EQ(Boot::resourcesRetryCount(), 0);
    EXPECT_EQ(defaults().stringForKey("freeFlowIp"), service().options().gatewayAddress);
    service().setFault(Boot::kResourcesPath, service::Fault::drop());
    round();
    EXPECT_EQ(sent(Boot::kResourcesPath), 4u);

    // A server error reply falls back at once.
    defaults().removeObjectForKey("freeFlowIp");
    service().setFault(Boot::kResourcesPath, service::Fault::errorReply(30001, "busy", "忙"));
    round();
    EXPECT_EQ(sent(Boot::kResourcesPath), 1u);
    EXPECT_EQ(defaults().stringForKey("freeFlowIp"), ShareConfig::defaultGateway());
}

TEST_F(FreeTrafficBootstrapTest, OnlyAUsableGatewayAndPatternAreTaken) {
    auto answer = [&](const std::string& custom) {
        service().setFault(Boot::kResourcesPath, service::Fault::withBody(R"({"custom": )" + custom + "}").once());
        const size_t before = sent(Boot::kResourcesPath);
        Boot::orderResources(links());
        settle(delegate->orderResourcessRequest);
        ASSERT_EQ(sent(Boot::kResourcesPath), before + 1);
    };
    answer(R"({"TELVIA_FREE_TRAFFIC_IP": "10.1.1.1", "GET_REAL_IMGURL_BY_TELVIA_REGEX": "http://i/[^?]*"})");
    EXPECT_EQ(defaults().stringForKey("freeFlowIp"), "10.1.1.1");
    EXPECT_EQ(ShareConfig::getInstance().filterImageUrlStr, "http://i/[^?]*");

    // A host name, a port, a leading zero, an address that is not another host's
    // unicast address, or a broken pattern is not taken: the last valid values stay.
    for (const char* bad : {"evil.example.com", "10.1.1.1:8080", "300.1.1.1", "10.1.1", "010.010.010.010",
                            "127.0.0.1", "0.0.0.0", "169.254.169.254", "239.1.1.1"}) {
        SCOPED_TRACE(bad);
        answer(std::string(R"({"TELVIA_FREE_TRAFFIC_IP": ")") + bad + R"(", "GET_REAL_IMGURL_BY_TELVIA_REGEX": "([a-"})");
        EXPECT_EQ(defaults().stringForKey("freeFlowIp"), "10.1.1.1");
        EXPECT_EQ(ShareConfig::getInstance().freeFlowIp(), "10.1.1.1");
        EXPECT_EQ(ShareConfig::getInstance().filterImageUrlStr, "http://i/[^?]*");
    }

    // No address at all: the key goes and requests go to the built-in default gateway.
    answer(R"({"GET_REAL_IMGURL_BY_TELVIA_REGEX": "x"})");
    EXPECT_FALSE(defaults().exists("freeFlowIp"));
    EXPECT_EQ(ShareConfig::getInstance().filterImageUrlStr, "x");
    Boot::changeUniqueId(links());
    settle(delegate->changeUniqueIdRquest);
    EXPECT_EQ(service().lastRequest(Boot::kChangeUniqueIdPath).hostName(), ShareConfig::defaultGateway());
}

TEST_F(FreeTrafficBootstrapTest, UnreadSubscriptionNewsBecomesTheMessage) {
    std::vector<Value> posted;
    auto observer = base::NotificationCenter::defaultCenter().addObserver(
        Boot::kSubNewMessage, [&](const base::Notification& n) { posted.push_back(n.userInfo); });
    auto answer = [&](const std::string& body) {
        service().setFault(Boot::kMessageNotifyPath, service::Fault::withBody(body).once());
        const size_t before = sent(Boot::kMessageNotifyPath);
        Boot::unreadCounts(links());
        settle(delegate->unreadDataReq);
        ASSERT_EQ(sent(Boot::kMessageNotifyPath), before + 1);
    };

    answer(R"({"success": []})");  // a dictionary is no list of counts
    answer("[]");
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(defaults().exists(Boot::kSubMessageDefaultsKey));

    answer(R"([{"count": 3, "source": "sub_artist"}, {"count": 2, "source": "fav"}, {"count": 5}])");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], Value::dict({{"unreadCount", 3}}));
    EXPECT_EQ(ShareConfig::getInstance().messageData, Value::dict({{"unreadCount", 3}}));
    EXPECT_EQ(base::KeyedArchive::unarchive(defaults().dataForKey(Boot::kSubMessageDefaultsKey)),
              Value::dict({{"unreadCount", 3}}));
    EXPECT_EQ(ShareConfig::getInstance().messageNotifyData.intValue("fav"), 2);
    EXPECT_EQ(ShareConfig::getInstance().messageNotifyData.size(), 2u);

    // A later count of 0 leaves the old one (until a screen removes it).
    answer(R"([{"count": 0, "source": "sub_artist"}])");
    EXPECT_EQ(ShareConfig::getInstance().messageNotifyData.intValue("sub_artist"), 3);

    // Once a screen has read the feed, a count of 0 posts nothing.
    ShareConfig::getInstance().messageNotifyData.remove("sub_artist");
    posted.clear();
    answer(R"([{"count": "0", "source": "sub_artist"}])");
    EXPECT_TRUE(posted.empty());

    // The request carries the token of a login, through the gateway.
    auto r = service().lastRequest(Boot::kMessageNotifyPath);
    EXPECT_EQ(r.hostName(), ShareConfig::defaultGateway());
    EXPECT_NE(r.header("Authorization"), "");
}

TEST_F(FreeTrafficBootstrapTest, DeviceIdentifierChangeIsReportedUntilItSucceeds) {
    base::Device::current().systemUniqueIdentifier = "SYSTEM-UDID";
    Boot::changeUniqueId(links());
    settle(delegate->changeUniqueIdRquest);
    auto r = service().lastRequest(Boot::kChangeUniqueIdPath);
    EXPECT_EQ(r.field("old"), base::crypto::md5Hex("SYSTEM-UDID"));
    EXPECT_EQ(r.field("new"), base::crypto::md5Hex(base::Device::current().identifier()));
    EXPECT_EQ(r.header("Authorization"), "");
    EXPECT_TRUE(defaults().boolForKey("changeUniqueId"));

    // Without a system identifier "old" is left out.
    base::Device::current().systemUniqueIdentifier.clear();
    service().clearRequests();
    Boot::changeUniqueId(links());
    settle(delegate->changeUniqueIdRquest);
    EXPECT_FALSE(service().lastRequest(Boot::kChangeUniqueIdPath).hasField("old"));
}

TEST_F(FreeTrafficBootstrapTest, DeviceIdentifierReportRetriesThreeTimesButNotAfterACancel) {
    service().setFault(Boot::kChangeUniqueIdPath, service::Fault::drop());
    Boot::changeUniqueId(links());
    settle(delegate->changeUniqueIdRquest);
    EXPECT_EQ(sent(Boot::kChangeUniqueIdPath), 4u);
    EXPECT_EQ(delegate->retryCount, 0);
    EXPECT_FALSE(defaults().boolForKey("changeUniqueId"));

    // The count is the delegate's own, shared with the device-token binding.
    delegate->retryCount = 2;
    service().clearRequests();
    Boot::changeUniqueId(links());
    settle(delegate->changeUniqueIdRquest);
    EXPECT_EQ(sent(Boot::kChangeUniqueIdPath), 2u);

    // A transfer cancelled elsewhere is not sent again.
    auto cancelled = net::Request::create(krmtest::Harness::url(krmtest::kApiHost, Boot::kChangeUniqueIdPath));
    cancelled->cancel();
    ASSERT_EQ(cancelled->errorCode(), net::Cancelled);
    service().clearRequests();
    delegate->retryCount = 1;
    Boot::changeUniqueIdError(links(), cancelled);
    harness.drain();
    EXPECT_EQ(sent(Boot::kChangeUniqueIdPath), 0u);
    EXPECT_EQ(delegate->retryCount, 0);
}

TEST_F(FreeTrafficBootstrapTest, ReachabilityRecordsTheTypeAndAsksAgainOnWiFi) {
    auto observer = base::NotificationCenter::defaultCenter().addObserver(
        base::kReachabilityChangedNotification, [&](const base::Notification& n) { Boot::reachabilityChanged(links(), n); });
    delegate->wifiReach->startNotifier();
    ShareConfig::getInstance().networkType = "WAP";

    // The first change after a return from the background is ignored.
    delegate->isEnterForeground = true;
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    harness.drain();
    EXPECT_FALSE(delegate->isEnterForeground);
    EXPECT_FALSE(defaults().exists("oldNetworkType"));

    // Wi-Fi comes back: the type is recorded and the free-traffic state asked for.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    harness.drain();
    EXPECT_EQ(defaults().stringForKey("oldNetworkType"), "WAP");
    settle(delegate->dataRequest);
    EXPECT_EQ(sent(Boot::kNetworkPath), 1u);

    // Wi-Fi goes: recorded again (nil removes it), nothing asked.
    ShareConfig::getInstance().networkType.reset();
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    harness.drain();
    EXPECT_FALSE(defaults().exists("oldNetworkType"));
    EXPECT_EQ(sent(Boot::kNetworkPath), 1u);

    // Without any network nothing is asked, and the foreground flag is cleared.
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    delegate->isEnterForeground = true;
    Boot::JudgeStatus(links());
    EXPECT_FALSE(delegate->isEnterForeground);
    settle(delegate->dataRequest);
    EXPECT_EQ(sent(Boot::kNetworkPath), 1u);
}

TEST_F(FreeTrafficBootstrapTest, NoReplyReachesADelegateThatIsGone) {
    service().setFault(Boot::kNetworkPath, service::Fault::delay(0.2));
    Boot::Links l = links();
    Boot::freeTraffic(l);
    auto transfer = delegate->dataRequest.req();
    ASSERT_TRUE(harness.waitForServiceRequests(Boot::kNetworkPath, 1));
    delegate.reset();  // the clients go with it and detach their transfers
    harness.runUntil([&] { return transfer->isFinished(); }, 2);
    harness.drain();
    EXPECT_FALSE(defaults().exists("netFreeTraffic"));
}

}  // namespace

namespace {

TEST_F(FreeTrafficBootstrapTest, UnreadCountsCarryTheLoginAndAGoneLoginLogsTheUserOut) {
    const std::string token = service().accounts().issueToken(1001);
    UserAccountInfo::getInstance()->storeDataWithLoginDict(
        Value::dict({{"access_token", token}, {"user", Value::dict({{"uid", 1001}})}}));
    int refreshMore = 0;
    auto observer = base::NotificationCenter::defaultCenter().addObserver(
        "refreshMoreView", [&](const base::Notification&) { ++refreshMore; });

    Boot::unreadCounts(links());
    settle(delegate->unreadDataReq);
    EXPECT_EQ(service().lastRequest(Boot::kMessageNotifyPath).field("access_token"), token);
    EXPECT_EQ(ShareConfig::getInstance().messageData, Value::dict({{"unreadCount", 3}}));
    EXPECT_EQ(ShareConfig::getInstance().messageNotifyData.intValue("system"), 1);

    // A server error leaves the counts of the earlier answer.
    service().setFault(Boot::kMessageNotifyPath, service::Fault::errorReply(20500, "busy", "服务器忙").once());
    Boot::unreadCounts(links());
    settle(delegate->unreadDataReq);
    EXPECT_EQ(ShareConfig::getInstance().messageNotifyData.intValue("sub_artist"), 3);
    EXPECT_EQ(ShareConfig::getInstance().messageData, Value::dict({{"unreadCount", 3}}));

    // The server has forgotten the login: the user is logged out, and the
    // login's favourite lists and unread counts go with it.
    ShareMemCache::getInstance().setFavMvModuleCacheData(Value::dict({{"videos", Value::array()}}));
    ShareMemCache::getInstance().setFavMusicListModuleCacheData(Value::dict({{"playLists", Value::array()}}));
    service().accounts().revoke(token);
    Boot::unreadCounts(links());
    settle(delegate->unreadDataReq);
    EXPECT_FALSE(UserAccountInfo::getInstance()->isLogin());
    EXPECT_FALSE(DataRequest::isLogin());
    EXPECT_TRUE(ShareMemCache::getInstance().favMvModuleCacheData().isNull());
    EXPECT_TRUE(ShareMemCache::getInstance().favMusicListModuleCacheData().isNull());
    EXPECT_EQ(refreshMore, 1);
    EXPECT_TRUE(ShareConfig::getInstance().messageNotifyData.empty());
    EXPECT_TRUE(ShareConfig::getInstance().messageData.isNull());
}

}  // namespace
