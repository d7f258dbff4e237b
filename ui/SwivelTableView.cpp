/*
 * Implements a strip of cells built on a vertical table. In Horizontal orientation the table is
 * laid crosswise and turned a quarter turn back, and each cell's content and each section view is
 * turned the opposite way so it appears upright. The delegate supplies sections, counts, sizes,
 * content views and their data. Without a delegate the strip falls back to one section, numItems_
 * rows and cellWidthOrHeight_. Offsets are swapped between the table's axes and the strip's, and
 * the strip keeps its own selection, reporting both the new and the old views to the delegate. It
 * is made through the two init makers.
 */
#include "ui/SwivelTableView.h"

#include <cmath>
#include <numbers>

#include "uikit/ScrollView.h"
#include "uikit/TableViewCell.h"

using uikit::IndexPath;
using uikit::Point;
using uikit::Rect;
using uikit::ViewPtr;

namespace {
// A quarter turn in radians. The table turns by minus this amount, and the content turns by plus
// it.
constexpr double kQuarterTurn = std::numbers::pi / 2;
}  // namespace

std::shared_ptr<SwivelTableView> SwivelTableView::initWithFrameNumberOfColumns(const Rect& frame,
                                                                              std::uint32_t numberOfColumns,
                                                                              double width) {
    auto strip = std::make_shared<SwivelTableView>(frame);
    strip->numItems_ = numberOfColumns;
    strip->cellWidthOrHeight_ = width;
    // Runs after make_shared, because it hands the strip itself, through selfAs, to the table as
    // delegate and data source.
    strip->createTableWithOrientation(Horizontal);
    return strip;
}

std::shared_ptr<SwivelTableView> SwivelTableView::initWithFrameNumberOfRows(const Rect& frame,
                                                                           std::uint32_t numberOfRows, double height) {
    auto strip = std::make_shared<SwivelTableView>(frame);
    strip->numItems_ = numberOfRows;
    strip->cellWidthOrHeight_ = height;
    strip->createTableWithOrientation(Vertical);
    return strip;
}

SwivelTableView::SwivelTableView(const Rect& frame) : uikit::View(frame) {}

void SwivelTableView::createTableWithOrientation(Orientation orientation) {
    orientation_ = orientation;
    const Rect b = bounds();
    std::shared_ptr<uikit::TableView> table;
    if (orientation == Horizontal) {
        // A table lying across the strip's centre, then turned onto it.
        table = std::make_shared<uikit::TableView>(Rect{std::trunc((b.width() - b.height()) / 2),
                                                        std::trunc((b.height() - b.width()) / 2), b.height(),
                                                        b.width()});
        table->setTransform(uikit::Transform::makeRotation(-kQuarterTurn));
    } else {
        table = std::make_shared<uikit::TableView>(Rect{0, 0, b.width(), b.height()});
    }
    table->setTag(kTableTag);
    auto self = selfAs<SwivelTableView>();
    table->setDelegate(self);
    table->setDataSource(self);
    table->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    table->setShowsVerticalScrollIndicator(false);
    table->setShowsHorizontalScrollIndicator(false);
    addSubview(table);
}

// Found by tag and type among the subviews; null before createTableWithOrientation has run.
std::shared_ptr<uikit::TableView> SwivelTableView::tableView() const {
    for (const auto& v : subviews())
        if (v->tag() == kTableTag)
            if (auto table = std::dynamic_pointer_cast<uikit::TableView>(v)) return table;
    return nullptr;
}

// Finds the delegate's view inside the container that prepareRotatedView made, or null for a cell
// without one.
ViewPtr SwivelTableView::contentViewOf(uikit::TableViewCell& cell) {
    auto container = cell.contentView()->viewWithTag(kContainerTag);
    return container ? container->viewWithTag(kContentTag) : nullptr;
}

std::vector<ViewPtr> SwivelTableView::visibleViews() {
    std::vector<ViewPtr> out;
    auto table = tableView();
    if (!table) return out;
    for (const auto& cell : table->visibleCells())
        if (auto view = contentViewOf(*cell)) out.push_back(view);
    return out;
}

Point SwivelTableView::contentOffset() const {
    auto table = tableView();
    if (!table) return {};
    Point p = table->contentOffset();
    // The table scrolls along its own y axis, which shows as the strip's x axis when horizontal.
    // For example, a table offset of (0, 240) reads as (240, 0).
    return orientation_ == Horizontal ? Point{p.y, p.x} : p;
}

void SwivelTableView::setContentOffset(Point offset) { setContentOffset(offset, false); }

void SwivelTableView::setContentOffset(Point offset, bool animated) {
    auto table = tableView();
    if (!table) return;
    // The same swap, in reverse, before the table receives the offset.
    table->setContentOffset(orientation_ == Horizontal ? Point{offset.y, offset.x} : offset, animated);
}

