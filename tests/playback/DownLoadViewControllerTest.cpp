// The downloads screen over the real store and download engine, against the
// stand-in's API and media host over real HTTP, on the manual clock: the
// order of the rows and the storage line, the cells by state, taps that
// pause, resume, fetch the MV again, play or offer a new download, deleting
// with the files, and WeChat mode.

#include <filesystem>
#include <fstream>
#include <functional>

#include "DownloadEngineFixture.h"
#include "base/Device.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/DownLoadVideoTableViewCell.h"
#include "core/ShareConfig.h"
#include "playback/DownLoadTableViewCell.h"
#include "playback/DownLoadViewController.h"
#include "media/MoviePlayerController.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIButton.h"
#include "ui/MediaCellLook.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/ScreenReader.h"
#include "uikit/Window.h"

using namespace downloadtest;
using namespace uikit;
using service::Fault;

namespace {

// Opens the downloads screen in a test window over the real store and engine, then checks it by
// tapping, deleting and reading back cells and on-screen text. Rows are made either as plain store
// records in a chosen state (download) or as live, slow transfers with bytes already on disk
// (runningDownload). Time moves only when the tests call harness.advance, runUntil or waitFor, so
// every delayed list update, message or held reply needs the clock advanced before it shows.
// TearDown clears faults and releases held replies, so requests held by one test do not answer in
// the next.
constexpr const char* kShow = "video/show.json";
// A day's times, seconds since 1970.
double at(int hour, int minute) { return 1'600'000'000.0 + hour * 3600 + minute * 60; }

class DownloadsScreenTest : public DownloadEngineTest {
protected:
    // Hides the window and resets the finger so no view or touch from this test is left for the
    // next.
    void TearDown() override {
        harness.service().clearFaults();
        harness.service().releaseHeld();
        if (window) window->setHidden(true);
        Finger::reset();
    }
    // Any earlier window is hidden first. A fresh navigation controller with a plain root sits
    // under the screen, so going back has somewhere to go. The 0.1 s advance lets the push and the
    // first load of the list finish.
    void open(bool weixin = false) {
        if (window) window->setHidden(true);
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        screen = std::make_shared<DownLoadViewController>();
        screen->setIsFromWeixin(weixin);
        nav->pushViewController(screen, false);
        harness.advance(0.1);
    }
    // A download of a fixture MV as the download action stores it, in a state.
    std::shared_ptr<DownVideo> download(long long id, std::int64_t state, double queued, double finished = 0) {
        auto video = store().initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        video->setDataForDict(harness.service().catalogue().mv(id));
        video->setVideoRef(1);
        auto row = store().initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
        row->setDownVideo(video);
        row->setDownState(state);
        row->setDownDate(queued);
        if (finished > 0) row->setFinishDate(finished);
        store().saveData();
        return row;
    }
    // A download whose transfer runs slowly from the stand-in, with bytes on disk already.
    std::shared_ptr<DownVideo> runningDownload(long long id, const std::string& path) {
        auto row = addRow(id, media(path, 400000));
        row->downVideo()->setVideoTitle("running " + std::to_string(id));
        harness.service().setMediaRate(path, 20000);
        engine().downfileWithVideoInfo(row);
        EXPECT_TRUE(harness.runUntil([&] { return row->downState() == DownVideo::Running && fs::exists(partial(id)) && fs::file_size(partial(id)) > 0; }));
        return row;
    }
    // Walks rows until rowAt gives null. A deleted row still held by the list reads "(deleted)",
    // which shows the delayed removal.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (int i = 0; auto row = screen->rowAt(i); ++i)
            out.push_back(row->isDeleted() ? "(deleted)" : row->downVideo()->videoTitle());
        return out;
    }
    std::shared_ptr<TableViewCell> cell(int row) { return screen->theTableView->cellForRowAtIndexPath(IndexPath::make(row, 0)); }
    // Null when the row shows a finished MV's cell instead of an unfinished one.
    std::shared_ptr<DownLoadTableViewCell> unfinishedCell(int row) { return std::dynamic_pointer_cast<DownLoadTableViewCell>(cell(row)); }
    void tap(int row) { Finger::tap(cell(row)); }
    static bool shows(const std::string& text) { return ScreenReader::screenTextJoined().find(text) != std::string::npos; }
    // Unlike runUntil alone, this moves the manual clock 0.05 s before each check, so timers such
    // as retries and message fades can fire while it waits.
    bool waitFor(const std::function<bool()>& done) {
        return harness.runUntil([&] {
            harness.advance(0.05);
            return done();
        });
    }
    std::shared_ptr<ViewController> presented() { return screen->presentedViewController(); }
    // The loading view counts as shown whenever its alpha is above zero.
    bool loading() { return screen->loadingView()->alpha() > 0; }
    // The file is sized rather than written, so very large sizes cost no disk space.
    void makeFile(long long id, std::int64_t bytes) {
        fs::create_directories(ShareDownFileObj::downloadDirectory());
        { std::ofstream(finished(id), std::ios::binary); }
        fs::resize_file(finished(id), static_cast<std::uintmax_t>(bytes));  // sparse: no disk is filled
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<DownLoadViewController> screen;
};

// Unfinished rows come first, newest queue date first: 100002 (10:05) before 100001 (10:00).
// Finished rows follow, newest finish first: 100004 (11:00) before 100003 (9:00). The row with no
// MV record is left out of the list.
TEST_F(DownloadsScreenTest, UnfinishedRowsComeFirstNewestQueuedThenFinishedNewestFinishedWithACellForEachState) {
    download(100001, DownVideo::Paused, at(10, 0));
    download(100002, DownVideo::Waiting, at(10, 5));
    download(100003, DownVideo::Finished, at(8, 0), at(9, 0));
    download(100004, DownVideo::Finished, at(8, 30), at(11, 0));
    auto orphan = store().initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);  // its MV record is gone
    orphan->setDownDate(at(12, 0));
    store().saveData();
    const auto title = [&](long long id) { return harness.service().catalogue().mv(id).stringValue("title"); };
    open();
    const std::vector<std::string> order = {title(100002), title(100001), title(100004), title(100003)};
    EXPECT_EQ(titles(), order);

    // Rebuilt on every engine notification, the finished cells keep showing their own MVs.
    for (int i = 0; i < 3; ++i) base::NotificationCenter::defaultCenter().post(ShareDownFileObj::kRefreshNotification);
    EXPECT_EQ(titles(), order);
    EXPECT_EQ(screen->cellControl->dataAry.size(), 4u);
    for (int row : {2, 3}) {
        auto finishedCell = std::dynamic_pointer_cast<DownLoadVideoTableViewCell>(cell(row));
        ASSERT_TRUE(finishedCell) << row;
        EXPECT_EQ(finishedCell->videoTitleLabel->text(), order[static_cast<size_t>(row)]);
    }

    struct Case {
        int row;
        const char* stateImage;
        const char* stateText;
        bool tipShown;
    };
    // Row 0 is waiting and row 1 is paused. Only the paused row shows the tip and hides the bar in
    // its place.
    for (const Case c : {Case{0, "downWait", "等待下载", false}, Case{1, "downRun", "下载暂停", true}}) {
        SCOPED_TRACE(c.row);
        auto shown = unfinishedCell(c.row);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->videoTitleLabel->text(), order[static_cast<size_t>(c.row)]);
        EXPECT_EQ(shown->stateView->image()->name(), c.stateImage);
        EXPECT_EQ(shown->stateLabel->text(), c.stateText);
        EXPECT_EQ(shown->stopTipsLabel->isHidden(), !c.tipShown);
        EXPECT_EQ(shown->progressView->isHidden(), c.tipShown);
        if (c.tipShown) {
            EXPECT_EQ(shown->stopTipsLabel->text(), "点击可继续下载");
        }
        EXPECT_EQ(shown->percentLabel->text(), "0.00%");
        // With no speed to show, the percent label sits at x = 137. A running row puts it at 204
        // instead.
        EXPECT_EQ(shown->percentLabel->frame().origin.x, 137) << "in the speed label's place";
        EXPECT_EQ(shown->videoHeadImage->url(), harness.service().catalogue().mv(c.row == 0 ? 100002 : 100001).stringValue("thumbnailPic"));
    }
    // The line over the list lies on the first row's cell only.
    EXPECT_TRUE(cell(0)->viewWithTag(DownLoadViewController::kLineTag));
    for (int row = 1; row < 4; ++row) EXPECT_FALSE(cell(row)->viewWithTag(DownLoadViewController::kLineTag)) << row;

