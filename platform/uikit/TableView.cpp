/*
 * Implements a scrolling table whose row counts, cells and titles come from a data source, and
 * whose heights, header and footer views and selection answers come from a delegate. reloadData
 * and loadCounts fill the sections_ model, and computeGeometry stacks it into y positions.
 * updateVisibleCells, run from layout, keeps one cell per row in view inside visible_ and sends
 * scrolled-away cells to a reuse pool. Row and section edits are queued, and applied together when
 * the outermost beginUpdates/endUpdates pair closes. Applying checks the new counts against the
 * edits; a mismatch logs, resets the table to reload from scratch and throws TableUpdateError.
 */
#include "uikit/TableView.h"

#include <algorithm>
#include <set>

#include "base/Bounded.h"
#include "uikit/Diagnostics.h"
#include "uikit/Label.h"

namespace uikit {

namespace {
// Differs from View only in the class name it reports.
class HeaderFooterView : public View {
public:
    using View::View;
    std::string className() const override { return "UITableViewHeaderFooterView"; }
};

// The "?" fallback covers values outside the listed enumerators.
const char* kindName(TableUpdate::Kind k) {
    switch (k) {
        case TableUpdate::Kind::ReloadData: return "reloadData";
        case TableUpdate::Kind::InsertRows: return "insertRows";
        case TableUpdate::Kind::DeleteRows: return "deleteRows";
        case TableUpdate::Kind::ReloadRows: return "reloadRows";
        case TableUpdate::Kind::MoveRow: return "moveRow";
        case TableUpdate::Kind::InsertSections: return "insertSections";
        case TableUpdate::Kind::DeleteSections: return "deleteSections";
        case TableUpdate::Kind::ReloadSections: return "reloadSections";
    }
    return "?";
}

const char* animationName(TableViewRowAnimation a) {
    switch (a) {
        case TableViewRowAnimation::Fade: return "fade";
        case TableViewRowAnimation::Right: return "right";
        case TableViewRowAnimation::Left: return "left";
        case TableViewRowAnimation::Top: return "top";
        case TableViewRowAnimation::Bottom: return "bottom";
        case TableViewRowAnimation::None: return "none";
        case TableViewRowAnimation::Middle: return "middle";
        case TableViewRowAnimation::Automatic: return "automatic";
    }
    return "?";
}
}  // namespace

// Lists the rows, then the sections, then a move's target. The animation name is added for every
// kind except reloadData and moveRow.
std::string describe(const TableUpdate& u) {
    std::string s = kindName(u.kind);
    for (auto& r : u.rows) s += " " + r.describe();
    for (int sec : u.sections) s += " " + std::to_string(sec);
    if (u.kind == TableUpdate::Kind::MoveRow) s += " -> " + u.to.describe();
    if (u.kind != TableUpdate::Kind::ReloadData && u.kind != TableUpdate::Kind::MoveRow)
        s += std::string(" (") + animationName(u.animation) + ")";
    return s;
}

// Grouped tables default to 10-point section headers and footers, so every section is spaced even
// without titles.
TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setAlwaysBounceVertical(true);
    if (style == TableViewStyle::Grouped) {
        sectionHeaderHeight_ = 10;
        sectionFooterHeight_ = 10;
    }
}

TableView::~TableView() = default;

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& ds) {
    dataSource_ = ds;
    needsReload_ = true;
    setNeedsLayout();
}

// Also passed to the scroll view, so one object receives both the table and the scroll callbacks.
void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& d) {
    delegate_ = d;
    ScrollView::setDelegate(d);
    needsReload_ = true;
    setNeedsLayout();
}

// Before the first load there is nothing to recompute; the pending reload will compute the
// geometry anyway.
void TableView::setNeedsReloadGeometry() {
    if (!needsReload_) {
        computeGeometry();
        cellsDirty_ = true;
    }
    setNeedsLayout();
}

