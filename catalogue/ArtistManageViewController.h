#pragma once
// The artists the user subscribes to ("artist/subscribe/me.json", 20 a page,
// more on a pull-up), on the editable list base: deleting a row cancels that
// subscription, a row opens the artist's page, the add button the artist
// finder. The pages stay in the reply cache's subscribed-artists module, which
// every subscribe and cancel elsewhere patches; each appearance shows the
// module 0.1 s later, or asks for the first page when there is none. The
// first time the list is found empty the screen presents the recommended
// artists (once per screen).
//
// A pull-up neither skips nor repeats an artist: its offset is the module's
// page count (what the server sent, less the artists cancelled since; an
// artist subscribed since counts once a page brings it, since the server lists
// it last), and a page's artists held already are not listed twice.
//
// Each page request carries its own context (ListPageRequest). A delete is
// the user's own write (WriteRequest): it drops a page request under way
// (which could answer from before it), and neither a reload nor leaving the
// screen drops it; its answer patches the module and the artist's dictionary
// whether or not the screen is still there, and every list of the artists
// drops the row it was sent for (ListDeletes). One delete at a time; a load
// asked for meanwhile (an appearance, a tap on the error view), here or on a
// list opened later, waits for its answer, and a pull ends without a request.
// Rows that all went while the server holds more ask for the rest.
// A subscription change answered elsewhere ("refreshCell") shows the module
// again.
//
// A change of login forgets the rows; the appearance lists the new login's
// artists. Until they are known the list is neither empty nor offers the
// recommended artists.

#include <memory>
#include <optional>
#include <string>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "catalogue/ArtistSubscriptionCellController.h"
#include "base/NotificationCenter.h"
#include "core/DataRequest.h"
#include "core/WriteRequest.h"
#include "ui/CoreDataTableViewController.h"
#include "ui/DetailBaseViewController.h"
#include "ui/ListDeletes.h"
#include "ui/ListPageFlow.h"
#include "ui/ListPageRequest.h"
#include "ui/NoDataView.h"
#include "uikit/ImageView.h"
#include "uikit/TableView.h"

class ArtistManageViewController : public DetailBaseViewController,
                                   public EditTableViewDelegate,
                                   public TableViewControlDelegate,
                                   public ReloadRefreshDelegate {
public:
    static constexpr const char* kListPath = "artist/subscribe/me.json";
    static constexpr const char* kDeletingText = "删除数据中";
    static constexpr const char* kEmptyText = "您没有订阅艺人";
    static constexpr const char* kEmptyHintText = "订阅艺人点击下面的";
    static constexpr double kCachedListDelay = 0.1;

    ArtistManageViewController();
    std::string className() const override { return "ArtistManageViewController"; }

    std::shared_ptr<NoDataView> nodataView;
    // The recommended artists have been presented by this screen.
    bool isRecommend = false;
    std::shared_ptr<uikit::ImageView> userLableImageView;
    std::shared_ptr<uikit::Button> editBtn1;
    std::shared_ptr<uikit::Button> addButton;
    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<CoreDataTableViewController> tableViewControl;
    std::unique_ptr<DataRequest> dataRequest;
    // The row whose deletion is under way.
    uikit::IndexPath delIndex = uikit::IndexPath::none();
    const std::shared_ptr<ArtistSubscriptionCellController>& cellController() const { return cellController_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void clickBackButton(uikit::Button& sender) override;
    // A tap on the full-page error view: page 1 again.
    void refreshViewData() override;

    // The module 0.1 s from now, else page 1; editing ends.
    void refreshDataTable();
    void refreshNewestData(ListPageRequest::Kind kind = ListPageRequest::Kind::FirstPage);
    void refreshMoreData();
    void dealWithSuccessData(const base::Value& success, const ListPageRequest& request);
    void requestSucess(const base::Value& reply, const ListPageRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);

    // The edit button: toggles the table's editing mode.
    void editTableView();
    // Sends the cancellation of the subscription of the row at delIndex.
    void refreshDeleteOrderArtist();
    void requestSuccessDeleteOrderArtist(const base::Value& reply, const base::Value& artist);
    void requestErrorDeleteOrderArtist(const std::shared_ptr<net::Request>& failed);
    // Pushes the artist finder.
    void addArtistBtnClick();

    // EditTableViewDelegate
    void tableViewDataCount(uikit::TableView& table, long dataCount) override;
    bool answersCommitEditingTableViewStyle() const override { return true; }
    void tableViewCommitEditingTableViewStyle(uikit::TableView& table, uikit::TableViewCellEditingStyle style,
                                              const uikit::IndexPath& ip) override;

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool customCellDataAry(base::Value& rows, const base::Value& success) override;
    bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) override;

    // ReloadRefreshDelegate
    bool answersReloadHeadRefresh() const override { return true; }
    void reloadHeadRefresh() override;
    bool answersReloadFloorRefresh() const override { return true; }
    void reloadFloorRefresh() override;
    bool answersRefreshFail() const override { return true; }
    void refreshFail(const std::shared_ptr<net::Request>& failed) override;

protected:
    // The artists shown were another login's (the reply cache has dropped them too).
    void loginChanged() override;

private:
    void sendPage(const ListPageRequest& request);
    void showEditButton(const std::string& image);
    void endEditing(bool restoreFooter);
    void showPlaceholder();
    size_t rows() const { return tableViewControl ? tableViewControl->dataAry.size() : 0; }

    std::shared_ptr<ArtistSubscriptionCellController> cellController_;
    std::unique_ptr<ListPageFlow> pages_;
    std::unique_ptr<ListDeletes> deletes_;
    // The write of the cancellation on the wire.
    std::shared_ptr<WriteRequest> delete_;
    base::NotificationCenter::ObserverToken subscriptionsObserver_;
    // The rows were forgotten with a change of login and no list shown since.
    bool awaitingRows_ = false;
    base::Scheduled scheduled_;
};