    // Every control a user must reach lies on screen; the storage line under the list.
    const Rect line = screen->downVolumeLabel->convertRectTo(screen->downVolumeLabel->bounds(), nullptr);
    // The storage line may overlap the table's bottom by up to 10 points and still count as under
    // the list.
    EXPECT_GE(line.origin.y, screen->theTableView->convertRectTo(screen->theTableView->bounds(), nullptr).maxY() - 10);
    EXPECT_LE(line.maxY(), window->bounds().maxY());
    EXPECT_TRUE(screen->editButton->isVisibleOnScreen());
}

// Only finished rows are counted and summed; the paused row adds nothing to "1 首MV". Sizes are in
// MB of 1024 × 1024 bytes. 1572864000 bytes is 1500 MB, shown as 1500 / 1024 = 1.46 G, and 3000 MB
// of free space shows as 2.93 G. Exactly 1024 MB still shows as "1024.00 M", so G is used only
// above 1024 MB. A missing file counts 0.00 M, and unreadable free space shows "-0.00 M".
TEST_F(DownloadsScreenTest, TheStorageLineGivesTheFinishedMvsTheirSizeAndTheFreeSpaceWithTheFiguresGreen) {
    download(100001, DownVideo::Finished, at(8, 0), at(9, 0));
    download(100002, DownVideo::Paused, at(8, 5));  // a partial file counts nothing
    open();
    struct Case {
        std::int64_t fileBytes;  // -1: the file is gone
        std::int64_t freeBytes;  // -1: the free space cannot be read
        const char* line;
        std::vector<std::string> green;
    };
    const Case cases[] = {
        {1'572'864'000, 3000LL * 1024 * 1024, "1 首MV共 1.46 G (剩余可用空间 2.93 G)", {"1", "1.46", "2.93"}},
        {1'073'741'824, 10LL * 1024 * 1024, "1 首MV共 1024.00 M (剩余可用空间 10.00 M)", {"1", "1024.00", "10.00"}},
        {1'572'864'000, 1'572'864'000, "1 首MV共 1.46 G (剩余可用空间 1.46 G)", {"1", "1.46", "1.46"}},
        {-1, -1, "1 首MV共 0.00 M (剩余可用空间 -0.00 M)", {"1", "0.00", "-0.00"}},
    };
    auto& device = base::Device::current();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.fileBytes >= 0)
            makeFile(100001, c.fileBytes);
        else
            fs::remove(finished(100001));
        // A negative free size in a case marks the disk as unreadable, and that same negative
        // value is also stored as the free bytes.
        device.freeDiskUnreadable = c.freeBytes < 0;
        device.freeDiskBytes = c.freeBytes;
        // Recomputes the line without reopening the screen, so each case reads the file and free
        // space as set just above.
        screen->refreshData();
        EXPECT_EQ(screen->downVolumeLabel->text(), c.line);
        std::vector<std::string> green;
        // Collects the text of every run drawn in the shared green. The count and both figures
        // must be green, in that order.
        for (const auto& run : screen->downVolumeLabel->runs())
            if (run.color == media_cell::green()) green.push_back(run.text);
        EXPECT_EQ(green, c.green);
    }
}

