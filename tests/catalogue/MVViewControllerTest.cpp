// The MV tab against the stand-in over real HTTP, on the manual clock.

#include <gtest/gtest.h>

#include <functional>

#include "base/Analytics.h"
#include "base/KeyedArchive.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/MVViewController.h"
#include "core/ShareMemCache.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "AreaTabSteps.h"
#include "support/Harness.h"
#include "TabScreenTest.h"
#include "ui/DealErrorView.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

using namespace uikit;

namespace {

// Exercises the MV tab, opened in the second tab of a tab bar, against the test service over real
// HTTP. Time moves only when the test advances the loop's clock. Helpers poll by stepping the
// clock 0.1 s at a time until a condition holds, so each wait lets replies arrive and still ends
// when the harness gives up. Tests put faults on the service (hold, drop, error reply, fixed body)
// before acting, then check the engine's rows, the area strip, the shared memory cache, stored
// defaults and request counts. Looping tests clear requests and the cache at the start of each
// pass and hide the window at its end, before the next pass opens the screen again.
class MVViewControllerTest : public TabScreenTest<MVViewController> {
public:
    // The MV screen in the second tab of a tab bar, the first tab a plain screen.
    void open() { openInTab(1); }
    // Runs the loop until the list holds `rows` rows (replies arrive over HTTP).
    bool waitRows(size_t rows) {
        // The condition first requires the engine to exist, because tableViewControl can be null
        // before the view loads. The count must be equal, not at least, so waiting for 20 fails if
        // 40 rows are already there.
        return harness.runUntil([&] {
            harness.advance(0.1);
            return screen->tableViewControl && screen->tableViewControl->dataAry.size() == rows;
        });
    }
    void advance(double seconds) { harness.advance(seconds); }
    // Until the stand-in has seen `count` list requests in all.
    bool waitListRequests(size_t count) { return harness.waitForServiceRequests("video/list.json", count); }
    // Counts every list request the service has recorded since its last clearRequests, whatever
    // its area or offset.
    size_t listRequests() { return harness.service().requestCount("video/list.json"); }

