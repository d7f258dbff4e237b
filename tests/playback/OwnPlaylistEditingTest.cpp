// Renaming an own playlist, removing and reordering its MVs and saving the
// changes, against the stand-in over real HTTP, on the manual clock.

#include "OwnPlaylistFixture.h"

#include "net/FormEncoding.h"
#include "playback/AddToPlayList.h"
#include "playback/UserVideoListTableViewCell.h"
#include "service/Fault.h"
#include "support/ResendVisits.h"
#include "support/ShownSheet.h"
#include "ui/DealErrorView.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/NoDataView.h"
#include "uikit/ActionSheet.h"
#include "uikit/Keyboard.h"
#include "uikit/TextField.h"

using namespace uikit;

namespace {

const std::vector<long long> kFourMvs = {100001, 100002, 100003, 100004};

class OwnPlaylistEditingTest : public krmtest::OwnPlaylistTest {
protected:
    void open(long long id) {
        push(id);
        settle();
    }
    // The page pushed over [library, list], its load left to run.
    void push(long long id) {
        ownId = id;
        if (nav->viewControllers().size() < 2) nav->pushViewController(std::make_shared<ViewController>(), false);
        page = std::make_shared<UserDetailMusicListViewController>();
        page->setUserPlayListDict(rowOf(id));
        page->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(page, false);
    }
    // The real list under the page, as the library opens it; a row opens the page.
    std::shared_ptr<UserMusicListViewController> openList() {
        auto list = std::make_shared<UserMusicListViewController>();
        nav->pushViewController(list, false);
        waitFor([&] { return !busy(list->dataRequest.get()); });
        harness.advance(1.5);
        return list;
    }
    void openFromList(UserMusicListViewController& list, int row) {
        list.tableViewControl->didSelectRowAtIndexPath(*list.theTableView, IndexPath::make(row, 0));
        harness.advance(1);
        page = std::dynamic_pointer_cast<UserDetailMusicListViewController>(nav->topViewController());
        ASSERT_TRUE(page);
        ownId = page->userPlayListDict().longLongValue("id");
        settle();
    }
    static std::string listCount(UserMusicListViewController& list, int row) {
        auto cell = std::dynamic_pointer_cast<UserVideoListTableViewCell>(
            list.theTableView->cellForRowAtIndexPath(IndexPath::make(row, 0)));
        return cell ? cell->playListCountLabel->text() : std::string("(no row)");
    }
    bool editing() { return page->theTableView->isEditing() && !page->inputView->isHidden(); }
    bool playAllShown() { return !page->playButton->isHidden(); }
    bool errorViewShown() { return page->dealErrorView() && page->dealErrorView()->superview(); }
    void release() {
        harness.service().clearFaults();
        harness.service().releaseHeld();
    }
    void settle() {
        waitFor([&] { return !busy(page->dataRequest.get()) && !page->isSaving(); });
        harness.advance(0.2);
    }
    TextField& field() { return *page->inputView->fieldText(); }
    void edit() {
        Finger::tap(page->editButton);
        harness.advance(0.5);
    }
    // The finish button: saves and waits for the reply.
    void finish() {
        Finger::tap(page->editButton);
        settle();
    }
    void rename(const std::string& name) { field().setText(name); }
    void moveRow(int from, int to) { page->theTableView->userMoveRow(IndexPath::make(from, 0), IndexPath::make(to, 0)); }
    void deleteRow(int row) { page->theTableView->userDeleteRow(IndexPath::make(row, 0)); }
    size_t saves() { return requests(UserDetailMusicListViewController::kUpdatePath); }
    service::LoggedRequest lastSave() { return harness.service().lastRequest(UserDetailMusicListViewController::kUpdatePath); }
    std::vector<long long> rowIds() {
        std::vector<long long> ids;
        for (const auto& row : page->tableViewControl->dataAry.items()) ids.push_back(row.longLongValue("id"));
        return ids;
    }
    bool alertShows(const std::string& text) { return screenShows(text); }
    // The 澜单's page, opened from the list, swipes its last row away and is
    // left while the stand-in holds the save. Answers the list.
    std::shared_ptr<UserMusicListViewController> leaveAHeldSave() {
        auto list = openList();
        openFromList(*list, 0);
        harness.service().setFault(UserDetailMusicListViewController::kUpdatePath, service::Fault::hold());
        deleteRow(3);
        EXPECT_TRUE(harness.waitForServiceRequests(UserDetailMusicListViewController::kUpdatePath, 1));
        EXPECT_TRUE(harness.waitForHeld());
        Finger::tap(page->backButton());
        harness.advance(1);
        return list;
    }

