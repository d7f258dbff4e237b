// The playlists tab and the playlist page against the stand-in over real HTTP,
// on the manual clock.

#include <gtest/gtest.h>

#include "account/BadgeUtil.h"
#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/DetailMusicListViewController.h"
#include "catalogue/MusicListViewController.h"
#include "core/ImageManager.h"
#include "core/ImageObjectManager.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "sdk/WeChatClient.h"
#include "service/Fault.h"
#include "sharing/ShareUtil.h"
#include "support/SocialLinks.h"
#include "TabScreenTest.h"
#include "ui/DealErrorView.h"
#include "ui/VideoListTableViewCell.h"
#include "uikit/ActionSheet.h"
#include "uikit/Finger.h"
#include "ui/CustomNavigation.h"
#include "uikit/ScreenReader.h"

using namespace uikit;

namespace {

// Exercises the playlists tab, opened in the fourth tab, and the playlist page it reuses, against
// the test service over real HTTP on a clock the test advances. SetUp clears the shared memory
// cache and config, so each test starts with no cached lists or playlist records. Helpers step the
// clock in 0.1 s ticks until rows land, a request finishes, or the page shows a given playlist.
// page() returns the tab's own detailMusicList, and every row opens that same page. The tests
// cover list paging and caching, push reloads, failures and retries, thumbnail playback, the
// reused page's record handling, sharing, and back behaviour.
constexpr long long kEmptyPlaylist = 9044;
constexpr long long kThreeMvs = 9041;

class PlaylistsTest : public TabScreenTest<MusicListViewController> {
public:
    // Runs before each test opens anything, so a list cached by an earlier test cannot serve rows.
    void SetUp() override {
        ShareMemCache::resetForTests();
        ShareConfig::resetForTests();
    }
    void open() { openInTab(3); }
    bool waitRows(size_t rows) {
        return harness.runUntil([&] {
            harness.advance(0.1);
            return screen->tableViewControl && screen->tableViewControl->dataAry.size() == rows;
        });
    }
    size_t listRequests() { return harness.service().requestCount("playlist/list.json"); }
    size_t showRequests() { return harness.service().requestCount("playlist/show.json"); }
    void pullDown() {
        screen->theTableView->setContentOffset(Point{0, 0});
        Finger::drag({160, 150}, {160, 350}, 0.25, 10);
    }
    void pullUp() {
        auto& table = *screen->theTableView;
        table.setContentOffset(Point{0, table.contentSize().height - table.frame().size.height});
        Finger::drag({160, 400}, {160, 250}, 0.25, 10);
    }
    // Checks only the engine's two reloading flags, not the table inset.
    bool pullsIdle() {
        auto& engine = *screen->tableViewControl;
        return !engine.isHeadReloading() && !engine.isFloorReloading();
    }
    // Lets every request on its way come back, and the pulls and animations end.
    void settle() {
        // If the screen has no request yet, this returns at once and then waits 1.5 s. Two calls
        // in a row cover a retry that starts a new request after the first one finishes.
        harness.runUntil([&] {
            harness.advance(0.1);
            return !screen->dataRequest->req() || screen->dataRequest->req()->isFinished();
        });
        harness.advance(1.5);
    }
    std::shared_ptr<DetailMusicListViewController> page() { return screen->detailMusicList; }
    // Opens the row's playlist page, as a finger does, and waits for its MVs.
    void openRow(int row) {
        // Calls the engine's row selection directly rather than dragging a finger on the table.
        screen->tableViewControl->didSelectRowAtIndexPath(*screen->theTableView, IndexPath::make(row, 0));
        harness.advance(1.0);
    }
    // The page shows a playlist once its view is loaded, its list has rows, and its title equals
    // the catalogue title at index id - 9001; for example 9003 maps to index 2.
    bool pageShows(long long id) {
        return harness.runUntil([&] {
            harness.advance(0.1);
            auto p = page();
            return p->isViewLoaded() && !p->tableViewControl->dataAry.empty() &&
                   p->titleLabel->text() == harness.service().catalogue().playlists()[static_cast<size_t>(id - 9001)].stringValue("title");
        });
    }
    void back() {
        // The back handler takes a sender; a throwaway button serves.
        Button dummy;
        page()->clickBackButton(dummy);
        harness.advance(1.0);
    }
    base::Value playlist(long long id) {
        for (const auto& p : harness.service().catalogue().playlists().items())
            if (p.longLongValue("id") == id) return p;
        // An id not in the catalogue yields a default-constructed Value.
        return {};
    }
};

}  // namespace

