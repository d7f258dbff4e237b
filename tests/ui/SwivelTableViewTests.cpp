// The horizontal strip of equal cells (and its upright form).

#include <numbers>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "ui/SwivelTableView.h"

namespace {

using uikit::IndexPath;
using uikit::Rect;
using uikit::ViewPtr;

// Reads the tag-1 label of a cell's content for the logs: "none" for a null view, "?" when there
// is no such label.
std::string textOf(const ViewPtr& view) {
    if (!view) return "none";
    auto label = std::dynamic_pointer_cast<uikit::Label>(view->viewWithTag(1));
    return label ? label->text() : "?";
}

// Answers only what it must.
struct PlainDelegate : SwivelTableViewDelegate {
    bool answersNothing = false;
    // With answersNothing set, no content view is returned, which makes the strip use its default.
    // Otherwise the label is inset 5 and 6 and spans the width less 10.
    ViewPtr swivelTableViewViewForRect(SwivelTableView&, const Rect& rect) override {
        if (answersNothing) return nullptr;
        auto view = std::make_shared<uikit::View>(rect);
        auto label = std::make_shared<uikit::Label>(Rect{5, 6, rect.width() - 10, 20});
        label->setTag(1);
        view->addSubview(label);
        return view;
    }
    void swivelTableViewSetDataForView(SwivelTableView&, const ViewPtr& view, const IndexPath& ip) override {
        if (auto label = std::dynamic_pointer_cast<uikit::Label>(view->viewWithTag(1)))
            label->setText("MV " + std::to_string(ip.row));
    }
};

// The player's kind of delegate: a count, and every report written down.
struct StripDelegate : PlainDelegate {
    int count = 20;
    std::vector<std::string> log;
    // Answers 20 for every section, overriding the column count given to the strip.
    std::optional<int> numberOfCellsForSwivelTableView(SwivelTableView&, int) override { return count; }
    void swivelTableViewSelectedView(SwivelTableView&, const ViewPtr& view, const IndexPath& ip,
                                     const ViewPtr& old) override {
        log.push_back("selected " + textOf(view) + " at " + ip.describe() + " from " + textOf(old));
    }
    void swivelTableViewScrolledToOffset(SwivelTableView&, uikit::Point p) override {
        log.push_back("scrolled " + uikit::toString(p));
    }
    void swivelTableViewBeginScrolledToOffset(SwivelTableView&, uikit::Point p) override {
        log.push_back("begin " + uikit::toString(p));
    }
    void swivelTableViewEndScrolledToOffset(SwivelTableView&, uikit::Point p) override {
        log.push_back("end " + uikit::toString(p));
    }
    // Keeps the log lines that begin with kind, for example "selected" or "end".
    std::vector<std::string> reports(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& l : log)
            if (l.rfind(kind, 0) == 0) out.push_back(l);
        return out;
    }
};

}  // namespace

class SwivelTableViewTest : public WidgetTest {
protected:
    // The player's strip: 300 x 98, cells 120 wide.
    std::shared_ptr<SwivelTableView> makeStrip(std::uint32_t columns = 0) {
        // The default of 0 columns leaves the cell count to the delegate. Cells are 120 wide along
        // the strip.
        auto strip = SwivelTableView::initWithFrameNumberOfColumns(Rect{10, 100, 300, 98}, columns, 120);
        strip->setDelegate(delegate);
        root->addSubview(strip);
        settle();
        return strip;
    }
    // A fresh delegate for each test. A test may replace it before calling makeStrip.
    std::shared_ptr<StripDelegate> delegate = std::make_shared<StripDelegate>();
};

