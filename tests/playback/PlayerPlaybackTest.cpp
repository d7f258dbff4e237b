// Preparing and playing an item: the file or the stream of the definition
// found, the picture and the overlay at the first load, the play statistics,
// the traffic counted off Wi-Fi and the switch of definition.

#include "PlayerFixture.h"

#include <cmath>
#include <filesystem>
#include <functional>

#include "base/Device.h"
#include "base/UserDefaults.h"
#include "core/DownVideo.h"
#include "core/VideoInfo.h"
#include "playback/DefinitionModeView.h"
#include "playback/FavObj.h"
#include "playback/KRMProgressView.h"
#include "sharing/SharePanel.h"

using namespace playertest;

namespace {

using service::Fault;

// The size check comes first, so the offset passed to compare is never negative. An empty tail
// matches any string.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Each case sets the device's machine string and the last chosen definition, and deletes any
// download left by an earlier case. It then edits a copy of the MV and opens it, writing a
// download first when the case asks. Success is either the panel's text with no controller, or a
// picture whose address ends as expected with the definition stored.
TEST_F(PlayerTest, AnItemPlaysFromItsFileElseFromTheStreamOfTheDefinitionFound) {
    struct Case {
        const char* name;
        long long id;
        std::function<void(base::Value&)> edit;  // of the MV the list hands over
        int asked;                               // the definition last chosen
        bool downloaded;
        // The two downloaded cases differ in this string and in the definition stored afterwards:
        // "iPhone4,1" with 0 asked stores 1, "iPhone2,1" with 1 asked stores 0.
        const char* machine;
        const char* plays;  // the end of the address played, or nullptr
        int definition;     // the definition stored afterwards
        const char* text;   // what the panel says instead, or nullptr
    };
    // Cases that play the MV as the list hands it over use this edit, which leaves the item
    // unchanged.
    auto none = [](base::Value&) {};
    // kGoneMv plays from its file when downloaded, but shows the gone text as a stream. With only
    // one address, the stored definition follows that address whatever was asked.
    const Case cases[] = {
        {"a downloaded file, though gone from the server", kGoneMv, none, 0, true, "iPhone4,1",
         "/Documents/DownLoad/KRM_100008.mp4", 1, nullptr},
        {"a downloaded file on an older device", kMv, none, 1, true, "iPhone2,1", "/Documents/DownLoad/KRM_100001.mp4", 0,
         nullptr},
        {"only hdUrl, standard asked", kHdOnlyMv, none, 0, false, "iPhone4,1", "/mv/100062_hd.mp4", 1, nullptr},
        {"hdUrl empty, high asked", kEmptyHdMv, none, 1, false, "iPhone4,1", "/mv/100063.mp4", 0, nullptr},
        {"gone", kGoneMv, none, 0, false, "iPhone4,1", nullptr, 0, "对不起，您所访问的视频已不存在!"},
        {"blocked", 100081, none, 0, false, "iPhone4,1", nullptr, 0, "对不起，您所在的区域因版权问题无法播放该视频!"},
        {"another scheme", kMv,
         [](base::Value& v) {
             // Only the standard address is left, and it has a scheme other than the web ones, so
             // neither definition has anything to play.
             v.set("url", "ftp://media.krm.test/mv/100001.mp4");
             v.remove("hdUrl");
         },
         0, false, "iPhone4,1", nullptr, 0, "你所播放的视频地址无效!"},
        {"no address", kMv,
         [](base::Value& v) {
             // With url removed and hdUrl a number rather than a string, the item has no address
             // in either definition.
             v.remove("url");
             v.set("hdUrl", 12);
         },
         0, false, "iPhone4,1", nullptr, 0, "你所播放的视频地址无效!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::Device::current().machine = c.machine;
        ShareConfig::getInstance().movieDefinition = c.asked;
        // Without this, a file written by an earlier downloaded case would make a later stream
        // case play from disk.
        std::filesystem::remove(ShareDownFileObj::downFilePath(c.id));
        base::Value item = mv(c.id);
        c.edit(item);
        // The JSON snapshot is compared after closing, to prove the player did not change the row
        // it was given.
        const std::string original = item.toJSON();
        // The download is written under the server path with the item's videoSize, so the player
        // finds a complete local file for this id.
        if (c.downloaded) writeDownload(c.id, "/mv/" + std::to_string(c.id) + ".mp4", item.longLongValue("videoSize"));
        open(item, 0);
        // Cases with a text never create a controller, so c.plays is only read in the other
        // branch.
        if (c.text) {
            EXPECT_EQ(panelAlert(), c.text);
            EXPECT_FALSE(player->mpController);
        } else {
            ASSERT_TRUE(waitPicture());
            // The streamed address is printed only when the check fails.
            EXPECT_TRUE(endsWith(player->mpController->contentURL(), c.plays)) << player->mpController->contentURL();
            EXPECT_EQ(ShareConfig::getInstance().movieDefinition, c.definition);
            // The picker offers the definitions there is something to play in.
            const bool standard = c.downloaded ? c.definition == 0 : item.has("url");
            EXPECT_EQ(player->definitionView->isRowEnabled(0), standard);
            // For a stream, row 1 needs a non-empty hdUrl string. For a file it is the opposite of
            // row 0, so a file enables exactly one row.
            EXPECT_EQ(player->definitionView->isRowEnabled(1), !c.downloaded ? !item.stringValue("hdUrl").empty() : !standard);
        }
        EXPECT_EQ(item.toJSON(), original);  // the opener's row is left as it was
        // The one-second advance lets the close finish before the next case sets up device and
        // definition again.
        player->clickBackButton(*player->videoView->returnBtn);
        harness.advance(1);
        // Closing after a file puts the definition back to standard.
        if (c.downloaded) {
            EXPECT_EQ(ShareConfig::getInstance().movieDefinition, 0);
        }
    }
}

// No download row is needed for an advanced device to store 1 from a file (first case above). Here
// a row recorded definition 0, and the player follows the row.
TEST_F(PlayerTest, ADownloadedFilePlaysInTheDefinitionItsDownloadRecorded) {
    // An advanced device whose download fell back to the standard address.
    base::Device::current().machine = "iPhone4,1";
    // A VideoInfo from the MV is linked to a Finished DownVideo with definition 0, and saved so
    // the player's lookup can see it.
    CoreDataObject& store = *CoreDataObject::getInstance();
    auto video = store.initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
    video->setDataForDict(mv(kMv));
    auto row = store.initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
    row->setDownVideo(video);
    row->setDownState(DownVideo::Finished);
    row->setDefinition(0);
    store.saveData();
    // The file sits at the standard address, matching the recorded definition 0.
    writeDownload(kMv, "/mv/100001.mp4", mv(kMv).longLongValue("videoSize"));
    open(mv(kMv), 0);
    ASSERT_TRUE(waitPicture());
    EXPECT_TRUE(endsWith(player->mpController->contentURL(), "/Documents/DownLoad/KRM_100001.mp4"));
    // Only the standard row is enabled, the same as the "older device" case, though the machine
    // here is "iPhone4,1".
    EXPECT_EQ(ShareConfig::getInstance().movieDefinition, 0);
    EXPECT_TRUE(player->definitionView->isRowEnabled(0));
    EXPECT_FALSE(player->definitionView->isRowEnabled(1));
}

TEST_F(PlayerTest, A澜单WithoutItemsHasNothingToPlay) {
    // Both an empty array and a value that is not a list under "videos" must end with zero items
    // and the invalid-address text.
    for (const base::Value& videos : {base::Value::array(), base::Value("not a list")}) {
        // The reply starts from an empty list, and its "videos" is then replaced by the variant
        // under test.
        base::Value reply = playlistReply(std::vector<base::Value>{});
        reply.set("videos", videos);
        openPlaylist(reply, 3);
        EXPECT_EQ(player->totalVideoCount, 0u);
        EXPECT_EQ(panelAlert(), "你所播放的视频地址无效!");
        EXPECT_FALSE(player->mpController);
        player->clickBackButton(*player->videoView->returnBtn);
        harness.advance(1);
        // The memory cache is cleared so the second variant opens against a fresh cache.
        ShareMemCache::resetForTests();
    }
}

TEST_F(PlayerTest, TheFirstLoadPutsThePictureAndTheOverlayOnScreenAndStartsAtATenth) {
    open(mv(kMv), 0);
    auto& app = uikit::Application::sharedApplication();
    // The device may still sleep while loading; the timer is disabled only once the picture plays.
    EXPECT_FALSE(app.idleTimerDisabled());
    ASSERT_TRUE(waitPicture());
    auto& mp = *player->mpController;
    // Playback starts at 0.1 s, not at 0, and every later position in these tests includes that
    // offset.
    EXPECT_DOUBLE_EQ(mp.currentPlaybackTime(), 0.1);
    EXPECT_EQ(mp.playbackState(), media::MoviePlaybackState::Playing);
    EXPECT_EQ(player->videoView->superview(), player->view());
    EXPECT_TRUE(player->videoView->isShow());
    EXPECT_TRUE(app.idleTimerDisabled());
    // "02:33" is the MV's 153 s length, the same figure used in the progress check below and in
    // the statistics thresholds.
    EXPECT_EQ(player->videoView->totalTimerLabel->text(), "02:33");
    // The picture over the panel, the overlay over the picture.
    const auto& subs = player->view()->subviews();
    // The index is the view's place in subviews, where later entries are drawn above earlier ones.
    // A view that is absent gives subs.size().
    auto at = [&](const uikit::ViewPtr& v) { return std::find(subs.begin(), subs.end(), v) - subs.begin(); };
    EXPECT_LT(at(player->playLoadingView), at(mp.view()));
    EXPECT_LT(at(mp.view()), at(player->videoView));

    // The whole stream is buffered first, so the buffer bar is full and no stall can hold the
    // overlay up.
    ASSERT_TRUE(waitWholeStream());
    harness.advance(1.9);
    EXPECT_TRUE(player->videoView->isShow());
    // The monitor ran at 0.1 s and 1.1 s after the start at 0.1 s.
    EXPECT_EQ(player->videoView->currentTimerLabel->text(), "00:01");
    // Progress is position over length: 1.2 / 153 ≈ 0.00784. The label "00:01" shows the same 1.2
    // s cut to whole seconds.
    EXPECT_NEAR(player->videoView->timerProgress->progress(), 1.2 / 153, 1e-6);
    EXPECT_DOUBLE_EQ(player->videoView->timerProgress->bufferProgress(), 1.0);
    // With 2.1 s in all past the full buffer, the overlay has hidden on its own.
    harness.advance(0.2);
    EXPECT_FALSE(player->videoView->isShow());

    // Leaving the screen pauses, shows the overlay and lets the device sleep;
    // coming back plays on and hides the overlay five seconds later.
    player->viewWillDisappear(false);
    EXPECT_EQ(mp.playbackState(), media::MoviePlaybackState::Paused);
    EXPECT_TRUE(player->videoView->isShow());
    EXPECT_FALSE(app.idleTimerDisabled());
    // Ten seconds off screen does not hide the overlay; only the timer started by coming back
    // does.
    harness.advance(10);
    EXPECT_TRUE(player->videoView->isShow());
    player->viewWillAppear(false);
    EXPECT_EQ(mp.playbackState(), media::MoviePlaybackState::Playing);
    // At 4.9 s after coming back the overlay is still shown, and at 5.1 s it is gone, so the hide
    // delay lies between the two.
    harness.advance(4.9);
    EXPECT_TRUE(player->videoView->isShow());
    harness.advance(0.2);
    EXPECT_FALSE(player->videoView->isShow());
}

TEST_F(PlayerTest, BufferingShowsTheIndicatorUntilTheBytesCome) {
    // Fault::stall(20000) serves the first 20000 bytes and holds the rest until releaseHeld.
    harness.service().setFault("/mv/100001.mp4", Fault::stall(20000));
    open(mv(kMv), 0);
    ASSERT_TRUE(waitPicture());
    ASSERT_TRUE(harness.runUntil([&] { return player->mpController->bufferedBytes() >= 20000; }));
    // Ten seconds on the held bytes lets the load state turn Stalled and the player enter its
    // buffer state.
    harness.advance(10);
    EXPECT_TRUE(player->mpController->loadState() & media::MovieLoadState::Stalled);
    EXPECT_TRUE(player->isBufferState);
    EXPECT_TRUE(player->videoView->isLoadingViewShown());
    EXPECT_TRUE(player->videoView->isShow());  // no hide while buffering
    // Releasing the held bytes ends the stall, so the player leaves its buffer state and drops the
    // indicator.
    harness.service().releaseHeld();
    ASSERT_TRUE(waitWholeStream());
    EXPECT_FALSE(player->isBufferState);
    EXPECT_FALSE(player->videoView->isLoadingViewShown());
    // The usual five-second hide runs again once buffering has ended.
    harness.advance(5.1);
    EXPECT_FALSE(player->videoView->isShow());
}

// ---- Play statistics ----

class StatisticsTest : public PlayerTest {
protected:
    // The API path of the play reports, used to pick their requests out of the service's log.
    static constexpr const char* kPath = "video/statistics.json";
    // One monitor tick, and the statistics reply it asked for.
    void tick(double seconds = 1.0) {
        harness.advance(seconds);
        // The reply is processed before the next tick, so each tick's thresholds come from the
        // reply to the tick before.
        waitRequestDone();
    }
    // Returns the progress field of every recorded report, in the order the requests were sent.
    std::vector<std::string> progresses() {
        std::vector<std::string> out;
        for (const auto& r : harness.service().requests(kPath)) out.push_back(r.field("progress"));
        return out;
    }
    // A failed ASSERT here returns from play only; the calling test goes on.
    void play() {
        open(mv(kMv), 0);
        ASSERT_TRUE(waitPicture());
        ASSERT_TRUE(waitWholeStream());
    }
};

TEST_F(StatisticsTest, TheStartAndEachThresholdAreReportedOnceWithTheTokenFromTheSecond) {
    play();
    // Reaching the picture and the full buffer alone sends no report.
    EXPECT_EQ(requests(kPath), 0u);
    // The first monitor run, at 0.1 s, sends the start, with progress "0".
    tick(0.1);
    ASSERT_EQ(progresses(), (std::vector<std::string>{"0"}));
    auto first = harness.service().lastRequest(kPath);
    EXPECT_EQ(first.field("id"), "100001");
    // The start is sent without s, and without access_token because no user is logged in.
    EXPECT_FALSE(first.hasField("s"));
    EXPECT_FALSE(first.hasField("access_token"));
    EXPECT_EQ(first.scheme, "https");
    // Thresholds 0.1 ... 0.9 of 153 s: each passed once, while it plays.
    for (int i = 0; i < 150; ++i) tick();
    EXPECT_EQ(progresses(), (std::vector<std::string>{"0", "0.1", "0.3", "0.5", "0.7", "0.9"}));
    // Every report after the start must carry, as s, the value s2kString gives for this fixed
    // string.
    const std::string token = *ShareConfig::s2kString(std::string("b3KqW9xZ2m"));
    for (const auto& r : harness.service().requests(kPath)) {
        // The start is skipped because it has no s.
        if (r.field("progress") == "0") continue;
        EXPECT_EQ(r.field("s"), token);
        EXPECT_EQ(r.field("id"), "100001");
    }
}

TEST_F(StatisticsTest, WhilePausedNothingMoreIsWatched) {
    play();
    tick(0.1);
    // Ten ticks after the start bring the position to about 10.1 s, short of the first threshold
    // at 15.3 s.
    for (int i = 0; i < 10; ++i) tick();
    player->mpController->pause();
    // During 100 paused ticks the position does not move, so no threshold is passed.
    for (int i = 0; i < 100; ++i) tick();
    EXPECT_EQ(progresses(), (std::vector<std::string>{"0"}));
    // Played seconds count the monitor runs while playing: 0.1, 1.1, …, 10.1 is 11 runs.
    EXPECT_DOUBLE_EQ(KRMMoviePlayerViewController::playedSeconds, 11);
}

TEST_F(StatisticsTest, RepliesWithoutThresholdsOrWithAShortTokenAndLoggedInUsers) {
    auto account = UserAccountInfo::getInstance();
    account->access_token = "token-1";
    // doStatistics is a string, not a list, so the reply gives no thresholds. s is a two-character
    // token.
    harness.service().setFault(kPath, Fault::withBody(R"({"doStatistics":"later","s":"ab"})"));
    play();
    tick(0.1);
    tick();
    tick();
    // Without thresholds the start is reported again at each tick.
    EXPECT_EQ(progresses(), (std::vector<std::string>{"0", "0", "0"}));
    // A logged-in user's access_token goes with each report.
    EXPECT_EQ(harness.service().lastRequest(kPath).field("access_token"), "token-1");
    // A one-threshold list: 0.05 × 153 = 7.65 s, which the ten ticks below pass from about 2.1 s.
    harness.service().setFault(kPath, Fault::withBody(R"({"doStatistics":[0.05],"s":"ab"})"));
    for (int i = 0; i < 10; ++i) tick();
    const auto all = harness.service().requests(kPath);
    ASSERT_EQ(progresses().back(), "0.05");
    // The report's s is now derived from the reply's short token rather than the fixed one.
    EXPECT_EQ(all.back().field("s"), *ShareConfig::s2kString(std::string("ab")));
}

TEST_F(StatisticsTest, AnErrorStopsTheReportsAndFourFailedTransfersToo) {
    // An error reply, code 20001, to the start.
    harness.service().setFault(kPath, Fault::errorReply(20001, "bad", "参数错误"));
    play();
    tick(0.1);
    for (int i = 0; i < 30; ++i) tick();
    // After the error reply, thirty more ticks add no report.
    EXPECT_EQ(progresses(), (std::vector<std::string>{"0"}));
    // Closing before the next part sends the next reports from a new player.
    player->clickBackButton(*player->videoView->returnBtn);
    harness.advance(1);

    // Dropped connections: the report and three resends, then no more.
    harness.service().clearRequests();
    harness.service().setFault(kPath, Fault::drop());
    play();
    tick(0.1);
    // Four requests are the report and three resends.
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 4));
    waitRequestDone();
    for (int i = 0; i < 30; ++i) tick();
    EXPECT_EQ(requests(kPath), 4u);
    // statisticsRetryCount is static and stays at 3 after the player is closed.
    EXPECT_EQ(KRMMoviePlayerViewController::statisticsRetryCount, 3);
    player->clickBackButton(*player->videoView->returnBtn);
    harness.advance(1);