TEST_F(PlaylistsTest, PagesComeFromTheServerOnceAndFromTheCacheAfter) {
    open();
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(harness.service().lastRequest("playlist/list.json").field("offset"), "0");
    auto cell = std::dynamic_pointer_cast<VideoListTableViewCell>(screen->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->listTitleLabel->text(), playlist(9001).stringValue("title"));
    harness.advance(1.5);
    pullUp();
    ASSERT_TRUE(waitRows(40));
    EXPECT_EQ(harness.service().lastRequest("playlist/list.json").field("offset"), "20");
    // Two pages of 20 make 40 entries under playLists in the shared cache.
    EXPECT_EQ(ShareMemCache::getInstance().musicListModuleCacheData().arrayValue("playLists").size(), 40u);
    settle();

    // A new instance shows the 40 cached rows 0.1 s later and asks for nothing.
    const size_t sent = listRequests();
    open();
    harness.advance(0.05);
    // At 0.05 s the cached rows are not yet shown. By 0.15 s all 40 are, since they appear 0.1 s
    // after opening.
    EXPECT_TRUE(screen->tableViewControl->dataAry.empty());
    harness.advance(0.1);
    EXPECT_EQ(screen->tableViewControl->dataAry.size(), 40u);
    EXPECT_EQ(listRequests(), sent);
    // A pull-up continues from the cached rows and appends to the cache.
    harness.advance(1.5);
    // The cache keeps the paging position: the pull-up asks from offset 40, and the 5 rows that
    // come make 45.
    pullUp();
    ASSERT_TRUE(waitRows(45));
    EXPECT_EQ(harness.service().lastRequest("playlist/list.json").field("offset"), "40");
    EXPECT_EQ(ShareMemCache::getInstance().musicListModuleCacheData().arrayValue("playLists").size(), 45u);
}

TEST_F(PlaylistsTest, APushedPlaylistReloadsTheFirstPageAndClearsTheMarkerAndTheBadge) {
    open();
    ASSERT_TRUE(waitRows(20));
    settle();
    auto& ud = base::UserDefaults::standard();
    // An archived marker under kPushDataKey together with a badge entry signals a pushed playlist
    // update.
    ud.setObject(MusicListViewController::kPushDataKey,
                 base::Value::data(base::KeyedArchive::archive(base::Value("PUSH_DATA_MVLIST"))));
    ud.setObject(BadgeUtil::kMvListKey, std::string("new"));
    const size_t sent = listRequests();
    // Leaving the tab and coming back makes the screen read the marker and send a new first-page
    // request at offset 0.
    tabs->userSelectedIndex(0);
    tabs->userSelectedIndex(3);
    ASSERT_TRUE(harness.waitForServiceRequests("playlist/list.json", sent + 1));
    EXPECT_EQ(harness.service().lastRequest("playlist/list.json").field("offset"), "0");
    settle();
    EXPECT_FALSE(ud.exists(MusicListViewController::kPushDataKey));
    EXPECT_FALSE(ud.exists(BadgeUtil::kMvListKey));
}

