// The play history over the real store, against the stand-in over real HTTP
// on the manual clock: the newest hundred entries, playing an entry (after
// fetching its MV again where a route change emptied its addresses), the
// detail page, deleting one entry or all of them, and WeChat mode.

#include <gtest/gtest.h>

#include <functional>

#include "base/Analytics.h"
#include "catalogue/DetailMVViewController.h"
#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
#include "core/RecentlyVideo.h"
#include "core/ShareConfig.h"
#include "core/VideoInfo.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "playback/PlayHistoryListViewController.h"
#include "support/Harness.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIButton.h"
#include "ui/VideoTableViewCell.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/ScreenReader.h"
#include "uikit/Window.h"

using namespace uikit;
using service::Fault;

namespace {

// The MV fetch endpoint: the tests count its requests, read their fields and hold or drop them
// with faults.
constexpr const char* kShow = "video/show.json";

class PlayHistoryTest : public krmtest::HarnessTest {
protected:
    // Clearing faults and releasing held requests keeps a fetch left pending by one test from
    // answering into the next; hiding the window and resetting Finger drops the screen and any
    // touch state.
    void TearDown() override {
        harness.service().clearFaults();
        harness.service().releaseHeld();
        if (window) window->setHidden(true);
        Finger::reset();
    }
    static CoreDataObject& store() { return *CoreDataObject::getInstance(); }
    // Builds a fresh window and navigation stack and pushes the history screen onto it, so every
    // test opens the screen over whatever it stored just before.
    void open(bool weixin = false) {
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        screen = std::make_shared<PlayHistoryListViewController>("PlayHistoryListViewController");
        screen->setIsFromWeixin(weixin);
        nav->pushViewController(screen, false);
        // One step of the manual clock lets the pushed screen run its loading work before the test
        // reads it.
        harness.advance(0.1);
    }
    // A history entry as the player writes it: the MV's record, played at `when`.
    std::shared_ptr<RecentlyVideo> played(const base::Value& mv, double when, bool save = true) {
        auto& context = *store().context;
        auto video = context.insert<VideoInfo>(VideoInfo::kEntityName);
        video->setDataForDict(mv);
        // A reference count of 1 stands for this history entry alone; tests that add a download
        // raise it to 2.
        video->setVideoRef(1);
        auto entry = context.insert<RecentlyVideo>(RecentlyVideo::kEntityName);
        entry->setRecentlyDate(when);
        entry->setRecentlyVideo(video);
        // Passing save as false lets the loops insert many entries and save once afterwards.
        if (save) store().saveData();
        return entry;
    }
    // A deep copy, so a test can edit the MV (as the refill test edits its title) and still
    // compare against the catalogue's own value.
    base::Value mv(long long id) { return harness.service().catalogue().mv(id).deepCopy(); }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        // The loop's condition declares the entry, so it stops at the first index where entryAt
        // returns null and the vector holds exactly the listed rows.
        for (int i = 0; auto entry = screen->entryAt(i); ++i) out.push_back(entry->recentlyVideo()->videoTitle());
        return out;
    }
    std::shared_ptr<VideoTableViewCell> cell(int row) {
        return std::dynamic_pointer_cast<VideoTableViewCell>(screen->theTableView->cellForRowAtIndexPath(IndexPath::make(row, 0)));
    }
    // Tapping the thumbnail plays the entry; tapping the rest of the cell opens the detail page
    // instead.
    void thumb(int row) { Finger::tap(cell(row)->videoHeadImage); }
    std::shared_ptr<KRMMoviePlayerViewController> player() {
        return std::dynamic_pointer_cast<KRMMoviePlayerViewController>(screen->presentedViewController());
    }
    // Each poll moves the clock by 0.05 s before checking, so timers and replies can fire while
    // the test waits.
    bool waitFor(const std::function<bool()>& done) {
        return harness.runUntil([&] {
            harness.advance(0.05);
            return done();
        });
    }
    // The loading state is read from the loading view's alpha, not from a flag.
    bool loading() { return screen->loadingView()->alpha() > 0; }
    // Both counts query the whole store by entity name, so they include rows the screen does not
    // list.
    static std::int64_t mvRecords() { return store().queryCountByNSDictionary(VideoInfo::kEntityName); }
    static std::int64_t entries() { return store().queryCountByNSDictionary(RecentlyVideo::kEntityName); }

    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<PlayHistoryListViewController> screen;
};