    long long ownId = 0;
    std::shared_ptr<UserDetailMusicListViewController> page;
};

TEST_F(OwnPlaylistEditingTest, FinishingWithoutAChangeSendsNothing) {
    open(makeOwn("不变", kFourMvs));
    edit();
    EXPECT_FALSE(page->inputView->isHidden());
    EXPECT_EQ(field().text(), "不变");
    EXPECT_TRUE(page->titleLabel->isHidden());
    EXPECT_TRUE(page->theTableView->isEditing());
    EXPECT_EQ(page->bottomBar->alpha(), 0.0);
    finish();
    EXPECT_FALSE(page->theTableView->isEditing());
    EXPECT_TRUE(page->inputView->isHidden());

    // A reorder put back, and the same name typed again.
    edit();
    moveRow(0, 2);
    moveRow(2, 0);
    rename("不变");
    finish();
    EXPECT_EQ(saves(), 0u);
    EXPECT_FALSE(page->theTableView->isEditing());
    EXPECT_EQ(page->bottomBar->alpha(), 1.0);
    EXPECT_FALSE(page->playButton->isHidden());
}

TEST_F(OwnPlaylistEditingTest, ASaveSendsTheNameEscapedOnceAndTheNewOrder) {
    open(makeOwn("旧名", kFourMvs));
    base::Value row = page->userPlayListDict();  // the list's own row
    int listRefreshes = 0;
    auto observer = base::NotificationCenter::defaultCenter().addObserver(
        UserDetailMusicListViewController::kListRefreshNotification, [&](const base::Notification&) { ++listRefreshes; });
    edit();
    const std::string name = "新 名&=%\"字";
    rename(name);
    moveRow(3, 0);    // 4 1 2 3
    moveRow(1, 9);    // clamped to the last row: 4 2 3 1
    deleteRow(1);     // 4 3 1
    EXPECT_EQ(page->videoCountLabel->text(), "3");
    finish();
    ASSERT_EQ(saves(), 1u);
    const auto sent = lastSave();
    EXPECT_EQ(sent.field("id"), std::to_string(ownId));
    EXPECT_EQ(sent.field("title"), net::percentEncode(name)) << "escaped once inside the form value";
    const base::Value data = base::Value::parseJSON(sent.field("videoData"));
    ASSERT_EQ(data.size(), 3u);
    const long long order[] = {100004, 100003, 100001};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(data[i].longLongValue("vid"), order[i]);
        EXPECT_EQ(data[i].longLongValue("displayOrder"), static_cast<long long>(i));
        EXPECT_EQ(data[i].stringValue("description"), "");
    }
    // The stand-in holds the change, and so do the screen, the list's row and the cache.
    EXPECT_EQ(ownTitle(ownId), name);
    EXPECT_EQ(ownMvs(ownId), (std::vector<long long>{100004, 100003, 100001}));
    EXPECT_EQ(page->titleLabel->text(), name);
    EXPECT_EQ(row.stringValue("title"), name);
    EXPECT_EQ(row.intValue("videoCount"), 3);
    const base::Value cached = ShareMemCache::getInstance().detailInfoVideoListId(ownId);
    EXPECT_EQ(cached.stringValue("title"), name);
    EXPECT_EQ(cached.arrayValue("videos").size(), 3u);
    EXPECT_EQ(listRefreshes, 1);
    EXPECT_FALSE(page->theTableView->isEditing());

    // The next appearance shows the saved state from the cache.
    nav->pushViewController(std::make_shared<ViewController>(), false);
    nav->popViewControllerAnimated(false);
    harness.advance(0.2);
    EXPECT_EQ(rowIds(), (std::vector<long long>{100004, 100003, 100001}));
}

