// The artist rows and their cell controllers, as the subscribed artists, the
// search results and the artist finder use them: what a row shows, how it
// lights under the finger, and the subscribe button's row.

#include <gtest/gtest.h>

#include "catalogue/AddSubscriptionCellController.h"
#include "catalogue/AddSubscriptionViewCell.h"
#include "catalogue/ArtistSubscriptionCellController.h"
#include "support/Harness.h"
#include "ui/MediaCellLook.h"
#include "uikit/Finger.h"
#include "uikit/TableView.h"
#include "uikit/Image.h"
#include "uikit/Window.h"

using namespace uikit;
using base::Value;

namespace {

// Grey expected on the non-number text of the count labels; the first test only checks that some
// run of the subscriber count is drawn in it.
const Color kGrey = Color::rgb255(117, 117, 117);

// A list of artists with subscribe buttons, as the finder shows it.
class ArtistRows : public TableViewDataSource, public TableViewDelegate, public ControllerCellDelegate {
public:
    // One dictionary per row, all in section 0; the section argument of the row count is ignored.
    Value artists = Value::array();
    // One controller fills every cell. SetUp makes the rows object its delegate before any cell
    // exists, so a subscribe-button press arrives at controllerCellIndex.
    std::shared_ptr<AddSubscriptionCellController> controller = std::make_shared<AddSubscriptionCellController>();
    // Button presses and row selections are recorded apart, so a test can tell a tap on the
    // subscribe button from a tap on the row.
    std::vector<IndexPath> pressed, selected;

    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(artists.size()); }
    // A dequeued cell has its head image cleared so the previous artist's avatar cannot show; with
    // nothing to reuse, a fresh subscribe cell comes from the nib.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& ip) override {
        auto cell = std::dynamic_pointer_cast<ArtistSubscriptionViewCell>(
            table.dequeueReusableCellWithIdentifier(ArtistSubscriptionViewCell::kReuseIdentifier));
        if (cell)
            cell->clearHeadImageView();
        else
            cell = AddSubscriptionViewCell::cellFromNib();
        // The index path goes to the controller with the artist, which is how the button later
        // reports its row (tag 10000 + row in the first test).
        controller->managerTheCell(cell, ip, artists[static_cast<size_t>(ip.row)]);
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override {
        return ArtistSubscriptionViewCell::kCellHeight;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selected.push_back(ip); }
    void controllerCellIndex(const IndexPath& ip) override { pressed.push_back(ip); }
};

// Counts and sub are Values so a case can pass numbers, text or odd types. The name comes from the
// id, so artist(502, ...) is named "艺人502". Sub defaults to false and the avatar address to empty.
Value artist(long long id, Value videoCount, Value subCount, Value sub = false, std::string avatar = "") {
    return Value::dict({{"id", id},
                        {"name", "艺人" + std::to_string(id)},
                        {"videoCount", videoCount},
                        {"subCount", subCount},
                        {"sub", sub},
                        {"smallAvatar", avatar}});
}

class ArtistCellsTest : public krmtest::HarnessTest {
protected:
    // A 320×480 key window holding a table of the same size. The rows object is both data source
    // and delegate.
    void SetUp() override {
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        table = std::make_shared<TableView>(Rect{0, 0, 320, 480});
        rows = std::make_shared<ArtistRows>();
        rows->controller->setDelegate(rows);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
    }
    void TearDown() override {
        // Finger is reset so touch state from one test cannot reach the next.
        window->setHidden(true);
        Finger::reset();
    }
    // Row first, then section 0, matching the ip.row the data source reads.
    std::shared_ptr<AddSubscriptionViewCell> cell(int row) {
        return std::dynamic_pointer_cast<AddSubscriptionViewCell>(table->cellForRowAtIndexPath(IndexPath::make(row, 0)));
    }
    // Concatenates the text of the runs drawn in the given colour. For "45 首MV" with a green "45",
    // asking for green returns "45".
    static std::string coloured(const AttributedLabel& label, const Color& color) {
        std::string out;
        for (const auto& r : label.runs())
            if (r.color == color) out += r.text;
        return out;
    }
    // Empty when the view is not an image view or holds no image.
    static std::string imageName(const ViewPtr& view) {
        auto image = std::dynamic_pointer_cast<ImageView>(view);
        return image && image->image() ? image->image()->name() : "";
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    std::shared_ptr<ArtistRows> rows;
};

TEST_F(ArtistCellsTest, TheCountsAreGreyWithTheirNumbersInGreenWhateverTheServerSends) {
    struct Case {
        const char* what;
        Value artist;
        const char* mvText;
        const char* mvGreen;
        const char* userText;
        const char* userGreen;
        const char* button;
    };
    // The third case has no name, an array for videoCount and a dictionary for sub. It expects
    // both counts read as 0, no green run and the unsubscribed button image. Text "1" for sub
    // counts as subscribed.
    const Case cases[] = {
        {"numbers", artist(501, 45, 1203, true, "http://img.krm.test/img/artist/501.png"), "45 首MV", "45",
         "1203 个人订阅", "1203", "Cancel_Subscription_Button"},
        {"text and a sub that is text", artist(502, "20", "7", "1"), "20 首MV", "20", "7 个人订阅", "7",
         "Cancel_Subscription_Button"},
        {"missing and odd types", Value::dict({{"id", 503}, {"videoCount", Value::array()}, {"sub", Value::dict()}}),
         "0 首MV", "", "0 个人订阅", "", "Artist_Order_Btn"},
    };
    // All three rows go in before a single reload, so cell(i) matches cases[i].
    for (const auto& c : cases) rows->artists.append(c.artist);
    table->reloadData();
    for (int i = 0; i < 3; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        auto row = cell(i);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->mvCountLabel->text(), c.mvText);
        EXPECT_EQ(coloured(*row->mvCountLabel, media_cell::green()), c.mvGreen);
        EXPECT_EQ(row->userCountLabel->text(), c.userText);
        EXPECT_EQ(coloured(*row->userCountLabel, media_cell::green()), c.userGreen);
        EXPECT_FALSE(coloured(*row->userCountLabel, kGrey).empty());
        EXPECT_EQ(row->mvCountLabel->shadowOffset(), (Size{0, 1}));
        EXPECT_EQ(row->artistNameLabel->text(), c.artist.stringValue("name"));
        // The tag is 10000 plus the row, which links a button to its row.
        EXPECT_EQ(row->subButton->tag(), 10000 + i);
        EXPECT_EQ(row->subButton->imageForState(ControlState::Normal)->name(), c.button);
    }
    // The avatar: round, loading with its wheel; an empty address shows nothing and no wheel.
    auto first = cell(0);
    EXPECT_EQ(first->artistHeadImageView->url(), "http://img.krm.test/img/artist/501.png");
    EXPECT_EQ(first->artistHeadImageView->layer().cornerRadius, 30);
    EXPECT_EQ(first->artistHeadImageView->frame(), (Rect{15.5, 12.5, 60, 58}));
    // The second artist was built with the default empty avatar address.
    auto second = cell(1);
    EXPECT_EQ(second->artistHeadImageView->url(), "");
    EXPECT_FALSE(second->artistHeadImageView->loadingWheel());
    EXPECT_FALSE(second->artistHeadImageView->image());
}