TEST_F(PlayHistoryTest, TheHundredNewestEntriesShowNewestFirstAndARowOpensItsDetailPage) {
    for (int i = 1; i <= 120; ++i)
        played(base::Value::dict({{"id", 200000 + i}, {"title", "MV " + std::to_string(i)}}), 1000.0 + i, false);
    // The newest entry lost its MV record: nothing to show or play.
    store().context->insert<RecentlyVideo>(RecentlyVideo::kEntityName)->setRecentlyDate(5000);
    // Worked numbers: 120 entries dated 1001 to 1120 plus the MV-less one at 5000 give 121
    // records; the list shows 100, from MV 120 down to MV 21.
    store().saveData();
    open();
    const auto shown = titles();
    ASSERT_EQ(shown.size(), 100u);
    EXPECT_EQ(shown.front(), "MV 120");
    EXPECT_EQ(shown.back(), "MV 21");
    // totalCount still counts the MV-less entry and the 20 beyond the cut-off, which is why it is
    // 121 while only 100 rows are shown.
    EXPECT_EQ(screen->tableViewControl->totalCount, 121u);
    EXPECT_EQ(cell(1)->videoTitleLabel->text(), "MV 119");

    Finger::tap(cell(1));
    harness.advance(0.5);
    auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->detailViewDict().longLongValue("id"), 200119);
    EXPECT_TRUE(detail->isFromFavView);
    EXPECT_FALSE(detail->isFromWeixin);
    EXPECT_EQ(detail->backType, 1);
    // Tapping a row also registers this screen as the one the share flow returns to.
    EXPECT_EQ(ShareConfig::getInstance().sharePopViewController.lock(), screen);
    const auto events = base::Analytics::shared().recordsOfKind("event");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "To_MVDetail");
    EXPECT_EQ(events.back().label, "播放历史");
}

TEST_F(PlayHistoryTest, AnEntryPlaysAtOnceUnlessARouteChangeEmptiedItsAddressesThenAfterItsMvIsFetched) {
    played(mv(100002), 200);
    ShareConfig::clearNotFreeFlowData();  // a route change empties the stored addresses
    played(base::Value::dict({{"id", 100001}, {"title", "never stored"}}), 100);  // addresses absent
    open();
    // Newest first: the entry dated 200 comes before the one dated 100.
    ASSERT_EQ(titles(), (std::vector<std::string>{mv(100002).stringValue("title"), "never stored"}));

    thumb(1);
    // Row 1 was stored after the addresses were emptied, so it plays at once and no request goes
    // to kShow.
    ASSERT_TRUE(player()) << "no fetch first";
    EXPECT_EQ(player()->dataDict().longLongValue("id"), 100001);
    EXPECT_EQ(harness.service().requestCount(kShow), 0u);
    screen->dismissModalViewControllerAnimated(false);
    harness.advance(1);

    // Holding the request keeps it pending, so the loading state can be checked before the reply
    // arrives.
    harness.service().setFault(kShow, Fault::hold());
    thumb(0);
    ASSERT_TRUE(harness.waitForServiceRequests(kShow, 1));
    EXPECT_EQ(harness.service().lastRequest(kShow).field("id"), "100002");
    EXPECT_TRUE(loading());
    EXPECT_FALSE(player()) << "not before the reply";
    harness.service().releaseHeld();
    ASSERT_TRUE(waitFor([&] { return player() != nullptr; }));
    EXPECT_EQ(player()->dataDict().stringValue("url"), mv(100002).stringValue("url"));
    EXPECT_FALSE(loading());
    // A successful fetch leaves the shared retry counter at zero.
    EXPECT_EQ(PlayHistoryListViewController::retryCount(), 0);
}

TEST_F(PlayHistoryTest, AnEntryRefilledByItsFetchShowsAndHandsOnTheMvAsFetched) {
    base::Value old = mv(100002);
    old.set("title", "旧的标题");
    played(old, 200);
    ShareConfig::clearNotFreeFlowData();
    open();
    ASSERT_EQ(cell(0)->videoTitleLabel->text(), "旧的标题");

    // This entry was stored before the addresses were emptied, so it must be fetched before it
    // plays.
    thumb(0);  // emptied addresses: fetched first, then played
    ASSERT_TRUE(waitFor([&] { return player() != nullptr; }));
    screen->dismissModalViewControllerAnimated(false);
    harness.advance(1);
    const std::string title = mv(100002).stringValue("title");
    EXPECT_EQ(titles(), std::vector<std::string>{title});
    EXPECT_EQ(cell(0)->videoTitleLabel->text(), title);
    // What the row's add-to-澜单 button hands on.
    const base::Value handed = screen->cellControl->dataAry[0];
    EXPECT_EQ(handed.stringValue("title"), title);
    EXPECT_EQ(handed.stringValue("url"), mv(100002).stringValue("url"));
}