TEST_F(OwnPlaylistEditingTest, RemovingEveryMvSavesAnEmptyList) {
    open(makeOwn("清空", {100001, 100002}));
    edit();
    deleteRow(0);
    EXPECT_EQ(page->theTableView->contentSize().height, 82.0 + 66);
    deleteRow(0);
    EXPECT_EQ(page->videoCountLabel->text(), "0");
    EXPECT_TRUE(std::dynamic_pointer_cast<NoDataView>(page->theTableView->backgroundView()));
    finish();
    ASSERT_EQ(saves(), 1u);
    EXPECT_EQ(lastSave().field("videoData"), "[]");
    EXPECT_TRUE(ownMvs(ownId).empty());
    EXPECT_TRUE(page->playButton->isHidden());
    EXPECT_EQ(page->bottomBar->alpha(), 0.0);
}

TEST_F(OwnPlaylistEditingTest, TheNameIsCheckedAtFinish) {
    struct Case {
        std::string name;
        const char* refusal;  // null: saved
    };
    const Case cases[] = {
        {"ab", nullptr},
        {std::string(50, 'x'), nullptr},
        {"  ", nullptr},  // blanks count
        {"a", "澜单名称过短,请重新输入"},
        {"", "澜单名称过短,请重新输入"},
        {std::string(51, 'y'), "澜单名称过长,请重新输入"},
    };
    open(makeOwn("原名", kFourMvs));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = saves();
        edit();
        rename(c.name);
        finish();
        if (c.refusal) {
            EXPECT_TRUE(alertShows(c.refusal));
            EXPECT_EQ(saves(), before);
            EXPECT_TRUE(page->theTableView->isEditing()) << "still editing";
            Button dummy;
            page->clickBackButton(dummy);  // the cancel button
            harness.advance(3);
        } else {
            EXPECT_EQ(saves(), before + 1);
            EXPECT_EQ(ownTitle(ownId), c.name);
            EXPECT_FALSE(page->theTableView->isEditing());
        }
    }
}

TEST_F(OwnPlaylistEditingTest, TypingFollowsTheFieldRule) {
    open(makeOwn("ab", kFourMvs));
    edit();
    Finger::tap(page->inputView->fieldText());
    ASSERT_TRUE(field().isFirstResponder());
    // Blanks cannot be typed into an empty field.
    field().setText("");
    Keyboard::type(" ");
    EXPECT_EQ(field().text(), "");
    Keyboard::type("a");
    EXPECT_EQ(field().text(), "a");
    EXPECT_TRUE(field().enablesReturnKeyAutomatically()) << "one character: return key only when not empty";
    Keyboard::type(" b");
    EXPECT_EQ(field().text(), "a b");
    EXPECT_FALSE(field().enablesReturnKeyAutomatically());
    // Typing reaches 51 characters, then stops.
    field().setText(std::string(49, 'x'));
    Keyboard::type("yzw");
    EXPECT_EQ(field().text(), std::string(49, 'x') + "yz");
    // The return key refuses a 51-character name.
    Keyboard::pressReturn();
    EXPECT_TRUE(alertShows("澜单名称过长,请重新输入!"));
    EXPECT_EQ(saves(), 0u);
}

TEST_F(OwnPlaylistEditingTest, CancellingASaveUnderWaySendsNothingMoreAndRestores) {
    open(makeOwn("取消中", kFourMvs));
    edit();
    rename("改了");
    moveRow(0, 3);
    harness.service().setFault(UserDetailMusicListViewController::kUpdatePath, service::Fault::hold());
    Finger::tap(page->editButton);
    ASSERT_TRUE(harness.waitForServiceRequests(UserDetailMusicListViewController::kUpdatePath, 1));
    EXPECT_TRUE(page->isSaving());
    EXPECT_TRUE(screenShows("更新数据中"));
    EXPECT_FALSE(page->editButton->isEnabled());
    Button dummy;
    page->clickBackButton(dummy);  // the cancel button
    harness.service().clearFaults();
    harness.service().releaseHeld();
    // The stand-in applies the save it held on its own thread: landed before the page asks again.
    ASSERT_TRUE(harness.runUntil([&] { return ownTitle(ownId) == "改了"; }));
    harness.advance(2);
    EXPECT_FALSE(page->isSaving());
    EXPECT_EQ(saves(), 1u);
    EXPECT_EQ(page->titleLabel->text(), "取消中");
    EXPECT_EQ(rowIds(), kFourMvs);
    EXPECT_FALSE(page->theTableView->isEditing());
    EXPECT_EQ(nav->topViewController(), page) << "cancel is no back";
    // The save may have landed: the next appearance asks the server.
    const size_t shows = requests(UserDetailMusicListViewController::kShowPath);
    nav->pushViewController(std::make_shared<ViewController>(), false);
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(requests(UserDetailMusicListViewController::kShowPath), shows + 1);
    EXPECT_EQ(page->titleLabel->text(), ownTitle(ownId));
}

