// The settings board: configuration from the bundle, the play-statistics
// token, the device test, the gateway address check and the clearing hook.

#include <gtest/gtest.h>

#include <vector>

#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"

namespace {
// Every test here runs in a fresh sandbox home with fresh defaults.
class ShareConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::Sandbox::useTemporaryHome();
        base::UserDefaults::reset();
        ShareConfig::resetForTests();
    }
    void TearDown() override { ShareConfig::resetForTests(); }
};
}  // namespace

TEST_F(ShareConfigTest, AdvancedDeviceTable) {
    struct Case {
        const char* model;
        bool advanced;
    } cases[] = {
        {"iPod Touch 2G", false}, {"iPod Touch 3G", false}, {"iPhone 3GS", false}, {"iPad", false},
        {"iPhone 1G", false},     {"iPhone 4", true},       {"iPod Touch 4G", true}, {"iPad2,1", true},
        {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ShareConfig::isAdvancedDevice(c.model), c.advanced) << c.model;
}

TEST_F(ShareConfigTest, S2kToken) {
    EXPECT_FALSE(ShareConfig::s2kString(std::nullopt).has_value());
    EXPECT_FALSE(ShareConfig::s2kString(std::string()).has_value());
    // Digest bytes below 16 are written with one digit, so the digest part is short.
    EXPECT_EQ(ShareConfig::s2kString(std::string("abcdefgh")), "764a7cdcca2d2c9d7296d6c923e19b4abcdef");
    EXPECT_EQ(ShareConfig::s2kString(std::string("1234567890")), "272d3536550ce3927c5421c491ba47c123456");
    // Shorter input: the whole input is appended.
    EXPECT_EQ(ShareConfig::s2kString(std::string("xyz")), "3ce7ff8b278bcf727bc53799fda56f1xyz");
}

TEST_F(ShareConfigTest, IdentifiersComeFromConfigPlist) {
    EXPECT_FALSE(ShareConfig::App_Key().empty());
    EXPECT_FALSE(ShareConfig::App_Secret().empty());
    EXPECT_FALSE(ShareConfig::App_Id().empty());
    EXPECT_FALSE(ShareConfig::AnalyticsAppKeyId().empty());
    const std::string clid = ShareConfig::KoramiChannelId();
    ASSERT_FALSE(clid.empty());
    EXPECT_EQ(clid.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_TRUE(ShareConfig::isDottedQuad(ShareConfig::defaultGateway()));
    EXPECT_EQ(ShareConfig::weixinAppId().rfind("wx", 0), 0u);
    EXPECT_EQ(ShareConfig::weixinAppId().size(), 18u);
}

TEST_F(ShareConfigTest, GatewayAddressKeepsTheLastValidOne) {
    auto& board = ShareConfig::getInstance();
    EXPECT_TRUE(board.setFreeFlowIp("10.0.0.172"));
    EXPECT_FALSE(board.setFreeFlowIp("attacker.example.com"));
    EXPECT_FALSE(board.setFreeFlowIp(""));
    EXPECT_EQ(board.freeFlowIp(), "10.0.0.172");
}

TEST_F(ShareConfigTest, ApiBaseFollowsTheServerReportedType) {
    auto& board = ShareConfig::getInstance();
    EXPECT_EQ(ShareConfig::apiBase(), ShareConfig::apiBaseSecure());
    board.networkType = "WAP";
    EXPECT_EQ(ShareConfig::apiBase(), ShareConfig::apiBasePlain());
    board.networkType = "NET";
    EXPECT_EQ(ShareConfig::apiBase(), ShareConfig::apiBaseSecure());
    ShareConfig::resetForTests();
}

TEST_F(ShareConfigTest, FreshBoardDefaults) {
    auto& board = ShareConfig::getInstance();
    EXPECT_TRUE(board.freeTrafficNet);
    EXPECT_TRUE(board.freeTrafficWap);
    EXPECT_FALSE(board.networkType.has_value());
    EXPECT_TRUE(board.countDownArray.isArray());
    EXPECT_TRUE(board.messageNotifyData.isDict());
    EXPECT_GT(ShareConfig::freeDiskSpaceInBytes(), 0);
}

TEST_F(ShareConfigTest, ClearNotFreeFlowDataPausesDownloadsUntilTheStorePartIsInstalled) {
    ShareConfig::resetForTests();
    ShareConfig::clearNotFreeFlowData();  // nothing installed: nothing happens
    std::vector<long long> cancelled;     // -1 stands for "every download"
    ShareConfig::setDownloadCancelHook([&](std::optional<long long> id) { cancelled.push_back(id.value_or(-1)); });
    ShareConfig::clearNotFreeFlowData();
    EXPECT_EQ(cancelled, std::vector<long long>{-1});

    int storeRuns = 0;
    ShareConfig::setClearNotFreeFlowHook([&] {
        ++storeRuns;
        ShareConfig::cancelQueuedDownload(42);
    });
    ShareConfig::clearNotFreeFlowData();
    EXPECT_EQ(storeRuns, 1);
    EXPECT_EQ(cancelled, (std::vector<long long>{-1, 42}));
    ShareConfig::resetForTests();
}
