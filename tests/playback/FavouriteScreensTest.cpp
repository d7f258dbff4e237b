// The favourite MVs and favourite 澜单 screens against the stand-in over real
// HTTP, on the manual clock: the one-time upload of the local favourites, the
// pages kept in the reply cache, editing and deleting, and what rows and
// pictures open.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/KeyedArchive.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "catalogue/DetailMVViewController.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "playback/FavMVListViewController.h"
#include "playback/FavMVViewController.h"
#include "playback/FavObj.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "playback/KRMPlayMvView.h"
#include "playback/SynchroFlags.h"
#include "support/Harness.h"
#include "support/LegacyRows.h"
#include "support/ResendVisits.h"
#include "ui/DealErrorView.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIButton.h"
#include "ui/VideoListTableViewCell.h"
#include "uikit/Finger.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/ScreenReader.h"
#include "uikit/Window.h"

using namespace uikit;
using base::Value;
using service::Fault;
using Kind = service::UserStore::FavKind;
namespace legacy = krmtest::legacy;

namespace {

// kCollector is the user whose service data already lists 45 favourite MVs and 4 favourite 澜单, as
// the page tests below assert. kTester starts with no favourites of either kind, so each test that
// uses it adds exactly the rows it then counts.
constexpr long long kTester = 1001, kCollector = 1009;
// Each path is both the key that setFault matches and the key that requestCount, requests and
// lastRequest count under. A screen that sends to another path escapes every fault and count keyed
// here.
constexpr const char* kMvList = "video/favorites.json";
constexpr const char* kMvUpload = "video/favorites/create_batch.json";
constexpr const char* kMvDelete = "video/favorites/delete.json";
constexpr const char* kListList = "playlist/favorites.json";
constexpr const char* kListUpload = "playlist/favorites/create_batch.json";
constexpr const char* kListDelete = "playlist/favorites/delete.json";

// The two favourite lists.
struct FavList {
    // Only a label, fed to SCOPED_TRACE so a failure names the list it came from.
    const char* kind;
    Kind store;
    // The list path is the one whose "offset" field the paging tests read back. The delete path is
    // the one whose "id" field the delete tests check.
    const char* list;
    const char* del;
    // The exact text the screen's nodataView must show once the list is empty. The rows test also
    // checks it is absent while rows remain.
    const char* empty;
};
// Tests that loop over this table run their whole body once for the MV list and once for the 澜单
// list. Both entries share the fixture's window and navigation stack.
const FavList kFavLists[] = {{"MVs", Kind::Mv, kMvList, kMvDelete, "您还未收藏MV"},
                             {"澜单", Kind::Playlist, kListList, kListDelete, "您还未收藏澜单"}};

// One window and one navigation stack are built on the first open and reused by every later open
// in the same test. page always points at the screen opened last, and every helper reads through
// it.
class FavouriteScreensTest : public krmtest::HarnessTest {
public:
    // Held requests are released and faults cleared here so that a reply held by one test cannot
    // be answered into the next one. Finger::reset clears any drag or tap state left behind.
    void TearDown() override {
        if (window) window->setHidden(true);
        harness.service().clearFaults();
        harness.service().releaseHeld();
        Finger::reset();
    }
    void logIn(long long uid) {
        // The token comes from the service's own accounts, so the screens' access_token passes the
        // service's check for this uid. The upload test asserts the field is sent and not empty.
        const std::string token = harness.service().accounts().issueToken(uid);
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            Value::dict({{"access_token", token}, {"user", Value::dict({{"uid", uid}})}}));
    }
    // All three flags are written together, archived under SynchroFlags::kDefaultsKey. After
    // setFlags(true), each list needs its one-time upload until its own screen clears its flag,
    // and the tests check each flag by name.
    static void setFlags(bool yes) {
        const Value flags = Value::dict({{"FAVPLAYLIST", yes}, {"FAVMV", yes}, {"USERPLAYLIST", yes}});
        base::UserDefaults::standard().setObject(SynchroFlags::kDefaultsKey,
                                                 Value::data(base::KeyedArchive::archive(flags)));
    }
    // The screen pushed on a stack, as the library page pushes it.
    template <class Screen>
    std::shared_ptr<Screen> open(long long uid, bool weixin = false) {
        // A uid of 0 skips the login and keeps the current one. Tests that reopen a list pass 0 so
        // that the cached pages belong to the same login.
        if (uid) logIn(uid);
        // The window is built only when absent. The picture test resets it after each case so the
        // next case starts on a fresh stack.
        if (!window) {
            window = std::make_shared<Window>(Rect{0, 0, 320, 480});
            nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
            window->setRootViewController(nav);
            window->makeKeyAndVisible();
        }
        auto screen = std::make_shared<Screen>();
        screen->setIsFromWeixin(weixin);
        // page is set before the push so that helpers already see the new screen while its
        // appearance runs. The 0.1 s advance then lets that appearance run on the manual clock.
        page = screen;
        nav->pushViewController(screen, false);
        harness.advance(0.1);
        return screen;
    }
    // The favourite MVs or favourite 澜单 screen.
    void openKind(Kind store, long long uid) {
        // Both screen types derive from FavouriteListScreen, so the helpers work the same after
        // either branch.
        if (store == Kind::Mv) open<FavMVViewController>(uid);
        else open<FavMVListViewController>(uid);
    }
    bool waitFor(const std::function<bool()>& done) {
        // Every poll first moves the manual clock 0.1 s and only then checks the condition. Timers
        // and replies due in that step are therefore seen by the same check, and the result is
        // whatever runUntil reports.
        return harness.runUntil([&] {
            harness.advance(0.1);
            return done();
        });
    }
    bool loading() {
        auto hud = page->loadingView();
        // A HUD that exists but is hidden, or that has faded to alpha 0, counts as not loading. A
        // screen that never made one also counts as not loading.
        return hud && !hud->isHidden() && hud->alpha() > 0;
    }
    // This counts the rows the list controller holds in dataAry, not the cells the table shows.
    size_t rows() { return page->tableViewControl->dataAry.size(); }
    // Both conditions must hold at the same poll. A row count reached while the HUD is still up,
    // for example mid-reload, does not end the wait.
    bool waitRows(size_t n) { return waitFor([&] { return rows() == n && !loading(); }); }
    bool waitText(const std::string& text) {
        return waitFor([&] { return ScreenReader::screenTextJoined().find(text) != std::string::npos; });
    }
    bool errorViewShows(const std::string& text) {
        auto v = page->dealErrorView();
        // The view must be in a superview and not hidden, and the text may appear anywhere on
        // screen. The retry taps below depend on this view being the one shown.
        return v && v->superviewRaw() && !v->isHidden() && ScreenReader::screenTextJoined().find(text) != std::string::npos;
    }
    // Counts run from the start of the test or from the last clearRequests. That is why the
    // looping tests clear them per case.
    size_t sent(const char* path) { return harness.service().requestCount(path); }
    std::vector<long long> rowIds() {
        std::vector<long long> ids;
        for (const auto& row : page->tableViewControl->dataAry.items()) ids.push_back(row.longLongValue("id"));
        return ids;
    }
    bool footerInTable() {
        auto footer = page->tableViewControl->floorRefreshHeaderView();
        // The pull-up footer counts only while it is a subview of the table itself. The tests read
        // its presence as "the list has more to load", and its absence after the last page as the
        // end of the list.
        return footer && footer->superviewRaw() == page->theTableView.get();
    }
    bool headerInTable() {
        auto header = page->tableViewControl->headRefreshHeaderView();
        return header && header->superviewRaw() == page->theTableView.get();
    }
    void pullUp() {
        auto& table = *page->theTableView;
        // The offset is clamped at 0 when the content is shorter than the table. For example, 400
        // points of content in a 480-point frame gives an offset of 0, not -80. The drag then
        // lifts the finger 150 points over 0.25 s in 10 steps.
        table.setContentOffset(Point{0, std::max(0.0, table.contentSize().height - table.frame().size.height)});
        Finger::drag({160, 300}, {160, 150}, 0.25, 10);
    }
    // Away to another screen and back.
    void leaveAndComeBack() {
        // The pushed plain controller makes the list disappear for half a second. The pop makes it
        // reappear, and the callers check the HUD right after the reappearance.
        nav->pushViewController(std::make_shared<ViewController>(), false);
        harness.advance(0.5);
        nav->popViewControllerAnimated(false);
    }
    // The service's order for this uid and kind is the order the tests expect the rows in: newest
    // favourite first.
    std::vector<long long> favourites(long long uid, Kind kind) { return harness.service().userStore().favourites(uid, kind); }

    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> nav;
    // Typed as the common base so that one set of helpers serves both the MV screen and the 澜单
    // screen.
    std::shared_ptr<FavouriteListScreen> page;
};