TEST_F(OwnPlaylistEditingTest, ASaveThatKeepsFailingRestoresTheLastSavedState) {
    open(makeOwn("失败", kFourMvs));
    edit();
    rename("失败了");
    deleteRow(0);
    harness.service().setFault(UserDetailMusicListViewController::kUpdatePath, service::Fault::drop());
    finish();
    EXPECT_EQ(saves(), 4u) << "three resends";
    EXPECT_TRUE(alertShows("网络无连接,请刷新重试!"));
    EXPECT_FALSE(page->theTableView->isEditing());
    EXPECT_EQ(page->titleLabel->text(), "失败");
    EXPECT_EQ(page->videoCountLabel->text(), "4");
    EXPECT_EQ(rowIds(), kFourMvs);
    EXPECT_TRUE(page->editButton->isEnabled());

    harness.service().clearFaults();
    harness.advance(3);
    const size_t shows = requests(UserDetailMusicListViewController::kShowPath);
    nav->pushViewController(std::make_shared<ViewController>(), false);
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(requests(UserDetailMusicListViewController::kShowPath), shows + 1) << "from the server, not the cache";
    // A dropped save may have landed: the page shows what the server holds, and so does the list's row.
    const std::string held = ownTitle(ownId);
    EXPECT_EQ(page->titleLabel->text(), held);
    EXPECT_EQ(page->userPlayListDict().stringValue("title"), held);

    // An error reply restores too, with the server's message.
    edit();
    rename("再试");
    harness.service().setFault(UserDetailMusicListViewController::kUpdatePath,
                               service::Fault::errorReply(20001, "bad", "服务器说不行"));
    finish();
    EXPECT_TRUE(alertShows("服务器说不行"));
    EXPECT_EQ(page->titleLabel->text(), held);
    EXPECT_EQ(saves(), 5u);
}

TEST_F(OwnPlaylistEditingTest, ASwipeDeleteSavesAtOnce) {
    open(makeOwn("滑动", kFourMvs));
    harness.service().setFault(UserDetailMusicListViewController::kUpdatePath, service::Fault::hold());
    deleteRow(1);
    ASSERT_TRUE(harness.waitForServiceRequests(UserDetailMusicListViewController::kUpdatePath, 1));
    harness.advance(0.5);
    EXPECT_TRUE(loadingShown(*page, "更新数据中")) << "while the save is on the wire";
    release();
    settle();
    EXPECT_FALSE(loadingShown(*page, "更新数据中"));
    ASSERT_EQ(saves(), 1u);
    EXPECT_EQ(lastSave().field("title"), net::percentEncode("滑动"));
    EXPECT_EQ(ownMvs(ownId), (std::vector<long long>{100001, 100003, 100004}));
    EXPECT_EQ(page->videoCountLabel->text(), "3");

    // A failure brings the row back.
    harness.service().setFault(UserDetailMusicListViewController::kUpdatePath, service::Fault::drop());
    deleteRow(0);
    settle();
    EXPECT_EQ(saves(), 5u);
    EXPECT_EQ(rowIds(), (std::vector<long long>{100001, 100003, 100004}));
    EXPECT_EQ(page->videoCountLabel->text(), "3");
}