// Inserted at subview index 0 so it stays behind the cells, which updateVisibleCells then places
// from index 1.
void TableView::setBackgroundView(const ViewPtr& v) {
    if (backgroundView_ && backgroundView_->superviewRaw() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = v;
    if (v) {
        insertSubview(v, 0);
        v->setFrame(bounds());
    }
}

void TableView::setTableHeaderView(const ViewPtr& v) {
    if (tableHeaderView_ && tableHeaderView_->superviewRaw() == this) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = v;
    if (v) addSubview(v);
    setNeedsReloadGeometry();
}

void TableView::setTableFooterView(const ViewPtr& v) {
    if (tableFooterView_ && tableFooterView_->superviewRaw() == this) tableFooterView_->removeFromSuperview();
    tableFooterView_ = v;
    if (v) addSubview(v);
    setNeedsReloadGeometry();
}

// Lets const queries trigger the first load lazily, so counts and rects are valid even before the
// first layout.
void TableView::ensureLoaded() const {
    if (needsReload_) const_cast<TableView*>(this)->reloadData();
}

int TableView::numberOfSections() const {
    ensureLoaded();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) const {
    ensureLoaded();
    if (section < 0 || section >= numberOfSections()) return 0;
    return sections_[static_cast<size_t>(section)].rows;
}

// The title label uses 17-point bold in grouped style and 18-point bold in plain style, and
// follows the view's size through its autoresizing mask.
ViewPtr TableView::makeDefaultHeaderFooter(const std::string& title) {
    auto v = std::make_shared<HeaderFooterView>();
    auto l = std::make_shared<Label>();
    l->setText(title);
    l->setFont(Font::boldSystemFont(style_ == TableViewStyle::Grouped ? 17 : 18));
    l->setBackgroundColor(Color::clearColor());
    l->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    v->addSubview(l);
    return v;
}

// Counts from the data source (askCounts) and heights, header and footer views from the delegate.
void TableView::loadCounts(bool askCounts) {
    // The previous header and footer views are removed first, because new ones are fetched for
    // every section below. When askCounts is false, the row counts already in sections_ are kept.
    auto ds = dataSource();
    auto d = delegate();
    for (auto& s : sections_) {
        if (s.headerView && s.headerView->superviewRaw() == this) s.headerView->removeFromSuperview();
        if (s.footerView && s.footerView->superviewRaw() == this) s.footerView->removeFromSuperview();
    }
    if (askCounts) {
        int n = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
        sections_.assign(static_cast<size_t>(n), Section{});
        for (int i = 0; i < n; ++i) {
            ++stats_.countQueries;
            sections_[static_cast<size_t>(i)].rows = std::max(0, ds->numberOfRowsInSection(*this, i));
        }
    }
    for (size_t i = 0; i < sections_.size(); ++i) {
        Section& s = sections_[i];
        int si = static_cast<int>(i);
        s.headerView = d ? d->viewForHeaderInSection(*this, si) : nullptr;
        s.footerView = d ? d->viewForFooterInSection(*this, si) : nullptr;
        std::optional<std::string> ht = ds ? ds->titleForHeaderInSection(*this, si) : std::nullopt;
        std::optional<std::string> ft = ds ? ds->titleForFooterInSection(*this, si) : std::nullopt;
        if (!s.headerView && ht && !ht->empty()) s.headerView = makeDefaultHeaderFooter(*ht);
        if (!s.footerView && ft && !ft->empty()) s.footerView = makeDefaultHeaderFooter(*ft);
        auto hh = d ? d->heightForHeaderInSection(*this, si) : std::nullopt;
        auto fh = d ? d->heightForFooterInSection(*this, si) : std::nullopt;
        bool grouped = style_ == TableViewStyle::Grouped;
        // The delegate's height wins. Next comes a custom view's own frame height, as long as
        // there is no title. Next comes the default height, when there is a title or the table is
        // grouped. Otherwise the height is 0. For example, a plain table with the title "A" and no
        // delegate height gets sectionHeaderHeight_.
        s.headerHeight = hh ? *hh
                         : s.headerView && !(ht && !ht->empty()) ? s.headerView->frame().height()
                         : (ht && !ht->empty()) || grouped       ? sectionHeaderHeight_
                                                                 : 0;
        s.footerHeight = fh ? *fh
                         : s.footerView && !(ft && !ft->empty()) ? s.footerView->frame().height()
                         : (ft && !ft->empty()) || grouped       ? sectionFooterHeight_
                                                                 : 0;
        // Every row starts at rowHeight_, and a row the delegate gives a height for takes that
        // height instead.
        s.rowHeights.assign(static_cast<size_t>(s.rows), rowHeight_);
        if (d) {
            for (int r = 0; r < s.rows; ++r) {
                auto h = d->heightForRowAtIndexPath(*this, IndexPath{si, r});
                if (h) s.rowHeights[static_cast<size_t>(r)] = *h;
            }
        }
        if (s.headerView) addSubview(s.headerView);
        if (s.footerView) addSubview(s.footerView);
    }
    computeGeometry();
}

// Sections are stacked below the table header. Each section is its header, then its rows, then its
// footer. For example, a 40-point table header and one section with a 22-point header and three
// 44-point rows and no footer give s.y 40, rowTops {0, 44, 88}, s.height 154 and a content height
// of 194. The content width always follows the bounds.
void TableView::computeGeometry() {
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (auto& s : sections_) {
        // Makes rowHeights match rows after the row count has changed without loadCounts.
        if (s.rowHeights.size() != static_cast<size_t>(s.rows)) s.rowHeights.resize(static_cast<size_t>(s.rows), rowHeight_);
        s.y = y;
        s.rowTops.resize(static_cast<size_t>(s.rows));
        double ry = 0;
        for (size_t r = 0; r < s.rowHeights.size(); ++r) {
            s.rowTops[r] = ry;
            ry += s.rowHeights[r];
        }
        s.height = s.headerHeight + ry + s.footerHeight;
        y += s.height;
    }
    if (tableFooterView_) y += tableFooterView_->frame().height();
    setContentSize({bounds().width(), y});
}

// A table lives as long as its screen: only its newest updates are kept.
void TableView::logUpdate(const TableUpdate& u) {
    updateLog_.push_back(u);
    base::keepNewest(updateLog_, kUpdatesKept);
}

// needsReload_ is cleared before loadCounts, so data source or delegate callbacks that query the
// table do not start a second reload. The selection and the touched row are cleared because their
// index paths may no longer exist.
void TableView::reloadData() {
    for (auto& [ip, cell] : visible_) enqueue(cell);
    visible_.clear();
    selected_ = IndexPath::none();
    touched_ = IndexPath::none();
    needsReload_ = false;
    loadCounts(true);
    cellsDirty_ = true;
    TableUpdate u;
    u.kind = TableUpdate::Kind::ReloadData;
    logUpdate(u);
    setNeedsLayout();
}

// Returns null when no cell with this identifier is pooled; otherwise it takes the most recently
// pooled one and resets it with prepareForReuse.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    ++stats_.reuseHits;
    cell->prepareForReuse();
    return cell;
}