// Server errors and failed transfers end the pull and tell the user, by whether rows are shown.
TEST_F(PlaylistsTest, FailuresEndThePullAndAreToldByWhetherRowsAreShown) {
    // With no rows on screen, the error reply's message appears as screen text.
    harness.service().setFault("playlist/list.json", service::Fault::errorReply(20001, "broken", "服务器忙"));
    open();
    settle();
    EXPECT_NE(ScreenReader::screenTextJoined().find("服务器忙"), std::string::npos);
    harness.service().clearFaults();

    // After the fault is cleared, refreshViewData loads the first page normally.
    screen->refreshViewData();
    ASSERT_TRUE(waitRows(20));
    settle();
    harness.service().setFault("playlist/list.json", service::Fault::errorReply(20001, "broken", "服务器忙"));
    pullDown();
    settle();
    EXPECT_TRUE(pullsIdle());  // the user can pull again
    EXPECT_EQ(screen->tableViewControl->dataAry.size(), 20u);

    // Dropped transfers: three automatic retries, then the rows stay and the pull ends.
    harness.advance(3.0);  // the error display goes
    harness.service().setFault("playlist/list.json", service::Fault::drop());
    const size_t sent = listRequests();
    pullDown();
    // Steps 0.2 s until at least four requests have gone, then checks for exactly four: one try
    // and three retries.
    harness.runUntil([&] {
        harness.advance(0.2);
        return listRequests() >= sent + 4;
    });
    EXPECT_EQ(listRequests(), sent + 4);
    // Two settles give any fifth request time to appear; the count stays at four and the 20 rows
    // stay.
    settle();
    settle();
    EXPECT_TRUE(pullsIdle());
    EXPECT_EQ(listRequests(), sent + 4);
    EXPECT_EQ(screen->tableViewControl->dataAry.size(), 20u);
}