// Edit mode is there only once the page has shown the detail: finishing it
// before could save only the rows the page never received.
TEST_F(OwnPlaylistEditingTest, EditModeWaitsForTheDetail) {
    const char* show = UserDetailMusicListViewController::kShowPath;
    const long long id = makeOwn("上班路上", kFourMvs);
    struct Road {
        const char* what;
        service::Fault fault;
    };
    const Road roads[] = {{"a failed load", service::Fault::drop()}, {"a load on the wire", service::Fault::hold()}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ShareMemCache::getInstance().removeDetailVideoListCache(id);
        const size_t before = requests(show);
        harness.service().setFault(show, road.fault);
        const bool fails = road.fault.kind == service::Fault::Kind::Drop;
        push(id);
        ASSERT_TRUE(harness.waitForServiceRequests(show, before + (fails ? 4 : 1))) << "three resends of a failure";
        if (fails) {
            settle();
            ASSERT_TRUE(errorViewShown());
            harness.service().clearFaults();
        }
        EXPECT_FALSE(page->editButton->isEnabled());
        edit();
        edit();
        EXPECT_FALSE(editing());
        EXPECT_EQ(saves(), 0u);
        EXPECT_EQ(ownMvs(id), kFourMvs);
        // The detail arrives (after a tap on the error view): now it can be edited.
        if (fails) Finger::tap(page->dealErrorView());
        release();
        settle();
        EXPECT_EQ(rowIds(), kFourMvs);
        EXPECT_TRUE(page->editButton->isEnabled());
        edit();
        EXPECT_TRUE(editing());
        Finger::tap(page->backButton());  // cancel
        harness.advance(0.5);
        nav->popToRootViewControllerAnimated(false);
    }
    EXPECT_EQ(saves(), 0u);
}

// Play-all shows whenever rows are shown outside edit mode, also when the rows
// come back after the user emptied the 澜单 in edit mode.
TEST_F(OwnPlaylistEditingTest, PlayAllComesBackWithTheRows) {
    const char* update = UserDetailMusicListViewController::kUpdatePath;
    struct Road {
        const char* what;
        std::function<void()> end;
    };
    const Road roads[] = {
        {"cancel", [this] { Finger::tap(page->backButton()); }},
        {"a refused save",
         [this, update] {
             harness.service().setFault(update, service::Fault::errorReply(20001, "bad", "不能保存"));
             finish();
         }},
        {"a save that keeps failing",
         [this, update] {
             harness.service().setFault(update, service::Fault::drop());
             finish();
         }},
    };
    open(makeOwn("播放全部", {100001, 100002}));
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        edit();
        deleteRow(0);
        deleteRow(0);
        EXPECT_FALSE(playAllShown());
        road.end();
        settle();
        harness.service().clearFaults();
        harness.advance(3);
        EXPECT_FALSE(editing());
        EXPECT_EQ(rowIds(), (std::vector<long long>{100001, 100002}));
        EXPECT_TRUE(playAllShown());
        EXPECT_EQ(page->bottomBar->alpha(), 1.0);
    }
}

// A load that answers while the user edits leaves the name typed, the rows
// edited and the edit controls as they are.
TEST_F(OwnPlaylistEditingTest, ALoadAnsweredDuringEditModeLeavesTheEditAlone) {
    const char* show = UserDetailMusicListViewController::kShowPath;
    open(makeOwn("原名", kFourMvs));
    ShareMemCache::getInstance().removeDetailVideoListCache(ownId);
    harness.service().setFault(show, service::Fault::hold());
    base::NotificationCenter::defaultCenter().post(UserDetailMusicListViewController::kRefreshNotification);
    ASSERT_TRUE(harness.waitForServiceRequests(show, 2));
    edit();
    ASSERT_TRUE(editing());
    rename("新名字");
    deleteRow(0);
    release();
    waitFor([&] { return !busy(page->dataRequest.get()); });
    harness.advance(1);
    EXPECT_TRUE(editing());
    EXPECT_EQ(field().text(), "新名字");
    EXPECT_TRUE(page->titleLabel->isHidden());
    EXPECT_FALSE(playAllShown());
    EXPECT_EQ(page->bottomBar->alpha(), 0.0);
    EXPECT_FALSE(loadingShown(*page, "加载中"));
    EXPECT_EQ(rowIds(), (std::vector<long long>{100002, 100003, 100004}));
    finish();
    ASSERT_EQ(saves(), 1u);
    EXPECT_EQ(ownTitle(ownId), "新名字");
    EXPECT_EQ(ownMvs(ownId), (std::vector<long long>{100002, 100003, 100004}));
}