    // The count outlives the player: the next failure gives up at once.
    harness.service().clearRequests();
    // The same dropped connection now gets one request and no resend, because the count was not
    // reset.
    play();
    tick(0.1);
    for (int i = 0; i < 30; ++i) tick();
    EXPECT_EQ(requests(kPath), 1u);
}

// ---- Traffic ----

class TrafficTest : public PlayerTest {
protected:
    static constexpr const char* kPath = "/mv/traffic.mp4";
    // 400000 bytes over 40 s, for a stream that plays to its end within one test.
    static constexpr std::int64_t kSize = 400000;
    static constexpr double kDuration = 40;
    void SetUp() override {
        PlayerTest::SetUp();
        // The harness serves this path as a media file of the given size and length.
        harness.service().addMediaFile(kPath, kSize, kDuration);
        // Replies of the API count too: the reports say nothing here.
        harness.service().setFault("video/statistics.json", Fault::emptyBody());
    }
    // An item whose only address is the traffic file, with videoSize set to the size the traffic
    // is counted at.
    base::Value item(long long id = 555, const std::string& path = kPath, std::int64_t size = kSize) {
        return base::Value::dict({{"id", id},
                                  {"title", "流量"},
                                  {"url", krmtest::Harness::url(krmtest::kMediaHost, path)},
                                  {"videoSize", static_cast<long long>(size)}});
    }
    // networkFlow is scaled by 1024 × 1024 so it can be compared with byte counts.
    double countedBytes() { return NetworkFlowUtil::getInstance().networkFlow() * 1024 * 1024; }
};

