// The artist finder against the stand-in over real HTTP, on the manual clock:
// the filter picker and the request values it stands for, the rows and their
// subscribe buttons, and failed or refused pages.

#include <gtest/gtest.h>

#include "base/Bundle.h"
#include "catalogue/AddSubscriptionViewController.h"
#include "catalogue/AddSubscriptionViewCell.h"
#include "catalogue/DetailArtistViewController.h"
#include "catalogue/SearchViewController.h"
#include "core/UserAccountInfo.h"
#include "support/Harness.h"
#include "ui/DealErrorView.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIButton.h"
#include "uikit/ActionSheet.h"
#include "uikit/Finger.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/ScreenReader.h"
#include "uikit/Window.h"
#include "krm_paths.h"

using namespace uikit;
using base::Value;
using service::Fault;

namespace {

// The search request path whose requests sent() counts and last() inspects.
constexpr const char* kSearch = "search/artist.json";
// The user id that open() logs in as; subscriptions are looked up in the service's user store
// under it.
constexpr long long kNobody = 1004;

class AddSubscriptionViewControllerTest : public krmtest::HarnessTest {
public:
    // Undoes the shared state that tests change: hides the window, clears injected faults, resets
    // Finger, and points the bundle back at the real resources, which the last test moves.
    void TearDown() override {
        if (window) window->setHidden(true);
        harness.service().clearFaults();
        Finger::reset();
        base::Bundle::setResourcesDir(KRM_RESOURCES_DIR);
    }
    // Logs in with a fresh token, builds a 320x480 window under a navigation controller and pushes
    // the page without animation. With settle set, it waits until exactly one search is sent and
    // finished and the loading view is gone.
    void open(bool settle = true) {
        const std::string token = harness.service().accounts().issueToken(kNobody);
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            Value::dict({{"access_token", token}, {"user", Value::dict({{"uid", kNobody}})}}));
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        page = std::make_shared<AddSubscriptionViewController>();
        nav->pushViewController(page, false);
        if (settle) {
            ASSERT_TRUE(settled(1));
        }
    }
    bool waitFor(const std::function<bool()>& done) {
        // Each round moves the manual clock 50 ms, so timers and animations fire while runUntil
        // waits.
        return harness.runUntil([&] {
            harness.advance(0.05);
            return done();
        });
    }
    bool loading() {
        auto hud = page->loadingView();
        // The loading view counts only while attached, not hidden and not faded out.
        return hud && !hud->isHidden() && hud->alpha() > 0;
    }
    bool settled(size_t n) {
        // The count must equal n exactly, so an extra or missing request keeps this from ever
        // being true.
        return waitFor([&] { return sent() == n && page->dataRequest->req()->isFinished() && !loading(); });
    }
    size_t sent() { return harness.service().requestCount(kSearch); }
    size_t rows() { return page->tableViewControl->dataAry.size(); }
    service::LoggedRequest last() { return harness.service().lastRequest(kSearch); }
    // The error view counts as shown only while it is attached directly to the page's view.
    bool errorViewShown() { return page->dealErrorView() && page->dealErrorView()->superview() == page->view(); }
    bool shows(const std::string& text) { return ScreenReader::screenTextJoined().find(text) != std::string::npos; }