// Leaving the page while its save is on the wire does not drop the save: its
// answer reaches the cached detail and the list's row, so the page reopens
// with what the server holds and a later save keeps it.
TEST_F(OwnPlaylistEditingTest, ASaveOutlivesThePage) {
    const char* update = UserDetailMusicListViewController::kUpdatePath;
    const long long id = makeOwn("上班路上", kFourMvs);
    auto list = leaveAHeldSave();
    ASSERT_EQ(nav->topViewController(), list);
    std::weak_ptr<UserDetailMusicListViewController> gone = page;
    page.reset();
    ASSERT_TRUE(gone.expired()) << "the page is gone";
    // Opened again while the save is on the way: the page waits for it.
    openFromList(*list, 0);
    EXPECT_TRUE(loadingShown(*page, "更新数据中"));
    EXPECT_FALSE(page->editButton->isEnabled());
    release();
    EXPECT_TRUE(waitFor([&] { return listCount(*list, 0) == "3个MV"; })) << listCount(*list, 0);
    EXPECT_EQ(ownMvs(id), (std::vector<long long>{100001, 100002, 100003}));
    EXPECT_TRUE(waitFor([&] { return rowIds().size() == 3; }));
    EXPECT_EQ(rowIds(), (std::vector<long long>{100001, 100002, 100003}));
    EXPECT_FALSE(loadingShown(*page, "更新数据中"));
    edit();
    rename("上班路上啊");
    finish();
    EXPECT_EQ(base::Value::parseJSON(lastSave().field("videoData")).size(), 3u);
    EXPECT_EQ(ownMvs(id), (std::vector<long long>{100001, 100002, 100003}));

    // A save that keeps failing after the page went: it is sent again all the
    // same, then the cached detail goes, so the page asks the server next time.
    harness.service().setFault(update, service::Fault::drop());
    deleteRow(0);
    ASSERT_TRUE(harness.waitForServiceRequests(update, 3));
    Finger::tap(page->backButton());
    harness.advance(1);
    page.reset();
    EXPECT_TRUE(waitFor([&] { return saves() == 6u; })) << "three resends";
    EXPECT_TRUE(screenShows("网络无连接,请刷新重试!"));
    harness.service().clearFaults();
    harness.advance(3);
    EXPECT_TRUE(ShareMemCache::getInstance().detailInfoVideoListId(id).isNull());
    const size_t shows = requests(UserDetailMusicListViewController::kShowPath);
    openFromList(*list, 0);
    EXPECT_EQ(requests(UserDetailMusicListViewController::kShowPath), shows + 1);
    EXPECT_EQ(rowIds(), ownMvs(id));
}

// An MV added to the 澜单 from another tab while a save of it, sent from a
// page since left, is on the way: the add waits for the save and lands on
// what the save left, so that neither undoes the other.
TEST_F(OwnPlaylistEditingTest, AnAddFromAnotherTabWaitsForASaveOfItsPlaylist) {
    const char* add = AddToPlayList::kAddPath;
    const long long id = makeOwn("上班路上", kFourMvs);
    auto list = leaveAHeldSave();
    page.reset();

    // The player on the other tab adds an MV to the same 澜单.
    tabs->setSelectedIndex(1);
    harness.advance(0.5);
    auto other = std::dynamic_pointer_cast<NavigationController>(tabs->selectedViewController())->topViewController();
    auto action = AddToPlayList::initWithTheViewController(other, other->view());
    action->setDataDict(base::Value::dict({{"id", 100070}, {"title", "要加的MV"}}));
    action->setAlertViewInTheView(other->view());
    action->showActionSheet();
    std::shared_ptr<ActionSheet> sheet;
    ASSERT_TRUE(waitFor([&] { return (sheet = krmtest::shownActionSheet()) != nullptr; }));
    ASSERT_EQ(sheet->buttonTitleAtIndex(1), "上班路上");
    sheet->buttonTapped(1);
    harness.advance(2);
    EXPECT_FALSE(harness.waitForServiceRequests(add, 1, 0.5)) << "not sent while the save is on the way";

    release();
    ASSERT_TRUE(waitFor([&] { return requests(add) == 1 && action->loadingView()->labelText().empty(); }));
    krmtest::settleNetwork(harness);
    EXPECT_EQ(ownMvs(id), (std::vector<long long>{100070, 100001, 100002, 100003}))
        << "the save's rows, and the add on them";
    EXPECT_TRUE(screenShows("添加MV到澜单成功"));
}

}  // namespace
