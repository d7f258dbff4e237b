// The user's own playlists: listed, opened and deleted, against the stand-in
// over real HTTP, on the manual clock.

#include "OwnPlaylistFixture.h"

#include <algorithm>

#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "playback/SynchroFlags.h"
#include "playback/SynchroUpload.h"
#include "playback/UserVideoListTableViewCell.h"
#include "support/LegacyRows.h"
#include "service/Fault.h"
#include "ui/DealErrorView.h"
#include "ui/NoDataView.h"

using namespace uikit;

namespace {

// Adds list helpers to the shared own-playlist fixture. `made` counts the playlists made by
// makeMany, so their names run 澜单0, 澜单1 and so on.
class OwnPlaylistsTest : public krmtest::OwnPlaylistTest {
protected:
    void open(bool weixin = false) {
        // Each call builds a new list and replaces `screen`.
        screen = std::make_shared<UserMusicListViewController>();
        screen->setIsFromWeixin(weixin);
        nav->pushViewController(screen, false);
        settle();
    }
    void settle() {
        // Settled once the list request, any delete and the device-playlist upload are all over;
        // then 1.5 s of clock lets the table lay out.
        waitFor([&] {
            return !busy(screen->dataRequest.get()) && !screen->isDeleting() &&
                   !SynchroUpload::running(SynchroFlags::kUserPlaylist);
        });
        harness.advance(1.5);
    }
    size_t lists() { return requests(UserMusicListViewController::kListPath); }
    size_t deletes() { return requests(UserMusicListViewController::kDeletePath); }
    size_t rows() { return screen->tableViewControl->dataAry.size(); }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& row : screen->tableViewControl->dataAry.items()) out.push_back(row.stringValue("title"));
        return out;
    }
    // Shown means present in a superview and not hidden.
    bool errorViewShown() {
        auto v = screen->dealErrorView();
        return v && v->superview() && !v->isHidden();
    }
    // Counts views showing the empty-list text, so a duplicated empty view counts as 2.
    size_t emptyViews() { return ScreenReader::viewsWithText("您还未创建澜单").size(); }
    void deleteRow(int row) { screen->theTableView->userDeleteRow(IndexPath::make(row, 0)); }
    void makeMany(int n) {
        // Names continue from `made`, so calls made across cases never repeat a name.
        for (int i = 0; i < n; ++i) makeOwn("澜单" + std::to_string(made++), {100001});
    }
    int made = 0;

    std::shared_ptr<UserMusicListViewController> screen;
};

TEST_F(OwnPlaylistsTest, ListsEveryPlaylistAndSizesTheTable) {
    struct Case {
        int playlists;
        double table, backdrop;
    };
    // Table height is 36 plus 44 per row (2 rows give 124) up to 350, reached with 8 rows and kept
    // with 25. The backdrop is 48 taller in every case.
    const Case cases[] = {{0, 36, 84}, {2, 124, 172}, {8, 350, 398}, {25, 350, 398}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playlists);
        // makeMany adds only the difference, so the cases must rise in count: 0, then 2, 8 and 25
        // in all.
        makeMany(c.playlists - made);
        open();
        // Each open asks for the whole list: size and offset are both 0.
        EXPECT_EQ(harness.service().lastRequest(UserMusicListViewController::kListPath).field("size"), "0");
        EXPECT_EQ(harness.service().lastRequest(UserMusicListViewController::kListPath).field("offset"), "0");
        EXPECT_EQ(rows(), static_cast<size_t>(c.playlists));
        EXPECT_EQ(screen->theTableView->frame().size.height, c.table);
        EXPECT_EQ(screen->threndsBackView->frame().size.height, c.backdrop);
        EXPECT_EQ(emptyViews(), c.playlists == 0 ? 1u : 0u);
        nav->popToRootViewControllerAnimated(false);
    }
    // The newest first, each with its count.
    open();
    // After 25 playlists named 澜单0 to 澜单24, the newest, 澜单24, heads the list, with one MV.
    auto cell = std::dynamic_pointer_cast<UserVideoListTableViewCell>(
        screen->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->playListTitleLabel->text(), "澜单24");
    EXPECT_EQ(cell->playListCountLabel->text(), "1个MV");
}