// With no rows, the table's background is the empty view, and both the edit button and the bar's
// right item are disabled.
TEST_F(DownloadsScreenTest, AnEmptyListShowsItsEmptyViewWithTheEditButtonOff) {
    open();
    auto empty = std::dynamic_pointer_cast<NoDataView>(screen->theTableView->backgroundView());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->firstText().value_or(""), "您没有下载的MV");
    EXPECT_EQ(empty->secondText().value_or(""), "下载一个MV只需点击MV详情视图上的");
    EXPECT_EQ(empty->offImage()->name(), "down");
    EXPECT_FALSE(screen->editButton->isEnabled());
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()->enabled());
}

TEST_F(DownloadsScreenTest, ARunningRowPausesAtOnceWhenTappedAndResumesFromItsPartialFileWhenTappedAgain) {
    const std::string path = "/mv/dl-screen-run.mp4";
    auto row = runningDownload(501, path);
    open();
    auto running = unfinishedCell(0);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->stateView->image()->name(), "downStop");
    // While running, the engine's progress object points at this cell, so its reports update the
    // labels shown.
    EXPECT_EQ(progress(501)->downCell.lock(), running) << "its reports fill the cell";
    EXPECT_EQ(running->percentLabel->frame().origin.x, 204) << "under the state";

    // A tap on a running row pauses it at once. The queue is emptied, the state is saved, and the
    // progress object lets go of the cell.
    tap(0);
    EXPECT_EQ(row->downState(), DownVideo::Paused);
    EXPECT_EQ(engine().downQueue().operationCount(), 0u);
    auto paused = unfinishedCell(0);
    EXPECT_EQ(paused->stateLabel->text(), "下载暂停");
    EXPECT_FALSE(paused->stopTipsLabel->isHidden());
    EXPECT_EQ(paused->stopTipsLabel->text(), "点击可继续下载");
    EXPECT_TRUE(paused->progressView->isHidden());
    EXPECT_FALSE(progress(501)->downCell.lock()) << "a paused row's cell hears no reports";
    EXPECT_FALSE(store().context->hasChanges()) << "the pause is saved";
    // Waits until the service has no transfer in flight, so the partial file's size read next is
    // final.
    ASSERT_TRUE(harness.runUntil([&] { return harness.service().inFlight() == 0; })) << "the stand-in stops sending";
    const auto onDisk = fs::file_size(partial(501));

    // Without a network the row stays paused and nothing is asked.
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    tap(0);
    EXPECT_TRUE(shows("无网络连接,无法下载"));
    EXPECT_EQ(row->downState(), DownVideo::Paused);
    EXPECT_EQ(harness.service().requestCount(path), 1u);

    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    // Lets the no-network message pass before the next tap.
    harness.advance(3);  // the message goes
    tap(0);
    EXPECT_NE(row->downState(), DownVideo::Paused);
    ASSERT_TRUE(harness.waitForServiceRequests(path, 2));
    // The resumed request must start exactly at the partial file's size.
    EXPECT_EQ(harness.service().requests(path)[1].header("Range"), "bytes=" + std::to_string(onDisk) + "-");
}