// A cell is taken out of the table and unhighlighted and deselected. It is pooled only when it has
// a reuse identifier; other cells are dropped.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    if (!cell) return;
    if (cell->superviewRaw() == this) cell->removeFromSuperview();
    cell->setHighlighted(false);
    cell->setSelected(false);
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

// Out-of-range sections give an empty rect.
Rect TableView::rectForSection(int section) const {
    ensureLoaded();
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = sections_[static_cast<size_t>(section)];
    return {0, s.y, bounds().width(), s.height};
}

Rect TableView::rectForHeaderInSection(int section) const {
    ensureLoaded();
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = sections_[static_cast<size_t>(section)];
    return {0, s.y, bounds().width(), s.headerHeight};
}

Rect TableView::rectForFooterInSection(int section) const {
    ensureLoaded();
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = sections_[static_cast<size_t>(section)];
    // The footer sits on the bottom footerHeight points of the section.
    return {0, s.y + s.height - s.footerHeight, bounds().width(), s.footerHeight};
}

// Out-of-range index paths give an empty rect.
Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) const {
    ensureLoaded();
    if (ip.section < 0 || ip.section >= numberOfSections()) return {};
    const Section& s = sections_[static_cast<size_t>(ip.section)];
    if (ip.row < 0 || ip.row >= s.rows) return {};
    size_t r = static_cast<size_t>(ip.row);
    return {0, s.y + s.headerHeight + s.rowTops[r], bounds().width(), s.rowHeights[r]};
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) const {
    ensureLoaded();
    std::vector<IndexPath> out;
    double top = rect.minY(), bottom = rect.maxY();
    for (size_t si = 0; si < sections_.size(); ++si) {
        const Section& s = sections_[si];
        double rowsTop = s.y + s.headerHeight;
        // Skips sections that lie wholly above or below the rect.
        if (s.y + s.height <= top || s.y >= bottom) continue;
        // First row whose bottom is below the top of the rect.
        auto it = std::upper_bound(s.rowTops.begin(), s.rowTops.end(), top - rowsTop);
        // upper_bound finds the first row starting after the rect's top, and stepping back one
        // gives the row containing it. With rowTops {0, 44, 88} and an offset of 50, upper_bound
        // points at 88 and r becomes 1.
        size_t r = it == s.rowTops.begin() ? 0 : static_cast<size_t>(it - s.rowTops.begin()) - 1;
        for (; r < s.rowTops.size(); ++r) {
            double y0 = rowsTop + s.rowTops[r];
            if (y0 >= bottom) break;
            // Rows ending at or above the top, and rows of zero height, are left out, so a
            // zero-height row never gets a cell.
            if (y0 + s.rowHeights[r] <= top || s.rowHeights[r] <= 0) continue;
            out.push_back({static_cast<int>(si), static_cast<int>(r)});
        }
    }
    return out;
}

