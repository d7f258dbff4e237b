// The chart tab and its period picker against the stand-in over real HTTP, on
// the manual clock.

#include <gtest/gtest.h>

#include <functional>

#include "account/BadgeUtil.h"
#include "base/Analytics.h"
#include "base/KeyedArchive.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/QVideoTableViewCell.h"
#include "catalogue/QViewController.h"
#include "core/ShareMemCache.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "AreaTabSteps.h"
#include "support/Harness.h"
#include "TabScreenTest.h"
#include "ui/DealErrorView.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIButton.h"
#include "uikit/ActionSheet.h"
#include "uikit/Finger.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

using namespace uikit;

namespace {

constexpr const char* kShow = "qchart/show.json";
constexpr const char* kPeriods = "qchart/period.json";
// The newest and the one before of the first area (内地, ML) in the fixture.
constexpr const char* kNewestML = "2013年 12期 (03.19 - 03.25)";
// kPreviousML is the period one step before kNewestML. Their datecodes, 201311 and 201312, are the
// ones the step tests read from the requests.
constexpr const char* kPreviousML = "2013年 11期 (03.12 - 03.18)";
// kNoNetwork is the text that the failed-step, failed-pick and offline tests wait for.
constexpr const char* kNoNetwork = "网络无连接,请刷新重试!";

class QViewControllerTest : public TabScreenTest<QViewController> {
public:
    // The chart screen in the third tab of a tab bar, the others plain screens.
    void open() { openInTab(2); }
    // Runs the loop until the period line reads the text and no loading view shows.
    bool waitLine(const std::string& line) {
        // Each turn moves the clock 100 ms. The label is checked for null first, because it may
        // not exist until the screen's view is built.
        return harness.runUntil([&] {
            harness.advance(0.1);
            return screen->currentDateLabel && screen->currentDateLabel->text() == line && !loadingShown();
        });
    }
    // This searches all joined screen text, so it matches a toast or an error view alike.
    bool waitText(const std::string& text) {
        return harness.runUntil([&] {
            harness.advance(0.1);
            return ScreenReader::screenTextJoined().find(text) != std::string::npos;
        });
    }
    bool waitIdle() {
        return harness.runUntil([&] {
            harness.advance(0.1);
            // The screen counts as idle when no loading view shows and either no data request
            // exists yet or the current one has finished.
            return !loadingShown() && (!screen->dataRequest->req() || screen->dataRequest->req()->isFinished());
        });
    }
    size_t sent(const char* path) { return harness.service().requestCount(path); }
    bool waitSent(const char* path, size_t count) { return harness.waitForServiceRequests(path, count); }
    service::LoggedRequest last(const char* path) { return harness.service().lastRequest(path); }