TEST_F(TrafficTest, OffWiFiTheBufferedPartCountsOnceAtTheItemsSize) {
    // Off Wi-Fi; the last part of this test uses Wi-Fi to show the opposite.
    cellular();
    // Held at 40 %: 400000 × 4 / 10 = 160000 bytes come, the rest wait.
    harness.service().setFault(kPath, Fault::stall(kSize * 4 / 10));
    open(item(), 0);
    ASSERT_TRUE(waitPicture());
    ASSERT_TRUE(harness.runUntil([&] { return player->mpController->bufferedBytes() >= kSize * 4 / 10; }));
    harness.advance(0.1);
    const double sent = static_cast<double>(harness.service().lastRequest(kPath).bytesSent);
    // About 160000 bytes have been sent when the stall begins.
    EXPECT_NEAR(sent, kSize * 0.4, 1);
    // The fraction is of the playing time, which starts after the header.
    EXPECT_NEAR(countedBytes(), sent, 1000);
    // A second on the stall adds nothing to the count.
    harness.advance(1);
    EXPECT_NEAR(countedBytes(), sent, 1000);

    harness.service().releaseHeld();
    ASSERT_TRUE(waitWholeStream());
    harness.advance(1);
    // Once the whole file has come, the count is the item's 400000 bytes.
    EXPECT_NEAR(countedBytes(), kSize, 1);
    // Five more seconds add nothing: the bytes are counted once.
    harness.advance(5);
    EXPECT_NEAR(countedBytes(), kSize, 1);
}

