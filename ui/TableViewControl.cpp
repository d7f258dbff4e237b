/*
 * Holds the rows of a paged list, answers the table as its data source and delegate, and drives
 * the pull-down header and pull-up footer. A pull disables the table and the screen's bar buttons,
 * asks the refresh delegate for a request, and sets that direction's loading flag. The screen
 * hands the reply to tableViewSucessRequest or tableViewErrorRequest, which replace or append rows
 * by refreshState, retry failures through the refresh delegate, and end loading one second later.
 * Every table reload runs numberOfRowsInSection, which adds or removes the pull views from the row
 * count and pullViewsShown_.
 */
#include "ui/TableViewControl.h"

#include "net/Request.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"
#include "uikit/Image.h"
#include "uikit/NavigationItem.h"
#include "uikit/ViewController.h"

using namespace uikit;

// The engine must already be owned by a shared_ptr before initRefreshView runs, because that
// method calls shared_from_this to become the views' delegate.
std::shared_ptr<TableViewControl> TableViewControl::initWithTableView(const std::shared_ptr<TableView>& table,
                                                                       int refreshViewType) {
    auto engine = std::make_shared<TableViewControl>();
    engine->table_ = table;
    engine->initRefreshView(refreshViewType);
    return engine;
}

TableViewControl::TableViewControl() = default;

TableViewControl::~TableViewControl() {
    // The table and the refresh views may outlive the engine; leave them no dangling delegate.
    if (floorView_) floorView_->setDelegate(nullptr);
    if (headView_) headView_->setDelegate(nullptr);
}

// Without a table no pull view is made. The header sits one table height above the content (y =
// -height) and the footer starts one height below its top. Both are only created here;
// numberOfRowsInSection or setPullViewsShown adds them to the table.
void TableViewControl::initRefreshView(int refreshViewType) {
    if (!table_) return;
    const Rect bounds = table_->bounds();
    const double width = table_->frame().size.width;
    if (refreshViewType & kHead) {
        headView_ = PullRefreshTableHeaderView::initWithFrame(
            Rect{0, -bounds.size.height, width, bounds.size.height});
        headView_->setDelegate(shared_from_this());
    }
    if (refreshViewType & kFloor) {
        floorView_ = PullRefreshTableFloorView::initWithFrame(Rect{0, bounds.size.height, width, bounds.size.height});
        floorView_->setDelegate(shared_from_this());
    }
}

// Membership is a raw pointer comparison with the view's superview, so a view sitting in any other
// table counts as absent.
bool TableViewControl::isInTable(const std::shared_ptr<PullRefreshView>& view) const {
    return view && table_ && view->superviewRaw() == table_.get();
}

// The delegate is set again on each add because setPullViewsShown(false) and
// theTableViewRemoveFloorRefreshHeaderView clear it. A view already in the table is left as it is.
void TableViewControl::theTableViewAddView(const std::shared_ptr<PullRefreshView>& view) {
    if (!view || !table_ || isInTable(view)) return;
    table_->addSubview(view);
    if (view == floorView_) floorView_->setDelegate(shared_from_this());
    if (view == headView_) headView_->setDelegate(shared_from_this());
}

void TableViewControl::theTableViewRemoveView(const std::shared_ptr<PullRefreshView>& view) {
    if (isInTable(view)) view->removeFromSuperview();
}

// Unlike theTableViewAddView, this accepts any table, and it keeps a delegate the footer already
// has.
void TableViewControl::addFloorRefreshHeaderViewInTableView(const std::shared_ptr<TableView>& table) {
    if (!floorView_ || !table || floorView_->superviewRaw() == table.get()) return;
    table->addSubview(floorView_);
    if (!floorView_->delegate()) floorView_->setDelegate(shared_from_this());
}

void TableViewControl::theTableViewRemoveFloorRefreshHeaderView() {
    if (!floorView_) return;
    theTableViewRemoveView(floorView_);
    floorView_->setDelegate(nullptr);
}

// Without morePages, for example, 20 rows with totalCount 45 gives true, while 10 rows with
// totalCount 15 gives false because 15 is not above 20.
bool TableViewControl::hasMorePages(int rows) const {
    return morePages ? morePages() : static_cast<unsigned>(rows) < totalCount && totalCount > kPagingThreshold;
}