// Points outside the table's width hit nothing. A tiny rect at p.y picks the row under the point.
IndexPath TableView::indexPathForRowAtPoint(Point p) const {
    if (p.x < 0 || p.x >= bounds().width()) return IndexPath::none();
    auto rows = indexPathsForRowsInRect({0, p.y, 1, 0.0001});
    return rows.empty() ? IndexPath::none() : rows.front();
}

// First recycles the cells of rows that left view. Then it moves the kept cells to their current
// rects and asks the data source for the rows that are missing. Without a data source no new cells
// are made.
void TableView::updateVisibleCells() {
    if (needsReload_) reloadData();
    auto ds = dataSource();
    Rect visibleRect = bounds();
    auto want = indexPathsForRowsInRect(visibleRect);
    std::set<IndexPath> wanted(want.begin(), want.end());
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!wanted.count(it->first)) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    auto d = delegate();
    for (const auto& ip : want) {
        Rect r = rectForRowAtIndexPath(ip);
        auto found = visible_.find(ip);
        if (found != visible_.end()) {
            if (!(found->second->frame() == r)) found->second->setFrame(r);
            continue;
        }
        if (!ds) break;
        ++stats_.cellRequests;
        auto cell = ds->cellForRowAtIndexPath(*this, ip);
        // fail throws, so a null cell is never used below.
        if (!cell) fail("UITableView dataSource must return a cell from cellForRowAtIndexPath (row " + ip.describe() + ")");
        cell->setFrame(r);
        cell->setEditing(editing_);
        cell->setSelected(ip == selected_);
        if (cell->superviewRaw() != this) {
            // Cells stay in row order among the subviews, so that reading follows the rows.
            auto next = visible_.upper_bound(ip);
            if (next != visible_.end()) {
                insertSubviewBelow(cell, next->second);
            } else if (!visible_.empty()) {
                insertSubviewAbove(cell, visible_.rbegin()->second);
            } else {
                size_t idx = backgroundView_ && backgroundView_->superviewRaw() == this ? 1 : 0;
                insertSubview(cell, idx);
            }
        }
        cell->layoutIfNeeded();
        ++stats_.cellsLaidOut;
        visible_[ip] = cell;
        if (d) d->willDisplayCell(*this, cell, ip);
    }
    // Header and footer views; plain-style headers stay at the top while their section scrolls.
    double top = contentOffset().y + contentInset().top;
    for (size_t si = 0; si < sections_.size(); ++si) {
        Section& s = sections_[si];
        double w = bounds().width();
        if (s.headerView) {
            double y = s.y;
            if (style_ == TableViewStyle::Plain)
                y = std::clamp(top, s.y, std::max(s.y, s.y + s.height - s.footerHeight - s.headerHeight));
            s.headerView->setFrame({0, y, w, s.headerHeight});
            // Brought to the front so cells scrolling under it stay hidden.
            bringSubviewToFront(s.headerView);
        }
        if (s.footerView) s.footerView->setFrame({0, s.y + s.height - s.footerHeight, w, s.footerHeight});
    }
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame({0, 0, bounds().width(), f.height()});
    }
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        // The table footer sits below the last section, or directly below the table header when
        // there are no sections.
        double y = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0)
                                     : sections_.back().y + sections_.back().height;
        tableFooterView_->setFrame({0, y, bounds().width(), f.height()});
    }
    if (backgroundView_) backgroundView_->setFrame(bounds());
    cellsDirty_ = false;
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    updateVisibleCells();
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    updateVisibleCells();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    updateVisibleCells();
    std::vector<IndexPath> out;
    for (auto& [ip, c] : visible_) out.push_back(ip);
    return out;
}

// Refreshes only when something is stale. Rows out of view give null.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) {
    if (needsReload_ || cellsDirty_ || needsLayout()) updateVisibleCells();
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

