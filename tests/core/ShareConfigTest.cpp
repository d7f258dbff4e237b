// The settings board: configuration from the bundle, the play-statistics
// token, the device test, the gateway address check and the clearing of what the old route fetched.

#include <gtest/gtest.h>

#include <vector>

#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
#include "core/RecentlyVideo.h"
#include "base/Reachability.h"
#include "core/ShareConfig.h"
#include "core/VideoInfo.h"

namespace {
// Every test here runs in a fresh sandbox home with fresh defaults.
class ShareConfigTest : public ::testing::Test {
protected:
    // The sandbox home is switched before the defaults and the board are reset, so both start from
    // the temporary home rather than from what an earlier test left.
    void SetUp() override {
        base::Sandbox::useTemporaryHome();
        base::UserDefaults::reset();
        ShareConfig::resetForTests();
    }
    // The board is one instance for the whole process, so it is reset again to keep this test's
    // network type and gateway address from reaching the next test.
    void TearDown() override { ShareConfig::resetForTests(); }
};
}  // namespace

// Only the listed older models count as not advanced; the newer ones and an empty model name are
// expected to count as advanced.
TEST_F(ShareConfigTest, AdvancedDeviceTable) {
    struct Case {
        const char* model;
        bool advanced;
    } cases[] = {
        {"iPod Touch 2G", false}, {"iPod Touch 3G", false}, {"iPhone 3GS", false}, {"iPad", false},
        {"iPhone 1G", false},     {"iPhone 4", true},       {"iPod Touch 4G", true}, {"iPad2,1", true},
        {"", true},
    };
    // The model is streamed into the failure message so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(ShareConfig::isAdvancedDevice(c.model), c.advanced) << c.model;
}

// An absent or empty input yields no token; for other inputs the expected token is a hex digest
// followed by at most the first five characters of the input, as "abcde" after the digest for
// "abcdefgh".
TEST_F(ShareConfigTest, S2kToken) {
    EXPECT_FALSE(ShareConfig::s2kString(std::nullopt).has_value());
    EXPECT_FALSE(ShareConfig::s2kString(std::string()).has_value());
    // Digest bytes below 16 are written with one digit, so the digest part is short.
    EXPECT_EQ(ShareConfig::s2kString(std::string("abcdefgh")), "764a7cdcca2d2c9d7296d6c923e19b4abcdef");
    EXPECT_EQ(ShareConfig::s2kString(std::string("1234567890")), "272d3536550ce3927c5421c491ba47c123456");
    // Shorter input: the whole input is appended.
    EXPECT_EQ(ShareConfig::s2kString(std::string("xyz")), "3ce7ff8b278bcf727bc53799fda56f1xyz");
}