// ---- The one-time upload ----

TEST_F(FavouriteScreensTest, LocalFavouritesGoUpOnceOldestFirstAndTheListFollows) {
    // ids is the exact comma list the upload must send. The seeds list the favourites ordered by
    // their second argument, from smallest to largest, and flag names the entry this list's screen
    // must clear.
    struct Case {
        const char* kind;
        const char* upload;
        const char* list;
        std::function<void()> seed;
        const char* ids;
        const char* flag;
    } cases[] = {
        {"MVs", kMvUpload, kMvList,
         [] {
             // With the second arguments 300, 100, 150 and 200, the upload order by ascending
             // second argument is 100011 (100), then the id-0 row (150, dropped), then 100007
             // (200), then 100030 (300). That gives "100011,100007,100030".
             legacy::favouriteMv(100030, 300);
             legacy::favouriteMv(100011, 100);
             legacy::favouriteMv(0, 150);  // its MV record is gone: left out
             legacy::favouriteMv(100007, 200);
         },
         "100011,100007,100030", "FAVMV"},
        {"澜单", kListUpload, kListList,
         [] {
             legacy::favouritePlaylist(9012, 20);
             legacy::favouritePlaylist(9030, 10);
         },
         "9030,9012", "FAVPLAYLIST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The flags are set afresh for each case, so the other list's flag is still YES when this
        // case checks it below.
        setFlags(true);
        c.seed();
        // Held, so that the reply cannot come before the label is read.
        harness.service().setFault(c.upload, Fault::hold());
        if (std::string(c.kind) == "MVs") open<FavMVViewController>(kTester);
        else open<FavMVListViewController>(kTester);
        // The screen has sent the upload and the reply is still held. The label read next is
        // therefore the one shown while syncing, not the list's.
        ASSERT_TRUE(harness.waitForServiceRequests(c.upload, 1));
        EXPECT_EQ(page->loadingView()->labelText(), "同步数据中");
        harness.service().clearFaults();
        harness.service().releaseHeld();
        // Three MV rows because the favourite whose record is gone is never uploaded, and two 澜单
        // rows.
        const size_t total = std::string(c.kind) == "MVs" ? 3 : 2;
        ASSERT_TRUE(waitRows(total));
        ASSERT_EQ(sent(c.upload), 1u);
        const auto upload = harness.service().lastRequest(c.upload);
        EXPECT_EQ(upload.method, "POST");
        EXPECT_FALSE(upload.field("access_token").empty());
        EXPECT_EQ(upload.field("ids"), c.ids);
        // The first list request after the upload asks from offset 0.
        EXPECT_EQ(harness.service().lastRequest(c.list).field("offset"), "0");
        EXPECT_FALSE(SynchroFlags::needsUpload(c.flag));
        // Only the flag of the list just opened is cleared. The other flag stays YES until its own
        // screen uploads.
        EXPECT_TRUE(SynchroFlags::needsUpload(std::string(c.flag) == "FAVMV" ? "FAVPLAYLIST" : "FAVMV"));
        // Newest first on the server: the last one favoured leads.
        const std::string ids = c.ids;
        // The last id in the upload string leads the rows. For "100011,100007,100030" that is
        // 100030, because the service lists the newest favourite first.
        EXPECT_EQ(std::to_string(rowIds().front()), ids.substr(ids.rfind(',') + 1));

        // Later openings list only.
        nav->popViewControllerAnimated(false);
        if (std::string(c.kind) == "MVs") open<FavMVViewController>(kTester);
        else open<FavMVListViewController>(kTester);
        ASSERT_TRUE(waitRows(total));
        // The upload count stays 1 across both openings.
        EXPECT_EQ(sent(c.upload), 1u);
        nav->popViewControllerAnimated(false);
    }
}

// This test never calls setFlags, so the defaults key is absent. The local row alone starts no
// upload.
TEST_F(FavouriteScreensTest, WithoutTheFlagOrWithoutLocalRowsNothingIsUploaded) {
    // No "SYNCHRO_DICT": the local rows stay local, the list comes at once.
    legacy::favouriteMv(100011, 100);
    open<FavMVViewController>(kCollector);
    // The first page of kCollector's 45 favourites.
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(sent(kMvUpload), 0u);
    // The screen writes no flags when it finds none.
    EXPECT_FALSE(base::UserDefaults::standard().exists(SynchroFlags::kDefaultsKey));
    nav->popViewControllerAnimated(false);

    // The flag YES and no local favourite 澜单: cleared without a request.
    setFlags(true);
    open<FavMVListViewController>(kCollector);
    // kCollector's 4 favourite 澜单 come at once, because nothing local was there to upload.
    ASSERT_TRUE(waitRows(4));
    EXPECT_EQ(sent(kListUpload), 0u);
    EXPECT_FALSE(SynchroFlags::needsUpload("FAVPLAYLIST"));
    // The MV flag is left alone, because only the 澜单 screen was opened.
    EXPECT_TRUE(SynchroFlags::needsUpload("FAVMV"));
}

TEST_F(FavouriteScreensTest, AServerErrorKeepsTheFlagAndEachFailingUploadGivesUpAfterFourSends) {
    setFlags(true);
    legacy::favouriteMv(100011, 100);
    // once() fails only the first upload with a service error. That error keeps the flag and shows
    // the error view with the reply's message.
    harness.service().setFault(kMvUpload, Fault::errorReply(20500, "busy", "服务器正忙").once());
    open<FavMVViewController>(kTester);
    ASSERT_TRUE(waitFor([&] { return errorViewShows("服务器正忙"); }));
    EXPECT_TRUE(SynchroFlags::needsUpload("FAVMV"));
    // No page is asked for while the upload has not gone through.
    EXPECT_EQ(sent(kMvList), 0u);

    // Four sends, then the network error view; the local row is read anew for each.
    harness.service().setFault(kMvUpload, Fault::drop());
    ASSERT_TRUE(Finger::tap(page->dealErrorView()));  // the user retries
    // Five sends is the first errored one plus four from this retry: one send and three resends.
    // The network error view follows the fourth failure.
    ASSERT_TRUE(waitFor([&] { return sent(kMvUpload) == 5 && errorViewShows("你的网络好像不给力"); }))
        << sent(kMvUpload) << " " << ScreenReader::screenTextJoined();
    // Two more seconds with no sixth send shows the retry has given up rather than paused.
    harness.advance(2);
    EXPECT_EQ(sent(kMvUpload), 5u);
    EXPECT_FALSE(loading());
    // A failed upload keeps the flag, so the next attempt still uploads.
    EXPECT_TRUE(SynchroFlags::needsUpload("FAVMV"));

    // Each attempt the user starts has its own three resends, also after one gave up.
    ASSERT_TRUE(Finger::tap(page->dealErrorView()));  // the user retries
    // Nine is the earlier five plus another four. The retry budget starts again for each attempt
    // the user starts.
    ASSERT_TRUE(waitFor([&] { return sent(kMvUpload) == 9 && errorViewShows("你的网络好像不给力"); }))
        << sent(kMvUpload);
    harness.advance(2);
    EXPECT_EQ(sent(kMvUpload), 9u);
    EXPECT_FALSE(loading());

    // The upload goes through and the list follows.
    harness.service().clearFaults();
    ASSERT_TRUE(Finger::tap(page->dealErrorView()));  // the user retries
    ASSERT_TRUE(waitRows(1));
    EXPECT_FALSE(SynchroFlags::needsUpload("FAVMV"));
    // The service now holds the local favourite.
    EXPECT_EQ(favourites(kTester, Kind::Mv), std::vector<long long>{100011});
}

// ---- Pages ----

TEST_F(FavouriteScreensTest, FortyFiveFavouritesComeInThreePagesThatTheCacheKeeps) {
    // kCollector's 45 MVs are read as 20, 20 and 5 rows.
    open<FavMVViewController>(kCollector);
    ASSERT_TRUE(waitRows(20));
    // After the first page the footer is in the table, because 20 of 45 leaves more to load.
    EXPECT_TRUE(footerInTable());
    pullUp();
    ASSERT_TRUE(waitRows(40));
    // The clock moves 2 s between pulls here, as every later pull in this file does.
    harness.advance(2);
    pullUp();
    ASSERT_TRUE(waitRows(45));
    std::vector<std::string> offsets;
    for (const auto& r : harness.service().requests(kMvList)) offsets.push_back(r.field("offset"));
    // Each page starts where the rows held end: 0, 20, then 40.
    EXPECT_EQ(offsets, (std::vector<std::string>{"0", "20", "40"}));
    EXPECT_EQ(rowIds(), favourites(kCollector, Kind::Mv));
    // After the 45th row the footer leaves the table.
    EXPECT_FALSE(footerInTable()) << "nothing more";
    const Value cached = ShareMemCache::getInstance().favMvModuleCacheData();
    // The reply cache keeps every row read and the service's total.
    EXPECT_EQ(cached.arrayValue("videos").size(), 45u);
    EXPECT_EQ(cached.longLongValue("totalCount"), 45);

    // Back from elsewhere: the cached pages 0.1 s later, no request.
    harness.advance(2);
    leaveAndComeBack();
    // Right after coming back the HUD shows, and 0.1 s later the 45 cached rows are in place.
    EXPECT_TRUE(loading());
    harness.advance(0.1);
    EXPECT_EQ(rows(), 45u);
    // Still three list requests, so the rows came from the cache and not from the service.
    EXPECT_EQ(sent(kMvList), 3u);
}

TEST_F(FavouriteScreensTest, EditModeTakesThePullViewsOffAndTheFooterReturnsOnlyWithMoreToLoad) {
    // A user with exactly one page.
    for (long long id = 100001; id <= 100020; ++id) harness.service().userStore().addFavourite(kTester, Kind::Mv, id);
    struct Case {
        long long uid;
        bool footerBack;
    };
    for (const Case c : {Case{kCollector, true}, Case{kTester, false}}) {
        SCOPED_TRACE(c.uid);
        // The cache is cleared per user so that each first page comes from the service for that
        // user.
        ShareMemCache::resetForTests();
        open<FavMVViewController>(c.uid);
        ASSERT_TRUE(waitRows(20));
        EXPECT_EQ(footerInTable(), c.footerBack);
        // Entering edit mode swaps the button image, disables the left bar item and takes both
        // pull views out of the table.
        ASSERT_TRUE(Finger::tap(page->editButton));
        EXPECT_TRUE(page->theTableView->isEditing());
        EXPECT_EQ(page->editButton->imageForState(ControlState::Normal)->name(), "finishButton");
        EXPECT_FALSE(page->navigationItem()->leftBarButtonItem()->enabled());
        EXPECT_FALSE(headerInTable());
        EXPECT_FALSE(footerInTable());
        // A reload while editing must not put the header back.
        page->theTableView->reloadData();
        EXPECT_FALSE(headerInTable()) << "a reload does not bring them back while editing";

        // Leaving edit mode restores the image, the left item and the header. The footer comes
        // back only for the user with more to load.
        ASSERT_TRUE(Finger::tap(page->editButton));
        EXPECT_EQ(page->editButton->imageForState(ControlState::Normal)->name(), "editButton");
        EXPECT_TRUE(page->navigationItem()->leftBarButtonItem()->enabled());
        EXPECT_TRUE(headerInTable());
        EXPECT_EQ(footerInTable(), c.footerBack);
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(FavouriteScreensTest, AFavouriteMadeOnADetailPageLeadsTheListWithoutARequest) {
    auto screen = open<FavMVViewController>(kCollector);
    ASSERT_TRUE(waitRows(20));
    // Kept so that, after the new favourite is put in front, the old first row can be checked to
    // be the same object and not a copy.
    const Value first = page->tableViewControl->dataAry[0];
    // The row opens the MV's detail page; favouriting there patches the cached list.
    ASSERT_TRUE(screen->didSelectRowAtIndexPath(IndexPath::make(0, 0)));
    harness.advance(1);
    auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->isFromFavView);
    EXPECT_EQ(detail->backType, 1);
    const Value mv = Value::dict({{"id", 100300}, {"title", "新收藏"}});
    // Kind 0 here favours an MV.
    auto fav = FavObj::initWithTheViewController(detail, 0);
    fav->favVideo(mv);
    ASSERT_TRUE(harness.waitForServiceRequests(FavObj::kMvPath, 1));
    // The list gains the row while the detail page is still on top, without a list request.
    ASSERT_TRUE(waitFor([&] { return rows() == 21; }));
    const size_t pages = sent(kMvList);
    nav->popViewControllerAnimated(false);
    harness.advance(1);
    EXPECT_EQ(rowIds().front(), 100300);
    EXPECT_TRUE(page->tableViewControl->dataAry[1].sameObject(first));
    // The total becomes 46, the service's 45 plus the one just made.
    EXPECT_EQ(page->tableViewControl->totalCount, 46u);
    // Returning from its own detail page reloads nothing.
    EXPECT_EQ(sent(kMvList), pages) << "back from its own detail page: no reload";
}

TEST_F(FavouriteScreensTest, AFavouriteMadeAgainLeavesTheRowsTheTotalAndTheNextPageAsTheServerHasThem) {
    // An MV among the pages shown, favoured again on its detail page: the
    // server keeps it where it was, once.
    auto screen = open<FavMVViewController>(kCollector);
    ASSERT_TRUE(waitRows(20));
    const auto shown = rowIds();
    // Row 1's MV is favoured again with the detail page's own dictionary.
    ASSERT_TRUE(screen->didSelectRowAtIndexPath(IndexPath::make(1, 0)));
    harness.advance(1);
    auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    auto fav = FavObj::initWithTheViewController(detail, 0);
    fav->favVideo(detail->detailViewDict());
    ASSERT_TRUE(waitText("您已经收藏成功"));
    nav->popViewControllerAnimated(false);
    harness.advance(1);
    // The service keeps a repeat where it was, so the rows stay as shown: nothing is added at the
    // front or listed twice.
    EXPECT_EQ(rowIds(), shown) << "nothing moves, nothing is listed twice";
    // Neither the list's total nor the cache's total counts the repeat.
    EXPECT_EQ(page->tableViewControl->totalCount, 45u);
    EXPECT_EQ(ShareMemCache::getInstance().favMvModuleCacheData().longLongValue("totalCount"), 45);

    harness.advance(2);
    pullUp();
    ASSERT_TRUE(waitRows(40));
    // The next page still asks from offset 20.
    EXPECT_EQ(harness.service().lastRequest(kMvList).field("offset"), "20");
    const auto server = favourites(kCollector, Kind::Mv);
    // Rows 0 to 39 are exactly the service's first 40.
    EXPECT_EQ(rowIds(), std::vector<long long>(server.begin(), server.begin() + 40)) << "none missing, none twice";

    // A 澜单 favoured again from the list's own screen: the same.
    ShareMemCache::resetForTests();
    auto lists = open<FavMVListViewController>(kCollector);
    ASSERT_TRUE(waitRows(4));
    const auto four = rowIds();
    // Kind 1 favours a 澜单. Favouring row 2 again from the list's own screen leaves the 4 rows and
    // the total of 4 unchanged.
    auto again = FavObj::initWithTheViewController(lists, 1);
    again->favVideo(lists->tableViewControl->dataAry[2]);
    ASSERT_TRUE(harness.waitForServiceRequests(FavObj::kPlaylistPath, 1));
    harness.advance(2);
    EXPECT_EQ(rowIds(), four);
    EXPECT_EQ(page->tableViewControl->totalCount, 4u);
}

// ---- Deleting ----

TEST_F(FavouriteScreensTest, DeletingTheLastFavouriteShowsTheEmptyList) {
    for (const auto& c : kFavLists) {
        SCOPED_TRACE(c.kind);
        // Each kind gets one favourite on kTester, so the delete removes the only row.
        const long long id = c.store == Kind::Mv ? 100005 : 9007;
        harness.service().userStore().addFavourite(kTester, c.store, id);
        openKind(c.store, kTester);
        ASSERT_TRUE(waitRows(1));
        ASSERT_TRUE(Finger::tap(page->editButton));
        // The label is read straight after the swipe, while the delete is still on its way.
        ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(0, 0)));
        EXPECT_EQ(page->loadingView()->labelText(), "删除数据中");
        ASSERT_TRUE(waitRows(0));
        // The delete sends the id of the row deleted.
        EXPECT_EQ(harness.service().lastRequest(c.del).field("id"), std::to_string(id));
        EXPECT_TRUE(favourites(kTester, c.store).empty());
        ASSERT_TRUE(page->nodataView);
        // The empty view is added to the screen's own view, with the list's empty text and the
        // favourites icon.
        EXPECT_EQ(page->nodataView->superviewRaw(), page->view().get());
        EXPECT_EQ(page->nodataView->firstText(), std::optional<std::string>(c.empty));
        EXPECT_EQ(page->nodataView->iconView()->image()->name(), "FavoritesButton");
        // With no rows, the edit button is disabled, edit mode is left and the left item is
        // enabled again.
        EXPECT_FALSE(page->editButton->isEnabled());
        EXPECT_EQ(page->tableViewControl->totalCount, 0u);
        EXPECT_FALSE(page->theTableView->isEditing()) << "no row left to edit";
        EXPECT_EQ(page->editButton->imageForState(ControlState::Normal)->name(), "editButton");
        EXPECT_TRUE(page->navigationItem()->leftBarButtonItem()->enabled());
        // The pull views come back once edit mode ends, so a pull can bring the next rows.
        EXPECT_TRUE(page->tableViewControl->pullViewsShown()) << "back with the next rows";
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(FavouriteScreensTest, AFailedDeleteIsSentAgainOnlyForPlaylists) {
    struct Case {
        const char* kind;
        const char* path;
        Kind store;
        size_t sends;
        bool stillEditing;
    } cases[] = {{"MVs", kMvDelete, Kind::Mv, 1, false}, {"澜单", kListDelete, Kind::Playlist, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Cleared per case so that sends counts only this case's deletes.
        harness.service().clearRequests();
        if (std::string(c.kind) == "MVs") open<FavMVViewController>(kCollector);
        else open<FavMVListViewController>(kCollector);
        ASSERT_TRUE(waitFor([&] { return rows() > 0 && !loading(); }));
        const size_t before = rows();
        ASSERT_TRUE(Finger::tap(page->editButton));
        harness.service().setFault(c.path, Fault::drop());
        // Row 1 is deleted while every delete send is dropped.
        ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(1, 0)));
        ASSERT_TRUE(waitText("网络无连接,请刷新重试!"));
        // Two more seconds let any resend still due go out before the count is read.
        harness.advance(2);
        EXPECT_EQ(sent(c.path), c.sends);
        // The delete may have reached the server: the list asks it again.
        EXPECT_TRUE(waitFor([&] { return !loading(); }));
        const auto server = favourites(kCollector, c.store);
        // The rows must equal the service's first rows up to the count shown before. For example,
        // if the service applied the delete and holds 44, the rows are its first min(20, 44) = 20.
        EXPECT_EQ(rowIds(), std::vector<long long>(server.begin(), server.begin() + std::min(before, server.size())));
        EXPECT_EQ(page->theTableView->isEditing(), c.stillEditing);
        harness.service().clearFaults();
        // With faults cleared, 3 s let any request still due run before the pop.
        harness.advance(3);
        nav->popViewControllerAnimated(false);
    }
}

// The stand-in deletes a favourite 澜单 and the answer is lost; the resend is
// refused as not a favourite. That is no failure to tell: the list asks the
// server, which no longer lists it, and no row of the server's is skipped.
TEST_F(FavouriteScreensTest, APlaylistDeleteResendRefusedAfterALostAnswerIsNoFailure) {
    open<FavMVListViewController>(kCollector);
    ASSERT_TRUE(waitFor([&] { return rows() > 0 && !loading(); }));
    const long long id = rowIds().front();
    // Only the first delete is dropped. The resend then meets a service that has already deleted
    // the row, and it is refused.
    harness.service().setFault(kListDelete, Fault::drop().once());
    ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(0, 0)));  // a swipe
    // Two delete requests: the lost one and its resend.
    ASSERT_TRUE(harness.waitForServiceRequests(kListDelete, 2)) << "the resend";
    krmtest::settleNetwork(harness);
    harness.advance(0.5);
    // Neither the refusal text nor any network text may show.
    for (const char* told : {"该澜单未被收藏", "网络"})
        EXPECT_TRUE(ScreenReader::viewsContainingText(told).empty()) << told << ": " << ScreenReader::screenTextJoined();
    const auto server = favourites(kCollector, Kind::Playlist);
    ASSERT_EQ(std::find(server.begin(), server.end(), id), server.end()) << "the stand-in deleted it";
    // The rows must be a leading part of the service's list, so no row of the service's is
    // skipped.
    EXPECT_TRUE(waitFor([&] {
        const auto ids = rowIds();
        return !loading() && !ids.empty() && ids.size() <= server.size() &&
               ids == std::vector<long long>(server.begin(), server.begin() + ids.size());
    })) << ::testing::PrintToString(rowIds());
}

