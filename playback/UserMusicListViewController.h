#pragma once
// The playlists ("澜单") the user keeps on the server, all in one page
// ("playlist/me.json" with "size" 0): a row opens the playlist's own page, the
// edit button lets the user delete playlists. In WeChat mode the list is read
// only and the playlist opens in WeChat mode.
//
// Every appearance loads the list again, except the one that follows a return
// from a playlist's page: a change made there arrives through
// "refreshUserPlayList" instead.
//
// On the first load while the "USERPLAYLIST" upload flag is set, the
// playlists an earlier version kept on the device go up first, once: the
// screen waits for the process's one upload (SynchroUpload), which outlives
// it. A batch that may have reached the service is never sent again by the
// visit that sent it: the screen gives up with its error view at once, and
// the next try looks at what the service holds first. Where the upload keeps
// the old 澜单 on the device for now the screen shows the list: after a list
// that cannot tell it says so; while they wait for another account, nothing.
//
// The list's failures are resent by the screen, not by the list engine. One
// resend counter of the screen class serves the list and the upload; each
// list or upload the screen starts sets it to 0, so a screen left while
// resending shortens no later request's resends. A delete counts its own.
//
// A delete outlives the screen (leaving it does not drop the delete), and a
// load waits for it, also on a list opened after this one was left: a list
// read before the server applied the delete would bring the row back. A
// 澜单 deleted leaves every list of the own 澜单, also once its sender has
// gone (ListDeletes). A deleted 澜单, or one whose delete may have reached
// the server, leaves the reply cache.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/NotificationCenter.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/WriteRequest.h"
#include "playback/AddToPlayList.h"
#include "ui/CoreDataTableViewController.h"
#include "ui/KRMUIButton.h"
#include "ui/ListDeletes.h"
#include "ui/ListPageFlow.h"
#include "ui/ListPageRequest.h"
#include "ui/NoDataView.h"
#include "ui/TrendsBackgroundView.h"
#include "ui/UserDetailBaseViewController.h"
#include "uikit/TableView.h"

class UserMusicListViewController : public UserDetailBaseViewController,
                                    public ReloadRefreshDelegate,
                                    public TableViewControlDelegate,
                                    public EditTableViewDelegate {
public:
    static constexpr const char* kRefreshNotification = AddToPlayList::kRefreshUserPlayList;
    static constexpr const char* kListPath = "playlist/me.json";
    static constexpr const char* kDeletePath = "playlist/delete.json";
    static constexpr const char* kUploadingText = "同步数据中";
    static constexpr const char* kCellIdentifier = "UserPlayListVideo";
    static constexpr const char* kDeletingText = "删除澜单中";
    static constexpr const char* kEmptyText = "您还未创建澜单";
    static constexpr const char* kEmptyHintText = "创建一个澜单只需轻触MV右侧";
    static constexpr const char* kErrorTitle = "错误";
    static constexpr double kRowHeight = 44;
    static constexpr double kTableExtra = 36;
    static constexpr double kTableMaxHeight = 350;
    static constexpr double kBackdropExtra = 48;
    static constexpr double kBackdropMaxHeight = 400;
    // Sends of a failed request beyond the first.
    static constexpr int kResends = 3;

    explicit UserMusicListViewController(std::string nibName = "UserMusicListViewController");
    ~UserMusicListViewController() override;
    std::string className() const override { return "UserMusicListViewController"; }

    bool isFromWeixin() const { return isFromWeixin_; }
    void setIsFromWeixin(bool v) { isFromWeixin_ = v; }

    // The resend counter of the screen class's list and upload (tests reset it).
    static int& retryCount();

    // A row opened a playlist: the next appearance does not reload.
    bool isPull = false;
    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<CoreDataTableViewController> tableViewControl;
    std::shared_ptr<TrendsBackgroundView> threndsBackView;
    // The empty-list view while one is shown.
    std::shared_ptr<NoDataView> backGroundImageView;
    std::unique_ptr<DataRequest> dataRequest;
    // The row whose deletion is under way.
    uikit::IndexPath delIndex = uikit::IndexPath::none();
    std::shared_ptr<KRMUIButton> editButton;
    // A delete is on the wire.
    bool isDeleting() const { return deletes_ && deletes_->deleting().has_value(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void refreshViewData() override;
    void clickBackButton(uikit::Button& sender) override;

    // Loading view, then the list (after the one-time upload when it is due).
    void requestData();
    // The one-time upload of the playlists an earlier version kept on the device.
    void synchroData();
    // No local 澜单 (any more): the flag is cleared, the list follows.
    void nothingToUpload();
    void requestSuccessSynchro(const base::Value& reply);
    void requestErrorSynchro(const std::shared_ptr<net::Request>& failed);
    // The upload's batch failed after it may have reached the service: given up at once.
    void requestUnknownSynchro(const std::shared_ptr<net::Request>& failed);
    void refreshDataTable();
    void refreshNewestData(ListPageRequest::Kind kind = ListPageRequest::Kind::FirstPage);
    void requestSucess(const base::Value& reply, const ListPageRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);

    void editTableView();
    void requestSuccessDelUserPlayList(const base::Value& reply, const base::Value& playlist);
    void requestErrorDelUserPlayList(const std::shared_ptr<net::Request>& failed, const base::Value& playlist, bool tell = true);

    // ReloadRefreshDelegate: the pull-down header.
    bool answersReloadHeadRefresh() const override { return true; }
    void reloadHeadRefresh() override;

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool customCellDataAry(base::Value& rows, const base::Value& success) override;
    bool didSelectCellWithData(const base::Value& row) override;

    // EditTableViewDelegate
    void tableViewDataCount(uikit::TableView& table, long dataCount) override;
    bool answersCommitEditingTableViewStyle() const override { return true; }
    void tableViewCommitEditingTableViewStyle(uikit::TableView& table, uikit::TableViewCellEditingStyle style,
                                              const uikit::IndexPath& ip) override;

protected:
    // The 澜单 shown were another login's: forgotten, and listed again at
    // this appearance for the login there is now (none: the list stays empty).
    void loginChanged() override;

private:
    size_t rows() const { return tableViewControl ? tableViewControl->dataAry.size() : 0; }
    void sendList(const ListPageRequest& request);
    void sendDelete(const base::Value& playlist);
    void resizeTable();
    void showEditButton(const std::string& image);

    bool isFromWeixin_ = false;
    std::unique_ptr<ListPageFlow> pages_;
    std::unique_ptr<ListDeletes> deletes_;
    std::shared_ptr<WriteRequest> delete_;
    // Waiting for the process's upload of the device's 澜单.
    bool waitingForUpload_ = false;
    base::NotificationCenter::ObserverToken refreshObserver_;
};