TEST_F(ArtistCellsTest, ATouchOnTheSubscribeButtonNeitherLightsNorSelectsTheRow) {
    rows->artists = Value::array({artist(501, 45, 1203), artist(502, 20, 7)});
    table->reloadData();
    auto row = cell(1);
    // The button reaches only controllerCellIndex: no selection and no highlighted background.
    ASSERT_TRUE(Finger::tap(row->subButton));
    ASSERT_EQ(rows->pressed.size(), 1u);
    EXPECT_EQ(rows->pressed[0], IndexPath::make(1, 0));
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_FALSE(row->backgroundView());
    // Drawn again for another row, the button reports that row once.
    table->reloadData();
    ASSERT_TRUE(Finger::tap(cell(0)->subButton));
    ASSERT_EQ(rows->pressed.size(), 2u);
    EXPECT_EQ(rows->pressed[1], IndexPath::make(0, 0));

    // Elsewhere on the row: lit at once, selected, back to its look half a second later.
    row = cell(1);
    ASSERT_TRUE(Finger::tap(Finger::screenCenterOf(row->artistNameLabel)));
    EXPECT_EQ(rows->selected.size(), 1u);
    EXPECT_EQ(imageName(row->backgroundView()), "UITableViewCell_Sel");
    EXPECT_EQ(coloured(*row->mvCountLabel, Color::whiteColor()), row->mvCountLabel->text());
    // 0.6 s is past the half-second highlight, so the background is gone and the number is green
    // again.
    harness.advance(0.6);
    EXPECT_FALSE(row->backgroundView());
    EXPECT_EQ(coloured(*row->mvCountLabel, media_cell::green()), "20");
}

TEST_F(ArtistCellsTest, AReusedCellNeverGetsTheCountsOfTheRowItShowedBefore) {
    for (int i = 0; i < 12; ++i) rows->artists.append(artist(501 + i, 10 + i, 100 + i));
    table->reloadData();
    auto row = cell(0);
    // Starts the half-second highlight on row 0's cell.
    ASSERT_TRUE(Finger::tap(Finger::screenCenterOf(row->artistNameLabel)));
    ASSERT_TRUE(row->backgroundView());
    // Scrolled away before the look comes back: the cell shows another artist.
    table->setContentOffset(Point{0, 82 * 6});
    View::runLayoutPass();
    std::shared_ptr<AddSubscriptionViewCell> reused;
    // The tapped cell must turn up among rows 6–11, which shows the table handed it to another
    // artist before the highlight ended.
    for (int i = 6; i < 12 && !reused; ++i)
        if (cell(i) == row) reused = cell(i);
    ASSERT_TRUE(reused) << "the cell was reused";
    // The text is read after reuse. Once the clock passes the restore, it must stay as it is and
    // not return to row 0's "10 首MV".
    const std::string now = row->mvCountLabel->text();
    harness.advance(1);
    EXPECT_EQ(row->mvCountLabel->text(), now);
    EXPECT_NE(now, "10 首MV");
    EXPECT_FALSE(row->backgroundView());
}

TEST_F(ArtistCellsTest, TheArtistRowAloneKeepsNoButtonAndItsControllerNeedsADictionary) {
    auto row = ArtistSubscriptionViewCell::cellFromNib();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->reuseIdentifier(), "DetailArtistMessage");
    EXPECT_TRUE(row->imageIsAnimation);
    ArtistSubscriptionCellController controller;
    // A value that is not a dictionary and a null cell are both ignored: the label stays empty
    // until a real artist comes.
    controller.managerTheCell(row, Value("not an artist"));
    controller.managerTheCell(nullptr, artist(1, 1, 1));
    EXPECT_EQ(row->mvCountLabel->text(), "");
    controller.managerTheCell(row, artist(7, 3, 4));
    EXPECT_EQ(row->mvCountLabel->text(), "3 首MV");
    // cellDataDict holds the last dictionary given.
    EXPECT_EQ(controller.cellDataDict().longLongValue("id"), 7);
}

}  // namespace