// A favourite 澜单 made elsewhere while a delete of the list is on its way:
// the list waits for the delete, which takes away the row it was sent for,
// and then leads with the new favourite.
TEST_F(FavouriteScreensTest, AFavouriteMadeWhileADeleteIsOnItsWayShowsOnceTheDeleteIsDone) {
    open<FavMVListViewController>(kCollector);
    ASSERT_TRUE(waitRows(4));
    ASSERT_TRUE(Finger::tap(page->editButton));
    // The id of the row whose delete is held, kept to show it is still listed while the delete
    // waits.
    const long long sentFor = rowIds()[1];
    harness.service().setFault(kListDelete, Fault::hold());
    ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(1, 0)));
    ASSERT_TRUE(harness.waitForServiceRequests(kListDelete, 1));
    // The delete has reached the service and is held there before the favourite elsewhere is made.
    ASSERT_TRUE(harness.waitForHeld());
    // Favoured from another screen meanwhile.
    auto elsewhere = std::make_shared<ViewController>();
    // A plain controller stands as the other screen, and 9040 is favoured from it.
    FavObj::initWithTheViewController(elsewhere, FavObj::kPlaylist)->favVideo(harness.service().catalogue().playlist(9040));
    ASSERT_TRUE(harness.waitForServiceRequests(FavObj::kPlaylistPath, 1));
    harness.advance(1);
    // The list does not take the new favourite in while the delete is still on its way.
    EXPECT_EQ(rows(), 4u) << "the list waits for the delete";
    EXPECT_EQ(rowIds()[1], sentFor);
    harness.service().clearFaults();
    harness.service().releaseHeld();
    // Once the delete is released, the list leads with 9040.
    ASSERT_TRUE(waitFor([&] { return !loading() && !rowIds().empty() && rowIds().front() == 9040; }));
    EXPECT_EQ(rowIds(), favourites(kCollector, Kind::Playlist)) << "the row sent for gone, the new one first";
    // The total stays 4: the 4 before, less the row deleted, plus the new one.
    EXPECT_EQ(page->tableViewControl->totalCount, 4u);
}