// Clearing the flow data pauses the running row and empties its addresses. A tap then has to fetch
// the MV's record again before anything can resume.
TEST_F(DownloadsScreenTest, APausedRowWithAnEmptiedAddressIsFetchedAgainAndResumesOnlyAfterTheReply) {
    const long long id = 100002;
    harness.service().setMediaRate("/mv/100002.mp4", 20000);
    harness.service().setMediaRate("/mv/100002_hd.mp4", 20000);
    auto row = download(id, DownVideo::Running, at(10, 0));
    ShareConfig::clearNotFreeFlowData();  // the route changed: paused, addresses emptied
    ASSERT_EQ(row->downState(), DownVideo::Paused);
    open();
    // The record's reply is held, so the state before the reply can be checked: loading shown, row
    // still paused, nothing queued.
    harness.service().setFault(kShow, Fault::hold());
    tap(0);
    ASSERT_TRUE(harness.waitForServiceRequests(kShow, 1));
    EXPECT_EQ(harness.service().lastRequest(kShow).field("id"), "100002");
    EXPECT_TRUE(loading());
    EXPECT_EQ(row->downState(), DownVideo::Paused);
    EXPECT_EQ(engine().downQueue().operationCount(), 0u) << "nothing starts before the reply";

    harness.service().releaseHeld();
    ASSERT_TRUE(waitFor([&] { return row->downState() != DownVideo::Paused; }));
    EXPECT_FALSE(row->downVideo()->videoUrl().empty());
    EXPECT_FALSE(loading());
    // After the reply fills the addresses, exactly one media request is sent, to either the HD or
    // the standard address.
    ASSERT_TRUE(harness.runUntil([&] { return harness.service().requestCount("/mv/100002_hd.mp4") + harness.service().requestCount("/mv/100002.mp4") == 1; }));
    // The retry count is back to zero after a fetch that succeeds.
    EXPECT_EQ(DownLoadViewController::retryCount(), 0);
}

