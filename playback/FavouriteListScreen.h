#pragma once
// What the favourite MVs and favourite 澜单 screens share: the user's
// favourites as the server keeps them, page by page, with pull-down and
// pull-up, deleting in edit mode, and the one-time upload of the favourites
// an earlier version kept in the local store.
//
//  - Each appearance (but the one after the screen's own detail page or
//    player) uploads the local favourites while the kind's "SYNCHRO_DICT"
//    flag is YES, then lists; otherwise it lists at once.
//  - The pages stay in the reply cache's module of the kind, which the
//    favourite action patches (a new favourite first); the list shows the
//    module 0.1 s after an appearance or a "refreshFav…" notification, or asks
//    for the first page when there is none.
//  - Each page request carries its own context (ListPageRequest) and goes
//    through ListPageFlow; a further page's offset is the cached module's
//    count (what the server sent, less what was deleted since; a favourite
//    put first by the favourite action counts once a page brings it, and its
//    delete before then as one the pages read held, since the server may
//    list it first), so a page may overlap the pages read but never skips a
//    favourite; it never lists a row twice, and one that brought only
//    repeats is followed at once by the next.
//  - Pages go through the one server client; the upload is the process's
//    one of the kind (SynchroUpload), which the screen waits for. One retry
//    counter per screen class serves the upload; each upload the user starts
//    sets it to 0, so a screen left while resending shortens no later
//    request's resends.
//  - A delete is the user's own write (WriteRequest), one at a time, resent
//    by its own count: leaving the screen does not drop it, and a load asked
//    for meanwhile, on this screen or one opened later, waits for it (a pull
//    ends without a request: ListDeletes). Once done, the cached pages lose
//    the row and every list of the kind drops it, whatever it holds by then,
//    also once the screen has gone. Rows that all went while the server holds
//    more ask for the rest rather than showing the empty list.
//
// The two screens differ in their paths, their cells and taps, and in how a
// delete is gated and retried.

#include <memory>
#include <optional>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/WriteRequest.h"
#include "ui/CoreDataTableViewController.h"
#include "ui/ListDeletes.h"
#include "ui/ListPageFlow.h"
#include "ui/ListPageRequest.h"
#include "ui/NoDataView.h"
#include "ui/PushedListScreen.h"
#include "ui/UserDetailBaseViewController.h"
#include "uikit/TableView.h"