    bool loadingShown() { return area_tab::loadingShown(*screen); }
    void chooseArea(const std::string& name) { area_tab::chooseArea(harness, *screen, name); }
    std::string stripArea() { return area_tab::stripArea(*screen); }
    // Returns the last ActionSheet that ScreenReader lists, or null when no sheet is showing.
    std::shared_ptr<ActionSheet> sheet() {
        auto sheets = ScreenReader::viewsOfType<ActionSheet>();
        return sheets.empty() ? nullptr : sheets.back();
    }
    // A tap on the period line, then the period reply.
    bool openPicker() {
        // Counting from before means a picker opened several times waits for exactly one new
        // period request, then for the sheet to appear.
        const size_t before = sent(kPeriods);
        if (!Finger::tap(screen->currentDateLabel)) return false;
        return waitSent(kPeriods, before + 1) && harness.runUntil([&] {
                   harness.advance(0.1);
                   return sheet() != nullptr;
               });
    }
    // Turns the wheels as a finger does, then confirms.
    void pick(int yearRow, int periodRow) {
        // The year wheel (component 0) is turned before the period wheel (component 1), then "确定"
        // confirms. Period rows count down from the newest of that year.
        screen->pickerView->userSelectRow(yearRow, 0);
        screen->pickerView->userSelectRow(periodRow, 1);
        ASSERT_TRUE(Finger::tap(ScreenReader::viewWithText("确定")));
    }
    // The stored period entry of an area.
    static base::Value storedEntry(const std::string& area) {
        // Unarchives the dictionary stored under kPeriodsKey and takes the "QLIST_PERIODS_" + area
        // entry. An area with nothing stored reads as null, which the late-periods test polls for.
        base::Value stored = base::UserDefaults::standard().objectForKey(QViewController::kPeriodsKey);
        return base::KeyedArchive::unarchive(stored.dataValue()).dictValue("QLIST_PERIODS_" + area);
    }
    static std::vector<long long> codes(const base::Value& periods) {
        std::vector<long long> out;
        for (const auto& p : periods.items()) out.push_back(p.longLongValue("dateCode"));
        return out;
    }
    // A "qchart" push's data, as the push handler leaves it.
    static void storePush(const base::Value& data) {
        // The push data is archived under kPushDataKey, where the screen picks it up on a later
        // appearance or a new screen.
        base::UserDefaults::standard().setObject(QViewController::kPushDataKey,
                                                 base::Value::data(base::KeyedArchive::archive(data)));
    }
    static std::vector<std::string> events(const std::string& name) {
        // Collects the labels of the analytics "event" records with this name, in the order they
        // were recorded.
        std::vector<std::string> labels;
        for (const auto& r : base::Analytics::shared().recordsOfKind("event"))
            if (r.name == name) labels.push_back(r.label);
        return labels;
    }

};

TEST_F(QViewControllerTest, OpensOnTheNewestChartWithRankBadgesAndOneLineUnderTheStrip) {
    open();
    // The previous-period button stays invisible until the first chart arrives, and appears with
    // it.
    EXPECT_EQ(screen->leftButton->alpha(), 0);
    ASSERT_TRUE(waitLine(kNewestML));
    EXPECT_EQ(sent("qchart/get_qchart_areas.json"), 1u);
    EXPECT_EQ(last(kShow).field("area"), "ML");
    // The first chart request names only the area. With no datecode it asks for the newest period.
    EXPECT_FALSE(last(kShow).hasField("datecode"));
    EXPECT_TRUE(base::UserDefaults::standard().exists(QViewController::kAreaItemsKey));
    EXPECT_EQ(screen->leftButton->alpha(), 1);
    EXPECT_EQ(screen->textFlowView->alpha(), 1);
    EXPECT_TRUE(screen->leftButton->isEnabled());
    // The right button is disabled because the newest chart has no next period.
    EXPECT_FALSE(screen->rightButton->isEnabled());
    // The current area key joins the area and the datecode with "&", using 0 for the newest chart.
    EXPECT_EQ(ShareMemCache::getInstance().currentQListArea(), "ML&0");
    ASSERT_EQ(screen->tableViewControl->dataAry.size(), 20u);

    struct Case {
        int row;
        const char* badge;
        const char* rank;
        double below;  // the rank's centre below the badge's centre
    };
    // Rows 0 to 2 get their own top-three badges with the rank 4 points below the badge centre.
    // Later rows share one badge with the rank 2 points above; for example, row 10 shows "11".
    for (const Case c : {Case{0, "QList_Top1", "1", 4}, Case{1, "QList_Top2", "2", 4}, Case{2, "QList_Top3", "3", 4},
                         Case{3, "QList_TopN", "4", -2}, Case{10, "QList_TopN", "11", -2}}) {
        const IndexPath ip = IndexPath::make(c.row, 0);
        // Scrolling makes the cell exist, and the layout pass fixes the centres before they are
        // compared.
        screen->theTableView->scrollToRowAtIndexPath(ip, TableViewScrollPosition::Top, false);
        View::runLayoutPass();
        auto cell = std::dynamic_pointer_cast<QVideoTableViewCell>(screen->theTableView->cellForRowAtIndexPath(ip));
        ASSERT_TRUE(cell) << c.row;
        EXPECT_EQ(cell->topImgaeView->image()->name(), c.badge) << c.row;
        EXPECT_EQ(cell->topLabel->text(), c.rank);
        EXPECT_EQ(cell->topLabel->center().x, cell->topImgaeView->center().x);
        EXPECT_EQ(cell->topLabel->center().y, cell->topImgaeView->center().y + c.below) << c.row;
        EXPECT_EQ(cell->videoTitleLabel->text(), screen->tableViewControl->dataAry[static_cast<size_t>(c.row)].stringValue("title"));
    }

    // Every appearance shows the cached chart again, and the strip keeps one line under it.
    for (int i = 0; i < 3; ++i) {
        // Switching to tab 0 and back makes the screen appear again. Three round trips still leave
        // one chart request and one area request, because the chart comes from the cache.
        tabs->userSelectedIndex(0);
        tabs->userSelectedIndex(2);
        ASSERT_TRUE(waitLine(kNewestML));
    }
    EXPECT_EQ(sent(kShow), 1u);
    EXPECT_EQ(sent("qchart/get_qchart_areas.json"), 1u);
    int lines = 0;
    // Counts the horizontalLine image views directly under the screen's view; repeated appearances
    // must not add another.
    for (auto& v : screen->view()->subviews())
        if (auto image = std::dynamic_pointer_cast<ImageView>(v); image && image->image() && image->image()->name() == "horizontalLine")
            ++lines;
    EXPECT_EQ(lines, 1);
}

// What the period line, the buttons and the rows show for the chart the server sends.
TEST_F(QViewControllerTest, TheButtonsFollowTheNeighboursAndOddChartsShowEmpty) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    // A real video from the catalogue gives each body one row that parses.
    const std::string mv = harness.service().catalogue().mvsInArea("ML")[0].toJSON();
    struct Case {
        std::string body;
        bool previous, next;
        const char* line;
        size_t rows;
    };
    // Previous and next are enabled only by the positive values here, including the string "5".
    // The values 0, -1, null and "five" leave them off. Missing date texts render as "( - )", and
    // an empty object clears the line.
    const Case cases[] = {
        {R"({"videos":[)" + mv + R"(],"year":2013,"no":3,"beginDateText":"01.15","endDateText":"01.21","prevDateCode":0})",
         false, false, "2013年 3期 (01.15 - 01.21)", 1},
        {R"({"videos":[)" + mv + R"(],"year":2013,"no":3,"prevDateCode":-1,"nextDateCode":5})", false, true,
         "2013年 3期 ( - )", 1},
        {R"({"videos":[)" + mv + R"(],"year":2013,"no":3,"prevDateCode":"5","nextDateCode":"five"})", true, false,
         "2013年 3期 ( - )", 1},
        // An empty list updates the line and the buttons and scrolls nowhere.
        {R"({"videos":[],"year":2013,"no":1,"beginDateText":"01.01","endDateText":"01.07","prevDateCode":201252,"nextDateCode":201302})",
         true, true, "2013年 1期 (01.01 - 01.07)", 0},
        {R"({"videos":"none","year":"2012","no":"9","prevDateCode":null})", false, false, "2012年 9期 ( - )", 0},
        {R"({})", false, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const size_t before = sent(kShow);
        harness.service().setFault(kShow, service::Fault::withBody(c.body).once());
        // The loading view is shown and refreshNewestData called directly, the same pair the tests
        // use to stand for re-selecting the tab.
        screen->showLoadingView();
        screen->refreshNewestData();
        ASSERT_TRUE(waitSent(kShow, before + 1));
        // Waiting for idle ensures the reply has been applied before the line, buttons and rows
        // are read.
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(screen->currentDateLabel->text(), c.line);
        EXPECT_EQ(screen->leftButton->isEnabled(), c.previous);
        EXPECT_EQ(screen->rightButton->isEnabled(), c.next);
        EXPECT_EQ(screen->theTableView->numberOfRowsInSection(0), static_cast<int>(c.rows));
    }
}

TEST_F(QViewControllerTest, StepsAskTheServerEachTimeAndAFailedStepKeepsTheChartShown) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    ASSERT_TRUE(Finger::tap(screen->leftButton));
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(waitLine(kPreviousML));
    // A step to the previous period sends that period's datecode, 201311.
    EXPECT_EQ(last(kShow).field("datecode"), "201311");
    EXPECT_EQ(screen->currentDateCode(), 201311);
    // The area key now carries the step's datecode instead of 0.
    EXPECT_EQ(ShareMemCache::getInstance().currentQListArea(), "ML&201311");
    EXPECT_TRUE(screen->rightButton->isEnabled());