TEST_F(SwivelTableViewTest, HorizontalStripTurnsItsTableAndCellsShowUpright) {
    auto strip = makeStrip();
    auto table = strip->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->tag(), SwivelTableView::kTableTag);
    EXPECT_EQ(strip->viewWithTag(800), table);
    // The table's bounds are the strip's size with its sides swapped. Before the turn, its frame
    // (101, -101, 98, 300) has its centre at (101 + 49, -101 + 150) = (150, 49), the strip's
    // middle. Turned by -90 degrees, the frame becomes (0, 0, 300, 98).
    EXPECT_EQ(table->bounds().size, (uikit::Size{98, 300}));
    EXPECT_EQ(table->center(), (uikit::Point{150, 49}));  // its frame was (101, -101, 98, 300) before the turn
    EXPECT_EQ(table->transform(), uikit::Transform::makeRotation(-std::numbers::pi / 2));
    EXPECT_EQ(table->frame(), (Rect{0, 0, 300, 98}));
    EXPECT_FALSE(table->showsVerticalScrollIndicator());
    EXPECT_FALSE(table->showsHorizontalScrollIndicator());

    auto views = strip->visibleViews();
    // 300 / 120 = 2.5, so three cells show, at window x 10, 130 and 250.
    ASSERT_EQ(views.size(), 3u);
    for (size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i]->tag(), SwivelTableView::kContentTag);
        EXPECT_EQ(views[i]->superview()->tag(), SwivelTableView::kContainerTag);
        EXPECT_EQ(views[i]->frameInWindow(), (Rect{10 + 120.0 * static_cast<double>(i), 100, 120, 98}));
        EXPECT_EQ(textOf(views[i]), "MV " + std::to_string(i));
    }
    // The content is upright: its label reads left to right at the top of the cell.
    auto label = views[1]->viewWithTag(1);
    // The label at (5, 6) inside the second cell, which starts at window x 130, lands at (135,
    // 106) and is 110 wide. This shows the content is turned back upright.
    EXPECT_EQ(label->frameInWindow(), (Rect{135, 106, 110, 20}));
    auto cell = table->cellForRowAtIndexPath({0, 1});
    EXPECT_EQ(cell->reuseIdentifier(), "SwivelTableViewCell");
    EXPECT_EQ(cell->selectionStyle(), uikit::TableViewCellSelectionStyle::None);

    // Scrolled along the strip, the cells leaving it are reused.
    strip->setContentOffset({600, 0});
    settle();
    EXPECT_EQ(table->contentOffset(), (uikit::Point{0, 600}));
    EXPECT_EQ(strip->contentOffset(), (uikit::Point{600, 0}));
    views = strip->visibleViews();
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(textOf(views[0]), "MV 5");
    EXPECT_EQ(views[0]->frameInWindow(), (Rect{10, 100, 120, 98}));
    EXPECT_GT(table->stats().reuseHits, 0u);
}

TEST_F(SwivelTableViewTest, UprightFormFillsTheBounds) {
    // Upright, 300 / 60 = 5 rows show. Row 2 starts 120 below the strip's top, at window y 60 +
    // 120 = 180. Offsets pass through without swapping.
    auto strip = SwivelTableView::initWithFrameNumberOfRows(Rect{0, 60, 100, 300}, 8, 60);
    auto plain = std::make_shared<PlainDelegate>();
    strip->setDelegate(plain);
    root->addSubview(strip);
    settle();
    EXPECT_EQ(strip->orientation(), SwivelTableView::Vertical);
    EXPECT_TRUE(strip->tableView()->transform().isIdentity());
    EXPECT_EQ(strip->tableView()->frame(), (Rect{0, 0, 100, 300}));
    auto views = strip->visibleViews();
    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(views[2]->frameInWindow(), (Rect{0, 180, 100, 60}));
    strip->setContentOffset({0, 120});
    EXPECT_EQ(strip->tableView()->contentOffset(), (uikit::Point{0, 120}));
    EXPECT_EQ(strip->contentOffset(), (uikit::Point{0, 120}));
}