void SwivelTableView::selectCellAtIndexPath(const IndexPath& indexPath, bool animated) {
    setSelectedIndexPath(indexPath);
    // Rows stack along the table's y axis in both orientations. For example, row 3 with a size of
    // 80 scrolls to y 240; the section is not used.
    if (auto table = tableView()) table->setContentOffset({0, indexPath.row * cellWidthOrHeight_}, animated);
}

void SwivelTableView::setTheSelectedIndexPath(const IndexPath& indexPath) {
    // A repeat of the current selection reaches no delegate.
    if (indexPath == selectedIndexPath_) return;
    const IndexPath old = selectedIndexPath_;
    selectedIndexPath_ = indexPath;
    if (auto d = delegate()) {
        // A strong reference to the strip keeps it alive while the delegate runs, even if the
        // delegate drops its own.
        auto keep = selfAs<SwivelTableView>();
        // Null when nothing was selected before or the old row's cell is not on screen.
        ViewPtr deselected = old.isNone() ? nullptr : viewAtIndexPath(old);
        d->swivelTableViewSelectedView(*this, viewAtIndexPath(indexPath), indexPath, deselected);
    }
}

ViewPtr SwivelTableView::viewAtIndexPath(const IndexPath& indexPath) {
    auto table = tableView();
    // Only rows whose cell the table currently has can give a view.
    if (!table || indexPath.isNone()) return nullptr;
    auto cell = table->cellForRowAtIndexPath(indexPath);
    return cell ? contentViewOf(*cell) : nullptr;
}

IndexPath SwivelTableView::indexPathForView(const ViewPtr& view) {
    auto table = tableView();
    if (table && view) {
        for (const auto& cell : table->visibleCells()) {
            auto content = contentViewOf(*cell);
            // Matches the content view itself or any view inside it.
            if (content && view->isDescendantOf(content.get())) return table->indexPathForCell(cell.get());
        }
    }
    return IndexPath{0, 0};
}

Point SwivelTableView::offsetForView(const ViewPtr& view) const {
    if (!view) return {};
    return convertPointFrom(view->frame().origin, view.get());
}

void SwivelTableView::reloadData() {
    if (auto table = tableView()) table->reloadData();
}

// --- the inner table ---------------------------------------------------------

int SwivelTableView::numberOfSectionsInTableView(uikit::TableView&) {
    auto d = delegate();
    return d ? d->numberOfSectionsInSwivelTableView(*this).value_or(1) : 1;
}

int SwivelTableView::numberOfRowsInSection(uikit::TableView&, int section) {
    auto d = delegate();
    // Clamped because the row count is an int. For example, 4294967295 becomes 2147483647.
    auto fallback = static_cast<int>(std::min<std::uint32_t>(numItems_, INT32_MAX));
    return d ? d->numberOfCellsForSwivelTableView(*this, section).value_or(fallback) : fallback;
}

std::optional<double> SwivelTableView::heightForRowAtIndexPath(uikit::TableView&, const IndexPath& ip) {
    auto d = delegate();
    return d ? d->swivelTableViewHeightOrWidthForCellAtIndexPath(*this, ip).value_or(cellWidthOrHeight_)
             : cellWidthOrHeight_;
}

double SwivelTableView::extentOf(const ViewPtr& view) const {
    if (!view) return 0;
    // Measures along the scrolling direction: width for a horizontal strip, because the section
    // view is turned to stand across the table.
    return orientation_ == Horizontal ? view->frame().width() : view->frame().height();
}

std::optional<double> SwivelTableView::heightForHeaderInSection(uikit::TableView&, int section) {
    auto d = delegate();
    return extentOf(d ? d->swivelTableViewViewForHeaderInSection(*this, section) : nullptr);
}

std::optional<double> SwivelTableView::heightForFooterInSection(uikit::TableView&, int section) {
    auto d = delegate();
    return extentOf(d ? d->swivelTableViewViewForFooterInSection(*this, section) : nullptr);
}

ViewPtr SwivelTableView::viewForHeaderInSection(uikit::TableView&, int section) {
    auto d = delegate();
    return viewToHoldSectionView(d ? d->swivelTableViewViewForHeaderInSection(*this, section) : nullptr);
}

ViewPtr SwivelTableView::viewForFooterInSection(uikit::TableView&, int section) {
    auto d = delegate();
    return viewToHoldSectionView(d ? d->swivelTableViewViewForFooterInSection(*this, section) : nullptr);
}