TEST_F(OwnPlaylistsTest, OneEmptyViewThatGoesOnceAPlaylistExists) {
    open();
    // Neither the direct refresh nor the one by notification may add a second empty view.
    screen->refreshDataTable();
    settle();
    base::NotificationCenter::defaultCenter().post(UserMusicListViewController::kRefreshNotification);
    settle();
    EXPECT_EQ(emptyViews(), 1u);
    // The edit button is disabled while there is nothing to edit.
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()->enabled());
    // A playlist made on the server is seen only after the refresh notification.
    makeOwn("第一个", {});
    base::NotificationCenter::defaultCenter().post(UserMusicListViewController::kRefreshNotification);
    settle();
    EXPECT_EQ(emptyViews(), 0u);
    EXPECT_EQ(titles(), std::vector<std::string>{"第一个"});
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItem()->enabled());
}

TEST_F(OwnPlaylistsTest, DeletingTakesTheRowAwayAndTheLastLeavesTheEmptyView) {
    const long long first = makeOwn("一", {});
    makeOwn("二", {100001});
    open();
    ASSERT_EQ(titles(), (std::vector<std::string>{"二", "一"}));
    Finger::tap(screen->editButton);
    harness.advance(0.5);
    EXPECT_TRUE(screen->theTableView->isEditing());
    // While editing, back is disabled and the pull-down header is removed.
    EXPECT_FALSE(screen->backButton()->isEnabled());
    EXPECT_FALSE(screen->tableViewControl->headRefreshHeaderView()->superview()) << "no pull-down while editing";
    // Row 1 is the older playlist, 一; the loading text shows while its delete is on the wire.
    deleteRow(1);
    EXPECT_TRUE(screenShows("删除澜单中"));
    settle();
    // The delete request carries the playlist id in field id.
    EXPECT_EQ(harness.service().lastRequest(UserMusicListViewController::kDeletePath).field("id"), std::to_string(first));
    EXPECT_FALSE(harness.service().userStore().ownPlaylist(first));
    EXPECT_EQ(titles(), std::vector<std::string>{"二"});
    // One row left: 36 + 44 = 80.
    EXPECT_EQ(screen->theTableView->frame().size.height, 80.0);
    // Deleting the last row leaves the empty view, disables edit, ends editing, and restores the
    // edit image and the back button.
    deleteRow(0);
    settle();
    EXPECT_TRUE(harness.service().userStore().ownPlaylists(kUser).empty());
    EXPECT_EQ(rows(), 0u);
    EXPECT_EQ(emptyViews(), 1u);
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()->enabled());
    // No row left to edit: edit mode ends, and the way back with it.
    EXPECT_FALSE(screen->theTableView->isEditing());
    EXPECT_EQ(screen->editButton->imageForState(ControlState::Normal)->name(), "editButton");
    ASSERT_TRUE(screen->backButton()->isEnabled());
    // A 澜单 made elsewhere: the pull-down is back with the row.
    makeOwn("三", {});
    // reloadHeadRefresh picks up the row made on the server and puts the pull-down header back.
    screen->reloadHeadRefresh();
    settle();
    EXPECT_EQ(titles(), std::vector<std::string>{"三"});
    EXPECT_TRUE(screen->tableViewControl->headRefreshHeaderView()->superview());
    Finger::tap(screen->backButton());
    harness.advance(1);
    // Back returns to the fixture's library controller.
    EXPECT_EQ(nav->topViewController(), library);
}

TEST_F(OwnPlaylistsTest, ADeleteRefusedShowsTheServersMessageAndSwitchesEditing) {
    makeOwn("留着", {});
    open();
    Finger::tap(screen->editButton);
    harness.advance(0.5);
    // The delete answers with a server error carrying a message. The message must show under an
    // error title, the row stays, editing ends and the header returns.
    harness.service().setFault(UserMusicListViewController::kDeletePath,
                               service::Fault::errorReply(20202, "playlist not found", "该澜单不存在"));
    deleteRow(0);
    settle();
    EXPECT_TRUE(screenShows("错误"));
    EXPECT_TRUE(screenShows("该澜单不存在"));
    EXPECT_EQ(rows(), 1u);
    EXPECT_FALSE(screen->theTableView->isEditing());
    EXPECT_TRUE(screen->tableViewControl->headRefreshHeaderView()->superview());
}

