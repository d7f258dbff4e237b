#pragma once
// A table view: sections of rows in a scroll view.
//
// The data source is asked at defined moments only:
//   - counts (sections, rows) and row heights: at reloadData (also the first
//     layout when no reload came yet) and at the end of each update;
//   - cells: for the rows that come into the visible area, when the table
//     lays out (the layout pass after scrolling, or at once when a caller asks
//     for visible cells) and at the end of an update.
// Cells leaving the visible area go to a reuse pool by identifier
// (dequeueReusableCellWithIdentifier).
//
// Updates (insert/delete/reload/move of rows and sections, alone or inside
// beginUpdates/endUpdates) are checked against the data source's new counts
// as the phone does; an inconsistent update raises TableUpdateError (on the
// phone, an uncaught "NSInternalInconsistencyException") after a warning, and
// the table reloads its counts. The updates are kept in updateLog() (the
// newest 100 at least, 200 at most: a table may live as long as the process).
//
// Optional operations of the data source and delegate answer std::nullopt /
// null / their argument when the object does not answer them.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "uikit/IndexPath.h"
#include "uikit/ScrollView.h"
#include "uikit/TableViewCell.h"

namespace uikit {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableUpdateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfRowsInSection(TableView& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& ip) = 0;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<bool> canEditRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<bool> canMoveRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
    virtual void moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to) { (void)from, (void)to; }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual ViewPtr viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual ViewPtr viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void willDisplayCell(TableView&, const std::shared_ptr<TableViewCell>&, const IndexPath&) {}
    // Answer IndexPath::none() to refuse the selection.
    virtual IndexPath willSelectRowAtIndexPath(TableView&, const IndexPath& ip) { return ip; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual IndexPath willDeselectRowAtIndexPath(TableView&, const IndexPath& ip) { return ip; }
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual std::optional<TableViewCellEditingStyle> editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForDeleteConfirmationButton(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}
    virtual IndexPath targetIndexPathForMove(TableView&, const IndexPath& from, const IndexPath& proposed) {
        (void)from;
        return proposed;
    }
};

struct TableUpdate {
    enum class Kind { ReloadData, InsertRows, DeleteRows, ReloadRows, MoveRow, InsertSections, DeleteSections,
                      ReloadSections };
    Kind kind = Kind::ReloadData;
    std::vector<IndexPath> rows;
    std::vector<int> sections;
    TableViewRowAnimation animation = TableViewRowAnimation::None;
    IndexPath to = IndexPath::none();  // MoveRow
    bool inBatch = false;              // inside beginUpdates/endUpdates
};
std::string describe(const TableUpdate& u);

// Counters for tests and benchmarks.
struct TableStats {
    size_t cellRequests = 0;   // cellForRowAtIndexPath calls to the data source
    size_t reuseHits = 0;      // dequeues answered from the pool
    size_t cellsLaidOut = 0;   // cells placed on the table
    size_t countQueries = 0;   // numberOfRowsInSection calls
};

class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = Rect{0, 0, 320, 460}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    std::string className() const override { return "UITableView"; }
    TableViewStyle style() const { return style_; }

    void setDataSource(const std::shared_ptr<TableViewDataSource>& ds);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(const std::shared_ptr<TableViewDelegate>& d);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { rowHeight_ = h; setNeedsReloadGeometry(); }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; setNeedsReloadGeometry(); }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; setNeedsReloadGeometry(); }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& c) { separatorColor_ = c; }
    ViewPtr backgroundView() const { return backgroundView_; }
    void setBackgroundView(const ViewPtr& v);
    ViewPtr tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(const ViewPtr& v);
    ViewPtr tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(const ViewPtr& v);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool v) { allowsSelection_ = v; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool v) { allowsSelectionDuringEditing_ = v; }

    // Data.
    void reloadData();
    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    // Geometry.
    Rect rectForRowAtIndexPath(const IndexPath& ip) const;
    Rect rectForSection(int section) const;
    Rect rectForHeaderInSection(int section) const;
    Rect rectForFooterInSection(int section) const;
    IndexPath indexPathForRowAtPoint(Point p) const;  // none() when no row is there
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& r) const;

    // Visible cells (brought up to date first).
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& ip);  // null when not visible
    IndexPath indexPathForCell(const TableViewCell* cell) const;
    void scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated);

    // Selection (in code: the delegate is not told).
    IndexPath indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(const IndexPath& ip, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& ip, bool animated);

    // Editing.
    bool editing() const { return editing_; }
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);

    // Updates.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
    void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    const std::vector<TableUpdate>& updateLog() const { return updateLog_; }
    void clearUpdateLog() { updateLog_.clear(); }

    // What a user does (the finger and tests): select a row as a tap does
    // (willSelect, deselect of the old row, didSelect); delete a row with the
    // delete button; move a row with the reorder control. The two last answer
    // false when the row may not be edited or moved.
    void userSelectRow(const IndexPath& ip);
    bool userDeleteRow(const IndexPath& ip);
    bool userMoveRow(const IndexPath& from, const IndexPath& to);

    const TableStats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }

    void layoutSubviews() override;
    bool touchesShouldCancelInContentView(View* view) const override;
    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    void touchesCancelled(const Touch& t) override;

protected:
    std::shared_ptr<ScrollViewDelegate> scrollDelegate() const override { return delegate_.lock(); }

private:
    struct Section {
        int rows = 0;
        double y = 0;  // top of the section (its header)
        double headerHeight = 0, footerHeight = 0;
        std::vector<double> rowTops;  // relative to the end of the header
        std::vector<double> rowHeights;
        double height = 0;
        ViewPtr headerView, footerView;
    };
    void setNeedsReloadGeometry();
    void ensureLoaded() const;
    void loadCounts(bool askCounts);
    void computeGeometry();
    void updateVisibleCells();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void queueUpdate(TableUpdate u);
    void logUpdate(const TableUpdate& u);
    static constexpr size_t kUpdatesKept = 100;
    void applyUpdates();
    [[noreturn]] void fail(const std::string& message);
    ViewPtr makeDefaultHeaderFooter(const std::string& title);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = 44;
    double sectionHeaderHeight_ = 22;
    double sectionFooterHeight_ = 22;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::withWhite(0.88);
    ViewPtr backgroundView_, tableHeaderView_, tableFooterView_;
    bool allowsSelection_ = true, allowsSelectionDuringEditing_ = false;
    bool editing_ = false;
    bool needsReload_ = true;
    bool cellsDirty_ = true;
    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    IndexPath selected_ = IndexPath::none();
    IndexPath touched_ = IndexPath::none();
    int updateDepth_ = 0;
    std::vector<TableUpdate> pending_;
    std::vector<TableUpdate> updateLog_;
    TableStats stats_;
};

}  // namespace uikit