TEST_F(SwivelTableViewTest, TapsMoveTheSelectionAndTheSelectedCellIgnoresThem) {
    auto strip = makeStrip();
    auto views = strip->visibleViews();
    // A tap reports the new view and the previous selection's view, here none. The table keeps no
    // selected row of its own.
    uikit::Finger::tap(views[1]);
    EXPECT_EQ(delegate->log, std::vector<std::string>{"selected MV 1 at [0,1] from none"});
    EXPECT_EQ(strip->selectedIndexPath(), (IndexPath{0, 1}));
    EXPECT_TRUE(strip->tableView()->indexPathForSelectedRow().isNone());  // no highlight stays

    // A tap on the cell that is already selected reports nothing.
    uikit::Finger::tap(views[1]);
    EXPECT_EQ(delegate->log.size(), 1u);
    uikit::Finger::tap(views[0]);
    EXPECT_EQ(delegate->log.back(), "selected MV 0 at [0,0] from MV 1");

    // Selecting in code scrolls to row x width and tells nobody of the selection, nor does a tap on it later.
    delegate->log.clear();
    // Selecting row 5 in code scrolls to 5 × 120 = 600, so that row sits at window x 10. It sends
    // no report, and a later tap on it is silent because it is already the selection.
    strip->selectCellAtIndexPath({0, 5}, false);
    settle();
    EXPECT_EQ(strip->contentOffset(), (uikit::Point{600, 0}));
    EXPECT_TRUE(delegate->reports("selected").empty());
    auto five = strip->viewAtIndexPath({0, 5});
    ASSERT_TRUE(five);
    EXPECT_EQ(five->frameInWindow().x(), 10);
    uikit::Finger::tap(five);
    EXPECT_TRUE(delegate->reports("selected").empty());

    // The previous cell has scrolled away: the report names no old view.
    uikit::Finger::tap(strip->viewAtIndexPath({0, 6}));
    EXPECT_EQ(delegate->reports("selected"), std::vector<std::string>{"selected MV 6 at [0,6] from MV 5"});
    strip->setContentOffset({1200, 0});
    settle();
    uikit::Finger::tap(strip->visibleViews()[0]);
    EXPECT_EQ(delegate->reports("selected").back(), "selected MV 10 at [0,10] from none");

    // Stored without a report.
    strip->setSelectedIndexPath({0, 11});
    uikit::Finger::tap(strip->viewAtIndexPath({0, 11}));
    EXPECT_EQ(delegate->reports("selected").size(), 2u);
}

TEST_F(SwivelTableViewTest, ViewsAndIndexPathsOfVisibleCells) {
    auto strip = makeStrip();
    auto two = strip->viewAtIndexPath({0, 2});
    ASSERT_TRUE(two);
    // A cell's content view, or any view inside it, maps to that cell's index path.
    EXPECT_EQ(strip->indexPathForView(two), (IndexPath{0, 2}));
    EXPECT_EQ(strip->indexPathForView(two->viewWithTag(1)), (IndexPath{0, 2}));
    EXPECT_EQ(strip->viewAtIndexPath({0, 9}), nullptr);  // not visible

    // A view in no visible cell answers row 0 of section 0.
    auto stray = std::make_shared<uikit::View>(Rect{0, 0, 10, 10});
    // A view in no visible cell, and null, both give {0, 0}, the same as a real first row.
    EXPECT_EQ(strip->indexPathForView(stray), (IndexPath{0, 0}));
    EXPECT_EQ(strip->indexPathForView(nullptr), (IndexPath{0, 0}));

    // The frame origin of the label (5, 6) taken in the label's own coordinates, in the strip.
    EXPECT_EQ(strip->offsetForView(two->viewWithTag(1)), (uikit::Point{240 + 10, 12}));
}

TEST_F(SwivelTableViewTest, DelegatesThatAnswerLittleGetTheDefaults) {
    struct Case {
        std::uint32_t columns;
        bool answersNothing;
    };
    // Cases: 5 columns, 0 columns, and 4 columns with no content views. PlainDelegate gives no
    // count, so the column count is used, in one section.
    for (const auto& c : {Case{5, false}, Case{0, false}, Case{4, true}}) {
        auto plain = std::make_shared<PlainDelegate>();
        plain->answersNothing = c.answersNothing;
        auto strip = SwivelTableView::initWithFrameNumberOfColumns(Rect{0, 0, 300, 98}, c.columns, 120);
        strip->setDelegate(plain);
        root->addSubview(strip);
        settle();
        auto table = strip->tableView();
        EXPECT_EQ(strip->numberOfCells(), c.columns);
        EXPECT_EQ(table->numberOfSections(), 1);
        EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int>(c.columns));
        // With no header or footer, the length is just 120 × columns. Visible cells are capped at
        // three by the 300-point width.
        EXPECT_EQ(table->contentSize().height, 120.0 * c.columns);  // no header or footer
        auto views = strip->visibleViews();
        EXPECT_EQ(views.size(), std::min<size_t>(c.columns, 3));
        if (!views.empty()) {
            // Without a view from the delegate the cell holds an empty one of the cell's size.
            EXPECT_EQ(views[0]->bounds().size, (uikit::Size{120, 98}));
            EXPECT_EQ(views[0]->subviews().empty(), c.answersNothing);
        }
        // Removed so the next case's strip is alone in the root.
        strip->removeFromSuperview();
    }
    // Without any delegate the strip still lays out its own count of empty cells.
    auto alone = SwivelTableView::initWithFrameNumberOfColumns(Rect{0, 0, 300, 98}, 2, 120);
    root->addSubview(alone);
    settle();
    EXPECT_EQ(alone->visibleViews().size(), 2u);
    uikit::Finger::tap(alone->visibleViews()[1]);
    EXPECT_EQ(alone->selectedIndexPath(), (IndexPath{0, 1}));
}

