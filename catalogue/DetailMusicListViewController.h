#pragma once
// The playlist page ("澜单"): its title, its number of MVs and a play button
// over the list of its MVs, then one empty row, and the bar to favourite the
// playlist, share it or send it to WeChat (in WeChat mode one button that
// answers WeChat's request with it).
//
// Screens that open playlists keep one page and hand it a new dictionary each
// time; the page empties itself and loads at every appearance, except the
// one that follows an MV page opened from it. It completes the dictionary it
// was handed, in place, with the server's record ("playlist/show.json", kept
// in the reply cache by id). Whatever was asked or scheduled for an earlier
// playlist never reaches the page once it was emptied.

#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/ImageObjectManager.h"
#include "playback/DetailBottomBar.h"
#include "playback/FavObj.h"
#include "sharing/DetailShare.h"
#include "sharing/ShareUtil.h"
#include "ui/DetailBaseViewController.h"
#include "ui/PlayVideoDelegate.h"
#include "ui/TableViewControl.h"
#include "ui/VideoCellControl.h"
#include "uikit/ActionSheet.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/TableView.h"

class DetailMusicListViewController : public DetailBaseViewController,
                                      public ReloadRefreshDelegate,
                                      public TableViewControlDelegate,
                                      public PlayVideoDelegate,
                                      public DetailBottomBarDelegate,
                                      public ShareDelegate,
                                      public uikit::ActionSheetDelegate {
public:
    static constexpr const char* kShareSheetTitle = "分享澜单到";
    static constexpr const char* kAnalyticsLabel = "澜单详情";
    static constexpr const char* kDefaultDescription = "由澜声坊iPhone客户端分享";
    static constexpr const char* kRetryLaterText = "网络无连接,请稍后重试!";
    static constexpr const char* kCellIdentifier = "DetailPlayListVideo";
    static constexpr double kCachedRecordDelay = 0.1;

    explicit DetailMusicListViewController(std::string nibName = "DetailMusicListViewController");
    ~DetailMusicListViewController() override;
    std::string className() const override { return "DetailMusicListViewController"; }

    // The opener's playlist (with "id"); the page completes this very dictionary.
    void setDetailViewDict(const base::Value& playlist) { detailViewDict_ = playlist; }
    const base::Value& detailViewDict() const { return detailViewDict_; }

    // Set by the opener before the view loads.
    int backType = 0;
    bool isFromWeixin = false;
    bool isFromFavView = false;
    bool isWeixinOpen = false;
    // Whether the next appearance empties the page and loads.
    bool isClear = true;

    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<uikit::Label> titleLabel;
    std::shared_ptr<uikit::Label> videoCountLabel;
    std::shared_ptr<uikit::Button> playListButton;
    std::shared_ptr<TableViewControl> tableViewControl;
    std::shared_ptr<VideoCellControl> cellControl;
    std::shared_ptr<ImageObjectManager> detailVideoListObjManager;
    std::shared_ptr<FavObj> favObj;
    std::shared_ptr<ShareUtil> shareUtil;
    std::shared_ptr<DetailBottomBar> bottomBar;
    std::unique_ptr<DataRequest> dataRequest;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void refreshViewData() override;

    // Empties the labels and the list, and drops what was asked or scheduled.
    void clearData();
    // The cached record 0.1 s later, else the request.
    void refreshData();
    void refreshFristWithData(const base::Value& playlist);
    void dealWithSuccessData(const base::Value& record);
    void addDetailVideoDictObject(const std::string& key, const base::Value& record);

    void clickPlayListButton();
    void setSearchButtonEnable(bool enabled);
    void clickBackButton(uikit::Button& sender) override;

    // DetailBottomBarDelegate
    void bottomButtonTouched(int code) override;
    void showShareActionSheet();
    void clickedButtonAtIndex(uikit::ActionSheet& sheet, int index) override;
    // ShareDelegate: the prompt to link the network.
    bool respondsToShareOperation(ShareDelegate::Operation op) const override {
        return op == ShareDelegate::Operation::ShareNoAuthorize;
    }
    void shareNoAuthorize(int type) override;
    void publishWeixin();
    void publishFromWeixin();

    // ReloadRefreshDelegate: the engine's automatic resends.
    bool answersReloadHeadRefresh() const override { return true; }
    void reloadHeadRefresh() override;
    bool answersRefreshFail() const override { return true; }
    void refreshFail(const std::shared_ptr<net::Request>& failed) override;

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool customCellDataAry(base::Value& rows, const base::Value& success) override;
    bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) override;

    // PlayVideoDelegate: a thumbnail plays the playlist from its row.
    void playVideoCellRow(int row) override;

private:
    long long playlistId() const { return detailViewDict_.longLongValue("id"); }
    bool hasRows() const { return tableViewControl && !tableViewControl->dataAry.empty(); }
    void requestSucess(const base::Value& reply, unsigned generation);
    void requestError(const std::shared_ptr<net::Request>& failed, unsigned generation);
    void presentPlayer(int from, bool fromNavigation);
    void sendToWeixin(bool answeringWeixin);

    base::Value detailViewDict_;
    // Counts the emptyings: a reply or a display of an earlier count is stale.
    unsigned generation_ = 0;
    base::Scheduled scheduled_;
    DetailShare::ImageLoad thumbnailLoad_;
};
