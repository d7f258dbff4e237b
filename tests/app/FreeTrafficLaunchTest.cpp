// The launch with the real free-traffic requests against the stand-in: what it
// learns, where later requests go, and a route switch found on returning to
// the foreground.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "net/Queue.h"
#include "core/CoreDataObject.h"
#include "core/DataRequest.h"
#include "core/FreeTrafficBootstrap.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "support/Harness.h"
#include "uikit/Application.h"
#include "uikit/Window.h"

using base::Value;
using Boot = FreeTrafficBootstrap;

namespace {

class FreeTrafficLaunchTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        ShareConfig::resetForTests();
        ShareMemCache::resetForTests();
        UserAccountInfo::resetForTests();
        CoreDataObject::resetForTesting();
        Boot::resetForTests();
        base::UserDefaults::standard().setBool("everLaunched", true);  // not the guide's road
        base::UserDefaults::standard().setBool("changeUniqueId", true);
    }
    void TearDown() override {
        delegate.reset();
        ShareConfig::resetForTests();
        ShareMemCache::resetForTests();
        CoreDataObject::resetForTesting();
    }
    uikit::Application& app() { return uikit::Application::sharedApplication(); }
    bool mainViewShown() const {
        return delegate->window && delegate->window->rootViewController() == delegate->tabBarController;
    }
    // Until every start-up client is idle.
    void settle() {
        auto idle = [&] {
            for (auto* c : {&delegate->orderResourcessRequest, &delegate->dataRequest, &delegate->unreadDataReq})
                if ((*c)->req() && !(*c)->req()->isFinished()) return false;
            return true;
        };
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(harness.runUntil(idle));
            harness.drain();
        }
    }

    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
};

TEST_F(FreeTrafficLaunchTest, LaunchLearnsTheRouteAndASwitchFoundLaterClearsIt) {
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);  // the operator's route
    harness.service().setNetworkType("WAP");
    harness.service().setFreeTraffic(true, false);
    delegate->didFinishLaunchingWithOptions(app(), Value());
    settle();

    auto& board = ShareConfig::getInstance();
    const std::string gateway = harness.service().options().gatewayAddress;
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("freeFlowIp"), gateway);
    EXPECT_EQ(board.networkType.value_or(""), "WAP");
    EXPECT_TRUE(board.freeTrafficNet);
    EXPECT_FALSE(board.freeTrafficWap);
    EXPECT_FALSE(base::UserDefaults::standard().boolForKey("wapFreeTraffic"));
    // The free-traffic answer completed the launch.
    harness.advance(1.1);
    EXPECT_TRUE(mainViewShown());

    // The home page's first list is in before the cache is filled by hand.
    ASSERT_TRUE(harness.runUntil([] { return net::Queue::shared().operationCount() == 0; }));
    harness.drain();
    // Background records the type; back in the foreground the server reports another.
    ShareMemCache::getInstance().setFirstModuleCacheData(Value::array({1}));
    delegate->applicationDidEnterBackground(app());
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("oldNetworkType"), "WAP");
    harness.service().setNetworkType("3G");
    harness.service().clearRequests();
    delegate->applicationWillEnterForeground(app());
    settle();

    // The unread counts went to the gateway learnt.
    auto unread = harness.service().lastRequest(Boot::kMessageNotifyPath);
    EXPECT_EQ(unread.hostName(), gateway);
    EXPECT_EQ(unread.scheme, "http");  // still sent while the type was "WAP"
    EXPECT_EQ(board.networkType.value_or(""), "3G");
    EXPECT_TRUE(ShareMemCache::getInstance().firstModuleCacheData().isNull());
    EXPECT_EQ(harness.service().requestCount(Boot::kResourcesPath), 1u);
    EXPECT_EQ(harness.service().lastRequest(Boot::kResourcesPath).hostName(), krmtest::kApiHost);

    // A later foreground reaches the gateway over HTTPS now that the type is "3G".
    harness.service().clearRequests();
    delegate->applicationDidEnterBackground(app());
    delegate->applicationWillEnterForeground(app());
    settle();
    EXPECT_EQ(harness.service().lastRequest(Boot::kMessageNotifyPath).scheme, "https");
    EXPECT_EQ(harness.service().requestCount(Boot::kResourcesPath), 0u);
}

TEST_F(FreeTrafficLaunchTest, WiFiComingBackAsksForTheFreeTrafficStateAgain) {
    delegate->didFinishLaunchingWithOptions(app(), Value());
    settle();
    harness.service().clearRequests();

    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    harness.drain();
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    harness.drain();
    settle();
    EXPECT_EQ(harness.service().requestCount(Boot::kNetworkPath), 1u);
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("oldNetworkType"), "WIFI");
}

}  // namespace