    // The next period was fetched before; it is asked for again.
    ASSERT_TRUE(Finger::tap(screen->rightButton));
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(waitLine(kNewestML));
    // That makes three chart requests: newest, previous, and the next asked again.
    EXPECT_EQ(sent(kShow), 3u);
    EXPECT_EQ(last(kShow).field("datecode"), "201312");
    EXPECT_EQ(screen->currentDateCode(), 201312);
    EXPECT_FALSE(screen->rightButton->isEnabled());

    ASSERT_TRUE(Finger::tap(screen->leftButton));
    ASSERT_TRUE(waitLine(kPreviousML));
    // From here on every chart request is dropped.
    harness.service().setFault(kShow, service::Fault::drop());
    ASSERT_TRUE(Finger::tap(screen->rightButton));
    ASSERT_TRUE(waitText(kNoNetwork));
    // Four requests came before this tap (newest, 201311, 201312, 201311). The failing step adds
    // four more, the tap plus three automatic retries, all asking for 201312.
    EXPECT_EQ(sent(kShow), 8u);
    auto steps = harness.service().requests(kShow);
    for (size_t i = 4; i < steps.size(); ++i) EXPECT_EQ(steps[i].field("datecode"), "201312") << i;
    EXPECT_FALSE(loadingShown());
    // The failed step keeps the previous line, datecode and twenty rows on screen.
    EXPECT_EQ(screen->currentDateLabel->text(), kPreviousML);
    EXPECT_EQ(screen->currentDateCode(), 201311);
    EXPECT_EQ(screen->tableViewControl->dataAry.size(), 20u);
    harness.service().clearFaults();
    harness.advance(3);  // the toast goes
}

// The datecode of a chart's key is the period last chosen: the newest chart
// of an area asked for after a step is filed under that step's datecode.
TEST_F(QViewControllerTest, AnAreaAfterAStepIsFiledUnderTheStepsDatecode) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    ASSERT_TRUE(Finger::tap(screen->leftButton));
    ASSERT_TRUE(waitLine(kPreviousML));
    // Switching to 港台 after the step asks for HT's newest chart, with no datecode.
    chooseArea("港台");
    ASSERT_TRUE(waitLine("2013年 8期 (02.19 - 02.25)"));
    EXPECT_EQ(last(kShow).field("area"), "HT");
    EXPECT_FALSE(last(kShow).hasField("datecode"));
    // Each area change records one event, labelled with the area's name.
    EXPECT_EQ(events("QChart_Area_Change"), std::vector<std::string>{"港台"});
    auto& cache = ShareMemCache::getInstance();
    // HT's newest chart is filed under HT&201311, the datecode last chosen in ML, and not under
    // HT&0.
    EXPECT_FALSE(cache.qListModuleCacheData("HT&201311").isNull());
    EXPECT_TRUE(cache.qListModuleCacheData("HT&0").isNull());
    EXPECT_EQ(stripArea(), "HT");
    const size_t before = sent(kShow);
    // Back in 内地 the previous ML chart comes from the cache, so no request is sent.
    chooseArea("内地");
    ASSERT_TRUE(waitLine(kPreviousML));
    EXPECT_EQ(sent(kShow), before);
    EXPECT_EQ(screen->areaTypeFlg(), "ML");
}