// A favourite made again of an MV or a 澜单 the server lists beyond the pages
// read: the list leads with it, and the pages that follow list every
// favourite once, none skipped.
TEST_F(FavouriteScreensTest, AFavouriteMadeAgainBeyondThePagesReadHidesNoOther) {
    // A user with 45 favourite 澜单 as well.
    for (long long id = 9001; id <= 9045; ++id) harness.service().userStore().addFavourite(kTester, Kind::Playlist, id);
    for (const auto& c : kFavLists) {
        SCOPED_TRACE(c.kind);
        const long long uid = c.store == Kind::Mv ? kCollector : kTester;
        ShareMemCache::resetForTests();
        harness.service().clearRequests();
        const auto server = favourites(uid, c.store);
        ASSERT_EQ(server.size(), 45u);
        // Index 28 is on the second page, rows 20 to 39, so it lies beyond the first page read.
        const long long again = server[28];
        const auto reopen = [&] {
            // uid 0 keeps the login made at the start of each case, so the cache belongs to it.
            openKind(c.store, 0);
        };
        logIn(uid);
        reopen();
        ASSERT_TRUE(waitRows(20));
        // The favourite is made off the list, from the root screen.
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
        // Favoured again elsewhere (a link's player, say).
        const Value item = c.store == Kind::Mv ? harness.service().catalogue().mv(again)
                                               : harness.service().catalogue().playlist(again);
        auto fav = FavObj::initWithTheViewController(nav->topViewController(),
                                                     c.store == Kind::Mv ? FavObj::kMv : FavObj::kPlaylist);
        fav->favVideo(item);
        ASSERT_TRUE(waitText("您已经收藏成功"));
        // The service keeps the favourite made again where it was, so its list is unchanged.
        EXPECT_EQ(favourites(uid, c.store), server) << "the stand-in keeps it where it was";
        reopen();
        // 21 rows: the favourite made again in front of the 20 already read.
        ASSERT_TRUE(waitRows(21));
        EXPECT_EQ(rowIds().front(), again);
        // The page at offset 20 holds the same favourite again. The row count still reaches 40 and
        // 45, so the repeat is not kept twice.
        for (size_t listed : {40u, 45u}) {
            harness.advance(2);
            pullUp();
            ASSERT_TRUE(waitRows(listed));
        }
        std::vector<std::string> offsets;
        for (const auto& r : harness.service().requests(c.list)) offsets.push_back(r.field("offset"));
        EXPECT_EQ(offsets, (std::vector<std::string>{"0", "20", "40"}));
        const auto ids = rowIds();
        // Every favourite appears once, whatever position the repeat was taken from.
        EXPECT_EQ(std::set<long long>(ids.begin(), ids.end()), std::set<long long>(server.begin(), server.end()))
            << "every favourite, each once";
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

// Between the pages of a favourite list the user makes a new favourite, one
// made again that the service holds beyond the pages read, deletes it, or
// deletes another, while the service leads with a new favourite and keeps one
// made again where it was or moves it first. Paged to its end, the list holds
// every favourite the service holds, each once, under the service's total;
// each page starts within what was read and after the page before it.
TEST_F(FavouriteScreensTest, EveryFavouriteIsListedOnceWhateverTheUserChangesBetweenPages) {
    using Again = service::UserStore::FavAgain;
    // Each Step runs on the list shown, except the favour steps, which make the favourite from
    // another screen and then reopen the list.
    enum class Step { FavourNew, FavourAgain, DeleteIt, DeleteOther };
    using enum Step;
    struct Case {
        const char* what;
        std::vector<Step> beforeSecond, beforeThird;
    };
    const Case cases[] = {
        {"a new favourite", {FavourNew}, {}},
        {"a favourite again", {FavourAgain}, {}},
        {"a new favourite, paged, then deleted", {FavourNew}, {DeleteIt}},
        {"a favourite again, paged, then deleted", {FavourAgain}, {DeleteIt}},
        {"a new favourite deleted before the next page", {FavourNew, DeleteIt}, {}},
        {"a favourite again deleted before the next page", {FavourAgain, DeleteIt}, {}},
        {"another deleted", {DeleteOther}, {}},
        {"a new favourite, paged, then another deleted", {FavourNew}, {DeleteOther}},
        {"a favourite again, paged, then another deleted", {FavourAgain}, {DeleteOther}},
    };
    // The service either keeps a favourite made again in place or moves it to the front. Every
    // case runs under both orders.
    const std::pair<Again, const char*> orders[] = {{Again::KeptInPlace, "made again: kept in place"},
                                                    {Again::MovedFirst, "made again: moved first"}};
    auto& store = harness.service().userStore();
    for (const auto& c : kFavLists) {
        // MVs: the collector's 45 and MV 100048; 澜单: 44 of the catalogue's 45 and the last.
        const long long uid = c.store == Kind::Mv ? kCollector : kTester;
        const long long fresh = c.store == Kind::Mv ? 100048 : 9045;
        const auto item = [&](long long id) {
            return c.store == Kind::Mv ? harness.service().catalogue().mv(id) : harness.service().catalogue().playlist(id);
        };
        for (const auto& [order, orderName] : orders) {
            for (const Case& k : cases) {
                SCOPED_TRACE(std::string(c.kind) + ", " + orderName + ", " + k.what);
                // Each case starts from the service's initial favourites, with the cache and the
                // request log cleared.
                store.reset();
                if (c.store == Kind::Playlist)
                    for (long long id = 9001; id <= 9044; ++id) store.addFavourite(kTester, Kind::Playlist, id);
                store.setFavouriteAgain(order);
                ShareMemCache::resetForTests();
                harness.service().clearRequests();
                const auto start = favourites(uid, c.store);
                // At least 41 favourites guarantees that start[28] and start[5] exist and that the
                // list needs three pages.
                ASSERT_GE(start.size(), 41u);
                ASSERT_EQ(std::count(start.begin(), start.end(), fresh), 0);
                logIn(uid);
                openKind(c.store, 0);
                ASSERT_TRUE(waitRows(20));

                // Every case that deletes "it" favours something first, so made holds that
                // favourite's id when DeleteIt runs.
                long long made = 0;  // the favourite the case made
                const auto listOpen = [&] { return nav->topViewController() == page; };
                const auto run = [&](Step step) {
                    if (step == FavourNew || step == FavourAgain) {
                        // Made elsewhere (a link's player, say), the list opened again.
                        made = step == FavourNew ? fresh : start[28];
                        // When the list is on top it is popped, so the favourite is made from the
                        // root screen and not from the list.
                        if (listOpen()) {
                            nav->popToRootViewControllerAnimated(false);
                            harness.advance(1);
                        }
                        auto fav = FavObj::initWithTheViewController(
                            nav->topViewController(), c.store == Kind::Mv ? FavObj::kMv : FavObj::kPlaylist);
                        fav->favVideo(item(made));
                        ASSERT_TRUE(waitText("您已经收藏成功"));
                        // The clock moves past the confirmation before the list is opened again.
                        harness.advance(2);
                        openKind(c.store, 0);
                        ASSERT_TRUE(waitFor([&] { return !loading() && rows() > 0; }));
                        EXPECT_EQ(rowIds().front(), made) << "the favourite leads the list";
                        return;
                    }
                    ASSERT_TRUE(listOpen());
                    // DeleteOther removes start[5], a row on the first page that no case has
                    // favoured.
                    const long long gone = step == DeleteIt ? made : start[5];
                    const auto ids = rowIds();
                    const auto at = std::find(ids.begin(), ids.end(), gone);
                    ASSERT_NE(at, ids.end());
                    const size_t deletes = sent(c.del);
                    ASSERT_TRUE(Finger::tap(page->editButton));
                    // The row to delete is found by its place in the rows held, not by a fixed
                    // index.
                    ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(static_cast<int>(at - ids.begin()), 0)));
                    ASSERT_TRUE(harness.waitForServiceRequests(c.del, deletes + 1));
                    // The wait ends once the rows held drop by one and the HUD is gone.
                    ASSERT_TRUE(waitFor([&] { return rows() == ids.size() - 1 && !loading(); }));
                    // Edit mode takes the footer out of the table, so it is left here before the
                    // next pull checks the footer.
                    ASSERT_TRUE(Finger::tap(page->editButton));
                };
                // One pull-up, answered (with any page that follows it at once).
                const auto pull = [&] {
                    ASSERT_TRUE(footerInTable()) << "more to read";
                    harness.advance(2);
                    // The count before the pull, so the wait below needs exactly one new list
                    // request.
                    const size_t asked = sent(c.list);
                    pullUp();
                    ASSERT_TRUE(harness.waitForServiceRequests(c.list, asked + 1));
                    // A pull may be followed at once by another page request. The wait lasts until
                    // the page loader is idle.
                    ASSERT_TRUE(waitFor([&] { return page->pages().idle() && !loading(); }));
                };

                for (Step step : k.beforeSecond) ASSERT_NO_FATAL_FAILURE(run(step));
                ASSERT_NO_FATAL_FAILURE(pull());
                for (Step step : k.beforeThird) ASSERT_NO_FATAL_FAILURE(run(step));
                // After the second pull, up to four more pulls are made, for as long as the footer
                // is in the table.
                for (int pulls = 0; footerInTable() && pulls < 4; ++pulls) ASSERT_NO_FATAL_FAILURE(pull());
                EXPECT_FALSE(footerInTable()) << "the list ends";

                const auto server = favourites(uid, c.store);
                auto listed = rowIds();
                // The same count as the service plus the same sorted ids means each favourite is
                // listed once.
                EXPECT_EQ(listed.size(), server.size()) << "none twice, none missing";
                std::sort(listed.begin(), listed.end());
                auto held = server;
                std::sort(held.begin(), held.end());
                EXPECT_EQ(listed, held) << "every favourite the service holds";
                // The list's total, and below it the cache's, equal the service's count.
                EXPECT_EQ(page->tableViewControl->totalCount, server.size());
                const Value cached = c.store == Kind::Mv ? ShareMemCache::getInstance().favMvModuleCacheData()
                                                         : ShareMemCache::getInstance().favMusicListModuleCacheData();
                EXPECT_EQ(cached.longLongValue("totalCount"), static_cast<long long>(server.size()));
                std::vector<int> offsets;
                // Offsets are turned into numbers to compare their order.
                for (const auto& r : harness.service().requests(c.list)) offsets.push_back(std::stoi(r.field("offset")));
                // The list opened again shows the cached pages: one first page in all.
                ASSERT_GE(offsets.size(), 3u);
                // Three requests are the least that 41 or more favourites need at 20 a page. Four
                // allows one extra page.
                EXPECT_LE(offsets.size(), 4u) << "at most one page more than the favourites need";
                EXPECT_EQ(offsets[0], 0);
                for (size_t i = 1; i < offsets.size(); ++i) {
                    EXPECT_GT(offsets[i], offsets[i - 1]) << "each page after the one before";
                    // Each page starts after the one before and at most 20 later. For example, 0,
                    // 20, 40 passes, but 0, 20, 41 fails because 41 is more than 20 past 20.
                    EXPECT_LE(offsets[i], offsets[i - 1] + 20) << "none past what was read";
                }
                nav->popToRootViewControllerAnimated(false);
                harness.advance(1);
            }
        }
    }
}

