// The launch's work on the download records, with the real store and download
// engine: files of the older layout moved once (a failed move keeps file and
// record and is tried again next launch), partial sizes re-read, and the
// unfinished downloads restarted on Wi-Fi (running before waiting) or paused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppTestState.h"
#include "app/AppDelegate.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "core/VideoDataStore.h"
#include "core/VideoInfo.h"
#include "net/Queue.h"
#include "net/Request.h"
#include "playback/ShareDownFileObj.h"
#include "uikit/Application.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& p, size_t bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
}

class LaunchDownloadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAppTestState();
        ShareDownFileObj::resetForTests();
        CoreDataObject::resetForTesting();
        VideoDataStore::resetForTesting();
        base::UserDefaults::standard().setBool("everLaunched", true);
        seed();
    }
    void TearDown() override {
        delegate.reset();
        ShareDownFileObj::shareDownFileObj().cancelAllDownloads();
        ShareDownFileObj::resetForTests();
        CoreDataObject::resetForTesting();
        VideoDataStore::resetForTesting();
        base::RunLoop::main().reset();
        ShareConfig::resetForTests();
        fs::remove_all(base::Sandbox::home());
    }

    // The store's records and files as an earlier version left them.
    void seed() {
        CoreDataObject* store = CoreDataObject::getInstance();
        ASSERT_TRUE(store);
        struct Row {
            long long id;
            std::int64_t state;
            double date;
        };
        for (Row r : {Row{1, DownVideo::Running, 100}, Row{2, DownVideo::Waiting, 300}, Row{3, DownVideo::Finished, 400},
                      Row{4, DownVideo::Paused, 500}, Row{5, DownVideo::Waiting, 200}}) {
            auto v = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
            // A non-routable address: the restarted transfers stay queued while the test looks.
            v->setDataForDict(base::Value::dict({{"id", r.id}, {"url", "http://10.255.255.1/" + std::to_string(r.id)}}));
            auto d = store->initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
            d->setDownState(r.state);
            d->setDownDate(r.date);
            d->setDownedSize(7);
            d->setDownVideo(v);
            v->setVideoRef(1);
            if (r.id == 1) {  // begun in high definition, whose address the record does not keep
                d->setDefinition(1);
                d->setSourceUrl("http://10.255.255.1/1_hd");
            }
        }
        store->saveData();
        writeFile(ShareDownFileObj::oldTempDirectory() / "KRM_1.tmp", 300);      // partial, older layout
        writeFile(ShareDownFileObj::oldDownloadDirectory() / "KRM_3.mp4", 900);  // finished, older layout
        writeFile(ShareDownFileObj::downloadTempDirectory() / "KRM_4.tmp", 50);  // partial, current layout
        writeFile(ShareDownFileObj::oldDownloadDirectory() / "KRM_5.mp4", 600);
        // A folder in the way makes the move of MV 5 fail.
        fs::create_directories(ShareDownFileObj::downloadDirectory() / "KRM_5.mp4" / "x");
    }

    void launch(base::NetworkStatus network) {
        base::Reachability::setNetwork(network);
        delegate = std::make_shared<AppDelegate>();
        auto quiet = [](AppDelegate&) {};
        delegate->hooks.orderResources = quiet;
        delegate->hooks.unreadCounts = quiet;
        delegate->hooks.freeTraffic = quiet;
        delegate->hooks.judgeStatus = quiet;
        delegate->hooks.changeUniqueId = quiet;
        delegate->hooks.reachabilityChanged = [](AppDelegate&, const base::Notification&) {};
        delegate->hooks.showAlert = [](const std::string&, const std::string&) {};
        delegate->didFinishLaunchingWithOptions(uikit::Application::sharedApplication(), base::Value());
        delegate->finishLaunch();  // as when the free-traffic request has been answered
    }

    std::shared_ptr<DownVideo> record(long long id) {
        auto found = CoreDataObject::getInstance()->queryResultsByEntityName(
            DownVideo::kEntityName, std::nullopt, "downDate", false);
        for (const auto& o : *found) {
            auto d = std::dynamic_pointer_cast<DownVideo>(o);
            if (d->downVideo() && d->downVideo()->videoId() == id) return d;
        }
        return nullptr;
    }
    std::vector<long long> queued() {
        std::vector<long long> ids;
        for (const auto& op : ShareDownFileObj::shareDownFileObj().downQueue().operations())
            ids.push_back(op->userInfo.longLongValue("videoId"));
        return ids;
    }

    std::shared_ptr<AppDelegate> delegate;
};

}  // namespace