TEST_F(QViewControllerTest, ChoosingACachedAreaDropsAChartOnItsWay) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    chooseArea("港台");
    ASSERT_TRUE(waitLine("2013年 8期 (02.19 - 02.25)"));
    // Holding chart requests keeps the US request in flight until it is released.
    harness.service().setFault(kShow, service::Fault::hold());
    const size_t before = sent(kShow);
    chooseArea("欧美");
    ASSERT_TRUE(waitSent(kShow, before + 1));
    EXPECT_EQ(last(kShow).field("area"), "US");
    // 港台 is cached, so it shows at once. The US reply, released afterwards, is dropped instead of
    // replacing it.
    chooseArea("港台");
    harness.service().releaseHeld();
    harness.service().clearFaults();
    ASSERT_TRUE(waitLine("2013年 8期 (02.19 - 02.25)"));
    // Until the held request has been answered (to nobody, as it was dropped).
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return harness.service().inFlight() == 0 && screen->dataRequest->req()->isFinished();
    }));
    harness.advance(2);
    EXPECT_EQ(screen->areaTypeFlg(), "HT");
    EXPECT_EQ(stripArea(), "HT");
    EXPECT_EQ(screen->tableViewControl->dataAry[0].stringValue("area"), "HT");
    EXPECT_EQ(sent(kShow), before + 1) << "港台 came from the cache";
    // The dropped US reply is never cached.
    EXPECT_TRUE(ShareMemCache::getInstance().qListModuleCacheData("US&0").isNull());
    EXPECT_EQ(ShareMemCache::getInstance().currentQListArea(), "HT&0");
    EXPECT_FALSE(loadingShown());
}

TEST_F(QViewControllerTest, APushedChartIsShownAndFiledUnderItsOwnAreaWithOnlyItsOwnParameters) {
    auto& defaults = base::UserDefaults::standard();
    // The badge flag is set before opening so the test can check that the push clears it.
    defaults.setString(BadgeUtil::kQChartKey, "new");
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    harness.advance(1);
    // The ML chart object is kept so the test can check later that the push left it in place.
    const base::Value mlChart = ShareMemCache::getInstance().qListModuleCacheData("ML&0");
    // The push carries area, datecode, offset and a token. Only the area and datecode go out; the
    // offset is sent as 0 and the token is left off.
    defaults.setObject(QViewController::kPushDataKey,
                       base::Value::data(base::KeyedArchive::archive(
                           base::Value::dict({{"area", "HT"}, {"datecode", 201305}, {"offset", 99}, {"access_token", "x"}}))));
    tabs->userSelectedIndex(0);
    tabs->userSelectedIndex(2);
    ASSERT_TRUE(waitLine("2013年 5期 (01.29 - 02.04)"));
    auto request = last(kShow);
    EXPECT_EQ(request.field("area"), "HT");
    EXPECT_EQ(request.field("datecode"), "201305");
    EXPECT_EQ(request.field("offset"), "0") << "the pushed offset does not go out";
    EXPECT_FALSE(request.hasField("access_token"));
    harness.advance(1);
    EXPECT_EQ(stripArea(), "HT");
    EXPECT_EQ(screen->areaKey, "HT");
    // Handling the push removes both the push data and the badge key from the defaults.
    EXPECT_FALSE(defaults.exists(QViewController::kPushDataKey));
    EXPECT_FALSE(defaults.exists(BadgeUtil::kQChartKey));
    // The badge view is either gone or fully transparent.
    auto badge = window->viewWithTag(BadgeUtil::imageTag(QViewController::kBadgeSlot));
    EXPECT_TRUE(!badge || badge->alpha() == 0);
    auto& cache = ShareMemCache::getInstance();
    // The pushed chart is filed under its own area with 0, as HT&0, not under ML or under the
    // pushed datecode.
    EXPECT_EQ(cache.qListModuleCacheData("HT&0")["videos"][0].stringValue("area"), "HT");
    // ML&0 still holds the very same chart object.
    EXPECT_TRUE(cache.qListModuleCacheData("ML&0").sameObject(mlChart));
}

// A push waiting when a new screen appears is asked once, before the chart
// last shown; its answer ends it, whatever the answer.
TEST_F(QViewControllerTest, APushOnANewScreenIsAskedOnceWhateverTheAnswer) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    auto& defaults = base::UserDefaults::standard();

    // An area the chart knows: its chart, with the strip on it.
    storePush(base::Value::dict({{"area", "HT"}}));
    size_t before = sent(kShow);
    // open() builds a new screen. Its first appearance asks the waiting push once, in place of the
    // chart last shown.
    open();
    ASSERT_TRUE(waitLine("2013年 8期 (02.19 - 02.25)"));
    EXPECT_EQ(sent(kShow), before + 1);
    EXPECT_EQ(last(kShow).field("area"), "HT");
    EXPECT_FALSE(defaults.exists(QViewController::kPushDataKey));
    EXPECT_EQ(screen->areaTypeFlg(), "HT");
    harness.advance(1);
    EXPECT_EQ(stripArea(), "HT");

    // An area the server does not know: its answer is the error, and the push goes.
    storePush(base::Value::dict({{"area", "ZZ"}}));
    before = sent(kShow);
    open();
    // ZZ is unknown to the server, so the error text shows, and the push is removed all the same.
    ASSERT_TRUE(waitText("该地区暂无榜单"));
    EXPECT_EQ(sent(kShow), before + 1);
    EXPECT_EQ(last(kShow).field("area"), "ZZ");
    EXPECT_FALSE(defaults.exists(QViewController::kPushDataKey));
    // The next screen shows the chart last shown, from the cache, asking nothing.
    before = sent(kShow);
    // A third new screen shows HT, the chart last shown, from the cache without any request.
    open();
    ASSERT_TRUE(waitLine("2013年 8期 (02.19 - 02.25)"));
    EXPECT_EQ(sent(kShow), before);
    EXPECT_EQ(screen->areaKey, "HT");
}

