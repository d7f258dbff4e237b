// MV cells filled by the cell controller, touched through the finger.

#include <gtest/gtest.h>

#include "support/Harness.h"
#include "ui/ExpandVideoTableViewCell.h"
#include "ui/MediaCellLook.h"
#include "ui/VideoCellControl.h"
#include "uikit/Finger.h"
#include "uikit/Image.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

using namespace uikit;

namespace {

// Records the row dict it is given and counts showActionSheet calls, so a test can tell whether an
// add fired and for which row. The alert-view setter does nothing.
struct FakeAdd : AddToPlayListAction {
    base::Value mv;
    int shown = 0;
    void setDataDict(const base::Value& v) override { mv = v; }
    void setAlertViewInTheView(const ViewPtr&) override {}
    void showActionSheet() override { ++shown; }
};

// Acts as data source, table delegate and play delegate at once, and keeps played rows and
// selected rows apart, so a test can tell a play from a selection.
class ListScreen : public ViewController, public TableViewDataSource, public TableViewDelegate, public PlayVideoDelegate {
public:
    std::shared_ptr<TableView> table;
    std::shared_ptr<VideoCellControl> control;
    std::vector<int> played, selected;
    void loadView() override {
        ViewController::loadView();
        table = std::make_shared<TableView>(Rect{0, 0, 320, 460});
        table->setRowHeight(88);
        view()->addSubview(table);
        // shared_from_this needs the screen to be owned by a shared_ptr already, and SetUp's
        // make_shared provides one. The screen then passes itself to the control as the
        // delegate-side owner.
        auto self = std::static_pointer_cast<ListScreen>(shared_from_this());
        control = VideoCellControl::initWithTableView(table, view(), self);
        control->setPlayVideoDelegate(self);
        table->setDataSource(self);
        table->setDelegate(self);
    }
    // The row count comes from the control's dataAry, so rows appended in SetUp appear only after
    // reloadData.
    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(control->dataAry.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        // Reuses a queued "MVVideo" cell when there is one and creates an expanding cell
        // otherwise; either way managerTheCell fills it for the index path.
        auto cell = std::dynamic_pointer_cast<VideoTableViewCell>(t.dequeueReusableCellWithIdentifier("MVVideo"));
        if (!cell) cell = ExpandVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, "MVVideo");
        control->managerTheCell(cell, ip);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selected.push_back(ip.row); }
    void playVideoCellRow(int row) override { played.push_back(row); }
};

class VideoCellControlTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        fakeAdd = std::make_shared<FakeAdd>();
        // Every add-to-playlist action the control asks for is this fixture's FakeAdd. TearDown
        // clears the factory so no later test gets this object.
        VideoCellControl::makeAddToPlayList() = [this](auto&, auto&) { return fakeAdd; };
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        screen = std::make_shared<ListScreen>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Calling view() loads the screen, which runs loadView and creates the table and the
        // control; dataAry can be filled only after that.
        screen->view();
        // Three rows with ids 100 to 102, titles "MV 0" to "MV 2" and artists "A0" to "A2".
        for (int i = 0; i < 3; ++i)
            screen->control->dataAry.append(base::Value::dict({{"id", 100 + i},
                                                               {"title", "MV " + std::to_string(i)},
                                                               {"artistName", "A" + std::to_string(i)},
                                                               {"thumbnailPic", "http://img.krm.test/img/mv/10000" + std::to_string(i + 1) + ".png"}}));
        screen->table->reloadData();
    }
    void TearDown() override {
        window->setHidden(true);
        Finger::reset();
        VideoCellControl::makeAddToPlayList() = nullptr;
    }
    std::shared_ptr<VideoTableViewCell> cell(int row) {
        // Fetches the cell the table holds for the row in section 0, as a video cell.
        return std::dynamic_pointer_cast<VideoTableViewCell>(screen->table->cellForRowAtIndexPath(IndexPath::make(row, 0)));
    }
    std::shared_ptr<FakeAdd> fakeAdd;
    std::shared_ptr<Window> window;
    std::shared_ptr<ListScreen> screen;
};

TEST_F(VideoCellControlTest, ThumbnailPlaysTheRowAndDoesNotSelectIt) {
    auto c = cell(1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->videoTitleLabel->text(), "MV 1");
    EXPECT_EQ(c->nameLabel->text(), "A1");
    // A tap on the thumbnail reports a play for row 1 and does not select it.
    Finger::tap(c->videoHeadImage);
    EXPECT_EQ(screen->played, std::vector<int>{1});
    EXPECT_TRUE(screen->selected.empty());
    // In the middle of the row, the row is selected.
    Finger::tap(Finger::screenCenterOf(c->videoTitleLabel));
    EXPECT_EQ(screen->selected, std::vector<int>{1});
}

TEST_F(VideoCellControlTest, TheAddButtonAddsItsRowAtOnce) {
    auto c = cell(2);
    ASSERT_GT(c->accessoryButton->frame().width(), 0);
    // The button adds at once, unlike the add zone tested later. The one-second advance confirms
    // that no second, delayed add follows.
    Finger::tap(c->accessoryButton);
    EXPECT_TRUE(screen->selected.empty());
    EXPECT_EQ(fakeAdd->shown, 1);
    EXPECT_EQ(fakeAdd->mv.intValue("id"), 102);
    harness.advance(1.0);
    EXPECT_EQ(fakeAdd->shown, 1);
}