// The stand-in deletes the 澜单 and the answer is lost; the resend is refused
// as "该澜单不存在". That is no failure to tell: the list asks the server and no
// longer lists it, and nothing plays it from the reply cache.
TEST_F(OwnPlaylistsTest, ADeleteResendRefusedAfterALostAnswerIsNoFailure) {
    const long long doomed = makeOwn("甲", {100001});
    makeOwn("乙", {});
    open();
    ASSERT_EQ(titles()[1], "甲");
    // Seeds the reply cache for the doomed id so the test can check that the delete clears it.
    ShareMemCache::getInstance().setDetailVideoListCache(
        base::Value::dict({{"id", doomed}, {"title", "甲"}, {"videoCount", 1}, {"videos", base::Value::array()}}), doomed);
    // Only the first delete's answer is dropped; the resend then meets a playlist that is already
    // gone.
    harness.service().setFault(UserMusicListViewController::kDeletePath, service::Fault::drop().once());
    deleteRow(1);
    // Two delete requests in all: the first and its resend.
    ASSERT_TRUE(harness.waitForServiceRequests(UserMusicListViewController::kDeletePath, 2)) << "the resend";
    settle();
    // Neither the refusal text, an error title nor the network message may appear.
    for (const char* told : {"该澜单不存在", "错误", "网络"})
        EXPECT_TRUE(ScreenReader::viewsContainingText(told).empty()) << told << ": " << ScreenReader::screenTextJoined();
    EXPECT_FALSE(harness.service().userStore().ownPlaylist(doomed));
    EXPECT_TRUE(waitFor([&] { return titles() == std::vector<std::string>{"乙"}; })) << ::testing::PrintToString(titles());
    EXPECT_TRUE(ShareMemCache::getInstance().detailInfoVideoListId(doomed).isNull());
    EXPECT_FALSE(loadingShown(*screen, "删除澜单中"));
}

// A reload of the list while a delete is on the wire (another tab and back,
// the list's notification, the list left and opened again) waits for the
// delete, whichever list sent it: the delete is neither cancelled nor undone
// by a list read before the server applied it.
TEST_F(OwnPlaylistsTest, AReloadWaitsForADeleteOnTheWire) {
    // Each road reloads the list in a different way while a delete is held; `waiting` is the
    // loading text expected meanwhile.
    struct Road {
        const char* what;
        std::function<void()> reload;
        const char* waiting;  // the loading view's text meanwhile
    };
    const Road roads[] = {
        {"another tab and back",
         [this] {
             tabs->setSelectedIndex(1);
             harness.advance(0.5);
             tabs->setSelectedIndex(0);
         },
         UserMusicListViewController::kDeletingText},
        {"the list's notification",
         [] { base::NotificationCenter::defaultCenter().post(UserMusicListViewController::kRefreshNotification); },
         UserMusicListViewController::kDeletingText},
        {"the list left and opened again",
         [this] {
             Finger::tap(screen->backButton());
             harness.advance(1);
             // The old list must be destroyed, so the delete has to complete with its sender gone.
             std::weak_ptr<UserMusicListViewController> gone = screen;
             screen.reset();
             EXPECT_TRUE(gone.expired()) << "the list that sent it is gone";
             // The new list shows its own loading text, 加载中, rather than the delete text.
             screen = std::make_shared<UserMusicListViewController>();
             nav->pushViewController(screen, false);
         },
         "加载中"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const long long doomed = makeOwn("甲", {});
        makeOwn("乙", {});
        open();
        ASSERT_EQ(titles()[1], "甲");
        // The delete is held on the server, so it stays on the wire until released.
        harness.service().setFault(UserMusicListViewController::kDeletePath, service::Fault::hold());
        const size_t before = deletes();
        deleteRow(1);
        // The wait is by count, since each road adds one delete request to the total.
        ASSERT_TRUE(harness.waitForServiceRequests(UserMusicListViewController::kDeletePath, before + 1));
        const size_t listed = lists();
        road.reload();
        harness.advance(1);
        // No list request may go out within half a second of the reload while the delete is held.
        EXPECT_FALSE(harness.waitForServiceRequests(UserMusicListViewController::kListPath, listed + 1, 0.5))
            << "no list before the delete is answered";
        EXPECT_TRUE(loadingShown(*screen, road.waiting));
        // Once released, exactly one list request follows, the deleted playlist is gone, and the
        // row count matches the store.
        harness.service().clearFaults();
        harness.service().releaseHeld();
        EXPECT_TRUE(waitFor([&] { return lists() == listed + 1; })) << "the list read after the delete";
        settle();
        EXPECT_FALSE(harness.service().userStore().ownPlaylist(doomed));
        EXPECT_EQ(lists(), listed + 1);
        const auto shown = titles();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "甲"), 0);
        EXPECT_EQ(rows(), harness.service().userStore().ownPlaylists(kUser).size());
        EXPECT_FALSE(loadingShown(*screen, road.waiting));
        nav->popToRootViewControllerAnimated(false);
    }
}