// A push stored while the chart is on screen never replaces the user's choice
// of area; the next appearance asks the pushed chart, once.
TEST_F(QViewControllerTest, AWaitingPushNeverReplacesTheUsersChoiceOfArea) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    storePush(base::Value::dict({{"area", "ZZ"}}));  // an area the server does not know
    // Choosing an area while a push is waiting loads HT and leaves the push stored.
    chooseArea("港台");
    ASSERT_TRUE(waitLine("2013年 8期 (02.19 - 02.25)"));
    EXPECT_EQ(last(kShow).field("area"), "HT");
    EXPECT_EQ(screen->areaTypeFlg(), "HT");
    EXPECT_TRUE(base::UserDefaults::standard().exists(QViewController::kPushDataKey)) << "still waiting";
    harness.advance(1);

    // The next appearance asks it; its error leaves the chart shown.
    size_t before = sent(kShow);
    // The next appearance asks ZZ once. Its error leaves HT's chart, line and area as they were.
    tabs->userSelectedIndex(0);
    tabs->userSelectedIndex(2);
    ASSERT_TRUE(waitText("该地区暂无榜单"));
    EXPECT_EQ(sent(kShow), before + 1);
    EXPECT_EQ(last(kShow).field("area"), "ZZ");
    EXPECT_FALSE(base::UserDefaults::standard().exists(QViewController::kPushDataKey));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(screen->currentDateLabel->text(), "2013年 8期 (02.19 - 02.25)");
    EXPECT_EQ(screen->areaTypeFlg(), "HT");

    // From then on, appearances and areas are the user's.
    harness.advance(2);
    // From then on an appearance asks nothing pushed, and choosing 欧美 loads US.
    tabs->userSelectedIndex(0);
    tabs->userSelectedIndex(2);
    harness.advance(1);
    chooseArea("欧美");
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return screen->areaTypeFlg() == "US" && !loadingShown();
    }));
    EXPECT_EQ(last(kShow).field("area"), "US");
}

// A pick is refused only when it names the period on screen (its area and
// period): the period chosen last loads again after a reload of the newest
// one, and a datecode chosen in one area loads in another.
TEST_F(QViewControllerTest, APickLoadsEveryPeriodButTheOneOnScreen) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    ASSERT_TRUE(Finger::tap(screen->leftButton));
    ASSERT_TRUE(waitLine(kPreviousML));
    ASSERT_EQ(screen->currentDateCode(), 201311);
    // The re-selection of the tab: the newest period again.
    screen->showLoadingView();
    screen->refreshNewestData();
    ASSERT_TRUE(waitLine(kNewestML));
    ASSERT_TRUE(openPicker());
    size_t before = sent(kShow);
    // Row 1 of 2013 is period 11 (rows count down from 12). Although 201311 was the last period
    // chosen, the newest is on screen, so the pick loads it with one request.
    pick(0, 1);  // 2013, period 11
    ASSERT_TRUE(waitLine(kPreviousML));
    EXPECT_EQ(sent(kShow), before + 1);
    EXPECT_EQ(last(kShow).field("datecode"), "201311");

    // Period 5 here, then another area: its own period 5 loads.
    ASSERT_TRUE(openPicker());
    // Row 7 of 2013 is period 5, 12 minus 7.
    pick(0, 7);  // 2013, period 5
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return screen->currentDateCode() == 201305 && !loadingShown();
    }));
    // Switching to 港台 keeps currentDateCode at 201305 but shows HT's newest chart, period 8.
    chooseArea("港台");
    ASSERT_TRUE(waitLine("2013年 8期 (02.19 - 02.25)"));
    ASSERT_EQ(screen->currentDateCode(), 201305);
    ASSERT_TRUE(openPicker());
    before = sent(kShow);
    // HT's rows count down from 8, so row 3 is period 5. It is a different area from the 201305
    // chosen in ML, so the pick loads.
    pick(0, 3);  // 港台's 2013, period 5
    ASSERT_TRUE(waitLine("2013年 5期 (01.29 - 02.04)"));
    EXPECT_EQ(sent(kShow), before + 1);
    EXPECT_EQ(last(kShow).field("area"), "HT");
    EXPECT_EQ(screen->areaTypeFlg(), "HT");
}

