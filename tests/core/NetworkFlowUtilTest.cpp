#include <gtest/gtest.h>

#include "base/Reachability.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "core/NetworkFlowUtil.h"

namespace {

constexpr double kMB = 1024.0 * 1024.0;

class NetworkFlowUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::Sandbox::useTemporaryHome();
        base::UserDefaults::reset();
        base::Reachability::reset();
        NetworkFlowUtil::resetForTests();
    }
    void TearDown() override { base::Reachability::reset(); }
    NetworkFlowUtil& flow = NetworkFlowUtil::getInstance();
};

TEST_F(NetworkFlowUtilTest, CountsOnlyOffWiFi) {
    EXPECT_EQ(flow.networkFlow(), 0.0);

    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    flow.setNetworkFlow(kMB);
    EXPECT_EQ(flow.networkFlow(), 0.0);
    EXPECT_FALSE(base::UserDefaults::standard().exists(NetworkFlowUtil::kDefaultsKey));

    // A count of nothing off Wi-Fi still writes the total.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    flow.setNetworkFlow(0);
    EXPECT_TRUE(base::UserDefaults::standard().exists(NetworkFlowUtil::kDefaultsKey));
    EXPECT_EQ(flow.networkFlow(), 0.0);

    flow.setNetworkFlow(kMB);
    EXPECT_EQ(flow.networkFlow(), 1.0);

    // Without any network the bytes that did arrive are counted too.
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    flow.setNetworkFlow(kMB / 2);
    EXPECT_EQ(flow.networkFlow(), 1.5);

    // Written through at once: a restart keeps the total.
    base::UserDefaults::reset();
    NetworkFlowUtil::resetForTests();
    EXPECT_EQ(flow.networkFlow(), 1.5);
}

TEST_F(NetworkFlowUtilTest, SmallRepliesStillCountOnALargeTotal) {
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    flow.setNetworkFlow(4096 * kMB);  // 4 GB used over the years
    const double before = flow.networkFlow();
    flow.setNetworkFlow(100);  // one small reply
    EXPECT_GT(flow.networkFlow(), before);
    EXPECT_DOUBLE_EQ(flow.networkFlow() - before, 100 / kMB);

    // Nonsense counts never lower the total.
    flow.setNetworkFlow(-5000);
    EXPECT_DOUBLE_EQ(flow.networkFlow() - before, 100 / kMB);
}

}  // namespace