TEST_F(PlaylistsTest, AThumbnailPlaysTheWholePlaylistAndBackSendsNothing) {
    open();
    ASSERT_TRUE(waitRows(20));
    settle();
    auto cell = std::dynamic_pointer_cast<VideoListTableViewCell>(screen->theTableView->cellForRowAtIndexPath(IndexPath::make(1, 0)));
    ASSERT_TRUE(cell);
    // The row is read from the image view's tag, so the cell at row 1 plays its playlist.
    screen->clickCellImage(*cell->listHeadImageView);
    harness.advance(1.0);
    auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(screen->presentedViewController());
    ASSERT_TRUE(player);
    // playType 1 and currentPlay 0: the player starts at the first MV.
    EXPECT_EQ(player->playType(), 1);
    EXPECT_EQ(player->currentPlay(), 0);
    const size_t sent = listRequests();
    // Dismissing the player sends no list request and leaves the 20 rows as they were.
    player->dismissViewController(false);
    harness.advance(1.0);
    EXPECT_EQ(listRequests(), sent);
    EXPECT_EQ(screen->tableViewControl->dataAry.size(), 20u);

    // A thumbnail whose tag names no row plays nothing.
    cell->listHeadImageView->setTag(99);
    screen->clickCellImage(*cell->listHeadImageView);
    harness.advance(1.0);
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(PlaylistsTest, TheReusedPageShowsOnlyThePlaylistItWasGiven) {
    open();
    ASSERT_TRUE(waitRows(20));
    settle();
    openRow(0);
    ASSERT_EQ(nav->topViewController(), page());
    ASSERT_TRUE(pageShows(9001));
    // A second tap while the page is on the stack pushes nothing.
    openRow(1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    const size_t rowsOfA = playlist(9001).arrayValue("videoIds").size();
    // One row for each of the playlist's videoIds plus one trailing row.
    EXPECT_EQ(page()->theTableView->numberOfRowsInSection(0), static_cast<int>(rowsOfA) + 1);
    // The opener's row is completed with the record.
    EXPECT_TRUE(screen->tableViewControl->dataAry[0].has("videoSize"));
    back();
    EXPECT_EQ(nav->topViewController(), screen);

    // B: its reply held, A's page is emptied at once.
    harness.service().setFault("playlist/show.json", service::Fault::hold());
    openRow(1);
    EXPECT_EQ(page()->titleLabel->text(), "");
    EXPECT_TRUE(page()->tableViewControl->dataAry.empty());
    harness.service().releaseHeld();
    harness.service().clearFaults();
    ASSERT_TRUE(pageShows(9002));
    // After release the page's own dictionary carries B's id, 9002.
    EXPECT_EQ(page()->detailViewDict().longLongValue("id"), 9002);
}

// A cached record is shown 0.1 s after the page appears; a page emptied for
// another playlist within that time never shows it, nor completes the new
// playlist's row with it.
TEST_F(PlaylistsTest, AStaleDelayedRecordNeverLandsOnTheNextPlaylist) {
    open();
    ASSERT_TRUE(waitRows(20));
    settle();
    openRow(0);
    ASSERT_TRUE(pageShows(9001));
    // After these two visits, 9001 and 9002 have both been fetched once.
    back();
    openRow(1);
    ASSERT_TRUE(pageShows(9002));
    back();
    // A is cached: its display is 0.1 s away when the user goes back and opens C.
    screen->tableViewControl->didSelectRowAtIndexPath(*screen->theTableView, IndexPath::make(0, 0));
    harness.advance(0.05);
    Button dummy;
    page()->clickBackButton(dummy);
    harness.advance(0.5);
    // C's show reply is held, so at 1 s the page could only hold content from A's pending record.
    // The checks find it empty, and C's row has no videoSize taken from A.
    harness.service().setFault("playlist/show.json", service::Fault::hold());
    screen->tableViewControl->didSelectRowAtIndexPath(*screen->theTableView, IndexPath::make(2, 0));
    harness.advance(1.0);
    EXPECT_EQ(page()->titleLabel->text(), "");
    EXPECT_TRUE(page()->tableViewControl->dataAry.empty());
    EXPECT_EQ(screen->tableViewControl->dataAry[2].stringValue("videoSize"), "");
    harness.service().releaseHeld();
    harness.service().clearFaults();
    ASSERT_TRUE(pageShows(9003));
    // A's record stays cached, and after release C's record is cached under 9003 with C's own
    // title.
    EXPECT_TRUE(ShareMemCache::getInstance().detailInfoVideoListId(9001).isDict());
    EXPECT_EQ(ShareMemCache::getInstance().detailInfoVideoListId(9003).stringValue("title"), playlist(9003).stringValue("title"));
}

TEST_F(PlaylistsTest, AnMvPageKeepsTheListAndThePlayerReloadsItFromTheCache) {
    open();
    ASSERT_TRUE(waitRows(20));
    settle();
    openRow(0);
    ASSERT_TRUE(pageShows(9001));
    const size_t shows = showRequests();
    // Row 0 of the playlist page opens a DetailMVViewController on top of the page.
    page()->tableViewControl->didSelectRowAtIndexPath(*page()->theTableView, IndexPath::make(0, 0));
    harness.advance(1.0);
    auto mvPage = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(mvPage);
    nav->popViewControllerAnimated(false);
    harness.advance(0.5);
    // Back from the MV page keeps the page's list and sends no show request.
    EXPECT_FALSE(page()->tableViewControl->dataAry.empty());
    EXPECT_EQ(showRequests(), shows);

    // The play button plays from the first MV; back from the player reloads from the cache.
    page()->clickPlayListButton();
    harness.advance(1.0);
    auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(nav->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->playType(), 1);
    EXPECT_EQ(player->currentPlay(), 0);
    // Once the player is dismissed the list is empty at 0.05 s and refilled by 0.15 s from the
    // cache, with no show request.
    player->dismissViewController(false);
    harness.advance(0.05);
    EXPECT_TRUE(page()->tableViewControl->dataAry.empty());
    harness.advance(0.1);
    EXPECT_FALSE(page()->tableViewControl->dataAry.empty());
    EXPECT_EQ(showRequests(), shows);
    // A thumbnail plays from its row.
    page()->playVideoCellRow(2);
    harness.advance(1.0);
    player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(page()->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->currentPlay(), 2);
    player->dismissViewController(false);
    harness.advance(0.5);
}

TEST_F(PlaylistsTest, AnEmptyPlaylistShowsNoTrailingRowNoPlayButtonAndNoBar) {
    struct Case {
        long long id;
        int rows;
        bool withBar;
    };
    const Case cases[] = {{kEmptyPlaylist, 0, false}, {kThreeMvs, 4, true}};
    open();
    ASSERT_TRUE(waitRows(20));
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The page is given only an id and pushed with the flip, so title, rows and bar come from
        // its own request.
        page()->setDetailViewDict(base::Value::dict({{"id", c.id}}));
        CustomNavigation::pushViewController(*nav, page(), ViewAnimationTransition::FlipFromLeft);
        harness.runUntil([&] {
            harness.advance(0.1);
            return !page()->titleLabel->text().empty();
        });
        EXPECT_EQ(page()->titleLabel->text(), playlist(c.id).stringValue("title"));
        // The count label leaves out the trailing row: 4 rows show 3, and an empty playlist shows
        // 0.
        EXPECT_EQ(page()->videoCountLabel->text(), std::to_string(c.rows ? c.rows - 1 : 0));
        EXPECT_EQ(page()->theTableView->numberOfRowsInSection(0), c.rows);
        if (c.rows) {
            auto ip = IndexPath::make(c.rows - 1, 0);
            // The trailing row is 59 points high.
            EXPECT_EQ(page()->tableViewControl->heightForRowAtIndexPath(*page()->theTableView, ip), 59.0);
        }
        EXPECT_EQ(page()->playListButton->isHidden(), !c.withBar);
        EXPECT_EQ(page()->bottomBar->alpha(), c.withBar ? 1.0 : 0.0);
        // The bar and its buttons lie inside the window.
        const Rect screen{0, 0, 320, 480};
        EXPECT_TRUE(screen.contains(page()->bottomBar->frameInWindow())) << page()->bottomBar->frameInWindow().maxY();
        for (const auto& button : page()->bottomBar->subviews()) {
            EXPECT_TRUE(screen.contains(button->frameInWindow()));
        }
        back();
    }
}

TEST_F(PlaylistsTest, SharingAndWeChatCarryThePlaylistsValues) {
    open();
    ASSERT_TRUE(waitRows(20));
    settle();
    openRow(2);
    ASSERT_TRUE(pageShows(9003));
    // Without a description the share says where it came from.
    base::Value shared = page()->detailViewDict();  // the same dictionary
    // Editing this dictionary changes what the page shares.
    shared.remove("description");
    krmtest::linkSocialNetwork(harness, ShareUtil::kRenren);
    // Button 3 opens one action sheet for choosing a network; choosing Renren posts through the
    // service's social log.
    page()->bottomButtonTouched(3);
    auto sheets = ScreenReader::viewsOfClass("UIActionSheet");
    ASSERT_EQ(sheets.size(), 1u);
    auto sheet = std::dynamic_pointer_cast<ActionSheet>(sheets.front());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "分享澜单到");
    page()->clickedButtonAtIndex(*sheet, ShareUtil::kRenren);
    ASSERT_TRUE(harness.runUntil([&] { return !harness.service().social().log().empty(); }));
    std::string url;
    const auto social = harness.service().social().log();
    for (const auto& [k, v] : social.back().fields)
        if (k == "url") url = v;
    // The shared URL is the web site followed by playlist/ and the id, here 9003.
    EXPECT_EQ(url, ShareConfig::webSite() + "playlist/9003");

    // Sina's composer opens with the playlist's text.
    krmtest::linkSocialNetwork(harness, ShareUtil::kSina);
    page()->clickedButtonAtIndex(*sheet, ShareUtil::kSina);
    harness.advance(0.5);
    EXPECT_NE(ScreenReader::screenTextJoined().find("观看澜单《" + playlist(9003).stringValue("title") + "》"), std::string::npos)
        << ScreenReader::screenTextJoined();
    auto& weixin = sdk::WeChatClient::shared();
    weixin.registerApp(ShareConfig::weixinAppId());
    const size_t sent = weixin.sent().size();
    // A null description makes the message carry the default text checked below.
    shared.set("description", base::Value());
    // A thumbnail slow to come (one no row has loaded) is not waited for ...
    const std::string picturePath = "/img/mv/100300.png";
    const std::string thumbnail = krmtest::Harness::url(krmtest::kImageHost, picturePath);
    // The thumbnail points at a picture no row has loaded, and its reply is held.
    shared.set("thumbnailPic", thumbnail);
    harness.service().setFault(picturePath, service::Fault::hold());
    page()->bottomButtonTouched(4);
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return weixin.sent().size() == sent + 1;
    }));
    const auto& message = weixin.sent().back().message;
    EXPECT_EQ(message.videoUrl, ShareConfig::apiBasePlain() + "weixin/playlist?pid=9003&isXue=1");
    EXPECT_EQ(message.description, "由澜声坊iPhone客户端分享");
    EXPECT_EQ(message.title, playlist(9003).stringValue("title"));
    // The message went without waiting for the held picture.
    EXPECT_FALSE(message.thumbnail.has_value());
    // ... and one that comes in time goes with the message.
    harness.service().clearFaults();
    harness.service().releaseHeld();
    // Waits until the released picture is in the image manager's memory cache, so the next send
    // finds it at once.
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return ImageManager::getInstance().managerObj()->memoryCache().get(thumbnail) != nullptr;
    }));
    page()->bottomButtonTouched(4);
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return weixin.sent().size() == sent + 2;
    }));
    EXPECT_TRUE(weixin.sent().back().message.thumbnail.has_value());
}