TEST_F(QViewControllerTest, ANewScreenShowsTheLastChartOrAfterTheLibraryTheFirstAreasNewest) {
    struct Case {
        bool library;
        const char* line;
    };
    for (const Case c : {Case{false, "2013年 8期 (02.19 - 02.25)"}, Case{true, kNewestML}}) {
        SCOPED_TRACE(c.library);
        // Resetting the cache makes each case start with no chart stored.
        ShareMemCache::resetForTests();
        open();
        ASSERT_TRUE(waitLine(kNewestML));
        chooseArea("港台");
        ASSERT_TRUE(waitLine("2013年 8期 (02.19 - 02.25)"));
        if (c.library) {
            // The case with the library button tap is the one that later opens on ML's newest.
            ASSERT_TRUE(Finger::tap(std::shared_ptr<View>(screen->libraryButton())));
        }
        const size_t before = sent(kShow) + sent("qchart/get_qchart_areas.json");
        open();
        // At 50 ms the new screen's line is still empty, and 100 ms later it shows the chart. The
        // request count stays the same, because the chart comes from the cache.
        harness.drain();
        harness.advance(0.05);
        EXPECT_EQ(screen->currentDateLabel->text(), "");
        harness.advance(0.1);
        EXPECT_EQ(screen->currentDateLabel->text(), c.line);
        EXPECT_EQ(sent(kShow) + sent("qchart/get_qchart_areas.json"), before);
    }
}

// Off line a step, a tap on the period line or a change to an uncached area
// sends nothing, says so and keeps the chart (and the strip) as they were.
TEST_F(QViewControllerTest, OfflineActionsSendNothingAndKeepTheChart) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    harness.advance(1);
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    // Marking the network unreachable while the service stays reachable means any request the
    // screen did send would still be counted.
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    struct Case {
        const char* name;
        std::function<void(QViewControllerTest&)> act;
    };
    const Case cases[] = {
        {"previous period", [](QViewControllerTest& t) { ASSERT_TRUE(Finger::tap(t.screen->leftButton)); }},
        {"period line", [](QViewControllerTest& t) { ASSERT_TRUE(Finger::tap(t.screen->currentDateLabel)); }},
        {"uncached area", [](QViewControllerTest& t) { t.chooseArea("日本"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three API paths are summed, so a request on any of them fails the check.
        auto apiRequests = [&] { return sent(kShow) + sent(kPeriods) + sent("qchart/get_qchart_areas.json"); };
        const size_t before = apiRequests();
        c.act(*this);
        harness.advance(1);
        EXPECT_NE(ScreenReader::screenTextJoined().find(kNoNetwork), std::string::npos);
        EXPECT_EQ(apiRequests(), before);
        EXPECT_FALSE(loadingShown());
        EXPECT_FALSE(sheet());
        EXPECT_EQ(screen->currentDateLabel->text(), kNewestML);
        EXPECT_EQ(stripArea(), "ML");
        harness.advance(3);  // the toast goes
    }
}

TEST_F(QViewControllerTest, ThePeriodPickerStoresMergesAndLoadsThePeriodPicked) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    ASSERT_TRUE(openPicker());
    // Each tap on the period line records one Period_Click event.
    EXPECT_EQ(events("Period_Click").size(), 1u);
    EXPECT_EQ(last(kPeriods).field("area"), "ML");
    // The first period request has no datecode.
    EXPECT_FALSE(last(kPeriods).hasField("datecode"));
    base::Value entry = storedEntry("ML");
    // The stored entry holds 24 periods for the years 2013 and 2012, with the newest datecode
    // 201312.
    EXPECT_EQ(entry.longLongValue("dateCode"), 201312);
    EXPECT_EQ(entry.arrayValue("periods").size(), 24u);
    EXPECT_EQ(entry["years"], base::Value::array({2013, 2012}));
    // The sheet: the picker at the top, the buttons side by side, the period shown preselected.
    auto shown = sheet();
    // The sheet is 320x420 with the picker at (10, 10) and two 130x46 buttons side by side at y
    // 230, one at x 20 and one at x 170.
    EXPECT_EQ(shown->bounds().size, (Size{320, 420}));
    EXPECT_EQ(screen->pickerView->superviewRaw(), shown.get());
    EXPECT_EQ(screen->pickerView->frame().origin, (Point{10, 10}));
    EXPECT_EQ(ScreenReader::viewWithText("取消")->superview()->frame(), (Rect{20, 230, 130, 46}));
    EXPECT_EQ(ScreenReader::viewWithText("确定")->superview()->frame(), (Rect{170, 230, 130, 46}));
    EXPECT_EQ(screen->pickerView->titleForRow(0, 0), "2013");
    // The newest period is preselected at rows 0 and 0, with its title in this format.
    EXPECT_EQ(screen->pickerView->titleForRow(0, 1), "第12期 (03.19 - 03.25)");
    EXPECT_EQ(screen->pickerView->selectedRowInComponent(0), 0);
    EXPECT_EQ(screen->pickerView->selectedRowInComponent(1), 0);

    // "取消" does nothing.
    ASSERT_TRUE(Finger::tap(ScreenReader::viewWithText("取消")));
    harness.advance(1);
    EXPECT_FALSE(sheet());
    // Cancelling sends no chart request beyond the first.
    EXPECT_EQ(sent(kShow), 1u);

    // Nothing newer: the stored lists stay as they are.
    ASSERT_TRUE(openPicker());
    // The second open asks for periods from the stored datecode, and an unchanged reply leaves the
    // entry equal.
    EXPECT_EQ(last(kPeriods).field("datecode"), "201312");
    EXPECT_EQ(storedEntry("ML"), entry);
    ASSERT_TRUE(Finger::tap(ScreenReader::viewWithText("取消")));

    // Two periods published meanwhile go in front, newest first.
    harness.service().charts().publishNext("ML");
    harness.service().charts().publishNext("ML");
    ASSERT_TRUE(openPicker());
    EXPECT_EQ(last(kPeriods).field("datecode"), "201312");
    // The reply's two new periods go in front of the 24 held ones: 24 + 2 = 26, starting 201314,
    // 201313, 201312.
    const std::vector<long long> held = codes(screen->tempPeriodsArray);
    ASSERT_EQ(held.size(), 26u);
    EXPECT_EQ(std::vector<long long>(held.begin(), held.begin() + 4), (std::vector<long long>{201314, 201313, 201312, 201311}));
    EXPECT_EQ(codes(storedEntry("ML")["periods"]), codes(screen->tempPeriodsArray));
    EXPECT_EQ(storedEntry("ML").longLongValue("dateCode"), 201313) << "the first period of the reply";
    // The years list stays 2013 and 2012.
    EXPECT_EQ(screen->yearsArray, base::Value::array({2013, 2012}));

    // 2012, its third period.
    pick(1, 2);
    ASSERT_TRUE(waitLine("2012年 50期 (12.09 - 12.15)"));
    EXPECT_EQ(last(kShow).field("datecode"), "201250");
    EXPECT_EQ(screen->currentDateCode(), 201250);
    EXPECT_EQ(ShareMemCache::getInstance().currentQListArea(), "ML&201250");

    // Confirming the period already chosen sends nothing.
    ASSERT_TRUE(openPicker());
    // The picker reopens on the period chosen last, 2012 row 2.
    EXPECT_EQ(screen->pickerView->selectedRowInComponent(0), 1);
    EXPECT_EQ(screen->pickerView->selectedRowInComponent(1), 2);
    const size_t before = sent(kShow);
    ASSERT_TRUE(Finger::tap(ScreenReader::viewWithText("确定")));
    harness.advance(1);
    // Confirming the period on screen sends no chart request and shows no loading view.
    EXPECT_EQ(sent(kShow), before);
    EXPECT_FALSE(loadingShown());

    // Another area's periods are stored beside these, and both outlast a restart.
    chooseArea("港台");
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return screen->areaTypeFlg() == "HT" && !loadingShown();
    }));
    ASSERT_TRUE(openPicker());
    EXPECT_EQ(last(kPeriods).field("area"), "HT");
    EXPECT_FALSE(last(kPeriods).hasField("datecode"));
    auto& defaults = base::UserDefaults::standard();
    // Synchronizing and reloading the defaults stand for a restart; both areas' entries read back
    // afterwards.
    defaults.synchronize();
    defaults.reload(true);
    EXPECT_EQ(storedEntry("HT").arrayValue("periods").size(), 14u);
    // The reply to 201313 (the tap before) brought 201314 alone: the entry took its datecode.
    EXPECT_EQ(storedEntry("ML").longLongValue("dateCode"), 201314);
    EXPECT_EQ(storedEntry("ML").arrayValue("periods").size(), 26u);
}