    // Areas are chosen by their shown names, and requests then carry codes; for example choosing
    // 港台 leads to a request with area HT.
    void chooseArea(const std::string& name) { area_tab::chooseArea(harness, *screen, name); }
    std::string stripArea() { return area_tab::stripArea(*screen); }
    void pullDown() {
        // Scrolling to the top first makes the 200-point downward drag (y 150 to 350, 0.25 s, 10
        // steps) read as a pull-down rather than a plain scroll.
        screen->theTableView->setContentOffset(Point{0, 0});
        Finger::drag({160, 150}, {160, 350}, 0.25, 10);
    }
    void pullUp() {
        auto& table = *screen->theTableView;
        // Puts the end of the content at the bottom of the frame; for example content 1400 high in
        // a frame 400 high gives offset 1000, so the upward drag pulls past the last row.
        table.setContentOffset(Point{0, table.contentSize().height - table.frame().size.height});
        Finger::drag({160, 400}, {160, 250}, 0.25, 10);
    }
    bool loadingShown() { return area_tab::loadingShown(*screen); }
    // Idle needs both reloading flags off and the content inset back to zero, so a pull that ended
    // in the engine but left the inset still fails.
    bool pullsIdle() {
        auto& engine = *screen->tableViewControl;
        return !engine.isHeadReloading() && !engine.isFloorReloading() &&
               screen->theTableView->contentInset() == EdgeInsets{};
    }
    // The area's cached list, as ids in order: its own MVs from the first, page after page.
    ::testing::AssertionResult cacheHoldsOwnPagesInOrder(const std::string& area) {
        // Compares the cached videos position by position with the catalogue's MVs for the area. A
        // cache holding another area's rows, a skipped page or a repeated page fails at the first
        // differing row. Only a prefix is checked, so a cache shorter than the catalogue passes,
        // and an empty videos array passes.
        base::Value videos = ShareMemCache::getInstance().mvModuleCacheData(area).arrayValue("videos");
        base::Value all = harness.service().catalogue().mvsInArea(area);
        for (size_t i = 0; i < videos.size(); ++i)
            if (i >= all.size() || videos[i].longLongValue("id") != all[i].longLongValue("id"))
                return ::testing::AssertionFailure() << area << " row " << i << " is MV " << videos[i].longLongValue("id");
        return ::testing::AssertionSuccess();
    }
};

// Covers the first launch: one areas request, then the first ML page at offset 0 and size 20, then
// paging and a return to a cached area.
TEST_F(MVViewControllerTest, LoadsAreasThenPagesAndReusesTheCache) {
    open();
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(harness.service().requestCount("video/get_mv_areas.json"), 1u);
    auto first = harness.service().lastRequest("video/list.json");
    EXPECT_EQ(first.field("offset"), "0");
    EXPECT_EQ(first.field("area"), "ML");
    EXPECT_EQ(first.field("size"), "20");
    // A non-null entry under kAreaItemsKey shows that the fetched areas were stored for later
    // opens.
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey(MVViewController::kAreaItemsKey).isNull());
    // The cells show the rows' titles.
    auto cell = std::dynamic_pointer_cast<VideoTableViewCell>(screen->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    ASSERT_TRUE(cell);
    // The cell's title label must match the first row's title in the engine's data.
    EXPECT_EQ(cell->videoTitleLabel->text(), screen->tableViewControl->dataAry[0].stringValue("title"));

    // A pull-up past the last row loads offset 20.
    auto& table = *screen->theTableView;
    table.setContentOffset(Point{0, table.contentSize().height - table.frame().size.height});
    Finger::drag({160, 400}, {160, 250}, 0.25, 10);
    ASSERT_TRUE(waitRows(40));
    EXPECT_EQ(harness.service().lastRequest("video/list.json").field("offset"), "20");
    // Each page is appended to the area's cache entry, so after two pages of 20 it holds 40.
    EXPECT_EQ(ShareMemCache::getInstance().mvModuleCacheData("ML").arrayValue("videos").size(), 40u);

    // Another area, then back: the cached 40 rows without a request.
    harness.advance(1.5);  // the list takes taps again a second after a pull
    chooseArea("港台");
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(harness.service().lastRequest("video/list.json").field("area"), "HT");
    // Taken after the HT page has come, so the return to ML can be checked to send no list
    // request.
    const size_t before = listRequests();
    chooseArea("内地");
    harness.advance(0.2);
    // 40 rows rather than 20 shows that ML's list came back from the cache with both pages, not as
    // a fresh first page.
    EXPECT_EQ(screen->tableViewControl->dataAry.size(), 40u);
    EXPECT_EQ(screen->areaTypeFlg(), "ML");
    EXPECT_EQ(listRequests(), before);
}

// While a page is held on the wire the user acts; then the page comes. Every
// reply ends the loading view and the pull that asked for it, is shown only as
// the list of its own area, and is cached under that area.
TEST_F(MVViewControllerTest, HeldPagesEndTheirLoadingAndPullsAndShowOnlyUnderTheirArea) {
    using Test = MVViewControllerTest;
    // With listFirst, ML's first page is already shown and only later list requests are held.
    // Without it, the very first list request is held.
    struct Case {
        const char* name;
        bool listFirst;  // 内地's first page is on screen before the hold
        std::function<void(Test&)> act;
        size_t rows;  // 内地's rows on screen at the end
    };
    // Every case expects the screen to end on ML, even though the swipes chose other areas while
    // replies were held. A pull-up's page appends, giving 40 rows; the other cases end with 20.
    const Case cases[] = {
        {"a swipe during the first page", false,
         [](Test& t) { t.chooseArea("港台"); }, 20},
        {"a swipe during a pull-up", true,
         [](Test& t) {
             t.pullUp();
             // Waits until the pull-up's request has reached the service (the second list request
             // in all), so the swipe happens while that reply is held.
             ASSERT_TRUE(t.waitListRequests(2));
             t.chooseArea("港台");
         },
         40},
        {"a swipe during a pull-down", true,
         [](Test& t) {
             t.pullDown();
             ASSERT_TRUE(t.waitListRequests(2));
             t.chooseArea("港台");
         },
         20},
        {"two quick swipes", true,
         [](Test& t) {
             t.chooseArea("港台");
             // The second choice comes only after the first swipe's request has reached the
             // service, so two requests are held at once.
             ASSERT_TRUE(t.waitListRequests(2));
             t.chooseArea("欧美");
         },
         20},
        {"a tab switch during a pull-up", true,
         [](Test& t) {
             t.pullUp();
             ASSERT_TRUE(t.waitListRequests(2));
             // Leaves for tab 0 and returns to tab 1 while the pull-up's reply is still held.
             t.tabs->userSelectedIndex(0);
             t.tabs->userSelectedIndex(1);
             t.advance(0.2);
         },
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing requests and the cache makes the waits for 1 or 2 requests count this pass
        // only, and lets the cache checks see only this pass's replies.
        harness.service().clearRequests();
        ShareMemCache::resetForTests();
        if (c.listFirst) {
            open();
            ASSERT_TRUE(waitRows(20));
            harness.advance(1.5);
            // Set after the first page has come, so only the requests made by the case's action
            // are held.
            harness.service().setFault("video/list.json", service::Fault::hold());
        } else {
            harness.service().setFault("video/list.json", service::Fault::hold());
            open();
            // Waiting for one request confirms the held first page is actually in flight before
            // the action runs.
            ASSERT_TRUE(waitListRequests(1));
        }
        c.act(*this);
        // Releasing sends the held replies. Clearing the faults afterwards lets later requests,
        // such as the checking pull-up, be answered normally.
        harness.service().releaseHeld();
        harness.service().clearFaults();
        // Steps until the screen's current data request reports finished, then allows 1.5 s more
        // for pulls and animations to end.
        ASSERT_TRUE(harness.runUntil([&] {
            harness.advance(0.1);
            return screen->dataRequest->req()->isFinished();
        }));
        harness.advance(1.5);

        EXPECT_FALSE(loadingShown());
        EXPECT_TRUE(pullsIdle());
        EXPECT_EQ(screen->areaKey, "ML");
        EXPECT_EQ(stripArea(), "ML");
        ASSERT_EQ(screen->tableViewControl->dataAry.size(), c.rows);
        // The first row must be ML's first MV, not one from the area the user swiped to.
        EXPECT_EQ(screen->tableViewControl->dataAry[0].longLongValue("id"),
                  harness.service().catalogue().mvsInArea("ML")[0].longLongValue("id"));
        for (const char* area : {"ML", "HT", "US"}) {
            EXPECT_TRUE(cacheHoldsOwnPagesInOrder(area));
        }
        // The ML cache size equals the rows on screen, so a held page cannot have been appended to
        // the cache without being shown, or shown without being cached.
        EXPECT_EQ(ShareMemCache::getInstance().mvModuleCacheData("ML").arrayValue("videos").size(), c.rows);
        EXPECT_EQ(ShareMemCache::getInstance().currentMvArea(), "ML");

        // The next pull-up asks for the next page of the list on screen.
        const size_t sent = listRequests();
        pullUp();
        ASSERT_TRUE(waitListRequests(sent + 1));
        auto next = harness.service().lastRequest("video/list.json");
        EXPECT_EQ(next.field("area"), "ML");
        // The offset equals the rows on screen; for example, after the pull-up case the request
        // asks from offset 40.
        EXPECT_EQ(next.field("offset"), std::to_string(c.rows));
        ASSERT_TRUE(waitRows(c.rows + 20));
        harness.advance(1.5);
        window->setHidden(true);
    }
}

// Choosing an area loads it, moves the strip, and records an analytics event named MV_Area_Change
// labelled with the shown name.
TEST_F(MVViewControllerTest, FirstChoiceOnTheStripLoadsItsArea) {
    open();
    ASSERT_TRUE(waitRows(20));
    chooseArea("港台");
    // The area key changes only after the loop runs, so the test steps until it reads HT.
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return screen->areaKey == "HT";
    }));
    EXPECT_EQ(harness.service().lastRequest("video/list.json").field("area"), "HT");
    EXPECT_EQ(stripArea(), "HT");
    EXPECT_EQ(screen->tableViewControl->dataAry[0].stringValue("area"), "HT");
    auto events = base::Analytics::shared().recordsOfKind("event");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "MV_Area_Change");
    EXPECT_EQ(events.back().label, "港台");
}