// Hiding also clears the delegates. Showing adds nothing while there are no rows;
// numberOfRowsInSection adds the views on later reloads.
void TableViewControl::setPullViewsShown(bool shown) {
    pullViewsShown_ = shown;
    if (!shown) {
        theTableViewRemoveView(headView_);
        if (headView_) headView_->setDelegate(nullptr);
        theTableViewRemoveFloorRefreshHeaderView();
        return;
    }
    const int n = rowCount();
    if (n <= 0) return;
    theTableViewAddView(headView_);
    if (hasMorePages(n)) theTableViewAddView(floorView_);
}

// ---- Table data source and delegate ----

int TableViewControl::numberOfRowsInSection(TableView& table, int) {
    // Each reload re-syncs the pull views here. The footer is added first, which restores its
    // delegate, and is then taken out when there are no more pages.
    const int n = rowCount();
    if (n <= 0 || !pullViewsShown_) {
        theTableViewRemoveView(headView_);
        theTableViewRemoveView(floorView_);
    } else {
        theTableViewAddView(headView_);
        theTableViewAddView(floorView_);
        if (!hasMorePages(n)) theTableViewRemoveView(floorView_);
    }
    auto delegate = tableviewControlDelegate();
    // With no rows and a view controller as delegate, the right bar button gets its normal images
    // back and both bar buttons are enabled before the delegate hears the count.
    if (delegate && delegate->answersArtistTableView()) {
        if (n == 0) {
            if (auto vc = std::dynamic_pointer_cast<ViewController>(delegate)) {
                auto item = vc->navigationItem();
                if (auto right = item->rightBarButtonItem()) {
                    if (auto button = std::dynamic_pointer_cast<Button>(right->customView())) {
                        button->setImage(Image::named("ArtistButton_Icon.png"), ControlState::Normal);
                        button->setImage(Image::named("ArtistButton_Icon_Sel.png"), ControlState::Highlighted);
                    }
                    right->setEnabled(true);
                }
                if (auto left = item->leftBarButtonItem()) {
                    if (auto view = left->customView()) view->sizeToFit();
                    left->setEnabled(true);
                }
            }
        }
        delegate->artistTableView(table, n);
    }
    // With type 1 and rows held, one extra row follows the data. For example, 5 rows give 6, and
    // row 5 is the extra one.
    return n + ((n > 0 && type == 1) ? 1 : 0);
}

std::shared_ptr<TableViewCell> TableViewControl::cellForRowAtIndexPath(TableView& table, const IndexPath& ip) {
    auto delegate = tableviewControlDelegate();
    std::shared_ptr<TableViewCell> cell = delegate ? delegate->customTableView(table, ip) : nullptr;
    // The table needs a cell in any case; a screen that gave none gets a plain one.
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
    if (delegate) delegate->customCell(cell, ip);
    return cell;
}

std::optional<double> TableViewControl::heightForRowAtIndexPath(TableView&, const IndexPath& ip) {
    // The extra row (row == rowCount()) is kExtraRowHeight (59) tall and every data row is
    // cellHeight tall.
    return ip.row == rowCount() ? kExtraRowHeight : cellHeight;
}

void TableViewControl::didSelectRowAtIndexPath(TableView& table, const IndexPath& ip) {
    if (ip.row >= rowCount() || ip.row < 0) return;  // the extra row stays selected and does nothing
    if (auto delegate = tableviewControlDelegate()) {
        // The delegate first gets the row's data. Only when it returns false is it told the index
        // path.
        if (!delegate->didSelectCellWithData(dataAry[static_cast<size_t>(ip.row)]))
            delegate->didSelectRowAtIndexPath(ip);
    }
    table.deselectRowAtIndexPath(ip, true);
}

// Only views currently in the table get scroll events, so a hidden or removed view stays still.
void TableViewControl::scrollViewDidScroll(ScrollView& scrollView) {
    if (isInTable(headView_)) headView_->pullRefreshScrollViewDidScroll(scrollView);
    if (isInTable(floorView_)) floorView_->pullRefreshScrollViewDidScroll(scrollView);
}

void TableViewControl::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
    // Keep both views: a trigger may take one out of the table.
    auto head = headView_;
    auto floor = floorView_;
    if (isInTable(head)) head->pullRefreshScrollViewDidEndDragging(scrollView);
    if (isInTable(floor)) floor->pullRefreshScrollViewDidEndDragging(scrollView);
}