// Searches only the visible cells, so a cell that is not on screen gives none.
IndexPath TableView::indexPathForCell(const TableViewCell* cell) const {
    for (auto& [ip, c] : visible_)
        if (c.get() == cell) return ip;
    return IndexPath::none();
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
    if (needsReload_) reloadData();
    Rect r = rectForRowAtIndexPath(ip);
    // An empty rect at the origin is what rectForRowAtIndexPath returns for a missing row.
    if (r.isEmpty() && r.origin == Point{}) {
        logWarning("scrollToRowAtIndexPath: row " + ip.describe() + " does not exist");
        return;
    }
    double h = bounds().height();
    double y = contentOffset().y;
    switch (position) {
        case TableViewScrollPosition::Top: y = r.minY(); break;
        case TableViewScrollPosition::Middle: y = r.midY() - h / 2; break;
        case TableViewScrollPosition::Bottom: y = r.maxY() - h; break;
        // None scrolls as little as possible. With a height of 400 and an offset of 0, a row from
        // 420 to 464 moves the offset to 64, and a row already in view leaves it unchanged.
        case TableViewScrollPosition::None:
            if (r.minY() < y) y = r.minY();
            else if (r.maxY() > y + h) y = r.maxY() - h;
            break;
    }
    // Clamped so that Bottom on the first rows or Top on the last ones never scrolls past the
    // content.
    y = std::clamp(y, minContentOffset().y, maxContentOffset().y);
    setContentOffset({contentOffset().x, y}, animated);
}

// Only the previous row's visible cell is deselected. Passing none clears the selection without
// scrolling.
void TableView::selectRowAtIndexPath(const IndexPath& ip, bool animated, TableViewScrollPosition position) {
    if (!selected_.isNone() && selected_ != ip)
        if (auto c = cellForRowAtIndexPath(selected_)) c->setSelected(false, animated);
    selected_ = ip;
    if (ip.isNone()) return;
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(ip, position, animated);
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(false, animated);
    if (selected_ == ip) selected_ = IndexPath::none();
}

// Cells made later pick up editing_ in updateVisibleCells.
void TableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    for (auto& [ip, c] : visible_) c->setEditing(editing, animated);
}

// --- updates ---------------------------------------------------------------

void TableView::beginUpdates() { ++updateDepth_; }

// An endUpdates without a matching beginUpdates is ignored. Only the outermost pair applies the
// queued updates.
void TableView::endUpdates() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) applyUpdates();
}

// Outside a batch each edit is applied as soon as it is queued.
void TableView::queueUpdate(TableUpdate u) {
    u.inBatch = updateDepth_ > 0;
    logUpdate(u);
    pending_.push_back(std::move(u));
    if (updateDepth_ == 0) applyUpdates();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation a) {
    queueUpdate({TableUpdate::Kind::InsertRows, rows, {}, a});
}
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation a) {
    queueUpdate({TableUpdate::Kind::DeleteRows, rows, {}, a});
}
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation a) {
    queueUpdate({TableUpdate::Kind::ReloadRows, rows, {}, a});
}
void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
    TableUpdate u{TableUpdate::Kind::MoveRow, {from}, {}, TableViewRowAnimation::None};
    u.to = to;
    queueUpdate(u);
}
void TableView::insertSections(const std::vector<int>& s, TableViewRowAnimation a) {
    queueUpdate({TableUpdate::Kind::InsertSections, {}, s, a});
}
void TableView::deleteSections(const std::vector<int>& s, TableViewRowAnimation a) {
    queueUpdate({TableUpdate::Kind::DeleteSections, {}, s, a});
}
void TableView::reloadSections(const std::vector<int>& s, TableViewRowAnimation a) {
    queueUpdate({TableUpdate::Kind::ReloadSections, {}, s, a});
}

// Clearing the queue and depth, and marking the table for reload, leaves it consistent with the
// data source after the throw. Nothing after a fail call runs.
void TableView::fail(const std::string& message) {
    logWarning("*** Terminating app due to uncaught exception 'NSInternalInconsistencyException', reason: '" +
               message + "'");
    // What the table shows no longer matches its rows: start again from the data source.
    pending_.clear();
    updateDepth_ = 0;
    needsReload_ = true;
    setNeedsLayout();
    throw TableUpdateError(message);
}

