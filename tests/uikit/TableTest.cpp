/*
 * Drives TableView through a data source that also acts as its delegate. Rows keeps the model as a
 * vector of strings and records every cell request, cell creation, selection and scroll report, so
 * tests can check what the table asked for and when. The fixture's make() builds a window and a
 * 320 by 440 table, wires Rows as both data source and delegate, and idles so the first layout has
 * run. Tests cover lazy cell requests and reuse, update batches checked against the model, tap,
 * delete and flick handling, headers and variable row heights, and a rotated table.
 */
#include <numbers>

#include "UikitFixture.h"

using namespace uikit;

namespace {

// Rows "Row 0".."Row n-1" in one section, counting what the table asks.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::string> rows;
    // Every index path passed to cellForRowAtIndexPath, in order, so a test can check exactly
    // which rows were built.
    std::vector<IndexPath> asked;
    // Counts cells made new. A cell that came back from the reuse pool does not count.
    int created = 0;
    int countQueries = 0;
    std::vector<IndexPath> selected;
    std::vector<std::string> scrollEvents;
    explicit Rows(int n) {
        for (int i = 0; i < n; ++i) rows.push_back("Row " + std::to_string(i));
    }
    int numberOfRowsInSection(TableView&, int) override {
        ++countQueries;
        return static_cast<int>(rows.size());
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        asked.push_back(ip);
        // When the pool is empty the dequeue gives a null cell. The new cell then gets the same
        // identifier so it can go back into that pool.
        auto cell = t.dequeueReusableCellWithIdentifier("RowCell");
        if (!cell) {
            ++created;
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "RowCell");
        }
        cell->textLabel()->setText(rows[static_cast<size_t>(ip.row)]);
        return cell;
    }
    void commitEditingStyle(TableView& t, TableViewCellEditingStyle, const IndexPath& ip) override {
        // The model is changed before the table is told, so the table's check finds one row fewer
        // after the delete than before it.
        rows.erase(rows.begin() + ip.row);
        t.deleteRowsAtIndexPaths({ip}, TableViewRowAnimation::Fade);
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selected.push_back(ip); }
    void scrollViewWillBeginDragging(ScrollView&) override { scrollEvents.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool d) override {
        scrollEvents.push_back(d ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { scrollEvents.push_back("didEndDecelerating"); }
};

}  // namespace

class TableTest : public UikitTest {
protected:
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    std::shared_ptr<Rows> rows;
    void make(int n) {
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        // 440 / 44 = 10 rows fit exactly.
        table = std::make_shared<TableView>(Rect{0, 0, 320, 440});  // 10 rows of 44 fit
        rows = std::make_shared<Rows>(n);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        idle();
    }
};

TEST_F(TableTest, AsksOnlyForVisibleRowsAndReusesCellsByIdentifier) {
    make(100);
    // Only the ten rows on screen are requested out of 100.
    EXPECT_EQ(rows->asked.size(), 10u);
    EXPECT_EQ(rows->asked.front(), (IndexPath{0, 0}));
    EXPECT_EQ(rows->asked.back(), (IndexPath{0, 9}));
    // 100 rows of 44 points give a content height of 4400.
    EXPECT_EQ(table->contentSize().height, 4400);
    // Row 3 begins at 3 × 44 = 132.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->frame(), (Rect{0, 132, 320, 44}));
    // Row 50 is off screen, so it has no cell.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 50}), nullptr);

    rows->asked.clear();
    // 44 × 20 = 880 puts row 20 at the top, so rows 20 to 29 are shown.
    table->setContentOffset({0, 44 * 20});
    idle();
    EXPECT_EQ(rows->asked.size(), 10u);
    EXPECT_EQ(rows->asked.front(), (IndexPath{0, 20}));
    // No new cells were made: the ten cells scrolled off went to the pool and were reused for rows
    // 20 to 29.
    EXPECT_EQ(rows->created, 10);  // every new row came from the pool
    EXPECT_EQ(table->stats().reuseHits, 10u);
    // The label sits two levels inside its cell, so its grandparent is the cell for row 20.
    EXPECT_EQ(ScreenReader::viewWithText("Row 20")->superview()->superview(), table->cellForRowAtIndexPath({0, 20}));
    EXPECT_EQ(ScreenReader::viewWithText("Row 5"), nullptr);

    // Half a row: eleven rows show.
    rows->asked.clear();
    // Offset 902 shows 902..1342. That reaches half of row 30 (1320..1364), while row 20 is still
    // partly visible, so eleven rows show. Only row 30 is new and is the only one asked for.
    table->setContentOffset({0, 44 * 20 + 22});
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 11u);
    EXPECT_EQ(rows->asked, std::vector<IndexPath>{(IndexPath{0, 30})});
}