TEST_F(TrafficTest, AFileOrWiFiCountsNothing) {
    // A complete local file for id 555 makes the player use it, so fileType is 0 and nothing is
    // counted even off Wi-Fi.
    writeDownload(555, kPath, kSize);
    cellular();
    open(item(), 0);
    ASSERT_TRUE(waitPicture());
    harness.advance(3);
    EXPECT_EQ(player->fileType, 0);
    EXPECT_EQ(countedBytes(), 0);
    player->clickBackButton(*player->videoView->returnBtn);
    harness.advance(1);

    // With the file removed and Wi-Fi on, the same item streams (fileType 1) and is still not
    // counted.
    std::filesystem::remove(ShareDownFileObj::downFilePath(555));
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    open(item(), 0);
    ASSERT_TRUE(waitPicture());
    ASSERT_TRUE(waitWholeStream());
    harness.advance(3);
    EXPECT_EQ(player->fileType, 1);
    EXPECT_EQ(countedBytes(), 0);
}

TEST_F(TrafficTest, TheItemAfterOneThatPlayedToItsEndCountsItsOwn) {
    // A second media file of 300000 bytes and 20 s.
    harness.service().addMediaFile("/mv/traffic2.mp4", 300000, 20);
    cellular();
    openPlaylist(playlistReply(std::vector<base::Value>{item(555, kPath, kSize), item(556, "/mv/traffic2.mp4", 300000)}));
    ASSERT_TRUE(waitPicture());
    ASSERT_TRUE(waitWholeStream());
    harness.advance(1);
    // The first item alone counts its 400000 bytes.
    EXPECT_NEAR(countedBytes(), kSize, 1);
    // The first item plays to its end; the second comes.
    harness.advance(kDuration);
    // After the first item's 40 s, the playlist has moved to index 1.
    ASSERT_EQ(player->currentPlay(), 1);
    ASSERT_TRUE(waitPicture());
    ASSERT_TRUE(waitWholeStream());
    harness.advance(1);
    // The second item adds its own size: 400000 + 300000 = 700000 bytes.
    EXPECT_NEAR(countedBytes(), kSize + 300000, 1);
}