// ---- Pulls ----

void TableViewControl::pullRefreshTableHeaderDidTriggerRefresh(PullRefreshTableHeaderView&) {
    // Interaction stays off until delayEnabled turns it back on one second after the reload
    // request.
    enableWhenRefresh(false);
    reloadRefreshHeadView();
}

// The header reads this flag to decide whether it is still loading. reloadRefreshHeadView sets it
// and doneLoadingTPullHeadRefreshView clears it.
bool TableViewControl::pullRefreshTableHeaderDataSourceIsLoading(PullRefreshTableHeaderView&) { return headReloading_; }

void TableViewControl::pullRefreshTableFloorDidTriggerRefresh(PullRefreshTableFloorView&) {
    enableWhenRefresh(false);
    reloadRefreshFloorView();
}

bool TableViewControl::pullRefreshTableFloorDataSourceIsLoading(PullRefreshTableFloorView&) { return floorReloading_; }

void TableViewControl::reloadRefreshHeadView() {
    auto delegate = refreshDelegate();
    if (delegate && delegate->answersReloadHeadRefresh()) {
        // The flag is set before the delegate is asked, so the header already counts as loading
        // during that call.
        headReloading_ = true;
        delegate->reloadHeadRefresh();
    } else {
        // Nobody will answer this pull: let the header rest again rather than spin for ever.
        doneLoadingPullRefreshView();
    }
    delayEnabled();
}

void TableViewControl::reloadRefreshFloorView() {
    const unsigned n = static_cast<unsigned>(rowCount());
    auto delegate = refreshDelegate();
    // With morePages set, there is no page exactly when it returns false. Without it, there is no
    // page only when the rows have reached totalCount and totalCount is at most 20.
    const bool none = morePages ? !morePages() : n >= totalCount && totalCount <= kPagingThreshold;
    if (none) {
        // No page to ask for: end the footer's loading state so that the next pull works.
        doneLoadingPullRefreshView();
    } else if (delegate && delegate->answersReloadFloorRefresh()) {
        floorReloading_ = true;
        delegate->reloadFloorRefresh();
    } else {
        doneLoadingPullRefreshView();
    }
    delayEnabled();
}

void TableViewControl::enableWhenRefresh(bool enabled) {
    if (table_) table_->setUserInteractionEnabled(enabled);
    // The bar buttons are touched only when the refresh delegate is a view controller.
    if (auto vc = std::dynamic_pointer_cast<ViewController>(refreshDelegate())) {
        auto item = vc->navigationItem();
        if (auto left = item->leftBarButtonItem()) left->setEnabled(enabled);
        if (auto right = item->rightBarButtonItem()) right->setEnabled(enabled);
    }
}

void TableViewControl::delayEnabled() {
    // The pending call keeps the engine alive until it has run.
    base::RunLoop::main().after(kEnableDelay, [self = shared_from_this()] { self->enableWhenRefresh(true); }, this,
                                "delayEnabled");
}

// This call runs at once. doneLoadingPullRefreshView reaches it one second late.
void TableViewControl::doneLoadingTPullHeadRefreshView(const std::shared_ptr<PullRefreshTableHeaderView>& view) {
    headReloading_ = false;
    if (view && table_) view->pullRefreshScrollViewDataSourceDidFinishedLoading(*table_);
}

void TableViewControl::doneLoadingTPullFloorRefreshView(const std::shared_ptr<PullRefreshTableFloorView>& view) {
    floorReloading_ = false;
    if (view && table_) view->pullRefreshScrollViewDataSourceDidFinishedLoading(*table_);
}

void TableViewControl::doneLoadingPullRefreshView() {
    // Both directions are ended together, whichever one was loading.
    base::RunLoop::main().after(
        kEnableDelay,
        [self = shared_from_this()] {
            if (self->headView_) self->doneLoadingTPullHeadRefreshView(self->headView_);
            if (self->floorView_) self->doneLoadingTPullFloorRefreshView(self->floorView_);
        },
        this, "doneLoading");
}

// ---- Outcomes ----

void TableViewControl::forgetRows() {
    dataAry.clear();
    totalCount = 0;
    // Resetting refreshState to 0 makes the next reply replace the rows instead of appending to
    // them.
    refreshState = 0;
    if (table_) table_->reloadData();
}

