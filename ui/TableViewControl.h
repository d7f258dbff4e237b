#pragma once
// The engine behind every paged list: it keeps the rows taken from the
// server's replies, answers the table as its data source and delegate, runs
// the pull-down refresh header and the pull-up load-more footer, offers the
// next page while rows are missing and the server has more than 20, and
// retries a failed transfer through the screen at most three times per
// direction (never after a cancel) before reporting the failure.
//
// The engine never talks to the server: the screen sends each request itself
// (setting refreshState 0 for the first page, 1 for the next) and hands the
// outcome to tableViewSucessRequest / tableViewErrorRequest.

#include <functional>
#include <memory>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "ui/ListPageRequest.h"
#include "ui/PullRefreshTableFloorView.h"
#include "ui/PullRefreshTableHeaderView.h"
#include "uikit/TableView.h"

namespace net {
class Request;
}

class TableViewControlDelegate {
public:
    virtual ~TableViewControlDelegate() = default;
    virtual std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table,
                                                                  const uikit::IndexPath& ip) = 0;
    virtual void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) = 0;
    // Optional operations: the answers*/bool results tell whether the delegate answers them.
    virtual bool answersArtistTableView() const { return false; }
    virtual void artistTableView(uikit::TableView&, int dataCount) { (void)dataCount; }
    virtual bool didSelectCellWithData(const base::Value& row) { (void)row; return false; }
    virtual bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) { (void)ip; return false; }
    // Appends the rows of a reply's "success" dictionary to rows.
    virtual bool customCellDataAry(base::Value& rows, const base::Value& success) {
        (void)rows, (void)success;
        return false;
    }
};

// All optional; expected to be a view controller (its bar buttons are
// disabled for a second after a pull).
class ReloadRefreshDelegate {
public:
    virtual ~ReloadRefreshDelegate() = default;
    virtual bool answersReloadHeadRefresh() const { return false; }
    virtual void reloadHeadRefresh() {}
    virtual bool answersReloadFloorRefresh() const { return false; }
    virtual void reloadFloorRefresh() {}
    virtual bool answersRefreshFail() const { return false; }
    virtual void refreshFail(const std::shared_ptr<net::Request>& failed) { (void)failed; }
};