// A section view wrapped in a holder, turned like the cells' content.
ViewPtr SwivelTableView::viewToHoldSectionView(const ViewPtr& view) {
    if (!view) return nullptr;
    if (orientation_ == Horizontal) {
        // Stretched to the strip's height, which is the table's width after the turn.
        view->setFrame({0, 0, view->frame().width(), bounds().height()});
        view->setAutoresizingMask(uikit::Autoresizing::FlexibleTopMargin);
    } else {
        view->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    }
    auto holder = std::make_shared<uikit::View>(view->frame());
    holder->addSubview(view);
    // Turned back against the table's turn so the section view appears upright.
    if (orientation_ == Horizontal) holder->setTransform(uikit::Transform::makeRotation(kQuarterTurn));
    return holder;
}

IndexPath SwivelTableView::willSelectRowAtIndexPath(uikit::TableView&, const IndexPath& ip) {
    // The selected cell cannot be selected again.
    return ip == selectedIndexPath_ ? IndexPath::none() : ip;
}

void SwivelTableView::didSelectRowAtIndexPath(uikit::TableView& table, const IndexPath& ip) {
    // The table's own selection is cleared at once; the strip keeps its own in selectedIndexPath_.
    table.deselectRowAtIndexPath(ip, false);
    setTheSelectedIndexPath(ip);
}

void SwivelTableView::scrollViewDidScroll(uikit::ScrollView&) {
    // Each scroll callback reports the offset in the strip's axes, swapped when horizontal.
    if (auto d = delegate()) d->swivelTableViewScrolledToOffset(*this, contentOffset());
}

void SwivelTableView::scrollViewWillBeginDragging(uikit::ScrollView&) {
    if (auto d = delegate()) d->swivelTableViewBeginScrolledToOffset(*this, contentOffset());
}

void SwivelTableView::scrollViewDidEndDecelerating(uikit::ScrollView&) {
    if (auto d = delegate()) d->swivelTableViewEndScrolledToOffset(*this, contentOffset());
}

std::shared_ptr<uikit::TableViewCell> SwivelTableView::cellForRowAtIndexPath(uikit::TableView& table,
                                                                             const IndexPath& ip) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<uikit::TableViewCell>(uikit::TableViewCellStyle::Default, kCellIdentifier);
        // The bounds must be set before prepareRotatedView, which sizes the container from them.
        setCellBoundsForOrientation(*cell);
        prepareRotatedView(*cell);
    }
    // Set on every cell, reused cells included, so each one follows the strip's current size.
    setCellBoundsForOrientation(*cell);
    setDataForRotatedView(*cell, ip);
    return cell;
}

void SwivelTableView::setCellBoundsForOrientation(uikit::TableViewCell& cell) {
    // For example, a 320 by 100 horizontal strip with a size of 80 gives cell bounds of 100 by 80.
    const double across = orientation_ == Horizontal ? bounds().height() : bounds().width();
    cell.setBounds({0, 0, across, cellWidthOrHeight_});
}

// The turned container and the delegate's content view of a new cell.
void SwivelTableView::prepareRotatedView(uikit::TableViewCell& cell) {
    auto contentView = cell.contentView();
    const Rect cb = cell.bounds();
    contentView->setFrame(cb);
    cell.setSelectionStyle(uikit::TableViewCellSelectionStyle::None);

    const bool horizontal = orientation_ == Horizontal;
    // For that 100 by 80 cell, the container is 80 by 100. Centred on the content view and turned
    // a quarter turn, it fills the cell and stands upright in the strip.
    auto container = std::make_shared<uikit::View>(
        horizontal ? Rect{0, 0, cb.height(), cb.width()} : Rect{0, 0, cb.width(), cb.height()});
    container->setCenter(contentView->bounds().center());
    container->setBackgroundColor(cellBackgroundColor_);
    if (horizontal) {
        container->setAutoresizingMask(uikit::Autoresizing::FlexibleHeight);
        container->setTransform(uikit::Transform::makeRotation(kQuarterTurn));
    } else {
        container->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    }
    container->setClipsToBounds(true);
    container->setTag(kContainerTag);

    auto d = delegate();
    ViewPtr content = d ? d->swivelTableViewViewForRect(*this, container->bounds()) : nullptr;
    // Without a delegate view, a plain view fills the container so the content tag is always
    // there.
    if (!content) content = std::make_shared<uikit::View>(container->bounds());
    content->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    content->setTag(kContentTag);
    container->addSubview(content);
    contentView->addSubview(container);
}

void SwivelTableView::setDataForRotatedView(uikit::TableViewCell& cell, const IndexPath& ip) {
    auto d = delegate();
    auto content = contentViewOf(cell);
    // Data is set for every row shown, on the content view made once per cell.
    if (d && content) d->swivelTableViewSetDataForView(*this, content, ip);
}