// Each case gets its own MV id, starting at 100011, and its own fault on the record request. A
// dropped send is tried four times in all before the message. A server error shows the server's
// own message after one send. A body that is not a dictionary, or one for id 1 instead of the
// asked MV, fills nothing and shows nothing. In the last case the reply is held until the row has
// been deleted.
TEST_F(DownloadsScreenTest, AFetchThatFailsOrIsAnsweredForNothingOrForADeletedRowStartsNothing) {
    struct Case {
        const char* what;
        Fault fault;
        int sends;
        const char* says;  // "" for nothing
        bool deleteMeanwhile;
    };
    const Case cases[] = {
        {"four dropped sends", Fault::drop(0), 4, "网络无法连接,请稍后重试!", false},
        {"a server error", Fault::errorReply(20001, "not_found", "该MV已下线"), 1, "该MV已下线", false},
        {"a success that is no dictionary", Fault::withBody("[1,2]"), 1, "", false},
        {"another MV's record", Fault::withBody(R"({"id":1,"title":"x","url":"http://media.krm.test/mv/1.mp4"})"), 1, "",
         false},
        {"an answer after the row was deleted", Fault::hold(), 1, "", true},
    };
    long long id = 100010;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = download(++id, DownVideo::Paused, at(10, 0));
        // An empty address is what makes a tap fetch the record instead of resuming the row.
        row->downVideo()->setVideoUrl("");  // emptied by a route change
        store().saveData();
        // Clears earlier requests so the counts below belong to this case alone.
        harness.service().clearRequests();
        harness.service().setFault(kShow, c.fault);
        open();
        tap(0);
        if (c.deleteMeanwhile) {
            ASSERT_TRUE(harness.waitForServiceRequests(kShow, 1));
            // The table must be in edit mode for userDeleteRow to take effect.
            screen->editTableView();
            ASSERT_TRUE(screen->theTableView->userDeleteRow(IndexPath::make(0, 0)));
            EXPECT_TRUE(row->isDeleted());
            harness.service().releaseHeld();
        }
        ASSERT_TRUE(waitFor([&] {
            return harness.service().requestCount(kShow) == static_cast<size_t>(c.sends) && !loading();
        }));
        // Gives the message time to appear before the screen's text is read.
        harness.advance(0.5);
        if (*c.says) {
            EXPECT_TRUE(shows(c.says)) << ScreenReader::screenTextJoined();
        }
        // Checked again after the extra half second, so a late retry would show here as an extra
        // send.
        EXPECT_EQ(harness.service().requestCount(kShow), static_cast<size_t>(c.sends));
        EXPECT_EQ(engine().downQueue().operationCount(), 0u);
        // Each case must leave the count at zero, or the next case's fetch would start with
        // retries already used.
        EXPECT_EQ(DownLoadViewController::retryCount(), 0) << "the next fetch starts counting again";
        if (!c.deleteMeanwhile) {
            EXPECT_EQ(row->downState(), DownVideo::Paused);
            EXPECT_EQ(row->downVideo()->videoUrl(), "") << "nothing was filled";
            // Removes this case's row so that the next case's new row is row 0.
            store().deleteEntityByObjectAndField(row, "downVideo");
        }
        harness.service().clearFaults();
        // Lets any message fade, and pops the screen so the next open() pushes a new one.
        harness.advance(3);
        nav->popViewControllerAnimated(false);
    }
}

