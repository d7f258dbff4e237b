#pragma once
// The playlists tab ("澜单"): the service's playlists page by page, with
// pull-down to reload and pull-up for more. Every page loaded stays in the
// reply cache, so a new instance shows the list at once. A row opens the one
// playlist page the screen keeps; a thumbnail plays the whole playlist.
// A pushed playlist leaves "PUSH_DATA_MVLIST": the next appearance over a
// shown list reloads the first page, and showing a list clears the marker and
// the badge of slot 3.

#include <memory>
#include <optional>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/ImageObjectManager.h"
#include "ui/ListPageFlow.h"
#include "ui/ListPageRequest.h"
#include "ui/MainBaseViewController.h"
#include "ui/TableViewControl.h"
#include "uikit/TableView.h"

class CachedImageView;
class DetailMusicListViewController;

class MusicListViewController : public MainBaseViewController,
                                public ReloadRefreshDelegate,
                                public TableViewControlDelegate {
public:
    static constexpr const char* kPushDataKey = "PUSH_DATA_MVLIST";
    static constexpr int kBadgeSlot = 3;
    static constexpr const char* kCellIdentifier = "PlayListVideo";
    static constexpr double kCachedListDelay = 0.1;

    MusicListViewController() : MainBaseViewController("MusicListViewController") {}
    std::string className() const override { return "MusicListViewController"; }

    bool isPull = false;
    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<TableViewControl> tableViewControl;
    std::shared_ptr<ImageObjectManager> videoListObjManager;
    int currentCellRow = 0;
    // The one playlist page, reused for every row.
    std::shared_ptr<DetailMusicListViewController> detailMusicList;
    std::unique_ptr<DataRequest> dataRequest;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void refreshViewData() override;

    // The cached list 0.1 s later, else the first page.
    void dealData();
    void refreshNewestData(ListPageRequest::Kind kind = ListPageRequest::Kind::FirstPage);
    void refreshMoreData();
    void requestSucess(const base::Value& reply, const ListPageRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);
    void dealWithSuccessData(const base::Value& success, const ListPageRequest& request);

    // ReloadRefreshDelegate
    bool answersReloadHeadRefresh() const override { return true; }
    void reloadHeadRefresh() override;
    bool answersReloadFloorRefresh() const override { return true; }
    void reloadFloorRefresh() override;
    bool answersRefreshFail() const override { return true; }
    void refreshFail(const std::shared_ptr<net::Request>& failed) override;

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool customCellDataAry(base::Value& rows, const base::Value& success) override;
    bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) override;

    // A thumbnail's tap: its tag is its row.
    void clickCellImage(CachedImageView& thumbnail);
    // Plays the playlist of currentCellRow from its first MV.
    void playCellVideo();

private:
    static constexpr const char* kListKey = "playlists";
    bool hasRow(int row) const;
    void sendListPage(const ListPageRequest& request);

    std::unique_ptr<ListPageFlow> pages_;
    base::Scheduled scheduled_;
};