TEST_F(VideoCellControlTest, ThumbnailTouchLightsTheRowUntilHalfASecondAfterTheFingerLifts) {
    auto c = cell(1);
    auto background = [&] {
        auto image = c->cellBackgroundView->image();
        return image ? image->name() : std::string();
    };
    ASSERT_EQ(background(), "");
    // While the finger is down the row is lit: it has the selected background and white artist
    // text, and a play mark lies over the thumbnail.
    Finger::press(Finger::screenCenterOf(c->videoHeadImage));
    EXPECT_EQ(background(), "UITableViewCell_Sel");
    EXPECT_EQ(c->nameLabel->textColor(), Color::whiteColor());
    EXPECT_TRUE(c->containsSubview(c->playImageView().get()));
    Finger::release();
    EXPECT_EQ(screen->played, std::vector<int>{1});
    // The light is still on 0.4 s after release and gone by 0.6 s, when the artist text is green
    // again and the play mark is removed.
    harness.advance(0.4);
    EXPECT_EQ(background(), "UITableViewCell_Sel");
    harness.advance(0.2);
    EXPECT_EQ(background(), "");
    EXPECT_EQ(c->nameLabel->textColor(), media_cell::green());
    EXPECT_FALSE(c->containsSubview(c->playImageView().get()));
}

TEST_F(VideoCellControlTest, InWeixinPickModeAThumbnailTapSelectsTheRowAndPlaysNothing) {
    // The flag is set and the table reloaded before the cell is fetched, and the cell then reports
    // the mode itself.
    screen->control->isFromWeixin = true;
    screen->table->reloadData();
    auto c = cell(2);
    ASSERT_TRUE(c->isFromWeixin());
    Finger::tap(c->videoHeadImage);
    EXPECT_EQ(screen->selected, std::vector<int>{2});
    EXPECT_TRUE(screen->played.empty());
}

TEST_F(VideoCellControlTest, ATouchCancelledInTheAddZoneLeavesTheRowPlain) {
    auto c = cell(0);
    // Point (300, 44) is at the right edge, halfway down the 88-point row, converted to window
    // coordinates. Cancelling rather than lifting leaves no light after 0.6 s and makes no add.
    Finger::press(c->convertPointTo(Point{300, 44}, nullptr));
    Finger::cancel();
    harness.advance(0.6);
    EXPECT_FALSE(c->cellBackgroundView->image());
    EXPECT_EQ(fakeAdd->shown, 0);
}

TEST_F(VideoCellControlTest, AddZoneActsHalfASecondLaterForTheRowTouched) {
    auto c = cell(2);
    // In the zone at the right edge, above the add button.
    const Point zone = c->convertPointTo(Point{300, 10}, nullptr);
    // A tap in the zone neither selects the row nor adds at once; the add for row 2 (id 102) fires
    // 0.5 s later.
    Finger::tap(zone);
    EXPECT_TRUE(screen->selected.empty());
    EXPECT_EQ(fakeAdd->shown, 0);
    harness.advance(0.5);
    EXPECT_EQ(fakeAdd->shown, 1);
    EXPECT_EQ(fakeAdd->mv.intValue("id"), 102);

    // A touch that moves out of the zone before it ends adds nothing.
    Finger::press(zone);
    // x 200 lies outside the zone at the right edge, so this release triggers nothing even after a
    // full second.
    Finger::moveTo(c->convertPointTo(Point{200, 44}, nullptr));
    Finger::release();
    harness.advance(1.0);
    EXPECT_EQ(fakeAdd->shown, 1);

    // The cell shows another row before the delay ends: the add is dropped.
    Finger::tap(zone);
    // Refilling the cell with row 0 during the delay drops the pending add, so the count stays at
    // 1.
    screen->control->managerTheCell(c, IndexPath::make(0, 0));
    harness.advance(0.5);
    EXPECT_EQ(fakeAdd->shown, 1);
}

TEST_F(VideoCellControlTest, ReusedCellTakesTheNewRowsTextsAndNoStalePicture) {
    auto c = cell(0);
    EXPECT_FALSE(c->videoHeadImage->url().empty());
    // An empty artist gives an empty second line even when a description is present; a missing
    // artist key lets the description fill it. Neither row has a thumbnailPic, so each refill must
    // clear the earlier URL and image.
    struct Case { base::Value row; std::string second; };
    const Case cases[] = {
        {base::Value::dict({{"title", "t"}, {"artistName", ""}, {"description", "d"}}), ""},
        {base::Value::dict({{"title", "t"}, {"description", "d"}}), "d"},
    };
    for (const auto& k : cases) {
        screen->control->setVideoTableCell(*c, k.row);
        EXPECT_EQ(c->nameLabel->text(), k.second);
        EXPECT_TRUE(c->videoHeadImage->url().empty());
        EXPECT_FALSE(c->videoHeadImage->image());
    }
    // Tapping a thumbnail tagged for a row that no longer exists does nothing.
    screen->control->dataAry.clear();
    Finger::tap(c->videoHeadImage);
    EXPECT_TRUE(screen->played.empty());
}

}  // namespace