// ---- Definitions ----

TEST_F(PlayerTest, ASwitchOfDefinitionResumesWhereItWasAndReportsAfresh) {
    open(mv(kMv), 0);
    ASSERT_TRUE(waitPicture());
    ASSERT_TRUE(waitWholeStream());
    // Thirty seconds in, past the 15.3 s threshold, so "starts" counts the start and that
    // threshold.
    harness.advance(30);
    waitRequestDone();
    const size_t starts = harness.service().requests("video/statistics.json").size();
    // The standard controller is kept to prove that the switch makes a new one.
    auto standard = player->mpController;
    const double at = standard->currentPlaybackTime();

    // The high-definition file comes a few seconds at a time.
    harness.service().setFault("/mv/100001_hd.mp4", Fault::stall(60000));
    player->clickDefinitionSwtichBtn(*player->videoView->definitionBtn);
    ASSERT_TRUE(player->definitionView->modeViewIsShow());
    player->touchView(*player->definitionView, 1);
    // While the new stream loads, the player marks the switch, animates the indicator and closes
    // the picker. The chosen definition is stored at once.
    EXPECT_TRUE(player->isDefinitionSwitch);
    EXPECT_TRUE(player->loadingActivity->isAnimating());
    EXPECT_EQ(player->alertLabel->text(), "加载中...");
    EXPECT_FALSE(player->definitionView->modeViewIsShow());
    EXPECT_EQ(ShareConfig::getInstance().movieDefinition, 1);
    ASSERT_NE(player->mpController, standard);
    EXPECT_TRUE(endsWith(player->mpController->contentURL(), "/mv/100001_hd.mp4"));
    ASSERT_TRUE(waitPicture());
    EXPECT_FALSE(player->isDefinitionSwitch);
    // The new stream starts at the saved position, not at 0.1 s.
    EXPECT_NEAR(player->mpController->currentPlaybackTime(), at, 1e-9);
    EXPECT_EQ(player->videoView->definitionBtn->imageForState(uikit::ControlState::Normal)->name(), "HD");
    // The high-definition file is fetched from that point on.
    ASSERT_TRUE(harness.runUntil([&] {
        // The wait ends when a Range request for the file does not start with "bytes=0-", meaning
        // it was fetched from the resume point.
        for (const auto& r : harness.service().requests("/mv/100001_hd.mp4"))
            if (!r.header("Range").empty() && r.header("Range").rfind("bytes=0-", 0) != 0) return true;
        return false;
    }));
    // Clearing the hold lets the rest of the stream through.
    harness.service().clearFault("/mv/100001_hd.mp4");
    harness.service().releaseHeld();
    // The reports start again with the start.
    harness.advance(0.1);
    waitRequestDone();
    auto reports = harness.service().requests("video/statistics.json");
    ASSERT_EQ(reports.size(), starts + 1);
    EXPECT_EQ(reports.back().field("progress"), "0");

    // The definition in use changes nothing.
    auto high = player->mpController;
    // Picking the row in use makes no new controller and starts no switch.
    player->touchView(*player->definitionView, 1);
    EXPECT_EQ(player->mpController, high);
    EXPECT_FALSE(player->isDefinitionSwitch);
}