// Validation happens in order. First the deleted and reloaded sections and rows are checked
// against the old counts. Then the new counts are read and checked against the edits. Then the
// inserts are checked against the new counts. Only after every check passes are visible_, the
// selection and sections_ changed.
void TableView::applyUpdates() {
    // An empty beginUpdates/endUpdates still reads the counts and heights again.
    auto batch = std::move(pending_);
    // Leaves pending_ definitely empty after the move.
    pending_.clear();
    if (needsReload_) {
        // Never loaded: the first load reads everything anyway.
        reloadData();
        updateVisibleCells();
        return;
    }
    int oldSections = numberOfSections();
    std::vector<int> oldRows;
    for (auto& s : sections_) oldRows.push_back(s.rows);

    std::set<int> delSec, insSec, reloadSec;
    std::map<int, std::set<int>> delRows, insRows, reloadRows;  // del/reload: old coordinates; ins: new
    std::map<int, int> movedOut, movedIn;                        // by old section / new section
    for (auto& u : batch) {
        switch (u.kind) {
            case TableUpdate::Kind::DeleteSections:
                for (int s : u.sections) delSec.insert(s);
                break;
            case TableUpdate::Kind::InsertSections:
                for (int s : u.sections) insSec.insert(s);
                break;
            case TableUpdate::Kind::ReloadSections:
                for (int s : u.sections) reloadSec.insert(s);
                break;
            case TableUpdate::Kind::DeleteRows:
                for (auto& r : u.rows) delRows[r.section].insert(r.row);
                break;
            case TableUpdate::Kind::InsertRows:
                for (auto& r : u.rows) insRows[r.section].insert(r.row);
                break;
            case TableUpdate::Kind::ReloadRows:
                for (auto& r : u.rows) reloadRows[r.section].insert(r.row);
                break;
            // A move counts as deleting the source row and inserting the target row, so the moved
            // row's cell is recycled and requested again.
            case TableUpdate::Kind::MoveRow:
                if (!u.rows.empty()) {
                    delRows[u.rows[0].section].insert(u.rows[0].row);
                    insRows[u.to.section].insert(u.to.row);
                    ++movedOut[u.rows[0].section];
                    ++movedIn[u.to.section];
                }
                break;
            case TableUpdate::Kind::ReloadData: break;
        }
    }
    for (int s : delSec)
        if (s < 0 || s >= oldSections)
            fail("attempt to delete section " + std::to_string(s) + ", but there are only " +
                 std::to_string(oldSections) + " sections before the update");
    for (int s : reloadSec)
        if (s < 0 || s >= oldSections)
            fail("attempt to reload section " + std::to_string(s) + ", but there are only " +
                 std::to_string(oldSections) + " sections before the update");
    for (auto* m : {&delRows, &reloadRows}) {
        for (auto& [s, rows] : *m) {
            if (s < 0 || s >= oldSections)
                fail("attempt to " + std::string(m == &delRows ? "delete" : "reload") + " row in section " +
                     std::to_string(s) + ", but there are only " + std::to_string(oldSections) +
                     " sections before the update");
            for (int r : rows)
                if (r < 0 || r >= oldRows[static_cast<size_t>(s)])
                    fail("attempt to " + std::string(m == &delRows ? "delete" : "reload") + " row " +
                         std::to_string(r) + " from section " + std::to_string(s) + " which only contains " +
                         std::to_string(oldRows[static_cast<size_t>(s)]) + " rows before the update");
        }
    }

    auto ds = dataSource();
    int newSections = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    int expectedSections = oldSections + static_cast<int>(insSec.size()) - static_cast<int>(delSec.size());
    if (newSections != expectedSections)
        fail("Invalid update: invalid number of sections.  The number of sections contained in the table view after "
             "the update (" + std::to_string(newSections) + ") must be equal to the number of sections contained in "
             "the table view before the update (" + std::to_string(oldSections) +
             "), plus or minus the number of sections inserted or deleted (" + std::to_string(insSec.size()) +
             " inserted, " + std::to_string(delSec.size()) + " deleted).");
    for (int s : insSec)
        if (s < 0 || s >= newSections)
            fail("attempt to insert section " + std::to_string(s) + " but there are only " +
                 std::to_string(newSections) + " sections after the update");
    std::vector<int> newRows(static_cast<size_t>(newSections));
    for (int i = 0; i < newSections; ++i) {
        ++stats_.countQueries;
        newRows[static_cast<size_t>(i)] = std::max(0, ds->numberOfRowsInSection(*this, i));
    }
    // Map surviving old sections to new ones, in order.
    std::vector<int> oldToNew(static_cast<size_t>(oldSections), -1);
    {
        // Surviving old sections take the new positions that are not inserted, in order. With 3
        // old sections, section 1 deleted and section 0 inserted, this gives old 0 → 1 and old 2 →
        // 2.
        int n = 0;
        for (int o = 0; o < oldSections; ++o) {
            if (delSec.count(o)) continue;
            while (insSec.count(n)) ++n;
            oldToNew[static_cast<size_t>(o)] = n++;
        }
    }
    for (int o = 0; o < oldSections; ++o) {
        int n = oldToNew[static_cast<size_t>(o)];
        // Deleted and reloaded sections are exempt from the row-count check.
        if (n < 0 || reloadSec.count(o)) continue;
        int ins = static_cast<int>(insRows[n].size()) - movedIn[n];
        int del = static_cast<int>(delRows[o].size()) - movedOut[o];
        // The moved counts cancel out, so this equals the old count plus the inserted row
        // positions minus the deleted ones, with moves included in both.
        int expected = oldRows[static_cast<size_t>(o)] + ins - del + movedIn[n] - movedOut[o];
        int actual = newRows[static_cast<size_t>(n)];
        if (actual != expected)
            fail("Invalid update: invalid number of rows in section " + std::to_string(n) +
                 ".  The number of rows contained in an existing section after the update (" +
                 std::to_string(actual) + ") must be equal to the number of rows contained in that section before "
                 "the update (" + std::to_string(oldRows[static_cast<size_t>(o)]) +
                 "), plus or minus the number of rows inserted or deleted from that section (" + std::to_string(ins) +
                 " inserted, " + std::to_string(del) + " deleted) and plus or minus the number of rows moved into "
                 "or out of that section (" + std::to_string(movedIn[n]) + " moved in, " +
                 std::to_string(movedOut[o]) + " moved out).");
    }
    for (auto& [s, rows] : insRows) {
        if (s < 0 || s >= newSections)
            fail("attempt to insert row into section " + std::to_string(s) + ", but there are only " +
                 std::to_string(newSections) + " sections after the update");
        for (int r : rows)
            if (r < 0 || r >= newRows[static_cast<size_t>(s)])
                fail("attempt to insert row " + std::to_string(r) + " into section " + std::to_string(s) +
                     ", but there are only " + std::to_string(newRows[static_cast<size_t>(s)]) +
                     " rows in section " + std::to_string(s) + " after the update");
    }

    // Where an old row lands after the update (none when deleted or reloaded).
    auto mapRow = [&](const IndexPath& ip) -> IndexPath {
        if (ip.section < 0 || ip.section >= oldSections) return IndexPath::none();
        int n = oldToNew[static_cast<size_t>(ip.section)];
        if (n < 0 || reloadSec.count(ip.section)) return IndexPath::none();
        auto& del = delRows[ip.section];
        if (del.count(ip.row) || reloadRows[ip.section].count(ip.row)) return IndexPath::none();
        // The row first shifts up by each deletion above it. It then shifts down by each insertion
        // at or above its position, taken in ascending order. For example, old row 5 with
        // deletions {1, 3} becomes 3; insertions {0, 4} then make it 4 and then 5.
        int r = ip.row - static_cast<int>(std::distance(del.begin(), del.lower_bound(ip.row)));
        for (int ins : insRows[n]) {
            if (ins <= r)
                ++r;
            else
                break;
        }
        return {n, r};
    };
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    for (auto& [ip, cell] : visible_) {
        IndexPath n = mapRow(ip);
        if (n.isNone())
            enqueue(cell);
        else
            kept[n] = cell;
    }
    visible_ = std::move(kept);
    // A selected row that was deleted or reloaded becomes none.
    if (!selected_.isNone()) selected_ = mapRow(selected_);

    sections_.assign(static_cast<size_t>(newSections), Section{});
    for (int i = 0; i < newSections; ++i) sections_[static_cast<size_t>(i)].rows = newRows[static_cast<size_t>(i)];
    // Headers, footers and heights are read again for the new counts, and the data source is not
    // asked for counts a second time.
    loadCounts(false);
    cellsDirty_ = true;
    updateVisibleCells();
}