    // Taps the filter button and returns the newest action sheet on screen, or null when none
    // opened.
    std::shared_ptr<ActionSheet> openPicker() {
        EXPECT_TRUE(Finger::tap(page->pickerButton));
        auto sheets = ScreenReader::viewsOfType<ActionSheet>();
        return sheets.empty() ? nullptr : sheets.back();
    }
    // The argument order is swapped: turn takes (column, row), while userSelectRow takes the row
    // first.
    void turn(int component, int row) { page->artistPicker->artistPicker->userSelectRow(row, component); }
    void press(const std::shared_ptr<ActionSheet>& sheet, const std::string& title) {
        // Taps every button whose normal title matches, so a title that is missing taps nothing.
        for (const auto& b : sheet->buttons())
            if (b->titleForState(ControlState::Normal) == title) {
                ASSERT_TRUE(Finger::tap(b));
            }
    }
    // Filter fields of a request: present or not, and the value.
    static std::string filters(const service::LoggedRequest& r) {
        std::string out;
        for (const char* key : {"singerType", "initial", "area", "offset"})
            out += std::string(key) + "=" + (r.hasField(key) ? r.field(key) : "-") + " ";
        return out;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<AddSubscriptionViewController> page;
};

TEST_F(AddSubscriptionViewControllerTest, ThePickerTextsBecomeTheRequestValuesOfTheSearchAndTheNextPages) {
    open();
    // The first page, unfiltered, shows 20 rows.
    EXPECT_EQ(filters(last()), "singerType=- initial=- area=- offset=0 ") << "the first page, unfiltered";
    EXPECT_EQ(rows(), 20u);

    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> turns;  // (column, row), in order
        std::string search, nextPage;
    };
    const Case cases[] = {
        {"man, C, Japan", {{0, 2}, {1, 3}, {2, 5}},
         "singerType=Male initial=C area=JP offset=0 ", "singerType=Male initial=C area=JP offset=0 "},
        {"a band from elsewhere, other initial", {{0, 1}, {1, 27}, {2, 6}},
         "singerType=Band initial=Other area=Other offset=0 ", "singerType=Band initial=Other area=Other offset=0 "},
        {"all everywhere after a turn", {{0, 3}, {2, 1}, {0, 0}, {2, 0}, {1, 0}},
         "singerType= initial= area= offset=0 ", "singerType=- initial=- area=- offset=0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sheet = openPicker();
        ASSERT_TRUE(sheet);
        for (auto [column, row] : c.turns) turn(column, row);
        const size_t before = sent();
        press(sheet, "确定");
        ASSERT_TRUE(settled(before + 1));
        EXPECT_EQ(filters(last()), c.search);
        const size_t shown = rows();
        page->refreshMoreData();
        ASSERT_TRUE(settled(before + 2));
        // The next page's offset counts the rows shown.
        std::string next = c.nextPage;
        // The offset is the count of rows shown, so after a 20-row page the expected text reads
        // offset=20.
        next.replace(next.find("offset=0"), 8, "offset=" + std::to_string(shown));
        EXPECT_EQ(filters(last()), next);
        harness.advance(2);
    }
}

TEST_F(AddSubscriptionViewControllerTest, ConfirmOnAFreshScreenSendsThreeEmptyValuesAndCancelChangesNothing) {
    open();
    auto sheet = openPicker();
    ASSERT_TRUE(sheet);
    // The buttons sit side by side under the picker.
    for (const auto& b : sheet->buttons())
        EXPECT_EQ(b->frame(), (Rect{b->titleForState(ControlState::Normal) == "确定" ? 170.0 : 20.0, 260, 130, 46}));
    EXPECT_EQ(page->artistPicker->frame(), (Rect{0, 20, 320, 216}));
    press(sheet, "确定");
    // The count is 2 because open() already sent the first page.
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(filters(last()), "singerType= initial= area= offset=0 ");
    harness.advance(1);

    // "取消" sends nothing and leaves the filters as they were: the next page
    // continues the list shown, unfiltered.
    sheet = openPicker();
    turn(2, 5);
    press(sheet, "取消");
    harness.advance(1);
    EXPECT_EQ(sent(), 2u);
    // After cancel the stored place is still the empty value from the earlier confirm, yet the
    // next page below leaves the area field out, so an empty filter is not sent with later pages.
    EXPECT_EQ(page->placeValue(), std::optional<std::string>(""));
    page->refreshMoreData();
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(filters(last()), "singerType=- initial=- area=- offset=20 ");
    harness.advance(1);

    // The sheet opens on the filters in use, and "确定" searches what the wheels show.
    sheet = openPicker();
    turn(0, 2);
    turn(1, 3);
    turn(2, 5);
    press(sheet, "确定");
    ASSERT_TRUE(settled(4));
    EXPECT_EQ(filters(last()), "singerType=Male initial=C area=JP offset=0 ");
    harness.advance(1);
    sheet = openPicker();
    auto wheels = page->artistPicker->artistPicker;
    // The picker reopens on the rows last confirmed: 2, 3 and 5.
    EXPECT_EQ(wheels->selectedRowInComponent(0), 2);
    EXPECT_EQ(wheels->selectedRowInComponent(1), 3);
    EXPECT_EQ(wheels->selectedRowInComponent(2), 5);
    turn(2, 1);  // 港台, the other wheels as they opened
    press(sheet, "确定");
    ASSERT_TRUE(settled(5));
    EXPECT_EQ(filters(last()), "singerType=Male initial=C area=HT offset=0 ");
    EXPECT_EQ(page->typeValue(), std::optional<std::string>("Male"));
    EXPECT_EQ(page->placeValue(), std::optional<std::string>("HT"));
}

TEST_F(AddSubscriptionViewControllerTest, APageOneReplyScrollsToTheTopAndAnEmptySearchEmptiesTheList) {
    open();
    // Scrolls the list away from the top so the return to 0 below shows the page-one reply.
    page->theTableView->setContentOffset(Point{0, 600});
    auto sheet = openPicker();
    turn(0, 2);  // men
    press(sheet, "确定");
    ASSERT_TRUE(settled(2));
    EXPECT_GT(rows(), 0u);
    harness.advance(1);  // the animated scroll
    EXPECT_EQ(page->theTableView->contentOffset().y, 0);
    harness.advance(1);

    sheet = openPicker();
    turn(0, 1);  // bands from elsewhere: none
    turn(2, 6);
    press(sheet, "确定");
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(rows(), 0u);
    // The table must agree with the emptied data and report no rows.
    EXPECT_EQ(page->theTableView->numberOfRowsInSection(0), 0);
}

TEST_F(AddSubscriptionViewControllerTest, ARowSubscribesWithATipAfterTheRowReloads) {
    open();
    auto cell = std::dynamic_pointer_cast<AddSubscriptionViewCell>(page->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    ASSERT_TRUE(cell);
    // Row 0's button carries the tag 10000.
    EXPECT_EQ(cell->subButton->tag(), 10000);
    ASSERT_TRUE(Finger::tap(cell->subButton));
    ASSERT_TRUE(harness.runUntil([&] { return !loading(); }));
    EXPECT_TRUE(harness.service().userStore().isSubscribed(kNobody, 501));
    // The success tip appears only after a further 0.2 s, once the row has reloaded.
    EXPECT_FALSE(shows("订阅成功"));
    harness.advance(0.2);
    EXPECT_TRUE(shows("订阅成功"));
    cell = std::dynamic_pointer_cast<AddSubscriptionViewCell>(page->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    // The reloaded row's button now shows the cancel image, and a second tap unsubscribes.
    EXPECT_EQ(cell->subButton->imageForState(ControlState::Normal)->name(), "Cancel_Subscription_Button");
    harness.advance(2);

    ASSERT_TRUE(Finger::tap(cell->subButton));
    ASSERT_TRUE(harness.runUntil([&] { return !loading(); }));
    harness.advance(0.2);
    EXPECT_TRUE(shows("取消订阅成功"));
    EXPECT_FALSE(harness.service().userStore().isSubscribed(kNobody, 501));

    // A button of a row that is no longer there sends nothing and leaves no loading view.
    const size_t creates = harness.service().requestCount("artist/subscribe/create.json");
    // An index outside the list must send nothing and must not show the loading view.
    page->controllerCellIndex(IndexPath::make(99, 0));
    EXPECT_FALSE(loading());
    EXPECT_EQ(harness.service().requestCount("artist/subscribe/create.json"), creates);
}

TEST_F(AddSubscriptionViewControllerTest, ASubscriptionAnsweredAfterANewSearchLeavesTheNewRowsAlone) {
    open();
    // The subscribe reply is held back, so a new search can replace the rows before it arrives.
    harness.service().setFault("artist/subscribe/create.json", Fault::hold());
    auto cell = std::dynamic_pointer_cast<AddSubscriptionViewCell>(page->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    ASSERT_TRUE(Finger::tap(cell->subButton));
    ASSERT_TRUE(harness.waitForServiceRequests("artist/subscribe/create.json", 1));
    auto sheet = openPicker();
    turn(0, 3);  // women
    press(sheet, "确定");
    ASSERT_TRUE(waitFor([&] { return sent() == 2 && page->dataRequest->req()->isFinished(); }));
    const std::string firstRow = page->tableViewControl->dataAry[0].stringValue("name");
    // Once released, the reply still subscribes on the server, but it must neither show the tip
    // nor mark the new row 0, which belongs to another artist.
    harness.service().releaseHeld();
    ASSERT_TRUE(waitFor([&] { return !loading() && harness.service().userStore().isSubscribed(kNobody, 501); }));
    harness.advance(0.3);
    EXPECT_FALSE(shows("订阅成功"));
    EXPECT_EQ(page->tableViewControl->dataAry[0].stringValue("name"), firstRow);
    EXPECT_FALSE(page->tableViewControl->dataAry[0].boolValue("sub"));
}

TEST_F(AddSubscriptionViewControllerTest, AFailedFirstPageIsSentThreeTimesMoreThenTheErrorViewWhoseTapReloads) {
    // With every search dropped, the first page is tried four times in all (one send and three
    // more) before the error view shows, and no further tries follow within 2 s.
    harness.service().setFault(kSearch, Fault::drop());
    open(false);
    ASSERT_TRUE(waitFor([&] { return errorViewShown(); }));
    EXPECT_EQ(sent(), 4u);
    EXPECT_FALSE(loading());
    harness.advance(2);
    EXPECT_EQ(sent(), 4u);

    // A tap on the error view: page 1 again, with the stored filters.
    harness.service().clearFaults();
    // A filter set while the error view is up is the one the retried page sends.
    page->setTypeValue("Female");
    ASSERT_TRUE(Finger::tap(page->dealErrorView()));
    // The count is 5: four failed sends plus the one from the tap.
    ASSERT_TRUE(settled(5));
    EXPECT_EQ(filters(last()), "singerType=Female initial=- area=- offset=0 ");
    EXPECT_FALSE(errorViewShown());
    EXPECT_GT(rows(), 0u);
}

TEST_F(AddSubscriptionViewControllerTest, AServerErrorOnAPullUpEndsTheFooterAndShowsTheErrorViewOverTheRows) {
    open();
    // The server answers with an error code and a message, which must appear on screen while the
    // 20 rows already loaded stay and the footer stops loading.
    harness.service().setFault(kSearch, Fault::errorReply(20500, "busy", "服务器忙"));
    page->reloadFloorRefresh();
    ASSERT_TRUE(settled(2));
    EXPECT_TRUE(errorViewShown());
    EXPECT_TRUE(shows("服务器忙"));
    EXPECT_FALSE(page->tableViewControl->isFloorReloading());
    EXPECT_EQ(rows(), 20u);
}

TEST_F(AddSubscriptionViewControllerTest, TheSearchButtonOpensTheSearchOnArtistsAndARowTheArtistPage) {
    open();
    // The search button is the custom view of the right bar item.
    auto search = std::dynamic_pointer_cast<Button>(page->navigationItem()->rightBarButtonItem()->customView());
    ASSERT_TRUE(search);
    ASSERT_TRUE(Finger::tap(search));
    harness.advance(0.5);
    auto opened = std::dynamic_pointer_cast<SearchViewController>(nav->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isArtists());
    nav->popViewControllerAnimated(false);
    harness.advance(0.5);

    // Selecting row 1 pushes the artist page with the row's own dictionary, not a copy.
    page->tableViewControl->didSelectRowAtIndexPath(*page->theTableView, IndexPath::make(1, 0));
    harness.advance(1);
    auto artist = std::dynamic_pointer_cast<DetailArtistViewController>(nav->topViewController());
    ASSERT_TRUE(artist);
    EXPECT_TRUE(artist->artistDict.sameObject(page->tableViewControl->dataAry[1])) << "the row's own dictionary";
}

TEST_F(AddSubscriptionViewControllerTest, AMissingOrShortColumnIsAnEmptyWheel) {
    // A property list with the first column holding two entries, the second dictionary lacking a
    // list, and no third entry, read through the bundle folder set below.
    krmtest::writeFile(harness.homePath("bundle/Property List.plist"),
                       R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><array>)"
                       R"(<dict><key>types</key><array><string>全部</string><string>男</string></array></dict>)"
                       R"(<dict><key>name</key><string>not a list</string></dict></array></plist>)");
    base::Bundle::setResourcesDir(harness.homePath("bundle"));
    auto view = ArtistChooseView::initWithDelegate(nullptr);
    ASSERT_TRUE(view);
    auto& picker = *view->artistPicker;
    // The picker has three wheels even when the data is short; a column with no list has no rows.
    EXPECT_EQ(picker.numberOfComponents(), 3);
    EXPECT_EQ(picker.numberOfRowsInComponent(0), 2);
    EXPECT_EQ(picker.numberOfRowsInComponent(1), 0);
    EXPECT_EQ(picker.numberOfRowsInComponent(2), 0);
    // With an empty column, the place reads as empty text.
    EXPECT_EQ(view->artistChoose().place, "");
    // A row past the end of a column and a column past the last one are ignored, so the type stays
    // at the first entry until a valid row is chosen.
    view->didSelectRow(picker, 5, 0);  // outside the column
    view->didSelectRow(picker, 0, 7);
    EXPECT_EQ(view->artistChoose().type, "全部");
    view->didSelectRow(picker, 1, 0);
    EXPECT_EQ(view->artistChoose().type, "男");
}

}  // namespace