// Each identifier is read from the bundled configuration, so the checks only require that it is
// present and shaped as the code needs.
TEST_F(ShareConfigTest, IdentifiersComeFromConfigPlist) {
    EXPECT_FALSE(ShareConfig::App_Key().empty());
    EXPECT_FALSE(ShareConfig::App_Secret().empty());
    EXPECT_FALSE(ShareConfig::App_Id().empty());
    EXPECT_FALSE(ShareConfig::AnalyticsAppKeyId().empty());
    const std::string clid = ShareConfig::KoramiChannelId();
    ASSERT_FALSE(clid.empty());
    // find_first_not_of returning npos means every character of the channel id is a decimal digit.
    EXPECT_EQ(clid.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_TRUE(ShareConfig::isDottedQuad(ShareConfig::defaultGateway()));
    // rfind with position 0 can only match at the start, so this is a prefix test for "wx".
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

// On cellular only a reported type of "WAP" selects the plain base; no report, or "NET", gives the
// secure one.
TEST_F(ShareConfigTest, ApiBaseFollowsTheServerReportedTypeOnCellularOnly) {
    auto& board = ShareConfig::getInstance();
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(ShareConfig::apiBase(), ShareConfig::apiBaseSecure());
    board.networkType = "WAP";
    EXPECT_EQ(ShareConfig::apiBase(), ShareConfig::apiBasePlain());
    board.networkType = "NET";
    EXPECT_EQ(ShareConfig::apiBase(), ShareConfig::apiBaseSecure());
    // The operator's plain route does not exist on Wi-Fi, whatever was reported.
    board.networkType = "WAP";
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(ShareConfig::apiBase(), ShareConfig::apiBaseSecure());
    ShareConfig::resetForTests();
}

// A fresh board allows both free-traffic routes, has no reported network type, and holds an array
// and a dictionary rather than null values.
TEST_F(ShareConfigTest, FreshBoardDefaults) {
    auto& board = ShareConfig::getInstance();
    EXPECT_TRUE(board.freeTrafficNet);
    EXPECT_TRUE(board.freeTrafficWap);
    EXPECT_FALSE(board.networkType.has_value());
    EXPECT_TRUE(board.countDownArray.isArray());
    EXPECT_TRUE(board.messageNotifyData.isDict());
    EXPECT_GT(ShareConfig::freeDiskSpaceInBytes(), 0);
}

// Only unfinished downloads are paused and cancelled through the hook, while every stored video,
// whether reached through a download or only through the recent list, loses its addresses.
TEST_F(ShareConfigTest, ClearNotFreeFlowDataPausesDownloadsAndEmptiesStoredAddresses) {
    std::vector<long long> cancelled;  // -1 stands for "every download"
    // The hook replaces the real cancellation so the test sees each id passed; an absent id,
    // meaning all downloads, is recorded as -1.
    ShareConfig::setDownloadCancelHook([&](std::optional<long long> id) { cancelled.push_back(id.value_or(-1)); });
    CoreDataObject* store = CoreDataObject::getInstance();
    ASSERT_TRUE(store);
    ShareConfig::clearNotFreeFlowData();  // no records: nothing but a save
    EXPECT_TRUE(cancelled.empty());

    auto video = [&](long long id, bool hd) {
        auto v = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        base::Value mv = base::Value::dict({{"id", id}, {"url", "http://wap/" + std::to_string(id)}});
        if (hd) mv.set("hdUrl", "http://wap/hd/" + std::to_string(id));
        v->setDataForDict(mv);
        return v;
    };
    struct Row {
        long long id;
        std::int64_t state, want;
        bool hd;
    };
    // Waiting and Running rows are expected to become Paused, while Finished and Paused rows keep
    // their state.
    const Row rows[] = {{1, DownVideo::Waiting, DownVideo::Paused, true},
                        {2, DownVideo::Running, DownVideo::Paused, false},
                        {3, DownVideo::Finished, DownVideo::Finished, true},
                        {4, DownVideo::Paused, DownVideo::Paused, false}};
    std::vector<std::shared_ptr<VideoInfo>> videos;
    std::vector<std::shared_ptr<DownVideo>> downloads;
    for (const Row& r : rows) {
        auto v = video(r.id, r.hd);
        auto d = store->initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
        d->setDownState(r.state);
        d->setIsAfresh(true);
        // The download date grows with the id (100, 200, ...), so download 2 is newer than
        // download 1 and is expected to be cancelled first.
        d->setDownDate(100.0 * static_cast<double>(r.id));
        d->setDownVideo(v);
        videos.push_back(v);
        downloads.push_back(d);
    }
    // Video 5 has no download and is reachable only through a recent-playback entry.
    auto onlyPlayed = video(5, true);
    auto entry = store->initManagedObjectByEntityNameAs<RecentlyVideo>(RecentlyVideo::kEntityName);
    entry->setRecentlyVideo(onlyPlayed);
    // Saving first means the call under test starts with no pending changes of its own making.
    store->saveData();

    ShareConfig::clearNotFreeFlowData();
    EXPECT_EQ(cancelled, (std::vector<long long>{2, 1}));  // newest download first
    for (size_t i = 0; i < downloads.size(); ++i) {
        EXPECT_EQ(downloads[i]->downState(), rows[i].want) << rows[i].id;
        // The flag is expected to stay set only where the state compares above Running, which
        // clears it on the two rows the call pauses.
        EXPECT_EQ(downloads[i]->isAfresh(), rows[i].state > DownVideo::Running) << rows[i].id;
    }
    videos.push_back(onlyPlayed);
    for (const auto& v : videos) {
        // The plain address must still be present but empty, not removed.
        EXPECT_TRUE(v->hasValue("videoUrl")) << v->videoId();
        EXPECT_EQ(v->videoUrl(), "") << v->videoId();
        // Videos 2 and 4 were built without an HD address.
        bool hadHd = v->videoId() != 2 && v->videoId() != 4;
        EXPECT_EQ(v->hasValue("videoHdUrl"), hadHd) << v->videoId();  // an unset address stays unset
        EXPECT_EQ(v->videoHdUrl(), "") << v->videoId();
    }
    // The call is expected to save its own changes, leaving nothing pending.
    EXPECT_FALSE(store->context->hasChanges());
    // The hook captures the local vector by reference, so it is removed before the vector goes out
    // of scope.
    ShareConfig::setDownloadCancelHook(nullptr);
}