TEST_F(PlayerTest, AFailedSwitchGivesTheItemItsButtonsBackAndKeepsItsPositionForTheNextPick) {
    // A logged-in account with an issued token.
    UserAccountInfo::getInstance()->access_token = harness.service().accounts().issueToken(1001);
    cellular();
    harness.service().setFault("video/statistics.json", Fault::emptyBody());
    struct Case {
        const char* what;
        Fault fault;
        const char* text;
    };
    // A 404 page and a dropped connection, each with the text the player must show.
    for (const Case& c : {Case{"a missing file", Fault::html(404), "视频服务器返回错误(HTTP 404)"},
                          Case{"a dropped stream", Fault::drop(), "网络无连接,请返回重试!"}}) {
        SCOPED_TRACE(c.what);
        harness.service().setFault("/mv/100001_hd.mp4", c.fault);
        open(mv(kMv), 0);
        ASSERT_TRUE(waitPicture());
        ASSERT_TRUE(waitWholeStream());
        harness.advance(40);
        const double at = player->mpController->currentPlaybackTime();
        // 0.1 s start plus 40 s played.
        ASSERT_NEAR(at, 40.1, 1e-6);

        player->showThePlayView(false);  // a tap on the picture brings the bars
        player->clickDefinitionSwtichBtn(*player->videoView->definitionBtn);
        player->touchView(*player->definitionView, 1);
        // The switch is over, failed, once the flag clears.
        ASSERT_TRUE(harness.runUntil([&] { return !player->isDefinitionSwitch; }));
        // The failure in the player's own words, over the picture's place;
        // nothing is left to run later.
        EXPECT_TRUE(player->alertLabel->isVisibleOnScreen());
        EXPECT_EQ(player->alertLabel->text(), c.text);
        EXPECT_FALSE(player->loadingActivity->isAnimating());
        // No hide of the overlay is left pending.
        EXPECT_FALSE(player->isHidePending());
        // Ten seconds later the text and the overlay are still up.
        harness.advance(10);
        EXPECT_TRUE(player->alertLabel->isVisibleOnScreen());
        EXPECT_TRUE(player->videoView->isShow());

        // Favourite and share act on the item again.
        auto& o = *player->videoView;
        // The favourite goes to the item itself, id kMv.
        player->clickFavMvButton(*o.playFavBtn);
        EXPECT_EQ(player->favMv->favDict().longLongValue("id"), kMv);
        player->clickShareMvButton(*o.playShareBtn);
        // The share panel needs its show duration before it counts as visible.
        harness.advance(SharePanel::kShowDuration + 0.1);
        ASSERT_TRUE(player->sharePanel);
        EXPECT_TRUE(player->sharePanel->visiable());

        // Standard again: it resumes where the item was, and counts what it fetches from there.
        const size_t earlier = harness.service().requests("/mv/100001.mp4").size();
        const double before = NetworkFlowUtil::getInstance().networkFlow();
        player->clickDefinitionSwtichBtn(*o.definitionBtn);
        player->touchView(*player->definitionView, 0);
        ASSERT_TRUE(waitPicture());
        EXPECT_TRUE(endsWith(player->mpController->contentURL(), "/mv/100001.mp4"));
        // The standard stream resumes at the 40.1 s the item had reached, though the failed switch
        // never played.
        EXPECT_NEAR(player->mpController->currentPlaybackTime(), at, 1e-6);
        EXPECT_FALSE(player->alertLabel->isVisibleOnScreen());
        ASSERT_TRUE(waitWholeStream());
        harness.advance(1);
        const double counted = (NetworkFlowUtil::getInstance().networkFlow() - before) * 1024 * 1024;
        // What the service served for the standard address after the first earlier requests.
        const double fetched = servedSince("/mv/100001.mp4", earlier, counted);
        // From 40.1 of 153 s (≈ 26 %) on, about 74 % of the file remains, under the 80 % bound, so
        // it was not fetched from the start.
        EXPECT_LT(fetched, mv(kMv).longLongValue("videoSize") * 0.8);
        // The count may differ from what was served by up to one header probe.
        EXPECT_NEAR(counted, fetched, static_cast<double>(media::MoviePlayerController::kHeaderProbe));
        player->clickBackButton(*o.returnBtn);
        harness.advance(3);  // the favourite's tip goes
    }
}