TEST_F(QViewControllerTest, APickWhoseChartFailedCanBePickedAgain) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    ASSERT_TRUE(openPicker());
    // Every chart request is dropped for this pick.
    harness.service().setFault(kShow, service::Fault::drop());
    pick(0, 3);  // 2013, period 9
    ASSERT_TRUE(waitText(kNoNetwork));
    // Five requests in all: the first chart, then four for the pick, the pick itself plus three
    // retries.
    EXPECT_EQ(sent(kShow), 5u);
    EXPECT_EQ(last(kShow).field("datecode"), "201309");
    // The failed pick leaves currentDateCode at 0, so the same pick is not refused the next time.
    EXPECT_EQ(screen->currentDateCode(), 0);
    EXPECT_EQ(screen->currentDateLabel->text(), kNewestML);
    harness.service().clearFaults();
    harness.advance(3);
    ASSERT_TRUE(openPicker());
    pick(0, 3);
    ASSERT_TRUE(waitLine("2013年 9期 (02.26 - 03.04)"));
    EXPECT_EQ(screen->currentDateCode(), 201309);
}

// One retry counter serves the area list, the chart and the periods; each
// automatic retry of the periods reports the tap again.
TEST_F(QViewControllerTest, OneRetryCounterServesEveryRequest) {
    // The area list is dropped twice and every chart request is dropped.
    harness.service().setFault("qchart/get_qchart_areas.json", service::Fault::drop().count(2));
    harness.service().setFault(kShow, service::Fault::drop());
    open();
    ASSERT_TRUE(waitText("你的网络好像不给力"));
    harness.advance(1);
    EXPECT_EQ(sent("qchart/get_qchart_areas.json"), 3u);
    // The area list took three tries, using two retries, which left one retry for the chart.
    EXPECT_EQ(sent(kShow), 2u) << "two of the three retries were spent on the area list";
    EXPECT_FALSE(loadingShown());

    harness.service().clearFaults();
    screen->showLoadingView();
    screen->refreshNewestData();
    ASSERT_TRUE(waitLine(kNewestML));
    harness.service().setFault(kPeriods, service::Fault::drop());
    ASSERT_TRUE(Finger::tap(screen->currentDateLabel));
    ASSERT_TRUE(waitText("你的网络好像不给力"));
    // Four period requests go out, the tap plus three retries, each with its own Period_Click
    // event.
    EXPECT_EQ(sent(kPeriods), 4u);
    EXPECT_EQ(events("Period_Click").size(), 4u);
    EXPECT_FALSE(sheet());
    EXPECT_FALSE(loadingShown());
}