void TableViewControl::tableViewSucessRequest(const base::Value& success) {
    // A reply carrying "error" leaves the rows and counters untouched, but the pull is still ended
    // below.
    if (!success.has("error")) {
        retryNewestCount = 0;
        retryMoreCount = 0;
        if (table_) {
            // The engine installs itself only where the table has no data source or delegate yet.
            if (!table_->dataSource()) table_->setDataSource(shared_from_this());
            if (!table_->delegate()) table_->setDelegate(shared_from_this());
        }
        auto delegate = tableviewControlDelegate();
        // In state 0 the delegate refills the emptied rows. In state 1 the page is gathered
        // separately and appended. Any other state keeps the rows and only reloads.
        if (refreshState == 0) {
            dataAry.clear();
            if (delegate) delegate->customCellDataAry(dataAry, success);
        } else if (refreshState == 1) {
            base::Value page = base::Value::array();
            if (delegate) delegate->customCellDataAry(page, success);
            for (const auto& row : page.items()) dataAry.append(row);
        }
        if (success.has("totalCount")) {
            const long long total = success.longLongValue("totalCount");
            // A negative total is stored as 0.
            totalCount = total < 0 ? 0 : static_cast<unsigned>(total);
        }
        if (table_) {
            table_->reloadData();
            // The footer is moved to just below the new content height so that it follows the last
            // row.
            if (floorView_)
                floorView_->setFrame(Rect{0, table_->contentSize().height, table_->frame().size.width,
                                          table_->bounds().size.height});
        }
    }
    doneLoadingPullRefreshView();
}

void TableViewControl::tableViewSucessRequest(const base::Value& success, const ListPageRequest& request) {
    // The request's own state is used, so a later request that changed refreshState cannot misfile
    // this reply.
    refreshState = request.refreshState();
    tableViewSucessRequest(success);
}

void TableViewControl::tableViewErrorRequest(const std::shared_ptr<net::Request>& failed,
                                             const ListPageRequest& request) {
    refreshState = request.refreshState();
    tableViewErrorRequest(failed);
}

void TableViewControl::doneLoading(const ListPageRequest& request) {
    // Only the direction named by the request's kind is ended, and it ends without the one-second
    // delay.
    if (request.kind == ListPageRequest::Kind::PullDown) doneLoadingTPullHeadRefreshView(headView_);
    if (request.kind == ListPageRequest::Kind::PullUp) doneLoadingTPullFloorRefreshView(floorView_);
}

void TableViewControl::tableViewErrorRequest(const std::shared_ptr<net::Request>& failed) {
    auto delegate = refreshDelegate();
    const int code = failed ? failed->errorCode() : 0;
    // Each counter rises once per retry. Three failures in a row of one direction bring it to 3
    // and are retried, and the fourth failure reports and resets.
    if (retryMoreCount > 2 || retryNewestCount > 2) {
        retryMoreCount = 0;
        retryNewestCount = 0;
        if (delegate && delegate->answersRefreshFail()) delegate->refreshFail(failed);
        doneLoadingPullRefreshView();
        return;
    }
    // Other refresh states are neither retried nor reported.
    if (refreshState != 0 && refreshState != 1) return;
    const bool head = refreshState == 0;
    const bool answers = delegate && (head ? delegate->answersReloadHeadRefresh() : delegate->answersReloadFloorRefresh());
    if (!answers) {
        // No way to retry this direction: at least end the pull so that the list is usable again.
        doneLoadingPullRefreshView();
        return;
    }
    // A failure in one direction resets the other's counter, so only consecutive failures of one
    // direction count towards the limit.
    if (head) {
        retryNewestCount += 1;
        retryMoreCount = 0;
    } else {
        retryMoreCount += 1;
        retryNewestCount = 0;
    }
    // kCancelledCode (4) marks a cancelled transfer. Any other code retries through the delegate,
    // and the pull stays loading until that request's reply arrives.
    if (code != kCancelledCode) {
        if (head)
            delegate->reloadHeadRefresh();
        else
            delegate->reloadFloorRefresh();
        return;
    }
    // A cancelled transfer is never retried.
    if (head)
        retryNewestCount = 0;
    else
        retryMoreCount = 0;
    if (delegate->answersRefreshFail()) delegate->refreshFail(failed);
    doneLoadingPullRefreshView();
}