// Row 601 is running and also has a leftover finished file. Its delete must stop the transfer,
// remove both files and drop its progress entry. Row 100001's finished path is a directory holding
// another entry, so removing it fails.
TEST_F(DownloadsScreenTest, DeletingARunningRowStopsItRemovesBothFilesAndTheListFollowsAFifthOfASecondLater) {
    const std::string path = "/mv/dl-screen-delete.mp4";
    runningDownload(601, path);
    makeFile(601, 1000);  // a finished file of an earlier download
    auto stuck = download(100001, DownVideo::Finished, at(8, 0), at(9, 0));
    fs::create_directories(finished(100001) / "in-the-way");  // cannot be removed
    open();
    ASSERT_EQ(titles().size(), 2u);
    // In edit mode the edit button shows the finish image and the back button is disabled until
    // editing ends.
    screen->editTableView();
    EXPECT_EQ(screen->editButton->imageForState(ControlState::Normal)->name(), "finishButton");
    EXPECT_FALSE(screen->backButton()->isEnabled());

    // Row 0 is the running row, since unfinished rows come first.
    ASSERT_TRUE(screen->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    EXPECT_EQ(engine().downQueue().operationCount(), 0u);
    EXPECT_FALSE(fs::exists(partial(601)));
    EXPECT_FALSE(fs::exists(finished(601)));
    EXPECT_EQ(progress(601), nullptr);
    EXPECT_EQ(ShareDownFileObj::downVideoForId(601), nullptr);
    // The deleted row stays in the list at 0.15 s and is gone at 0.25 s, so it is removed about
    // 0.2 s after the delete.
    harness.advance(0.15);
    EXPECT_EQ(titles().front(), "(deleted)") << "not yet";
    harness.advance(0.1);
    EXPECT_EQ(titles().size(), 1u);

    // A file that cannot be removed keeps its row.
    ASSERT_TRUE(screen->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    harness.advance(0.3);
    EXPECT_FALSE(stuck->isDeleted());
    ASSERT_EQ(titles().size(), 1u);

    screen->editTableView();
    EXPECT_TRUE(screen->backButton()->isEnabled());
    EXPECT_EQ(screen->editButton->imageForState(ControlState::Normal)->name(), "editButton");
}

// Deleting the only row must end edit mode. Otherwise the back button would stay disabled with
// nothing left to edit.
TEST_F(DownloadsScreenTest, DeletingTheLastRowInEditModeEndsEditModeAndTheWayBackOpens) {
    makeFile(100001, 1000);
    download(100001, DownVideo::Finished, at(8, 0), at(9, 0));
    open();
    ASSERT_TRUE(Finger::tap(screen->editButton));
    ASSERT_TRUE(screen->theTableView->isEditing());
    EXPECT_FALSE(screen->backButton()->isEnabled());

    // The delete takes effect 0.2 s later, so 0.3 s is enough for the list to be empty.
    ASSERT_TRUE(screen->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    harness.advance(0.3);
    EXPECT_TRUE(titles().empty());
    EXPECT_FALSE(fs::exists(finished(100001)));
    EXPECT_FALSE(screen->theTableView->isEditing()) << "no row left to edit";
    EXPECT_EQ(screen->editButton->imageForState(ControlState::Normal)->name(), "editButton");
    EXPECT_FALSE(screen->editButton->isEnabled());
    ASSERT_TRUE(Finger::tap(screen->backButton()));
    harness.advance(1);
    EXPECT_NE(nav->topViewController(), screen) << "back leads out";
}

// The route changes while the list is on screen. The shown cell must switch to the paused look
// without reopening, and a tap must start the record fetch that a paused row with emptied
// addresses needs.
TEST_F(DownloadsScreenTest, ARouteChangeWhileTheListIsShownShowsTheRowsPausedAndATapActsOnThat) {
    const std::string path = "/mv/dl-screen-route.mp4";
    auto row = runningDownload(701, path);
    open();
    ASSERT_TRUE(unfinishedCell(0));
    ASSERT_EQ(unfinishedCell(0)->stateView->image()->name(), "downStop");

    ShareConfig::clearNotFreeFlowData();  // the route changed: paused in the store, addresses emptied
    ASSERT_EQ(row->downState(), DownVideo::Paused);
    auto cell = unfinishedCell(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->stateView->image()->name(), "downRun");
    EXPECT_EQ(cell->stateLabel->text(), "下载暂停");
    EXPECT_EQ(cell->stopTipsLabel->text(), "点击可继续下载");
    EXPECT_TRUE(shows("点击可继续下载"));

    // The paused row shown, tapped: its MV is fetched again first, nothing resumes before.
    harness.service().setFault(kShow, Fault::hold());
    tap(0);
    ASSERT_TRUE(harness.waitForServiceRequests(kShow, 1));
    EXPECT_EQ(harness.service().lastRequest(kShow).field("id"), "701");
    EXPECT_EQ(row->downState(), DownVideo::Paused);
    EXPECT_EQ(engine().downQueue().operationCount(), 0u);
}

TEST_F(DownloadsScreenTest, AFinishedRowPlaysItsFileOfflineOrOffersToDownloadItAgainFromNothing) {
    // 2^32 does not fit in 32 bits. The player's data and the file name must both keep the full
    // id.
    const long long big = 4'294'967'296;  // above 2,147,483,647
    auto video = store().initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
    video->setDataForDict(base::Value::dict({{"id", big}, {"title", "big id"}, {"url", url("/mv/big.mp4")}}));
    auto bigRow = store().initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
    bigRow->setDownVideo(video);
    bigRow->setDownState(DownVideo::Finished);
    bigRow->setDownDate(at(7, 0));
    bigRow->setFinishDate(at(12, 0));
    makeFile(big, 2048);
    const std::string path = "/mv/dl-screen-lost.mp4";
    auto lost = addRow(701, media(path, 120000));
    lost->setDownState(DownVideo::Finished);
    lost->setFinishDate(at(11, 0));
    lost->setDownedSize(120000);
    lost->setFileSize(120000);
    // A partial file with unrelated bytes. Downloading again must ignore it and start from byte
    // zero.
    krmtest::writeFile(partial(701), "stale bytes of another file");
    store().saveData();
    open();
    // The big-id row finished at 12:00 and leads the row finished at 11:00. The second row has no
    // title because addRow sets none.
    ASSERT_EQ(titles(), (std::vector<std::string>{"big id", ""}));
    // Both finished rows are counted. The lost row has no file, and 2048 bytes rounds to 0.00 M.
    EXPECT_EQ(screen->downVolumeLabel->text().rfind("2 首MV共 0.00 M", 0), 0u) << screen->downVolumeLabel->text();

    // Off the network the file plays.
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    tap(0);
    auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(presented());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->dataDict().longLongValue("id"), big);
    harness.advance(1);
    ASSERT_TRUE(player->mpController);
    EXPECT_NE(player->mpController->contentURL().find(ShareDownFileObj::fileName(big)), std::string::npos)
        << player->mpController->contentURL();
    EXPECT_EQ(harness.service().requestCount("/mv/big.mp4"), 0u);
    nav->dismissModalViewControllerAnimated(false);
    harness.advance(1);
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);

    // The file is gone: one tap on the thumbnail, one question.
    Finger::tap(std::dynamic_pointer_cast<DownLoadVideoTableViewCell>(cell(1))->videoHeadImage);
    EXPECT_EQ(ScreenReader::viewsWithImage("Alert_Sure_Red").size(), 1u);
    EXPECT_TRUE(shows("此视频已经被删除(可能是被iOS系统自动清理),重新下载吗?"));
    EXPECT_FALSE(presented());
    // Cancelling leaves the row finished and sends no request.
    Finger::tap(ScreenReader::viewWithImage("Alert_Cancel"));
    harness.advance(1);
    EXPECT_EQ(lost->downState(), DownVideo::Finished);
    EXPECT_EQ(harness.service().requestCount(path), 0u);

    tap(1);
    Finger::tap(ScreenReader::viewWithImage("Alert_Sure_Red"));
    harness.advance(1);
    // Once confirmed, the row is queued again as unfinished and moves to the top.
    EXPECT_EQ(titles().front(), "") << "queued anew, it leads the list";
    ASSERT_TRUE(idle());
    ASSERT_EQ(harness.service().requestCount(path), 1u);
    // No Range header means the stale partial file was not resumed.
    EXPECT_EQ(harness.service().requests(path)[0].header("Range"), "") << "from nothing";
    EXPECT_EQ(krmtest::readFile(finished(701)), bytes(path, 120000));
    EXPECT_EQ(lost->downState(), DownVideo::Finished);
    EXPECT_EQ(lost->fileSize(), 120000);
}

// In WeChat mode only the finished row is shown, the paused row is hidden, and there is neither an
// edit item nor a delete. A tap opens the detail page with its flags set even though the file is
// gone, and no re-download alert is raised.
TEST_F(DownloadsScreenTest, InWeChatModeOnlyFinishedRowsShowWithoutEditingAndATapOpensTheDetailPage) {
    download(100001, DownVideo::Paused, at(10, 0));
    download(100003, DownVideo::Finished, at(8, 0), at(9, 0));  // its file is gone
    open(true);
    EXPECT_EQ(titles(), std::vector<std::string>{harness.service().catalogue().mv(100003).stringValue("title")});
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_FALSE(screen->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    tap(0);
    harness.advance(0.5);
    auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->isFromWeixin);
    EXPECT_TRUE(detail->isFromFavView);
    EXPECT_EQ(detail->backType, 1);
    // The screen is recorded as the controller the share flow returns to.
    EXPECT_EQ(ShareConfig::getInstance().sharePopViewController.lock(), screen);
    EXPECT_EQ(ScreenReader::viewsWithImage("Alert_Sure_Red").size(), 0u);
}

}  // namespace