class TableViewControl : public uikit::TableViewDataSource,
                         public uikit::TableViewDelegate,
                         public PullRefreshTableHeaderDelegate,
                         public PullRefreshTableFloorDelegate,
                         public std::enable_shared_from_this<TableViewControl> {
public:
    enum RefreshType { kHead = 1, kFloor = 2 };
    // The row count from which the server is taken to have more pages.
    static constexpr unsigned kPagingThreshold = 20;
    static constexpr double kExtraRowHeight = 59;
    static constexpr double kEnableDelay = 1.0;
    static constexpr int kCancelledCode = 4;

    static std::shared_ptr<TableViewControl> initWithTableView(const std::shared_ptr<uikit::TableView>& table,
                                                               int refreshViewType = kHead | kFloor);
    TableViewControl();
    ~TableViewControl() override;

    // ---- Properties ----
    std::shared_ptr<ReloadRefreshDelegate> refreshDelegate() const { return refreshDelegate_.lock(); }
    void setRefreshDelegate(const std::shared_ptr<ReloadRefreshDelegate>& d) { refreshDelegate_ = d; }
    std::shared_ptr<TableViewControlDelegate> tableviewControlDelegate() const { return controlDelegate_.lock(); }
    void setTableviewControlDelegate(const std::shared_ptr<TableViewControlDelegate>& d) { controlDelegate_ = d; }
    const std::shared_ptr<uikit::TableView>& theTableView() const { return table_; }
    void setTheTableView(const std::shared_ptr<uikit::TableView>& t) { table_ = t; }
    const std::shared_ptr<PullRefreshTableFloorView>& floorRefreshHeaderView() const { return floorView_; }
    const std::shared_ptr<PullRefreshTableHeaderView>& headRefreshHeaderView() const { return headView_; }

    int refreshState = 0;
    unsigned retryNewestCount = 0;
    unsigned retryMoreCount = 0;
    unsigned totalCount = 0;
    unsigned pageSize = 20;
    double cellHeight = 82;
    int type = 0;
    // The rows: an array of dictionaries shared with the screen and its cell controller.
    base::Value dataAry = base::Value::array();
    // When set, whether the server holds more of the list than the pages read
    // so far (the screen counts them: ListPageFlow::useCount); the footer is
    // offered and a pull-up asked for only then. Unset, the rows are the count:
    // more while they are fewer than totalCount and totalCount is above 20.
    std::function<bool()> morePages;

    bool isHeadReloading() const { return headReloading_; }
    bool isFloorReloading() const { return floorReloading_; }

    // ---- For screens ----
    // The rows held go (another login's, say): none held, no total, the table
    // reloaded.
    virtual void forgetRows();
    virtual void tableViewSucessRequest(const base::Value& success);
    void tableViewErrorRequest(const std::shared_ptr<net::Request>& failed);
    // The same for the reply of a request that carries its own context: the
    // refresh state is the request's, not the one left by a later request.
    void tableViewSucessRequest(const base::Value& success, const ListPageRequest& request);
    void tableViewErrorRequest(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);
    // Ends at once the pull that asked for a request dropped before its reply.
    void doneLoading(const ListPageRequest& request);
    // Ends a direction's loading state: clears its flag and lets its view rest.
    void doneLoadingTPullHeadRefreshView(const std::shared_ptr<PullRefreshTableHeaderView>& view);
    void doneLoadingTPullFloorRefreshView(const std::shared_ptr<PullRefreshTableFloorView>& view);
    // Ends both directions' loading one second from now.
    void doneLoadingPullRefreshView();
    void addFloorRefreshHeaderViewInTableView(const std::shared_ptr<uikit::TableView>& table);
    void theTableViewRemoveFloorRefreshHeaderView();
    // Takes both pull views off the table, their delegates cleared, until they
    // are shown again (a screen's edit mode): reloads do not bring them back.
    // Shown again, the header returns with rows and the footer only while
    // there are more pages.
    void setPullViewsShown(bool shown);
    bool pullViewsShown() const { return pullViewsShown_; }
    void enableWhenRefresh(bool enabled);

    // ---- Table data source and delegate ----
    int numberOfRowsInSection(uikit::TableView& table, int section) override;
    std::shared_ptr<uikit::TableViewCell> cellForRowAtIndexPath(uikit::TableView& table,
                                                                const uikit::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void didSelectRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void scrollViewDidScroll(uikit::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(uikit::ScrollView& scrollView, bool willDecelerate) override;

    // ---- Refresh views ----
    void pullRefreshTableHeaderDidTriggerRefresh(PullRefreshTableHeaderView& view) override;
    bool pullRefreshTableHeaderDataSourceIsLoading(PullRefreshTableHeaderView& view) override;
    void pullRefreshTableFloorDidTriggerRefresh(PullRefreshTableFloorView& view) override;
    bool pullRefreshTableFloorDataSourceIsLoading(PullRefreshTableFloorView& view) override;

protected:
    void initRefreshView(int refreshViewType);
    bool hasMorePages(int rows) const;
    // The number of rows held (dataAry's count here).
    virtual int rowCount() const { return static_cast<int>(dataAry.size()); }

private:
    void theTableViewAddView(const std::shared_ptr<PullRefreshView>& view);
    void theTableViewRemoveView(const std::shared_ptr<PullRefreshView>& view);
    bool isInTable(const std::shared_ptr<PullRefreshView>& view) const;
    void reloadRefreshHeadView();
    void reloadRefreshFloorView();
    void delayEnabled();

    std::weak_ptr<ReloadRefreshDelegate> refreshDelegate_;
    std::weak_ptr<TableViewControlDelegate> controlDelegate_;
    std::shared_ptr<uikit::TableView> table_;
    std::shared_ptr<PullRefreshTableFloorView> floorView_;
    std::shared_ptr<PullRefreshTableHeaderView> headView_;
    bool pullViewsShown_ = true;
    bool headReloading_ = false;
    bool floorReloading_ = false;
};