TEST_F(TableTest, InconsistentUpdatesRaiseAndConsistentOnesKeepCells) {
    make(5);
    auto cell3 = table->cellForRowAtIndexPath({0, 3});
    // A row inserted in the model and announced: cells below move down.
    rows->rows.insert(rows->rows.begin() + 1, "New");
    rows->asked.clear();
    // Only the inserted row is built. The old row 3 becomes row 4 and moves to 4 × 44 = 176.
    table->insertRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(rows->asked, std::vector<IndexPath>{(IndexPath{0, 1})});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4}), cell3);
    EXPECT_EQ(cell3->frame().y(), 176);
    ASSERT_FALSE(table->updateLog().empty());
    EXPECT_EQ(describe(table->updateLog().back()), "insertRows [0,1] (fade)");

    struct Case {
        const char* name;
        std::function<void()> update;
        const char* reason;
    };
    // Each case must throw a TableUpdateError with the given reason and log a warning, after which
    // the table has reloaded to match the model.
    std::vector<Case> cases = {
        {"insert announced but model unchanged",
         [&] { table->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::None); },
         "invalid number of rows in section 0"},
        {"model shrank without a delete", [&] {
             // The model loses a row but the empty update batch announces no delete, so the counts
             // disagree.
             rows->rows.pop_back();
             table->beginUpdates();
             table->endUpdates();
         }, "invalid number of rows in section 0"},
        {"delete past the end", [&] {
             table->deleteRowsAtIndexPaths({{0, 40}}, TableViewRowAnimation::None);
         }, "attempt to delete row 40"},
        {"section inserted but model has one", [&] {
             table->insertSections({1}, TableViewRowAnimation::None);
         }, "invalid number of sections"},
    };
    for (auto& c : cases) {
        clearWarnings();
        try {
            c.update();
            // This line is reached only when the update did not throw.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const TableUpdateError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
        ASSERT_FALSE(warnings().empty()) << c.name;
        EXPECT_NE(warnings().back().find("NSInternalInconsistencyException"), std::string::npos);
        // The table recovers from the data source.
        EXPECT_EQ(table->visibleCells().size(), rows->rows.size()) << c.name;
        EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int>(rows->rows.size())) << c.name;
    }

    // A table that lives as long as its screen keeps only its newest updates.
    for (int i = 0; i < 1000; ++i) table->reloadData();
    // After 1000 reloads and one insert, the log is kept between 100 and 200 entries. Its oldest
    // kept entry is still a reload and its newest is the insert.
    rows->rows.push_back("Last");
    table->insertRowsAtIndexPaths({{0, static_cast<int>(rows->rows.size()) - 1}}, TableViewRowAnimation::None);
    EXPECT_GE(table->updateLog().size(), 100u);
    EXPECT_LE(table->updateLog().size(), 200u);
    EXPECT_EQ(table->updateLog().back().kind, TableUpdate::Kind::InsertRows);
    EXPECT_EQ(table->updateLog().front().kind, TableUpdate::Kind::ReloadData);
}