TEST_F(PlaylistsTest, BackTypes) {
    open();
    ASSERT_TRUE(waitRows(20));
    settle();
    auto& weixin = sdk::WeChatClient::shared();
    struct Case {
        int backType;
        bool weixinLaunch;
        bool dismissed;
        bool answersWeixin;
    };
    // Back type 2 dismisses the modal, and so does 4 when not launched from WeChat. Type 4 after a
    // WeChat launch keeps the modal and sends one WeChat message.
    const Case cases[] = {{2, false, true, false}, {4, false, true, false}, {4, true, false, true}};
    for (const Case& c : cases) {
        // Traces as backType * 10 + weixinLaunch, e.g. 41 for type 4 after a WeChat launch.
        SCOPED_TRACE(c.backType * 10 + c.weixinLaunch);
        auto modal = std::make_shared<DetailMusicListViewController>();
        modal->setDetailViewDict(base::Value::dict({{"id", 9001}}));
        modal->backType = c.backType;
        ShareConfig::getInstance().isWeixinLaunch = c.weixinLaunch;
        // The page is presented modally inside its own navigation controller over the tab bar.
        tabs->presentModalViewController(std::make_shared<NavigationController>(modal), false);
        harness.advance(0.5);
        const size_t sent = weixin.sent().size();
        Button dummy;
        modal->clickBackButton(dummy);
        harness.advance(1.0);
        EXPECT_EQ(!tabs->presentedViewController(), c.dismissed);
        EXPECT_EQ(weixin.sent().size(), sent + (c.answersWeixin ? 1 : 0));
        // Dismisses a modal that stayed, so the next case presents onto a clear tab bar.
        if (tabs->presentedViewController()) tabs->dismissViewController(false);
        harness.advance(0.5);
    }
    // Back type 0 pops with the flip.
    openRow(0);
    back();
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(PlaylistsTest, APlaylistWithoutAPositiveIdIsShownButNeverCached) {
    open();
    ASSERT_TRUE(waitRows(20));
    settle();
    // Id 0 is not positive: the page still loads it, but no record is cached under 0.
    page()->setDetailViewDict(base::Value::dict({{"id", 0}}));
    CustomNavigation::pushViewController(*nav, page(), ViewAnimationTransition::FlipFromLeft);
    harness.runUntil([&] {
        harness.advance(0.1);
        return !page()->dataRequest->req() || page()->dataRequest->req()->isFinished();
    });
    harness.advance(0.5);
    EXPECT_TRUE(ShareMemCache::getInstance().detailInfoVideoListId(0).isNull());
}
