// The MV tab against the stand-in over real HTTP, on the manual clock.

#include <gtest/gtest.h>

#include "base/KeyedArchive.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/MVViewController.h"
#include "core/ShareMemCache.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "support/Harness.h"
#include "ui/DealErrorView.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/Window.h"

using namespace uikit;

namespace {

class MVViewControllerTest : public krmtest::HarnessTest {
protected:
    void TearDown() override {
        if (window) window->setHidden(true);
        Finger::reset();
        ShareMemCache::resetForTests();
    }
    void open() {
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        screen = std::make_shared<MVViewController>();
        nav = std::make_shared<NavigationController>(screen);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    // Runs the loop until the list holds `rows` rows (replies arrive over HTTP).
    bool waitRows(size_t rows) {
        return harness.runUntil([&] {
            harness.advance(0.1);
            return screen->tableViewControl && screen->tableViewControl->dataAry.size() == rows;
        });
    }
    // The strip's callbacks for a user's swipe (the first end after building only arms the strip).
    void swipeTo(int index) {
        screen->textFlowViewDidScrollingEndText(*screen->textFlowView, "", index);
        screen->textFlowViewDidScrollingBeginText(*screen->textFlowView, "", index);
        screen->textFlowViewDidScrollingEndText(*screen->textFlowView, "", index);
    }
    size_t listRequests() { return harness.service().requestCount("video/list.json"); }
    std::shared_ptr<Window> window;
    std::shared_ptr<MVViewController> screen;
    std::shared_ptr<NavigationController> nav;
};

TEST_F(MVViewControllerTest, LoadsAreasThenPagesAndReusesTheCache) {
    open();
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(harness.service().requestCount("video/get_mv_areas.json"), 1u);
    auto first = harness.service().lastRequest("video/list.json");
    EXPECT_EQ(first.field("offset"), "0");
    EXPECT_EQ(first.field("area"), "ML");
    EXPECT_EQ(first.field("size"), "20");
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey(MVViewController::kAreaItemsKey).isNull());
    // The cells show the rows' titles.
    auto cell = std::dynamic_pointer_cast<VideoTableViewCell>(screen->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->videoTitleLabel->text(), screen->tableViewControl->dataAry[0].stringValue("title"));

    // A pull-up past the last row loads offset 20.
    auto& table = *screen->theTableView;
    table.setContentOffset(Point{0, table.contentSize().height - table.frame().size.height});
    Finger::drag({160, 400}, {160, 250}, 0.25, 10);
    ASSERT_TRUE(waitRows(40));
    EXPECT_EQ(harness.service().lastRequest("video/list.json").field("offset"), "20");
    EXPECT_EQ(ShareMemCache::getInstance().mvModuleCacheData("ML").arrayValue("videos").size(), 40u);

    // Another area, then back: the cached 40 rows without a request.
    swipeTo(1);
    harness.advance(1.0);
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(harness.service().lastRequest("video/list.json").field("area"), "HT");
    const size_t before = listRequests();
    swipeTo(0);
    harness.advance(0.2);
    EXPECT_EQ(screen->tableViewControl->dataAry.size(), 40u);
    EXPECT_EQ(screen->areaTypeFlg(), "ML");
    EXPECT_EQ(listRequests(), before);
}

TEST_F(MVViewControllerTest, StoredAreasLastADayAndAFutureTimeIsStale) {
    struct Case { double age; bool fetched; };
    for (const Case c : {Case{100, false}, Case{86399, false}, Case{86400, true}, Case{-3600, true}}) {
        base::Value areas = base::Value::array({base::Value::dict({{"code", "US"}, {"name", "欧美"}})});
        base::UserDefaults::standard().setObject(
            MVViewController::kAreaItemsKey,
            base::Value::data(base::KeyedArchive::archive(base::Value::dict(
                {{"areaItems", areas}, {"time", base::Value::date(harness.loop().wallNow() - c.age)}}))));
        harness.service().clearRequests();
        ShareMemCache::resetForTests();
        open();
        ASSERT_TRUE(waitRows(20)) << c.age;
        EXPECT_EQ(harness.service().requestCount("video/get_mv_areas.json"), c.fetched ? 1u : 0u) << c.age;
        EXPECT_EQ(harness.service().lastRequest("video/list.json").field("area"), c.fetched ? "ML" : "US") << c.age;
        window->setHidden(true);
    }
}

TEST_F(MVViewControllerTest, AnOversizedAreaCodeIsDroppedFromTheListAndFromTheStoredOne) {
    const std::string huge = "token=" + std::string(40 * 1024, 'a');
    base::Value forged = base::Value::array({base::Value::dict({{"code", huge}, {"name", "x"}}),
                                             base::Value::dict({{"code", std::string(65, 'b')}, {"name", "y"}}),
                                             base::Value::dict({{"code", "ML"}, {"name", "内地"}})});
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
    harness.service().clearFaults();
    harness.service().clearRequests();
    ShareMemCache::resetForTests();
    open();
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(harness.service().requestCount("video/get_mv_areas.json"), 0u);
    EXPECT_EQ(harness.service().lastRequest("video/list.json").field("area"), "ML");
}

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
    screen->theTableView->userSelectRow(IndexPath::make(1, 0));
    harness.advance(1.0);
    auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->detailViewDict().stringValue("title"), title);
    nav->popViewControllerAnimated(false);
    harness.advance(1.0);
    screen->playVideoCellRow(2);
    harness.advance(1.0);
    auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(screen->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->dataDict().stringValue("title"), screen->tableViewControl->dataAry[2].stringValue("title"));
    // Out-of-range rows do nothing.
    screen->playVideoCellRow(99);
}

}  // namespace