TEST_F(LaunchDownloadsTest, OnWiFiFilesMoveSizesAreReReadAndRunningDownloadsRestartBeforeWaitingOnes) {
    launch(base::NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(fs::exists(ShareDownFileObj::downloadTempDirectory() / "KRM_1.tmp"));
    EXPECT_FALSE(fs::exists(ShareDownFileObj::oldTempDirectory() / "KRM_1.tmp"));
    EXPECT_EQ(fs::file_size(ShareDownFileObj::downloadDirectory() / "KRM_3.mp4"), 900u);
    // The failed move keeps the user's file and the record, and is tried again next launch.
    EXPECT_EQ(fs::file_size(ShareDownFileObj::oldDownloadDirectory() / "KRM_5.mp4"), 600u);
    ASSERT_TRUE(record(5));
    EXPECT_FALSE(base::UserDefaults::standard().boolForKey("DOWNDIRECTORY_CONVERT"));
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey("DOWNDIRECTORY_CONVERT").isNull());

    EXPECT_EQ(record(1)->downedSize(), 300);  // the moved partial file
    EXPECT_EQ(record(4)->downedSize(), 50);
    EXPECT_EQ(record(2)->downedSize(), 7);    // no partial file: left as it was
    EXPECT_EQ(record(3)->downedSize(), 7);    // finished: not measured

    EXPECT_EQ(queued(), (std::vector<long long>{1, 2, 5}));  // running, then waiting newest first
    // Each continues from the address its partial file was begun from.
    std::vector<std::string> sources;
    for (const auto& op : ShareDownFileObj::shareDownFileObj().downQueue().operations()) sources.push_back(op->url());
    EXPECT_EQ(sources, (std::vector<std::string>{"http://10.255.255.1/1_hd", "http://10.255.255.1/2",
                                                 "http://10.255.255.1/5"}));
    for (long long id : {1, 2, 5}) EXPECT_TRUE(record(id)->isAfresh()) << id;
    EXPECT_EQ(record(1)->downState(), DownVideo::Running);
    EXPECT_EQ(record(2)->downState(), DownVideo::Waiting);
    EXPECT_EQ(record(4)->downState(), DownVideo::Paused);
    EXPECT_EQ(record(3)->downState(), DownVideo::Finished);
    EXPECT_FALSE(CoreDataObject::getInstance()->context->hasChanges());

    // Once the way is clear, the next launch moves the rest and sets the flag.
    ShareDownFileObj::shareDownFileObj().cancelAllDownloads();
    fs::remove_all(ShareDownFileObj::downloadDirectory() / "KRM_5.mp4");
    launch(base::NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(fs::file_size(ShareDownFileObj::downloadDirectory() / "KRM_5.mp4"), 600u);
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("DOWNDIRECTORY_CONVERT"));
}

TEST_F(LaunchDownloadsTest, OnCellularUnfinishedDownloadsArePaused) {
    launch(base::NetworkStatus::ReachableViaWWAN);
    EXPECT_TRUE(queued().empty());
    for (long long id : {1, 2, 4, 5}) EXPECT_EQ(record(id)->downState(), DownVideo::Paused) << id;
    EXPECT_EQ(record(3)->downState(), DownVideo::Finished);
    EXPECT_FALSE(CoreDataObject::getInstance()->context->hasChanges());
}

TEST_F(LaunchDownloadsTest, ADownloadWithoutAnAddressIsPausedRatherThanStarted) {
    ShareConfig::clearNotFreeFlowData();  // as after a route switch in the last run
    for (auto& [id, state] : {std::pair{1, DownVideo::Running}, std::pair{2, DownVideo::Waiting}}) record(id)->setDownState(state);
    CoreDataObject::getInstance()->saveData();
    launch(base::NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(record(1)->downState(), DownVideo::Paused);
    EXPECT_EQ(record(2)->downState(), DownVideo::Paused);
}