// --- user actions ----------------------------------------------------------

void TableView::userSelectRow(const IndexPath& ip) {
    // Applies the same checks as a tap. The delegate may redirect the selection to another row or
    // cancel it with none, and may do the same for the deselection of the old row.
    if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
    if (ip.isNone() || ip.section >= numberOfSections() || ip.row >= numberOfRowsInSection(ip.section)) return;
    // Keeps the table alive while the delegate callbacks run.
    auto keep = selfAs<TableView>();
    auto d = delegate();
    IndexPath target = d ? d->willSelectRowAtIndexPath(*this, ip) : ip;
    if (target.isNone()) return;
    if (!selected_.isNone() && selected_ != target) {
        IndexPath old = selected_;
        IndexPath toDeselect = d ? d->willDeselectRowAtIndexPath(*this, old) : old;
        if (!toDeselect.isNone()) {
            deselectRowAtIndexPath(toDeselect, false);
            if (d) d->didDeselectRowAtIndexPath(*this, toDeselect);
        }
    }
    selectRowAtIndexPath(target, false, TableViewScrollPosition::None);
    if (d) d->didSelectRowAtIndexPath(*this, target);
}

// canEdit defaults to yes and the editing style to Delete. Only the Delete style is committed to
// the data source, and true means it was committed.
bool TableView::userDeleteRow(const IndexPath& ip) {
    auto ds = dataSource();
    if (!ds || ip.isNone() || ip.row >= numberOfRowsInSection(ip.section)) return false;
    if (ds->canEditRowAtIndexPath(*this, ip).value_or(true) == false) return false;
    auto d = delegate();
    auto style = d ? d->editingStyleForRowAtIndexPath(*this, ip).value_or(TableViewCellEditingStyle::Delete)
                   : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete) return false;
    auto keep = selfAs<TableView>();
    ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, ip);
    return true;
}