// A change of area that fails keeps the list on screen in charge: the strip
// turns back to it and the next pull-up asks for its next page.
TEST_F(MVViewControllerTest, AFailedChangeOfAreaTurnsTheStripBack) {
    // requestsForHT is how many list requests the failed change sends: one for an error reply, or
    // four for dropped transfers (the first try plus three retries).
    struct Case {
        const char* name;
        service::Fault fault;
        const char* shown;  // what the user is told
        size_t requestsForHT;
    };
    const Case cases[] = {
        {"server error", service::Fault::errorReply(20001, "busy", "服务器正忙"), "服务器正忙", 1},
        {"failed transfers, retried", service::Fault::drop(), "网络无连接,请刷新重试!", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.service().clearRequests();
        ShareMemCache::resetForTests();
        open();
        ASSERT_TRUE(waitRows(20));
        // The fault is set after ML's first page, so only the change to HT fails.
        harness.service().setFault("video/list.json", c.fault);
        chooseArea("港台");
        ASSERT_TRUE(harness.runUntil([&] {
            harness.advance(0.1);
            return ScreenReader::screenTextJoined().find(c.shown) != std::string::npos;
        }));
        harness.service().clearFaults();
        // After 2.5 s the count settles at 1 for ML plus the HT attempts; for example 1 + 4 = 5
        // with dropped transfers.
        harness.advance(2.5);
        EXPECT_EQ(listRequests(), 1 + c.requestsForHT);
        EXPECT_FALSE(loadingShown());
        EXPECT_TRUE(pullsIdle());
        EXPECT_EQ(screen->areaKey, "ML");
        EXPECT_EQ(stripArea(), "ML");
        EXPECT_EQ(screen->tableViewControl->dataAry.size(), 20u);
        // A failed change caches nothing under HT.
        EXPECT_TRUE(ShareMemCache::getInstance().mvModuleCacheData("HT").isNull());

        pullUp();
        ASSERT_TRUE(waitRows(40));
        auto next = harness.service().lastRequest("video/list.json");
        EXPECT_EQ(next.field("area"), "ML");
        EXPECT_EQ(next.field("offset"), "20");
        harness.advance(3);  // the toast goes
        window->setHidden(true);
    }
}

// With no rows yet, an error reply's message appears in the full-page error view.
TEST_F(MVViewControllerTest, AServerErrorWithoutRowsShowsItsMessageFullPage) {
    harness.service().setFault("video/list.json", service::Fault::errorReply(20001, "busy", "服务器正忙"));
    open();
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        // dealErrorView is checked for null before isHidden, since it may not exist until an error
        // is handled.
        return screen->dealErrorView() && !screen->dealErrorView()->isHidden();
    }));
    EXPECT_NE(ScreenReader::screenTextJoined().find("服务器正忙"), std::string::npos);
    EXPECT_FALSE(loadingShown());
}