TEST_F(QViewControllerTest, PeriodsArrivingAfterTheUserLeftAreStoredWithoutASheet) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    // The period reply is held while the user leaves to tab 0.
    harness.service().setFault(kPeriods, service::Fault::hold());
    ASSERT_TRUE(Finger::tap(screen->currentDateLabel));
    ASSERT_TRUE(waitSent(kPeriods, 1));
    tabs->userSelectedIndex(0);
    harness.service().releaseHeld();
    // The released reply is still stored under ML.
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return !storedEntry("ML").isNull();
    }));
    harness.advance(1);
    // No sheet appears, because the screen was no longer showing when the periods arrived.
    EXPECT_FALSE(sheet());
}

// Whatever a period reply holds, the screen stands and other areas' periods stay.
TEST_F(QViewControllerTest, OddPeriodRepliesAndAnUnreadableStoreHurtNothing) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    // KR's entry is stored beside ML's to prove that odd replies never remove another area's
    // periods.
    const base::Value kr = base::Value::dict(
        {{"years", base::Value::array({2013})},
         {"periods", base::Value::array({base::Value::dict({{"year", 2013}, {"no", 4}, {"dateCode", 201304}})})},
         {"dateCode", 201304}});
    struct Case {
        const char* name;
        std::string stored;  // the archive's bytes, "" for the one holding KR's entry
        std::string body;    // the period reply, "" for the stand-in's own
        size_t periods;      // held afterwards
        bool sheet;
    };
    // The cases run in order, and the third depends on the second. An array that is not an array
    // holds nothing but still shows the sheet. Non-period entries are skipped, leaving one. A
    // non-JSON body keeps that one and shows no sheet. An unreadable archive is replaced with the
    // server's own 24.
    const Case cases[] = {
        {"periods not an array", "", R"({"years":[2013],"periods":"many"})", 0, true},
        {"entries that are not periods", "", R"({"years":"x","periods":[7,{"year":2013,"no":1,"dateCode":201301},null]})", 1, true},
        {"a body that is not JSON (what was held stays)", "", "<html>", 1, false},
        {"an unreadable store", "not an archive", "", 24, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = base::UserDefaults::standard();
        // Each case first writes the store, either KR's entry archived or raw bytes.
        defaults.setObject(QViewController::kPeriodsKey,
                           base::Value::data(c.stored.empty() ? base::KeyedArchive::archive(
                                                                    base::Value::dict({{"QLIST_PERIODS_KR", kr}}))
                                                              : c.stored));
        if (!c.body.empty()) harness.service().setFault(kPeriods, service::Fault::withBody(c.body).once());
        const size_t before = sent(kPeriods);
        ASSERT_TRUE(Finger::tap(screen->currentDateLabel));
        ASSERT_TRUE(waitSent(kPeriods, before + 1));
        ASSERT_TRUE(waitIdle());
        harness.advance(0.5);
        EXPECT_EQ(screen->tempPeriodsArray.size(), c.periods);
        EXPECT_EQ(sheet() != nullptr, c.sheet);
        if (c.stored.empty()) {
            EXPECT_EQ(storedEntry("KR"), kr);
        }
        if (c.sheet) {
            EXPECT_EQ(storedEntry("ML").arrayValue("periods").size(), c.periods);
        }
        // Cancelling the sheet, hiding the error view and moving the clock on let the next case
        // start with nothing shown.
        if (auto s = sheet()) Finger::tap(ScreenReader::viewWithText("取消"));
        screen->hideErrorView();
        harness.advance(1);
    }
}

TEST_F(QViewControllerTest, ARowOpensTheDetailPageAndAThumbnailPlays) {
    open();
    ASSERT_TRUE(waitLine(kNewestML));
    const base::Value second = screen->tableViewControl->dataAry[1];
    // Selecting row 1 pushes the detail page with that row's data object and a backType of 1.
    screen->theTableView->userSelectRow(IndexPath::make(1, 0));
    harness.advance(1.0);
    auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->detailViewDict().sameObject(second));
    EXPECT_EQ(detail->backType, 1);
    nav->popViewControllerAnimated(false);
    harness.advance(1.0);
    // Coming back from the detail page sends no new chart request.
    EXPECT_EQ(sent(kShow), 1u) << "back from the detail page, nothing is reloaded";
    // Playing row 2's thumbnail presents the player with that row's id.
    screen->playVideoCellRow(2);
    harness.advance(1.0);
    auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(screen->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->dataDict().longLongValue("id"), screen->tableViewControl->dataAry[2].longLongValue("id"));
    // Both analytics events are labelled "Q榜".
    EXPECT_EQ(events("To_MVDetail"), std::vector<std::string>{"Q榜"});
    EXPECT_EQ(events("Play_Movie"), std::vector<std::string>{"Q榜"});
}

}  // namespace