// A playlist deleted on the server leaves the reply cache, so that nothing
// (its page, its link) plays it from there; also when the list was left while
// the delete was on the wire.
TEST_F(OwnPlaylistsTest, ADeletedPlaylistLeavesTheReplyCache) {
    // Opens row 0's page, waits for its detail to land in the reply cache, then goes back.
    auto openAndLeaveItsPage = [&](long long id) {
        screen->tableViewControl->didSelectRowAtIndexPath(*screen->theTableView, IndexPath::make(0, 0));
        harness.advance(1);
        auto page = std::dynamic_pointer_cast<UserDetailMusicListViewController>(nav->topViewController());
        ASSERT_TRUE(page);
        waitFor([&] { return !busy(page->dataRequest.get()); });
        harness.advance(0.5);
        ASSERT_TRUE(ShareMemCache::getInstance().detailInfoVideoListId(id).isDict());
        Finger::tap(page->backButton());
        harness.advance(1);
    };
    const long long stays = makeOwn("留在列表", {100001});
    open();
    openAndLeaveItsPage(stays);
    // A delete made while the list is shown clears the cached detail.
    deleteRow(0);
    settle();
    EXPECT_FALSE(harness.service().userStore().ownPlaylist(stays));
    EXPECT_TRUE(ShareMemCache::getInstance().detailInfoVideoListId(stays).isNull());

    const long long left = makeOwn("离开列表", {100002});
    // Refreshing makes the new playlist row 0.
    screen->refreshDataTable();
    settle();
    openAndLeaveItsPage(left);
    // This time the delete is held, and the list is left and released before the answer; the cache
    // entry must still go once the server answers.
    harness.service().setFault(UserMusicListViewController::kDeletePath, service::Fault::hold());
    deleteRow(0);
    // 2, because the earlier delete in this test counts too.
    ASSERT_TRUE(harness.waitForServiceRequests(UserMusicListViewController::kDeletePath, 2));
    Finger::tap(screen->backButton());
    harness.advance(1);
    screen.reset();
    harness.service().clearFaults();
    harness.service().releaseHeld();
    EXPECT_TRUE(waitFor([&] { return ShareMemCache::getInstance().detailInfoVideoListId(left).isNull(); }));
    EXPECT_FALSE(harness.service().userStore().ownPlaylist(left));
}

TEST_F(OwnPlaylistsTest, EachListAndEachDeleteHasItsOwnResends) {
    makeOwn("一", {});
    makeOwn("二", {});
    open();
    // A list that keeps failing: three resends, then the error view; the counter starts again.
    harness.service().setFault(UserMusicListViewController::kListPath, service::Fault::drop());
    size_t before = lists();
    screen->refreshDataTable();
    settle();
    EXPECT_EQ(lists(), before + 4);
    EXPECT_TRUE(errorViewShown());
    EXPECT_EQ(UserMusicListViewController::retryCount(), 0);
    harness.service().clearFaults();
    // Clearing the fault and refreshing restores the list before the delete part.
    screen->refreshDataTable();
    settle();

    // A delete gives up after three resends ...
    harness.service().setFault(UserMusicListViewController::kDeletePath, service::Fault::drop());
    deleteRow(0);
    settle();
    // 4 delete requests, the first and three resends, then the network message.
    EXPECT_EQ(deletes(), 4u);
    EXPECT_TRUE(screenShows("网络无连接,请刷新重试!"));
    // The stand-in applied it before it dropped its answer: the list, asking again, shows that.
    EXPECT_EQ(rows(), 1u);
    // ... and the next delete has three resends of its own,
    deleteRow(0);
    // The next delete keeps its own count: 4 more, 8 in all.
    settle();
    EXPECT_EQ(deletes(), 8u);
    // and so has the next list.
    harness.service().setFault(UserMusicListViewController::kListPath, service::Fault::drop());
    before = lists();
    screen->refreshDataTable();
    settle();
    EXPECT_EQ(lists(), before + 4);
    EXPECT_EQ(UserMusicListViewController::retryCount(), 0);

    // A list answered after two failures; the next list that fails is resent three times.
    harness.service().setFault(UserMusicListViewController::kListPath, [] {
        // This fault drops only the next 2 requests: 3 requests in all, and no error view.
        auto f = service::Fault::drop();
        f.times = 2;
        return f;
    }());
    before = lists();
    screen->refreshDataTable();
    settle();
    EXPECT_EQ(lists(), before + 3);
    EXPECT_FALSE(errorViewShown());
    // That success reset the count, so a list that keeps failing takes 4 requests again.
    harness.service().setFault(UserMusicListViewController::kListPath, service::Fault::drop());
    before = lists();
    screen->refreshDataTable();
    settle();
    EXPECT_EQ(lists(), before + 4);
    EXPECT_TRUE(errorViewShown());
}