// The delegate may retarget the move. After the data source is told, the table moves the row's
// height in its own sections_, recycles every visible cell and lays the cells out again. Moving a
// row onto itself only informs the data source.
bool TableView::userMoveRow(const IndexPath& from, const IndexPath& to) {
    auto ds = dataSource();
    if (!ds || from.isNone() || from.row >= numberOfRowsInSection(from.section)) return false;
    if (ds->canMoveRowAtIndexPath(*this, from).value_or(true) == false) return false;
    auto d = delegate();
    IndexPath target = d ? d->targetIndexPathForMove(*this, from, to) : to;
    if (target.isNone() || target.section >= numberOfSections()) return false;
    auto keep = selfAs<TableView>();
    ds->moveRowAtIndexPath(*this, from, target);
    if (from == target) return true;
    // The table moves the row in its own model; the data source is not asked again.
    TableUpdate u{TableUpdate::Kind::MoveRow, {from}, {}, TableViewRowAnimation::None};
    u.to = target;
    logUpdate(u);
    auto& src = sections_[static_cast<size_t>(from.section)];
    double h = src.rowHeights[static_cast<size_t>(from.row)];
    src.rowHeights.erase(src.rowHeights.begin() + from.row);
    --src.rows;
    auto& dst = sections_[static_cast<size_t>(target.section)];
    // Clamped so that a target past the end appends. The source row has already been removed by
    // this point, so a move within one section counts against the shortened row list.
    dst.rowHeights.insert(dst.rowHeights.begin() + std::min(target.row, dst.rows), h);
    ++dst.rows;
    for (auto& [ip, cell] : visible_) enqueue(cell);
    visible_.clear();
    computeGeometry();
    updateVisibleCells();
    return true;
}

// --- touches ---------------------------------------------------------------

bool TableView::touchesShouldCancelInContentView(View*) const { return true; }

// Remembers the row under the touch and highlights it, unless selection is off or the cell's
// selection style is None.
void TableView::touchesBegan(const Touch& t) {
    touched_ = indexPathForRowAtPoint(t.locationInView(this));
    if (touched_.isNone() || !allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) {
        touched_ = IndexPath::none();
        return;
    }
    if (auto c = cellForRowAtIndexPath(touched_))
        if (c->selectionStyle() != TableViewCellSelectionStyle::None) c->setHighlighted(true);
}

void TableView::touchesMoved(const Touch&) {}

void TableView::touchesEnded(const Touch& t) {
    IndexPath ip = touched_;
    touched_ = IndexPath::none();
    if (ip.isNone()) return;
    if (auto c = cellForRowAtIndexPath(ip)) c->setHighlighted(false);
    // The row is selected only when the touch ends on the same row it began on.
    if (indexPathForRowAtPoint(t.locationInView(this)) != ip) return;
    userSelectRow(ip);
}

void TableView::touchesCancelled(const Touch&) {
    if (touched_.isNone()) return;
    if (auto c = cellForRowAtIndexPath(touched_)) c->setHighlighted(false);
    touched_ = IndexPath::none();
}

}  // namespace uikit
