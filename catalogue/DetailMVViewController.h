#pragma once
// The MV detail page: the poster with a play button, title, artist, the
// description folded to three lines at most, the related MVs, and the bar of
// actions (add to a playlist, favourite, download, share, send to WeChat).
//
// The page completes the MV dictionary its opener handed over, in place, with
// the server's record ("video/show.json", kept in the reply cache by id), so
// the opener's row, the player, the actions and sharing all see the complete
// MV. In WeChat mode (isFromWeixin) it shows no related MVs and its bar's one
// button answers WeChat's request with this MV.

#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "catalogue/DetailMvView.h"
#include "core/DataRequest.h"
#include "core/ImageObjectManager.h"
#include "playback/AddToPlayList.h"
#include "playback/DetailBottomBar.h"
#include "playback/DownLoadMvObj.h"
#include "playback/FavObj.h"
#include "sharing/ShareUtil.h"
#include "ui/DetailBaseViewController.h"
#include "ui/TableViewControl.h"
#include "ui/VideoCellControl.h"
#include "uikit/ActionSheet.h"

class DetailMVViewController : public DetailBaseViewController,
                               public TableViewControlDelegate,
                               public PlayVideoDelegate,
                               public DetailBottomBarDelegate,
                               public ShareDelegate,
                               public uikit::ActionSheetDelegate {
public:
    static constexpr const char* kWeakNetworkText = "你的网络好像不给力";
    static constexpr const char* kShareSheetTitle = "分享MV到";
    static constexpr const char* kAnalyticsLabel = "MV详情";
    // Sends of one detail request before the failure is told.
    static constexpr unsigned kMaxResends = 4;
    static constexpr double kCachedRecordDelay = 0.1;

    explicit DetailMVViewController(std::string nibName = "DetailMVViewController");
    ~DetailMVViewController() override;
    std::string className() const override { return "DetailMVViewController"; }

    // The opener's MV (it must carry "id"); the page completes this very dictionary.
    void setDetailViewDict(const base::Value& mv) { detailViewDict_ = mv; }
    const base::Value& detailViewDict() const { return detailViewDict_; }
    // A copy of the last record shown; null before the first.
    const base::Value& mvDetailDict() const { return mvDetailDict_; }

    // Set by the opener before the view loads.
    int backType = 0;
    bool isFromWeixin = false;
    bool isFromFavView = false;
    bool isWeixinOpen = false;

    std::shared_ptr<DetailMvView> detailView;
    std::shared_ptr<DetailBottomBar> bottomBar;
    std::shared_ptr<TableViewControl> tableViewControl;
    std::shared_ptr<VideoCellControl> cellControl;
    std::shared_ptr<FavObj> favMv;
    std::shared_ptr<DownLoadMvObj> downLoadMv;
    std::shared_ptr<AddToPlayList> addToPlayList;
    std::shared_ptr<ShareUtil> shareUtil;
    std::shared_ptr<ImageObjectManager> detailVideoManager;
    std::unique_ptr<DataRequest> dataRequest;

    // The folded height of the description label (two or three lines; 0 until a long description).
    double unflodContentLabelHeight() const { return unflodContentLabelHeight_; }
    unsigned retryCount() const { return retryCount_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void refreshViewData() override;

    // Shows the cached record 0.1 s later, or asks the server.
    void dealData();
    void requestDetailMvWithDict(const base::Value& dict);
    void requestSucess(const base::Value& reply);
    void requestError(const std::shared_ptr<net::Request>& failed);
    void dealWithSuccessData(const base::Value& record);
    void setDetailMvViewWithData(const base::Value& record);
    // Completes one key of the opener's dictionary from the record.
    void addDetailVideoDictObject(const std::string& key, const base::Value& record);
    // The rule every detail page completes its opener's dictionary by: the
    // record's value is stored unless the dictionary holds an empty text for
    // the key or the record has no usable value for it.
    static void completeDetailDict(base::Value& dict, const std::string& key, const base::Value& record);

    void clickPlayButton();
    void clickUnfoldButton();
    // Back by the back type.
    void clickBackButton(uikit::Button& sender) override;

    // DetailBottomBarDelegate
    void bottomButtonTouched(int code) override;
    // Whether no action's indicator (tag 6000) shows a text.
    bool isTouchedOver();

    void showShareActionSheet();
    void clickedButtonAtIndex(uikit::ActionSheet& sheet, int index) override;
    // ShareDelegate: the prompt to link the network.
    bool respondsToShareOperation(ShareDelegate::Operation op) const override {
        return op == ShareDelegate::Operation::ShareNoAuthorize;
    }
    void shareNoAuthorize(int type) override;
    void publishWeixin();
    void publishFromWeixin();

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool customCellDataAry(base::Value& rows, const base::Value& success) override;
    bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) override;

    // PlayVideoDelegate
    void playVideoCellRow(int row) override;

private:
    template <class F>
    auto weakCall(F f) {
        std::weak_ptr<DetailMVViewController> weak = selfAs<DetailMVViewController>();
        return [weak, f](auto&&... args) {
            if (auto self = weak.lock()) (self.get()->*f)(std::forward<decltype(args)>(args)...);
        };
    }
    long long mvId() const { return detailViewDict_.longLongValue("id"); }
    bool hasRelatedRows() const { return tableViewControl && !tableViewControl->dataAry.empty(); }
    // The description as the label shows it, and its height in the label's width.
    static std::string descriptionText(const base::Value& record);
    double measure(const std::string& text) const;
    void showFailure(const std::optional<std::string>& message, int errorViewType);
    void presentPlayer(const base::Value& mv);
    void sendToWeixin(bool answeringWeixin);

    base::Value detailViewDict_;
    base::Value mvDetailDict_;
    double unflodContentLabelHeight_ = 0;
    unsigned retryCount_ = 0;
    base::Scheduled scheduled_;
};