// Off line a pull sends nothing: with rows the error display, without the
// full-page no-network view; the pull ends a second later.
TEST_F(MVViewControllerTest, OfflinePullsSendNothing) {
    // rows says whether the first page brought rows; head chooses a pull-down over a pull-up.
    struct Case {
        const char* name;
        bool rows;
        bool head;
        const char* shown;
    };
    const Case cases[] = {
        {"pull-down with rows", true, true, "网络无连接,请刷新重试!"},
        {"pull-up with rows", true, false, "网络无连接,请刷新重试!"},
        {"pull-down without rows", false, true, "你的网络好像不给力"},
        {"pull-up without rows", false, false, "你的网络好像不给力"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // once() gives only the first list request this empty body, so later requests get normal
        // replies.
        if (!c.rows)
            harness.service().setFault("video/list.json",
                                       service::Fault::withBody(R"({"videos":[],"totalCount":0})").once());
        open();
        ASSERT_TRUE(harness.runUntil([&] {
            harness.advance(0.1);
            // Steps until loading has ended and a request exists and has finished, that is, the
            // first page has been handled.
            return !loadingShown() && screen->dataRequest->req() && screen->dataRequest->req()->isFinished();
        }));
        ASSERT_EQ(screen->tableViewControl->dataAry.size(), c.rows ? 20u : 0u);
        harness.advance(1.5);
        // A request sent offline would still reach the stand-in, to be counted.
        harness.keepServiceReachableOffline();
        // Set after the first page, so only the pull under test runs offline.
        base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
        const size_t sent = listRequests();
        if (c.rows) {
            // A finger's pull; without rows the table offers none, so the list engine's call stands for it.
            c.head ? pullDown() : pullUp();
        } else {
            c.head ? screen->reloadHeadRefresh() : screen->reloadFloorRefresh();
        }
        harness.advance(0.1);
        // The message differs by case: with rows it is the error display's text, without rows it
        // is the full-page no-network view's text.
        EXPECT_NE(ScreenReader::screenTextJoined().find(c.shown), std::string::npos);
        if (c.rows) {
            // With rows, a finger's pull is still active 0.1 s in. Without rows there is no finger
            // pull whose state could be checked.
            EXPECT_FALSE(pullsIdle());
        }
        harness.advance(1.5);
        EXPECT_TRUE(pullsIdle());
        EXPECT_FALSE(loadingShown());
        // The request count is unchanged, so the offline pull sent nothing even though the service
        // stayed reachable.
        EXPECT_EQ(listRequests(), sent);
        // The network is restored and 3 s pass for the message to go before the window is hidden
        // and the cache reset for the next pass.
        base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
        harness.advance(3);
        window->setHidden(true);
        ShareMemCache::resetForTests();
    }
}

// Ages 100 s and 86399 s reuse the stored list: there is no areas request and the list request
// asks for US. Ages 86400 s and -3600 s (a time an hour ahead) fetch the areas again, and the list
// request then asks for ML.
TEST_F(MVViewControllerTest, StoredAreasLastADayAndAFutureTimeIsStale) {
    struct Case { double age; bool fetched; };
    for (const Case c : {Case{100, false}, Case{86399, false}, Case{86400, true}, Case{-3600, true}}) {
        // The stored list holds only US, so a list request for US shows the stored list was used.
        base::Value areas = base::Value::array({base::Value::dict({{"code", "US"}, {"name", "欧美"}})});
        base::UserDefaults::standard().setObject(
            MVViewController::kAreaItemsKey,
            base::Value::data(base::KeyedArchive::archive(base::Value::dict(
                {{"areaItems", areas}, {"time", base::Value::date(harness.loop().wallNow() - c.age)}}))));
        harness.service().clearRequests();
        ShareMemCache::resetForTests();
        open();
        // Streaming c.age names the failing case in the message.
        ASSERT_TRUE(waitRows(20)) << c.age;
        EXPECT_EQ(harness.service().requestCount("video/get_mv_areas.json"), c.fetched ? 1u : 0u) << c.age;
        EXPECT_EQ(harness.service().lastRequest("video/list.json").field("area"), c.fetched ? "ML" : "US") << c.age;
        window->setHidden(true);
    }
}

TEST_F(MVViewControllerTest, AnOversizedAreaCodeIsDroppedFromTheListAndFromTheStoredOne) {
    // One code of over 40 KB and one of 65 characters are both dropped; only ML, two characters
    // long, stays.
    const std::string huge = "token=" + std::string(40 * 1024, 'a');
    base::Value forged = base::Value::array({base::Value::dict({{"code", huge}, {"name", "x"}}),
                                             base::Value::dict({{"code", std::string(65, 'b')}, {"name", "y"}}),
                                             base::Value::dict({{"code", "ML"}, {"name", "内地"}})});
    // The areas reply carries all three entries, and the screen keeps one of them.
    harness.service().setFault("video/get_mv_areas.json", service::Fault::withBody(forged.toJSON()));
    open();
    ASSERT_TRUE(waitRows(20));
    ASSERT_EQ(screen->areaItems.size(), 1u);
    EXPECT_EQ(screen->areaItems[0].stringValue("code"), "ML");
    EXPECT_EQ(harness.service().lastRequest("video/list.json").field("area"), "ML");
    window->setHidden(true);

    // A list stored before holding such a code: the code is left out when it is read back.
    base::UserDefaults::standard().setObject(
        MVViewController::kAreaItemsKey,
        base::Value::data(base::KeyedArchive::archive(base::Value::dict(
            {{"areaItems", forged}, {"time", base::Value::date(harness.loop().wallNow() - 60)}}))));
    // The stored list is 60 s old, so it is fresh and no areas request is made. The oversized
    // codes are filtered as it is read, and the list request still asks for ML.
    harness.service().clearFaults();
    harness.service().clearRequests();
    ShareMemCache::resetForTests();
    open();
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(harness.service().requestCount("video/get_mv_areas.json"), 0u);
    EXPECT_EQ(harness.service().lastRequest("video/list.json").field("area"), "ML");
}

// An archived area code under kPushDataKey makes the first list request ask for KR. Both that key
// and PUSH_BADGE_VIDEO are removed from defaults once used.
TEST_F(MVViewControllerTest, PushedAreaIsLoadedFirstAndItsPushDataCleared) {
    auto& defaults = base::UserDefaults::standard();
    defaults.setObject(MVViewController::kPushDataKey, base::Value::data(base::KeyedArchive::archive("KR")));
    defaults.setObject("PUSH_BADGE_VIDEO", "1");
    open();
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(harness.service().lastRequest("video/list.json").field("area"), "KR");
    EXPECT_FALSE(defaults.exists(MVViewController::kPushDataKey));
    EXPECT_FALSE(defaults.exists("PUSH_BADGE_VIDEO"));
}

// Dropped transfers lead to four list requests (the first try and three retries), then the
// full-page network view.
TEST_F(MVViewControllerTest, DroppedPagesAreRetriedThenTheErrorViewShows) {
    harness.service().setFault("video/list.json", service::Fault::drop());
    open();
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return ScreenReader::screenTextJoined().find("你的网络好像不给力") != std::string::npos;
    }));
    EXPECT_EQ(listRequests(), 4u);
}

TEST_F(MVViewControllerTest, RowOpensTheDetailPageAndThumbnailPlays) {
    open();
    ASSERT_TRUE(waitRows(20));
    const std::string title = screen->tableViewControl->dataAry[1].stringValue("title");
    // Selecting row 1 pushes a DetailMVViewController whose dictionary carries that row's title.
    screen->theTableView->userSelectRow(IndexPath::make(1, 0));
    harness.advance(1.0);
    auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->detailViewDict().stringValue("title"), title);
    nav->popViewControllerAnimated(false);
    harness.advance(1.0);
    // Playing row 2 presents a player whose data is row 2's dictionary.
    screen->playVideoCellRow(2);
    harness.advance(1.0);
    auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(screen->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->dataDict().stringValue("title"), screen->tableViewControl->dataAry[2].stringValue("title"));
    // Out-of-range rows do nothing.
    screen->playVideoCellRow(99);
}

}  // namespace