// Twenty favourites made elsewhere (another device) lead the service's list
// between two pages: the next page brings only rows the list holds. That is
// no end: the same pull asks on at once, and the list ends where the
// service's does, each favourite listed once.
TEST_F(FavouriteScreensTest, APageOfOnlyRepeatsIsFollowedByTheNextAtOnce) {
    auto& store = harness.service().userStore();
    // kTester gets 25 favourite 澜单, so its first page leaves 5 more.
    for (long long id = 9001; id <= 9025; ++id) store.addFavourite(kTester, Kind::Playlist, id);
    for (const auto& c : kFavLists) {
        SCOPED_TRACE(c.kind);
        const long long uid = c.store == Kind::Mv ? kCollector : kTester;
        const auto before = favourites(uid, c.store);
        ShareMemCache::resetForTests();
        harness.service().clearRequests();
        logIn(uid);
        openKind(c.store, 0);
        ASSERT_TRUE(waitRows(20));
        const long long first = c.store == Kind::Mv ? 100101 : 9026;
        // Twenty new favourites become the service's newest. The page at offset 20 then returns
        // the 20 rows already shown.
        for (long long id = first; id < first + 20; ++id) store.addFavourite(uid, c.store, id);
        harness.advance(2);
        pullUp();
        // The pull must end with more than 20 rows, so the page of repeats leads straight to the
        // next.
        ASSERT_TRUE(waitFor([&] { return rows() > 20 && page->pages().idle() && !loading(); }))
            << "one pull brings rows";
        // At most three more pulls, for as long as the footer remains.
        for (int pulls = 0; footerInTable() && pulls < 3; ++pulls) {
            harness.advance(2);
            pullUp();
            ASSERT_TRUE(waitFor([&] { return page->pages().idle() && !loading(); }));
        }
        EXPECT_FALSE(footerInTable());
        // The rows are the favourites held before the new ones, once each and in the service's
        // former order.
        EXPECT_EQ(rowIds(), before) << "each once; those made elsewhere come with a pull-down";
        std::vector<std::string> offsets;
        for (const auto& r : harness.service().requests(c.list)) offsets.push_back(r.field("offset"));
        const std::vector<std::string> expected =
            c.store == Kind::Mv ? std::vector<std::string>{"0", "20", "40", "60"} : std::vector<std::string>{"0", "20", "40"};
        EXPECT_EQ(offsets, expected);
        // The total is the service's new count, including the 20 not listed.
        EXPECT_EQ(page->tableViewControl->totalCount, before.size() + 20);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

// Deleting every row shown while the server holds more: the list asks for
// the rest instead of saying there is none.
TEST_F(FavouriteScreensTest, DeletingEveryRowShownWhileTheServerHoldsMoreListsTheRest) {
    for (const auto& c : kFavLists) {
        SCOPED_TRACE(c.kind);
        const long long first = c.store == Kind::Mv ? 100001 : 9001;
        // 21 favourites, so one is left beyond the first page of 20. The first added is the oldest
        // and therefore listed last.
        for (long long id = first; id < first + 21; ++id) harness.service().userStore().addFavourite(kTester, c.store, id);
        openKind(c.store, kTester);
        ASSERT_TRUE(waitRows(20));
        ASSERT_TRUE(Finger::tap(page->editButton));
        // Nineteen deletes leave one row shown.
        for (size_t left = 19; left > 0; --left) {
            ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(0, 0)));
            ASSERT_TRUE(waitRows(left));
        }
        const size_t pages = sent(c.list);
        // Deleting the last row shown makes the list ask again from offset 0, which brings the one
        // that was beyond the first page.
        ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(0, 0)));
        ASSERT_TRUE(waitFor([&] { return rowIds() == std::vector<long long>{first}; })) << "the one left";
        EXPECT_EQ(sent(c.list), pages + 1);
        EXPECT_EQ(harness.service().lastRequest(c.list).field("offset"), "0");
        // The empty text never shows.
        EXPECT_EQ(ScreenReader::screenTextJoined().find(c.empty), std::string::npos);
        EXPECT_EQ(page->tableViewControl->totalCount, 1u);
        nav->popViewControllerAnimated(false);
        harness.advance(1);
    }
}