TEST_F(TableTest, TapSelectsDeleteGoesThroughTheDataSourceAndDragsDecelerate) {
    make(100);
    Finger::tap(ScreenReader::viewWithText("Row 2"));
    EXPECT_EQ(rows->selected, std::vector<IndexPath>{(IndexPath{0, 2})});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->selected());
    table->deselectRowAtIndexPath({0, 2}, true);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->selected());

    // The delete runs through Rows::commitEditingStyle, which erases "Row 0" from the model and
    // then deletes the row.
    EXPECT_TRUE(table->userDeleteRow({0, 0}));
    EXPECT_EQ(rows->rows.front(), "Row 1");
    EXPECT_EQ(table->numberOfRowsInSection(0), 99);
    EXPECT_EQ(ScreenReader::screenText().front(), "Row 1");

    // A quick upward flick: the finger moves 100 points, then the table keeps going and stops.
    rows->selected.clear();
    // The finger moves 100 points up in 0.1 seconds over 5 steps. The offset is 100 when it lifts,
    // and deceleration carries the table past 300.
    Finger::drag({160, 300}, {160, 200}, 0.1, 5);
    EXPECT_EQ(rows->scrollEvents, (std::vector<std::string>{"willBeginDragging", "didEndDragging(decelerate)"}));
    EXPECT_TRUE(table->isDecelerating());
    EXPECT_EQ(table->contentOffset().y, 100);
    advance(5);
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_EQ(rows->scrollEvents.back(), "didEndDecelerating");
    EXPECT_GT(table->contentOffset().y, 300);
    EXPECT_TRUE(rows->selected.empty());  // a drag selects nothing

    // Pulled down past the top: springs back to 0.
    table->setContentOffset({0, 0});
    // The finger presses at y 100 and moves to 180 in 10-point steps, pulling 80 points past the
    // top, which gives offset -80 while still dragging.
    Finger::press({160, 100});
    for (int y = 110; y <= 180; y += 10) {
        advance(0.1);
        Finger::moveTo({160, static_cast<double>(y)});
    }
    EXPECT_EQ(table->contentOffset().y, -80);
    EXPECT_TRUE(table->isDragging());
    Finger::release();
    // Once the settle time has passed after release, the offset is back at 0.
    advance(ScrollView::kSettleDuration + 0.05);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableTest, SectionsHeadersAndScrollToRow) {
    struct Sections : TableViewDataSource, TableViewDelegate {
        int numberOfSectionsInTableView(TableView&) override { return 2; }
        int numberOfRowsInSection(TableView&, int s) override { return s == 0 ? 3 : 20; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& ip) override {
            auto c = std::make_shared<TableViewCell>();
            c->textLabel()->setText(std::to_string(ip.section) + ":" + std::to_string(ip.row));
            return c;
        }
        std::optional<std::string> titleForHeaderInSection(TableView&, int s) override {
            return s == 0 ? std::optional<std::string>("First") : std::nullopt;
        }
        std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
            return ip.section == 0 ? 82.0 : 45.0;
        }
    };
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
    auto ds = std::make_shared<Sections>();
    table->setDataSource(ds);
    table->setDelegate(ds);
    window->addSubview(table);
    // Section 0 has a "First" header, 22 points high, so row 0 starts at y 22 with the delegate's
    // height of 82.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), (Rect{0, 22, 320, 82}));
    // Section 1 starts after three rows of 82, that is 22 + 246. It has no title and so no header
    // height.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), (Rect{0, 22 + 246, 320, 45}));
    // The content height is 22 + 246 + 20 × 45 = 1168.
    EXPECT_EQ(table->contentSize().height, 22 + 246 + 900);
    auto text = ScreenReader::screenText();
    EXPECT_EQ(text.front(), "First");
    table->scrollToRowAtIndexPath({1, 19}, TableViewScrollPosition::Bottom, false);
    // Scrolling the last row to the bottom gives 1168 - 400 = 768.
    EXPECT_EQ(table->contentOffset().y, 22 + 246 + 900 - 400);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{1, 19}));
}

TEST_F(TableTest, ATurnedTableScrollsAlongItsOwnAxisUnderTheFinger) {
    // A table turned a quarter turn counter-clockwise: its rows run left to right on screen.
    window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto strip = std::make_shared<View>(Rect{0, 100, 320, 44});
    window->addSubview(strip);
    // The frame {138, -138, 44, 320} is centred at (160, 22). A quarter turn makes it 320 by 44 at
    // the strip's top, which is {0, 100, 320, 44} in the window.
    table = std::make_shared<TableView>(Rect{138, -138, 44, 320});
    table->setTransform(Transform::makeRotation(-std::numbers::pi / 2));
    rows = std::make_shared<Rows>(30);
    table->setDataSource(rows);
    table->setDelegate(rows);
    strip->addSubview(table);
    idle();
    EXPECT_EQ(table->frameInWindow(), (Rect{0, 100, 320, 44}));
    // Row 1 spans y 44..88 in the table, which shows as x 44..88 on screen.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frameInWindow(), (Rect{44, 100, 44, 44}));

    // A finger moving right to left scrolls towards the later rows, and the flick carries on.
    Finger::drag({300, 122}, {200, 122}, 0.1, 5);
    EXPECT_EQ(table->contentOffset(), (Point{0, 100}));
    EXPECT_EQ(rows->scrollEvents, (std::vector<std::string>{"willBeginDragging", "didEndDragging(decelerate)"}));
    advance(5);
    EXPECT_EQ(rows->scrollEvents.back(), "didEndDecelerating");
    EXPECT_GT(table->contentOffset().y, 300);
    EXPECT_EQ(table->contentOffset().x, 0);

    // An up-and-down move is across the rows: it does not scroll the turned table.
    rows->scrollEvents.clear();
    double y = table->contentOffset().y;
    // A vertical move of 36 points runs across the turned rows, so no drag reports are made and
    // the offset stays where it was.
    Finger::drag({160, 140}, {160, 104}, 0.1, 5);
    EXPECT_TRUE(rows->scrollEvents.empty());
    EXPECT_EQ(table->contentOffset().y, y);

    // A tap still selects the row under the finger.
    table->setContentOffset({0, 0});
    rows->selected.clear();
    // The point (66, 122) lies within x 44..88 and y 100..144, which is row 1 at offset 0.
    Finger::tap(Point{66, 122});
    EXPECT_EQ(rows->selected, std::vector<IndexPath>{(IndexPath{0, 1})});
}