class FavouriteListScreen : public PushedListScreen<UserDetailBaseViewController>,
                            public EditTableViewDelegate,
                            public TableViewControlDelegate,
                            public ReloadRefreshDelegate {
public:
    static constexpr const char* kSynchroText = "同步数据中";
    static constexpr const char* kDeletingText = "删除数据中";
    static constexpr double kCachedListDelay = 0.1;
    static constexpr int kMaxResends = 3;

    // What tells the two kinds apart.
    struct Kind {
        const char* flag;          // its "SYNCHRO_DICT" flag, which names its one-time upload
        const char* listPath;      // one page
        const char* deletePath;    // delete one
        const char* listKey;       // the rows of a page
        const char* notification;  // the favourite action's
        const char* titleImage;
        const char* emptyText;
        const char* emptyHintText;
        int deleteResends;                         // of a delete whose transfer failed
        void (*uncache)(const base::Value& row);  // the row out of the kind's cached pages
        void (*unknown)();                        // a delete's outcome is unknown: the cached pages go, the list is told
        const char* module;                       // the reply cache's module of the kind, which counts its pages
        unsigned favType;                         // FavObj's: a delete is a write of the item's favourite
    };

    FavouriteListScreen(std::string nibName, const Kind& kind);
    ~FavouriteListScreen() override;

    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<CoreDataTableViewController> tableViewControl;
    std::unique_ptr<DataRequest> dataRequest;
    std::shared_ptr<uikit::Button> editButton;
    std::shared_ptr<NoDataView> nodataView;
    // Set when the screen opens a detail page or the player: the next appearance does not reload.
    bool isPull = false;
    // The row whose deletion is under way.
    uikit::IndexPath delIndex = uikit::IndexPath::none();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // A tap on the full-page error view.
    void refreshViewData() override;

    // Upload or list.
    void requestData();
    void synchroData();
    void refreshSynchroData();
    // No local favourites (any more): the flag is cleared, the list follows.
    void nothingToUpload();
    void requestSuccessSynchro(const base::Value& reply);
    void requestErrorSynchro(const std::shared_ptr<net::Request>& failed);

    // The cached list 0.1 s from now, else the first page.
    void refreshDataTable();
    void refreshNewestData(ListPageRequest::Kind kind = ListPageRequest::Kind::FirstPage);
    void refreshMoreData();
    void requestSucess(const base::Value& reply, const ListPageRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);
    void dealWithSuccessData(const base::Value& success, const ListPageRequest& request);

    // The edit button: editing on or off.
    void editTableView();
    // Sends the delete of the row at delIndex.
    void refreshDelete();
    void requestSuccessDelete(const base::Value& reply, const base::Value& row);
    void requestErrorDelete(const std::shared_ptr<net::Request>& failed, const base::Value& row, bool tell = true);

    // EditTableViewDelegate
    void tableViewDataCount(uikit::TableView& table, long dataCount) override;
    bool answersCommitEditingTableViewStyle() const override { return true; }
    void tableViewCommitEditingTableViewStyle(uikit::TableView& table, uikit::TableViewCellEditingStyle style,
                                              const uikit::IndexPath& ip) override;

    // TableViewControlDelegate (cells are the kind's)
    bool customCellDataAry(base::Value& rows, const base::Value& success) override;

    // ReloadRefreshDelegate
    bool answersReloadHeadRefresh() const override { return true; }
    void reloadHeadRefresh() override;
    bool answersReloadFloorRefresh() const override { return true; }
    void reloadFloorRefresh() override;
    bool answersRefreshFail() const override { return true; }
    void refreshFail(const std::shared_ptr<net::Request>& failed) override;

    const ListPageFlow& pages() const { return *pages_; }

protected:
    // ---- The kind's own parts ----
    virtual base::Value cachedList() const = 0;
    virtual void cacheFirstPage(const base::Value& success) = 0;
    virtual void cacheFurtherPage(const base::Value& success) = 0;
    // The class-wide retry counter of the upload.
    virtual int& retryCount() const = 0;
    // Whether a committed delete may be sent (after the network check).
    virtual bool mayDelete() { return true; }
    // A delete's transfer failed, its resends too.
    virtual void deleteFailed(const base::Value& row) = 0;
    // After the rows changed (a page shown, a row deleted).
    virtual void rowsChanged() {}
    // Where the empty-list view lies in the screen's view.
    virtual uikit::Rect emptyViewFrame() = 0;

    bool hasRow(int row) const { return row >= 0 && static_cast<size_t>(row) < rows(); }
    size_t rows() const { return tableViewControl ? tableViewControl->dataAry.size() : 0; }
    base::Value rowAt(int row) const { return tableViewControl->dataAry[static_cast<size_t>(row)]; }
    // Leaves edit mode; the footer returns only while there are more pages.
    void endEditing();
    // The favourites shown were another login's: forgotten, and listed again
    // at this appearance for the login there is now (none: the list stays empty).
    void loginChanged() override;

    const Kind& kind_;

private:
    void sendPage(const ListPageRequest& request);
    // Sends the delete of a row, which resends it by its own count.
    void sendDelete(const base::Value& row);
    void showEditButton(const std::string& image);

    std::unique_ptr<ListPageFlow> pages_;
    std::unique_ptr<ListDeletes> deletes_;
    // The write of the delete on the wire; waiting for the kind's upload.
    std::shared_ptr<WriteRequest> delete_;
    bool uploading_ = false;
    // The cached list was to be shown while the upload ran.
    bool refreshPending_ = false;
    base::Scheduled scheduled_;
    base::NotificationCenter::ObserverToken observer_;
};