TEST_F(OwnPlaylistsTest, TheDevicesOwnPlaylistsGoUpOnceBeforeTheList) {
    // Writes the sync flag map into user defaults as an archived dictionary under SynchroFlags'
    // key.
    auto setFlag = [](bool yes) {
        base::UserDefaults::standard().setObject(
            SynchroFlags::kDefaultsKey,
            base::Value::data(base::KeyedArchive::archive(base::Value::dict({{SynchroFlags::kUserPlaylist, yes}}))));
    };
    auto flag = [] { return SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist); };
    const char* upload = SynchroUpload::kUserPlaylistPath;

    // Nothing kept on the device: the flag is cleared without a request.
    setFlag(true);
    // With the flag set and no playlists kept on the device, the flag is cleared with no upload
    // request, and the list is read once.
    open();
    EXPECT_FALSE(flag());
    EXPECT_EQ(requests(upload), 0u);
    EXPECT_EQ(lists(), 1u);
    nav->popToRootViewControllerAnimated(false);

    // Keeps one legacy playlist with two MVs on the device.
    krmtest::legacy::ownPlaylist("旧澜单", 100, {100002, 100001});
    setFlag(true);
    // A server error keeps the flag and shows its message.
    harness.service().setFault(upload, service::Fault::errorReply(20001, "bad", "上传失败"));
    // An upload error keeps the flag, shows the error view and asks for no list, so the list count
    // stays at 1.
    open();
    EXPECT_TRUE(flag());
    EXPECT_TRUE(errorViewShown());
    EXPECT_EQ(lists(), 1u);
    nav->popToRootViewControllerAnimated(false);

    // With the fault gone, the second upload sends one playlist as JSON in playlistData, clears
    // the flag, and the list then shows that playlist.
    harness.service().clearFaults();
    open();
    EXPECT_FALSE(flag());
    EXPECT_EQ(requests(upload), 2u);
    const base::Value sent = base::Value::parseJSON(harness.service().lastRequest(upload).field("playlistData"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].stringValue("title"), "旧澜单");
    EXPECT_EQ(titles(), std::vector<std::string>{"旧澜单"});
    nav->popToRootViewControllerAnimated(false);
    // A further open makes no upload while the flag is clear.
    open();
    EXPECT_EQ(requests(upload), 2u) << "once";
}

TEST_F(OwnPlaylistsTest, WeChatModeOffersNoEditNorDelete) {
    makeOwn("只读", {});
    open(true);
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
    // userDeleteRow reports false in WeChat mode, and no delete goes out.
    EXPECT_FALSE(screen->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    EXPECT_EQ(deletes(), 0u);
    // Opening a row passes WeChat mode on to the page.
    screen->tableViewControl->didSelectRowAtIndexPath(*screen->theTableView, IndexPath::make(0, 0));
    harness.advance(1);
    auto page = std::dynamic_pointer_cast<UserDetailMusicListViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isFromWeixin());
}

TEST_F(OwnPlaylistsTest, ReturningFromAPlaylistReloadsOnlyAfterASave) {
    const long long id = makeOwn("原来", {100001, 100002});
    open();
    // Opening a row pushes the page for its id and logs one To_ListDetail event.
    screen->tableViewControl->didSelectRowAtIndexPath(*screen->theTableView, IndexPath::make(0, 0));
    harness.advance(1);
    auto page = std::dynamic_pointer_cast<UserDetailMusicListViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->userPlayListDict().longLongValue("id"), id);
    EXPECT_EQ(eventLabels("To_ListDetail"), std::vector<std::string>{"自定义澜单"});
    waitFor([&] { return !busy(page->dataRequest.get()); });
    // Back from an unchanged page sends no list request.
    const size_t before = lists();
    Finger::tap(page->backButton());
    settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(lists(), before) << "no reload on the way back";

    // A rename there reaches the list through its notification.
    screen->tableViewControl->didSelectRowAtIndexPath(*screen->theTableView, IndexPath::make(0, 0));
    harness.advance(1);
    page = std::dynamic_pointer_cast<UserDetailMusicListViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    waitFor([&] { return !busy(page->dataRequest.get()); });
    harness.advance(0.5);
    // The first edit tap enters edit mode and the second saves the new title. The save reaches the
    // list, which reloads once and shows the new name.
    Finger::tap(page->editButton);
    page->inputView->fieldText()->setText("改名");
    Finger::tap(page->editButton);
    EXPECT_TRUE(waitFor([&] { return lists() == before + 1; })) << "the save reloads the list";
    Finger::tap(page->backButton());
    settle();
    EXPECT_EQ(titles(), std::vector<std::string>{"改名"});
}

}  // namespace