TEST_F(PlayerTest, ALateSwitchOffWiFiFetchesTheNewStreamFromItsPositionAndCountsWhatCame) {
    cellular();
    harness.service().setFault("video/statistics.json", Fault::emptyBody());  // replies count too: they say nothing
    open(mv(kMv), 0);
    ASSERT_TRUE(waitPicture());
    ASSERT_TRUE(waitWholeStream());
    auto& bar = *player->videoView->timerProgress;
    // Setting the bar to 0.9 and firing its change handler seeks to about 0.9 × 153 = 137.7 s.
    bar.setProgress(0.9);
    player->sliderValueChange(bar);
    harness.advance(1);
    // The count is taken after the seek, so only the high-definition fetch is measured.
    const double before = NetworkFlowUtil::getInstance().networkFlow();

    player->clickDefinitionSwtichBtn(*player->videoView->definitionBtn);
    player->touchView(*player->definitionView, 1);
    ASSERT_TRUE(waitPicture());
    ASSERT_TRUE(waitWholeStream());
    harness.advance(1);

    const std::int64_t hdSize = mv(kMv).longLongValue("hdVideoSize");
    const auto sent = harness.service().requests("/mv/100001_hd.mp4");
    // The high-definition file is fetched in exactly two requests.
    ASSERT_EQ(sent.size(), 2u);
    // The first bytes for the header, then the stream from the saved position on.
    EXPECT_EQ(sent[0].header("Range"), "bytes=0-" + std::to_string(media::MoviePlayerController::kHeaderProbe - 1));
    const std::string range = sent[1].header("Range");
    ASSERT_EQ(range.rfind("bytes=", 0), 0u) << range;
    // stoll reads the start offset after "bytes=" and stops at the '-'; past 85 % of the file
    // matches the 0.9 position.
    EXPECT_GT(std::stoll(range.substr(6)), hdSize * 85 / 100) << range;
    const double counted = (NetworkFlowUtil::getInstance().networkFlow() - before) * 1024 * 1024;
    const double fetched = servedSince("/mv/100001_hd.mp4", 0, counted);
    // Fetching from the saved position on keeps what came under 15 % of the high-definition size.
    EXPECT_LT(fetched, hdSize * 0.15);
    EXPECT_NEAR(counted, fetched, static_cast<double>(media::MoviePlayerController::kHeaderProbe));
}

}  // namespace