TEST_F(SwivelTableViewTest, SectionsHeadersAndExtentsFromTheDelegate) {
    // Two sections of 2 and 3 cells. Only section 1 has a header, 40 wide. The first row of each
    // section is 60 wide and the rest default to 120.
    struct Sections : StripDelegate {
        std::optional<int> numberOfSectionsInSwivelTableView(SwivelTableView&) override { return 2; }
        std::optional<int> numberOfCellsForSwivelTableView(SwivelTableView&, int section) override {
            return section == 0 ? 2 : 3;
        }
        ViewPtr swivelTableViewViewForHeaderInSection(SwivelTableView&, int section) override {
            if (section == 0) return nullptr;
            auto v = std::make_shared<uikit::Label>(Rect{0, 0, 40, 20});
            v->setText("第二段");
            return v;
        }
        std::optional<double> swivelTableViewHeightOrWidthForCellAtIndexPath(SwivelTableView&,
                                                                             const IndexPath& ip) override {
            if (ip.row == 0) return 60.0;
            return std::nullopt;
        }
    };
    delegate = std::make_shared<Sections>();
    auto strip = makeStrip();
    auto table = strip->tableView();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 0);
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 40);  // the header's width, along the strip
    // Section 0: 60 + 120; the header of section 1 (40); then its first cell of 60.
    auto header = uikit::ScreenReader::viewWithText("第二段");
    ASSERT_TRUE(header);
    // The header follows 60 + 120 of section 0: 10 + 180 = 190. Section 1's first cell follows the
    // header at 190 + 40 = 230. Row 1 of section 0 follows its 60-wide row 0 at 70.
    EXPECT_EQ(header->frameInWindow(), (Rect{10 + 180, 100, 40, 98}));
    EXPECT_EQ(strip->viewAtIndexPath({1, 0})->frameInWindow(), (Rect{10 + 220, 100, 60, 98}));
    EXPECT_EQ(strip->viewAtIndexPath({0, 1})->frameInWindow(), (Rect{10 + 60, 100, 120, 98}));
}

TEST_F(SwivelTableViewTest, DragsReportBeginOffsetsAndTheEndOfMomentumOnly) {
    auto strip = makeStrip();
    // A flick from right to left: the strip runs on and comes to rest.
    uikit::Finger::drag({280, 150}, {180, 150}, 0.1, 5);
    ASSERT_FALSE(delegate->log.empty());
    EXPECT_EQ(delegate->log.front(), "begin (0,0)");
    EXPECT_FALSE(delegate->reports("scrolled").empty());
    EXPECT_EQ(delegate->reports("scrolled").back(), "scrolled (100,0)");
    EXPECT_TRUE(delegate->reports("end").empty());
    // After 5 s of simulated time the strip has come to rest beyond 300, with exactly one end
    // report at that offset.
    advance(5);
    ASSERT_EQ(delegate->reports("end").size(), 1u);
    const double rest = strip->contentOffset().x;
    EXPECT_GT(rest, 300);
    EXPECT_EQ(delegate->log.back(), "end " + uikit::toString(uikit::Point{rest, 0}));

    // A slow drag released without momentum: a begin report, no end report.
    delegate->log.clear();
    // A slow 60-point drag over 4 s releases without momentum. The strip stops exactly 60 further
    // on, with a begin report but no end report, and dragging selects nothing.
    uikit::Finger::drag({280, 150}, {220, 150}, 4, 20);
    advance(5);
    EXPECT_EQ(delegate->reports("begin").size(), 1u);
    EXPECT_EQ(strip->contentOffset().x, rest + 60);
    EXPECT_TRUE(delegate->reports("end").empty());
    EXPECT_TRUE(delegate->reports("selected").empty());
}