// A further page with no records under a total that says more ends the list.
TEST_F(FavouriteScreensTest, AnEmptyPageEndsTheList) {
    open<FavMVViewController>(kCollector);
    ASSERT_TRUE(waitRows(20));
    // Every later list reply is a page with no records, still claiming a total of 45.
    harness.service().setFault(kMvList, Fault::withBody(R"({"success":{"videos":[],"totalCount":45}})"));
    harness.advance(2);
    pullUp();
    // The first pull sends the offset-20 request.
    ASSERT_TRUE(harness.waitForServiceRequests(kMvList, 2));
    krmtest::settleNetwork(harness);
    // Two more pulls after the empty page.
    for (int pull = 0; pull < 2; ++pull) {
        harness.advance(2);
        pullUp();
    }
    // No third request within 0.5 s, so the empty page ended the list.
    EXPECT_FALSE(harness.waitForServiceRequests(kMvList, 3, 0.5)) << "one empty page, then nothing";
    // The 20 rows already held stay.
    EXPECT_EQ(rows(), 20u);
    EXPECT_FALSE(footerInTable());
}

// ---- Writes that outlive their screens ----

// A favourite made on a screen the user leaves while the stand-in holds it
// (the MV's detail page, the player): once the stand-in has applied it, the
// favourite MVs, their cached pages and the list opened again lead with it.
TEST_F(FavouriteScreensTest, AFavouriteWhoseScreenWentMeanwhileStillLeadsTheList) {
    struct Road {
        const char* what;
        // Opens the screen from the list's first row and favours `mv` there; answers its action.
        std::function<std::shared_ptr<ViewController>(FavMVViewController&, const Value& mv)> favour;
        std::function<void(const std::shared_ptr<ViewController>&)> leave;
    };
    const Road roads[] = {
        {"the detail page is left",
         [this](FavMVViewController& list, const Value& mv) -> std::shared_ptr<ViewController> {
             // The detail page is opened from row 0, and its own favMv favours the MV.
             list.didSelectRowAtIndexPath(IndexPath::make(0, 0));
             harness.advance(1);
             auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
             if (!detail) return nullptr;
             detail->favMv->favVideo(mv);
             return detail;
         },
         [this](const std::shared_ptr<ViewController>& screen) {
             ASSERT_TRUE(Finger::tap(std::static_pointer_cast<DetailMVViewController>(screen)->backButton()));
             harness.advance(1);
             ASSERT_EQ(nav->topViewController(), page);
         }},
        {"the player is closed",
         [this](FavMVViewController& list, const Value& mv) -> std::shared_ptr<ViewController> {
             // The player is presented from row 0, and its favMv favours the MV.
             list.playVideoCellRow(0);
             harness.advance(1);
             auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(list.presentedViewController());
             if (!player) return nullptr;
             player->favMv->favVideo(mv);
             return player;
         },
         [this](const std::shared_ptr<ViewController>& screen) {
             auto player = std::static_pointer_cast<KRMMoviePlayerViewController>(screen);
             // The player is closed through its video view's return button.
             player->clickBackButton(*player->videoView->returnBtn);
             harness.advance(1);
             ASSERT_FALSE(page->presentedViewController());
         }},
    };
    // Incremented before use, giving 100301 and then 100302, so each road makes a new favourite.
    long long id = 100300;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ShareMemCache::resetForTests();
        auto list = open<FavMVViewController>(kCollector);
        ASSERT_TRUE(waitRows(20));
        const unsigned total = list->tableViewControl->totalCount;
        const Value mv = Value::dict({{"id", ++id}, {"title", "新收藏"}});
        // The favourite request is held, so it is still on its way when the screen that sent it
        // goes.
        harness.service().setFault(FavObj::kMvPath, Fault::hold());
        const size_t before = sent(FavObj::kMvPath);
        auto screen = road.favour(*list, mv);
        ASSERT_TRUE(screen);
        ASSERT_TRUE(harness.waitForServiceRequests(FavObj::kMvPath, before + 1));
        ASSERT_TRUE(harness.waitForHeld());
        road.leave(screen);
        // The test drops its own reference. expired then shows that nothing else keeps the screen
        // alive while the request is held.
        std::weak_ptr<ViewController> gone = screen;
        screen.reset();
        harness.advance(1);
        ASSERT_TRUE(gone.expired()) << "the screen and its action are gone";
        harness.service().clearFaults();
        harness.service().releaseHeld();
        // The service puts the new favourite at the front once it is released.
        ASSERT_TRUE(waitFor([&] { return favourites(kCollector, Kind::Mv).front() == id; })) << "the stand-in applied it";
        EXPECT_TRUE(waitFor([&] { return !rowIds().empty() && rowIds().front() == id; })) << "the list leads with it";
        // The list and the cache both gain it, and the total grows by one.
        EXPECT_EQ(list->tableViewControl->totalCount, total + 1);
        const Value cached = ShareMemCache::getInstance().favMvModuleCacheData();
        EXPECT_EQ(cached.arrayValue("videos")[0].longLongValue("id"), id);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
        // uid 0 keeps the login, so the reopened list reads the cache that gained the row.
        open<FavMVViewController>(0);  // the same login: the cached pages are its own
        // 21 rows: the 20 cached plus the new favourite in front.
        ASSERT_TRUE(waitRows(21));
        EXPECT_EQ(rowIds().front(), id) << "the list opened again";
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

// A delete on a favourites list the user leaves while the stand-in holds it:
// the cached pages lose the row all the same, so the list opened again shows
// what the stand-in holds.
TEST_F(FavouriteScreensTest, ADeleteOutlivesTheListThatSentIt) {
    struct Case {
        const char* kind;
        Kind store;
        const char* path;
    } cases[] = {{"MVs", Kind::Mv, kMvDelete}, {"澜单", Kind::Playlist, kListDelete}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ShareMemCache::resetForTests();
        // The same login each time: the cached pages stay its own.
        auto reopen = [&] {
            openKind(c.store, 0);
            EXPECT_TRUE(waitFor([&] { return rows() > 0 && !loading(); }));
        };
        logIn(kCollector);
        reopen();
        const size_t shown = rows();
        const long long deleted = rowIds().front();
        // The delete is held while the list is left.
        harness.service().setFault(c.path, Fault::hold());
        ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(0, 0)));  // a swipe, outside edit mode
        ASSERT_TRUE(harness.waitForServiceRequests(c.path, 1));
        ASSERT_TRUE(harness.waitForHeld());
        // The list is left by its own back button while its delete is held.
        ASSERT_TRUE(Finger::tap(page->backButton()));
        harness.advance(1);
        std::weak_ptr<FavouriteListScreen> gone = page;
        // The fixture's own reference is dropped as well, so expired shows the list is gone.
        page.reset();
        ASSERT_TRUE(gone.expired()) << "the list is gone";
        harness.service().clearFaults();
        harness.service().releaseHeld();
        const auto onServer = [&] {
            const auto ids = favourites(kCollector, c.store);
            return std::find(ids.begin(), ids.end(), deleted) == ids.end();
        };
        // The service has removed the row once the delete is released.
        ASSERT_TRUE(waitFor(onServer)) << "the stand-in applied it";
        krmtest::settleNetwork(harness);  // its answer reached the client
        harness.advance(1);
        reopen();
        // The pages read so far, less the row: the server's list as far as they go.
        const auto ids = rowIds();
        EXPECT_EQ(std::find(ids.begin(), ids.end(), deleted), ids.end()) << "the list opened again";
        // One row fewer than shown before, and the rest are the service's leading rows.
        ASSERT_EQ(ids.size(), shown - 1);
        const auto server = favourites(kCollector, c.store);
        EXPECT_EQ(ids, std::vector<long long>(server.begin(), server.begin() + ids.size()));
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

// A favourite or a delete the stand-in applied whose answer is lost, until the
// client gives it up: the list shown and the list opened again hold what the
// stand-in holds, not what the cached pages had.
TEST_F(FavouriteScreensTest, AWriteWhoseAnswerIsLostLeavesNoCacheThatHidesIt) {
    struct Road {
        const char* what;
        Kind store;
        const char* path;
        // On the list shown; answers the id it favoured or deleted.
        std::function<long long()> write;
    };
    const auto deleteFirstRow = [this] {
        const long long id = rowIds().front();
        // A swipe outside edit mode deletes without the edit button.
        EXPECT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(0, 0)));  // a swipe, outside edit mode
        return id;
    };
    const Road roads[] = {
        {"a favourite made on the detail page", Kind::Mv, FavObj::kMvPath,
         [this] {
             std::static_pointer_cast<FavMVViewController>(page)->didSelectRowAtIndexPath(IndexPath::make(0, 0));
             harness.advance(1);
             auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
             EXPECT_TRUE(detail);
             // The favourite goes through the detail page's own favMv for an MV that is new to the
             // list.
             if (detail) detail->favMv->favVideo(Value::dict({{"id", 100301}, {"title", "新收藏"}}));
             return 100301LL;
         }},
        {"an MV deleted", Kind::Mv, kMvDelete, deleteFirstRow},
        {"a 澜单 deleted", Kind::Playlist, kListDelete, deleteFirstRow},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ShareMemCache::resetForTests();
        logIn(kCollector);
        // The same login each time: the cached pages stay its own.
        auto reopen = [&] {
            openKind(road.store, 0);
            EXPECT_TRUE(waitFor([&] { return rows() > 0 && !loading(); }));
        };
        const auto agreesWithTheServer = [&] {
            const auto server = favourites(kCollector, road.store);
            const auto ids = rowIds();
            return !ids.empty() && ids.size() <= server.size() &&
                   ids == std::vector<long long>(server.begin(), server.begin() + ids.size());
        };
        reopen();
        // Every send to the road's path is dropped until the faults are cleared, so the service
        // applies the write but its answer is lost.
        harness.service().setFault(road.path, Fault::drop());
        const long long id = road.write();
        ASSERT_TRUE(harness.waitForServiceRequests(road.path, 1));
        // settleNetwork lets the client give up and closeFailureMessages removes whatever it
        // showed, before the faults are cleared.
        krmtest::settleNetwork(harness);
        krmtest::closeFailureMessages(harness);
        harness.service().clearFaults();
        const auto server = favourites(kCollector, road.store);
        // Only the favourite road writes to the favourite path. The delete roads leave the id
        // absent from the service.
        const bool favoured = road.path == FavObj::kMvPath;
        ASSERT_EQ(std::find(server.begin(), server.end(), id) != server.end(), favoured) << "the stand-in applied it";
        // The favourite road ends on the detail page, which is popped to get back to the list.
        if (nav->topViewController() != page) nav->popViewControllerAnimated(false);
        harness.advance(1);
        // The list shown must become a leading part of the service's list.
        EXPECT_TRUE(waitFor(agreesWithTheServer)) << "the list shown";
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
        reopen();
        // The reopened list must hold no row the cache kept against the service.
        EXPECT_TRUE(agreesWithTheServer()) << "the list opened again";
        // Only the favourite road's id leads the reopened list.
        EXPECT_EQ(rowIds().front() == id, favoured);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

TEST_F(FavouriteScreensTest, APlaylistDeleteWhileLoggedOutPresentsTheLoginScreen) {
    auto screen = open<FavMVListViewController>(kCollector);
    ASSERT_TRUE(waitRows(4));
    ASSERT_TRUE(Finger::tap(page->editButton));
    // The stored login is removed after the list has loaded.
    UserAccountInfo::getInstance()->delStoreData();
    // Deleting while logged out presents the login screen in a navigation controller, sends no
    // delete and keeps the 4 rows.
    ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    harness.advance(1);
    auto presented = std::dynamic_pointer_cast<NavigationController>(page->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->topViewController()->className(), "LoginViewController");
    EXPECT_EQ(sent(kListDelete), 0u);
    EXPECT_EQ(rows(), 4u);
}

// ---- Rows and pictures ----

TEST_F(FavouriteScreensTest, APlaylistPicturePlaysItFromItsFirstMvOutsideWeChatAndEditMode) {
    struct Case {
        const char* what;
        bool weixin, editing, plays;
    } cases[] = {{"plain", false, false, true}, {"WeChat mode", true, false, false}, {"edit mode", false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = open<FavMVListViewController>(kCollector, c.weixin);
        ASSERT_TRUE(waitRows(4));
        // Edit mode is entered before the picture is tapped.
        if (c.editing) { ASSERT_TRUE(Finger::tap(page->editButton)); }
        auto cell = std::dynamic_pointer_cast<VideoListTableViewCell>(page->theTableView->cellForRowAtIndexPath(IndexPath::make(2, 0)));
        ASSERT_TRUE(cell);
        // The picture's tag is its row index, which is how the tap finds its 澜单.
        EXPECT_EQ(cell->listHeadImageView->tag(), 2);
        screen->clickCellImage(*cell->listHeadImageView);
        harness.advance(1);
        auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(page->presentedViewController());
        EXPECT_EQ(player != nullptr, c.plays);
        if (player) {
            // The player starts at the first MV, index 0, of the 澜单 in row 2.
            EXPECT_EQ(player->currentPlay(), 0);
            EXPECT_EQ(player->dataDict().longLongValue("id"), page->tableViewControl->dataAry[2].longLongValue("id"));
            // Dismissing the player triggers no reload, and isPull is false again afterwards.
            page->dismissModalViewControllerAnimated(false);
            EXPECT_FALSE(loading()) << "back from the player: no reload";
            EXPECT_FALSE(screen->isPull) << "only that one appearance is skipped";
            harness.advance(1);
        }
        // A picture whose row is gone does nothing.
        cell->listHeadImageView->setTag(99);
        screen->clickCellImage(*cell->listHeadImageView);
        harness.advance(1);
        EXPECT_FALSE(page->presentedViewController());
        nav->popViewControllerAnimated(false);
        // The window is dropped so that the next case's open builds a fresh window and stack.
        window->setHidden(true);
        window.reset();
    }
}

TEST_F(FavouriteScreensTest, ASecondPlaylistNeverShowsTheFirstOnesMvs) {
    auto screen = open<FavMVListViewController>(kCollector);
    ASSERT_TRUE(waitRows(4));
    auto shownIds = [&] {
        std::set<long long> ids;
        for (const auto& mv : screen->detailMusicList->tableViewControl->dataAry.items()) ids.insert(mv.longLongValue("id"));
        return ids;
    };
    // The expected MVs of a 澜单 are its videoIds that the catalogue holds an MV for. Ids with no MV
    // record are left out.
    auto fixtureIds = [&](long long listId) {
        std::set<long long> ids;
        for (const auto& id : harness.service().catalogue().playlist(listId).arrayValue("videoIds").items())
            if (!harness.service().catalogue().mv(id.longLongValue()).isNull()) ids.insert(id.longLongValue());
        return ids;
    };
    const long long firstId = page->tableViewControl->dataAry[0].longLongValue("id");
    const long long secondId = page->tableViewControl->dataAry[1].longLongValue("id");
    ASSERT_TRUE(screen->didSelectRowAtIndexPath(IndexPath::make(0, 0)));
    harness.advance(1);
    // The 澜单's detail list is one screen kept on the list screen and reused for every row.
    EXPECT_EQ(nav->topViewController(), screen->detailMusicList);
    ASSERT_TRUE(waitFor([&] { return shownIds() == fixtureIds(firstId); }));
    // Selecting row 1 while that detail screen is on top must not push it a second time. The stack
    // stays root, list and detail.
    screen->didSelectRowAtIndexPath(IndexPath::make(1, 0));
    harness.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "never pushed while on the stack";

    // The second 澜单's page is held: the first one's MVs must not show meanwhile.
    nav->popViewControllerAnimated(false);
    harness.advance(1);
    // The second 澜单's show reply is held, so the reused detail screen has not yet read its MVs.
    harness.service().setFault("playlist/show.json", Fault::hold());
    ASSERT_TRUE(screen->didSelectRowAtIndexPath(IndexPath::make(1, 0)));
    harness.advance(1);
    // While the reply is held the detail screen shows no MV at all, not even those of the first
    // 澜单.
    EXPECT_TRUE(shownIds().empty());
    harness.service().clearFaults();
    harness.service().releaseHeld();
    // Once released, it shows exactly the second 澜单's MVs.
    ASSERT_TRUE(waitFor([&] { return shownIds() == fixtureIds(secondId); }));
}

}  // namespace

namespace {

// Both lists, opened with the WeChat flag, run in turn.
TEST_F(FavouriteScreensTest, InWeChatModeTheListsAreReadOnly) {
    for (bool mvs : {true, false}) {
        SCOPED_TRACE(mvs ? "MVs" : "澜单");
        if (mvs) open<FavMVViewController>(kCollector, true);
        else open<FavMVListViewController>(kCollector, true);
        ASSERT_TRUE(waitFor([&] { return rows() > 0 && !loading(); }));
        // In WeChat mode there is no edit button and no right bar item.
        EXPECT_FALSE(page->editButton);
        EXPECT_FALSE(page->navigationItem()->rightBarButtonItem());
        // The row edit check answers false or gives no answer, so value_or(false) treats both as
        // not editable.
        EXPECT_FALSE(page->tableViewControl->canEditRowAtIndexPath(*page->theTableView, IndexPath::make(0, 0)).value_or(false));
        // A delete committed directly still sends no delete request to either path.
        page->tableViewCommitEditingTableViewStyle(*page->theTableView, TableViewCellEditingStyle::Delete, IndexPath::make(0, 0));
        harness.advance(1);
        EXPECT_EQ(sent(kMvDelete) + sent(kListDelete), 0u);
        if (auto screen = std::dynamic_pointer_cast<FavMVViewController>(page)) {
            // Only the MV screen plays rows, and in WeChat mode it presents no player.
            screen->playVideoCellRow(0);
            harness.advance(1);
            EXPECT_FALSE(page->presentedViewController()) << "no player from WeChat";
        }
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(FavouriteScreensTest, AServerErrorToAPageEndsThePullThatAskedAndKeepsTheRows) {
    open<FavMVViewController>(kCollector);
    ASSERT_TRUE(waitRows(20));
    // Only the offset-20 page gets a service error.
    harness.service().setFault(kMvList, Fault::errorReply(20500, "busy", "服务器正忙").once());
    pullUp();
    ASSERT_TRUE(waitText("服务器正忙"));
    // The failed pull ends its footer reload and keeps the 20 rows, in the list and in the cache.
    EXPECT_FALSE(page->tableViewControl->isFloorReloading());
    EXPECT_EQ(rows(), 20u);
    EXPECT_EQ(ShareMemCache::getInstance().favMvModuleCacheData().arrayValue("videos").size(), 20u);
    // After 3 s the next pull asks again from offset 20 and brings the page.
    harness.advance(3);
    pullUp();
    ASSERT_TRUE(waitRows(40));
    EXPECT_EQ(harness.service().lastRequest(kMvList).field("offset"), "20");
}

}  // namespace
