#pragma once
// A strip of equal cells that scrolls sideways: a table view turned a quarter
// turn, each cell's content turned back. It can also stand upright, as a plain
// column of cells. The delegate makes one content view per cell and fills it
// for an index path; the strip tells it which cell became selected (and which
// lost the selection) and reports its scrolling, with offsets whose x always
// runs along the strip.
//
// Views inside, by tag: 800 the inner table; 801 the turned container in each
// cell's content view; 802 the delegate's content view in the container (the
// view every operation and report hands out).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "uikit/Color.h"
#include "uikit/IndexPath.h"
#include "uikit/TableView.h"
#include "uikit/View.h"

class SwivelTableView;

class SwivelTableViewDelegate {
public:
    virtual ~SwivelTableViewDelegate() = default;
    // A new content view for a cell of these bounds (null: the strip uses an empty view).
    virtual uikit::ViewPtr swivelTableViewViewForRect(SwivelTableView& strip, const uikit::Rect& rect) = 0;
    virtual void swivelTableViewSetDataForView(SwivelTableView& strip, const uikit::ViewPtr& view,
                                               const uikit::IndexPath& indexPath) = 0;

    // Optional: the defaults do nothing, or answer nothing so that the strip uses its own.
    virtual void swivelTableViewSelectedView(SwivelTableView&, const uikit::ViewPtr& /*selectedView*/,
                                             const uikit::IndexPath& /*indexPath*/,
                                             const uikit::ViewPtr& /*deselectedView*/) {}
    virtual void swivelTableViewScrolledToOffset(SwivelTableView&, uikit::Point /*offset*/) {}
    virtual void swivelTableViewBeginScrolledToOffset(SwivelTableView&, uikit::Point /*offset*/) {}
    virtual void swivelTableViewEndScrolledToOffset(SwivelTableView&, uikit::Point /*offset*/) {}
    virtual std::optional<int> numberOfSectionsInSwivelTableView(SwivelTableView&) { return std::nullopt; }
    virtual std::optional<int> numberOfCellsForSwivelTableView(SwivelTableView&, int /*section*/) {
        return std::nullopt;
    }
    virtual uikit::ViewPtr swivelTableViewViewForHeaderInSection(SwivelTableView&, int /*section*/) { return nullptr; }
    virtual uikit::ViewPtr swivelTableViewViewForFooterInSection(SwivelTableView&, int /*section*/) { return nullptr; }
    virtual std::optional<double> swivelTableViewHeightOrWidthForCellAtIndexPath(SwivelTableView&,
                                                                                 const uikit::IndexPath&) {
        return std::nullopt;
    }
};

class SwivelTableView : public uikit::View, public uikit::TableViewDataSource, public uikit::TableViewDelegate {
public:
    static constexpr int kTableTag = 800;
    static constexpr int kContainerTag = 801;
    static constexpr int kContentTag = 802;
    static constexpr const char* kCellIdentifier = "SwivelTableViewCell";
    enum Orientation { Vertical = 0, Horizontal = 1 };

    // A horizontal strip of cells `width` wide, and an upright column of cells `height` high.
    static std::shared_ptr<SwivelTableView> initWithFrameNumberOfColumns(const uikit::Rect& frame,
                                                                        std::uint32_t numberOfColumns, double width);
    static std::shared_ptr<SwivelTableView> initWithFrameNumberOfRows(const uikit::Rect& frame,
                                                                     std::uint32_t numberOfRows, double height);

    explicit SwivelTableView(const uikit::Rect& frame);
    std::string className() const override { return "SwivelTableView"; }

    std::shared_ptr<uikit::TableView> tableView() const;
    // The content views of the visible cells, in the table's order.
    std::vector<uikit::ViewPtr> visibleViews();
    // The inner table's offset, x along the strip.
    uikit::Point contentOffset() const;
    void setContentOffset(uikit::Point offset);
    void setContentOffset(uikit::Point offset, bool animated);
    // Selects the cell without telling the delegate and scrolls to row x extent.
    void selectCellAtIndexPath(const uikit::IndexPath& indexPath, bool animated);
    // Stores a new selection and tells the delegate the new and the old content view.
    void setTheSelectedIndexPath(const uikit::IndexPath& indexPath);
    // The content view of a visible cell (null otherwise).
    uikit::ViewPtr viewAtIndexPath(const uikit::IndexPath& indexPath);
    // The index path of the visible cell holding the view; row 0 of section 0 when none does.
    uikit::IndexPath indexPathForView(const uikit::ViewPtr& view);
    // The view's frame origin converted from the view to the strip.
    uikit::Point offsetForView(const uikit::ViewPtr& view) const;
    void reloadData();

    std::shared_ptr<SwivelTableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SwivelTableViewDelegate>& d) { delegate_ = d; }
    // For the cells made from now on.
    const uikit::Color& cellBackgroundColor() const { return cellBackgroundColor_; }
    void setCellBackgroundColor(const uikit::Color& c) { cellBackgroundColor_ = c; }
    // The selection (IndexPath::none() when none); setting it tells nobody.
    const uikit::IndexPath& selectedIndexPath() const { return selectedIndexPath_; }
    void setSelectedIndexPath(const uikit::IndexPath& ip) { selectedIndexPath_ = ip; }
    Orientation orientation() const { return orientation_; }
    std::uint32_t numberOfCells() const { return numItems_; }
    void setNumberOfCells(std::uint32_t n) { numItems_ = n; }

    // The inner table's data source and delegate.
    int numberOfSectionsInTableView(uikit::TableView&) override;
    int numberOfRowsInSection(uikit::TableView&, int section) override;
    std::shared_ptr<uikit::TableViewCell> cellForRowAtIndexPath(uikit::TableView& table,
                                                                const uikit::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(uikit::TableView&, const uikit::IndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(uikit::TableView&, int section) override;
    std::optional<double> heightForFooterInSection(uikit::TableView&, int section) override;
    uikit::ViewPtr viewForHeaderInSection(uikit::TableView&, int section) override;
    uikit::ViewPtr viewForFooterInSection(uikit::TableView&, int section) override;
    uikit::IndexPath willSelectRowAtIndexPath(uikit::TableView&, const uikit::IndexPath& ip) override;
    void didSelectRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void scrollViewDidScroll(uikit::ScrollView&) override;
    void scrollViewWillBeginDragging(uikit::ScrollView&) override;
    void scrollViewDidEndDecelerating(uikit::ScrollView&) override;

private:
    void createTableWithOrientation(Orientation orientation);
    void setCellBoundsForOrientation(uikit::TableViewCell& cell);
    void prepareRotatedView(uikit::TableViewCell& cell);
    void setDataForRotatedView(uikit::TableViewCell& cell, const uikit::IndexPath& ip);
    static uikit::ViewPtr contentViewOf(uikit::TableViewCell& cell);
    double extentOf(const uikit::ViewPtr& view) const;
    uikit::ViewPtr viewToHoldSectionView(const uikit::ViewPtr& view);

    double cellWidthOrHeight_ = 0;
    std::uint32_t numItems_ = 0;
    std::weak_ptr<SwivelTableViewDelegate> delegate_;
    uikit::Color cellBackgroundColor_ = uikit::Color::clearColor();
    uikit::IndexPath selectedIndexPath_ = uikit::IndexPath::none();
    Orientation orientation_ = Horizontal;
};