TEST_F(PlayHistoryTest, AFetchIsSentFourTimesAtMostAndAnAnswerForADeletedEntryPlaysNothing) {
    auto entry = played(mv(100003), 100);
    ShareConfig::clearNotFreeFlowData();
    open();

    // Four failures: the message, and the counter starts again.
    harness.service().setFault(kShow, Fault::drop(0));
    thumb(0);
    // drop(0) fails every request; the wait ends once four have been sent and the loading view has
    // gone.
    ASSERT_TRUE(waitFor([&] { return harness.service().requestCount(kShow) == 4 && !loading(); }));
    EXPECT_NE(ScreenReader::screenTextJoined().find("网络无法连接,请稍后重试!"), std::string::npos);
    EXPECT_FALSE(player());
    // After the fourth failure the counter is reset, so the next tap gets four tries again.
    EXPECT_EQ(PlayHistoryListViewController::retryCount(), 0);
    harness.advance(3);

    // Two failures, then an answer: it plays, and the counter is back at 0.
    Fault twice = Fault::drop(0);
    // times = 2 limits the fault to two requests, so the third is answered.
    twice.times = 2;
    harness.service().setFault(kShow, twice);
    thumb(0);
    ASSERT_TRUE(waitFor([&] { return player() != nullptr; }));
    // Seven requests in all: four from the first round, then two failures and one answer.
    EXPECT_EQ(harness.service().requestCount(kShow), 7u);
    EXPECT_EQ(PlayHistoryListViewController::retryCount(), 0);
    screen->dismissModalViewControllerAnimated(false);
    harness.advance(1);

    // Swiped away while its fetch is under way: the answer plays nothing.
    ShareConfig::clearNotFreeFlowData();
    // Emptying the addresses again makes the next tap fetch once more; holding that fetch leaves
    // time to delete the row first.
    harness.service().setFault(kShow, Fault::hold());
    thumb(0);
    // Seven earlier requests, so the held one is the eighth.
    ASSERT_TRUE(harness.waitForServiceRequests(kShow, 8));
    ASSERT_TRUE(screen->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    EXPECT_TRUE(entry->isDeleted());
    harness.service().releaseHeld();
    ASSERT_TRUE(waitFor([&] { return !loading(); }));
    harness.advance(0.5);
    EXPECT_FALSE(player());
}

TEST_F(PlayHistoryTest, DeletingAnEntryKeepsTheMvOfADownloadAndTheLastOneShowsTheEmptyView) {
    auto downloaded = played(mv(100004), 100);
    auto download = store().initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
    download->setDownVideo(downloaded->recentlyVideo());
    // The MV now has two references, the history entry and the download.
    downloaded->recentlyVideo()->setVideoRef(2);
    played(mv(100005), 200);
    store().saveData();
    open();
    ASSERT_EQ(titles().size(), 2u);
    EXPECT_TRUE(screen->deleteAllButton->isEnabled());

    // Row 1 is the older entry, dated 100, which is the downloaded MV.
    ASSERT_TRUE(screen->theTableView->userDeleteRow(IndexPath::make(1, 0)));
    harness.advance(0.3);
    EXPECT_EQ(titles(), std::vector<std::string>{mv(100005).stringValue("title")});
    EXPECT_EQ(mvRecords(), 2) << "the download keeps its MV";
    // Deleting the history entry drops the reference from 2 to 1 but leaves the record.
    EXPECT_EQ(download->downVideo()->videoRef(), 1);

    ASSERT_TRUE(screen->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    // With no download behind it, the reference reaches zero and the MV record is deleted at once.
    EXPECT_EQ(mvRecords(), 1) << "its last reference took the MV with it";
    harness.advance(0.3);
    EXPECT_TRUE(titles().empty());
    ASSERT_TRUE(screen->nodataView);
    EXPECT_EQ(screen->nodataView->superview(), screen->view());
    EXPECT_EQ(screen->nodataView->firstText().value_or(""), "您还未播放MV");
    EXPECT_FALSE(screen->deleteAllButton->isEnabled());
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()->enabled());
}

TEST_F(PlayHistoryTest, DeleteAllAsksFirstAndThenDeletesEveryEntryButNotTheDownloadsMvs) {
    auto kept = played(mv(100006), 100);
    auto download = store().initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
    download->setDownVideo(kept->recentlyVideo());
    kept->recentlyVideo()->setVideoRef(2);
    for (int i = 0; i < 5; ++i) played(mv(100007 + i), 200 + i, false);
    store().saveData();
    open();
    ASSERT_EQ(titles().size(), 6u);

    Finger::tap(screen->deleteAllButton);
    EXPECT_NE(ScreenReader::screenTextJoined().find("您确定要删除所有的播放记录?"), std::string::npos);
    // Cancelling the prompt must leave all six entries in the store.
    Finger::tap(ScreenReader::viewWithImage("Alert_Cancel"));
    harness.advance(1);
    EXPECT_EQ(entries(), 6);

    Finger::tap(screen->deleteAllButton);
    Finger::tap(ScreenReader::viewWithImage("Alert_Sure_Red"));
    harness.advance(1);
    EXPECT_EQ(entries(), 0);
    EXPECT_TRUE(titles().empty());
    // Of seven MV records, only the download's survives; its reference count falls back to 1.
    EXPECT_EQ(mvRecords(), 1) << "the download's MV stays";
    EXPECT_FALSE(download->isDeleted());
    EXPECT_EQ(download->downVideo()->videoRef(), 1);
}

TEST_F(PlayHistoryTest, DeleteAllEmptiesTheWholeStoreAndTheButtonStaysTheDeleteAllButton) {
    // A store of an earlier version holds more than the hundred shown: all
    // the play records go, as the question says.
    for (int i = 1; i <= 120; ++i)
        played(base::Value::dict({{"id", 200000 + i}, {"title", "MV " + std::to_string(i)}}), 1000.0 + i, false);
    // One save for all 120 entries; the screen lists 100 of them, while delete-all must clear all
    // 120.
    store().saveData();
    open();
    ASSERT_EQ(titles().size(), 100u);
    Finger::tap(screen->deleteAllButton);
    Finger::tap(ScreenReader::viewWithImage("Alert_Sure_Red"));
    harness.advance(1);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(mvRecords(), 0);
    EXPECT_TRUE(titles().empty());
    // The button keeps its delete-all images after emptying the store and is only disabled.
    EXPECT_EQ(screen->deleteAllButton->imageForState(ControlState::Normal)->name(), "delAll");
    EXPECT_EQ(screen->deleteAllButton->imageForState(ControlState::Highlighted)->name(), "delAll_Sel");
    EXPECT_FALSE(screen->deleteAllButton->isEnabled());

    // Played again: the same button, and it asks to delete all.
    played(mv(100001), 3000);
    // Pushing another screen and popping back makes the history screen appear again and read the
    // newly stored entry.
    nav->pushViewController(std::make_shared<ViewController>(), false);
    harness.advance(0.5);
    nav->popViewControllerAnimated(false);
    harness.advance(0.5);
    ASSERT_EQ(titles().size(), 1u);
    EXPECT_TRUE(screen->deleteAllButton->isEnabled());
    EXPECT_EQ(screen->deleteAllButton->imageForState(ControlState::Normal)->name(), "delAll");
    Finger::tap(screen->deleteAllButton);
    EXPECT_NE(ScreenReader::screenTextJoined().find("您确定要删除所有的播放记录?"), std::string::npos);
}

TEST_F(PlayHistoryTest, InWeChatModeNothingCanBeDeleted) {
    played(mv(100001), 100);
    open(true);
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
    // In WeChat mode a swipe-delete is refused, so the count stays at one.
    EXPECT_FALSE(screen->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    EXPECT_EQ(entries(), 1);
    EXPECT_TRUE(cell(0)->isFromWeixin());
    thumb(0);
    // The thumbnail plays nothing here, because in this mode the screen is used to pick an MV for
    // WeChat.
    EXPECT_FALSE(player()) << "the thumbnail plays nothing when picking for WeChat";
}

}  // namespace
