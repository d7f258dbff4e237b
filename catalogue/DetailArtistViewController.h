#pragma once
// An artist's page: the round avatar, the name, the numbers of MVs and of
// subscribers, a button that subscribes to the artist or cancels the
// subscription, and the artist's MVs, 20 a page, more on a pull-up. A row
// opens the MV detail page, a thumbnail plays the MV.
//
// The opener hands over its own row's artist dictionary (artistDict): the
// subscribe action's cache patches change that object in place, and the page
// posts "refreshCell" after a change so that the opener's list redraws it.
// The page acts on the state it shows: when the artist's reply (the server's
// record, or the stored one) is shown, the opener's row takes its "sub" and
// "subCount", so that the button and the row never contradict each other.
// The first reply of an artist stays in the reply cache under the artist's
// id; a later visit shows it 0.1 s after asking, without a request. Whether
// the user subscribes is the login's: after a change of login the page asks
// for the artist again as it appears (the reply cache dropped the former
// login's record).
//
// The interface file "DetailArtistViewController" (built in code by loadView)
// gives the name label, the two count labels, the subscribe button and the
// table; viewDidLoad adds the avatar, the list caption and the divider.

#include <memory>
#include <optional>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "catalogue/ArtistSubObj.h"
#include "core/CachedImageView.h"
#include "core/DataRequest.h"
#include "ui/AttributedLabel.h"
#include "ui/DetailBaseViewController.h"
#include "ui/ListPageFlow.h"
#include "ui/ListPageRequest.h"
#include "ui/TableViewControl.h"
#include "ui/VideoCellControl.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/TableView.h"

class ImageObjectManager;

class DetailArtistViewController : public DetailBaseViewController,
                                   public TableViewControlDelegate,
                                   public ReloadRefreshDelegate,
                                   public PlayVideoDelegate,
                                   public SubResultDelegate,
                                   public CachedImageViewDelegate {
public:
    static constexpr const char* kNibName = "DetailArtistViewController";
    // Posted (object nil) after a subscription changed here.
    static constexpr const char* kRefreshCellNotification = "refreshCell";
    static constexpr const char* kShowPath = "artist/show.json";
    static constexpr const char* kListPath = "video/list_by_artist.json";
    static constexpr double kAvatarCornerRadius = 46;
    static constexpr double kHeaderHeight = 30;

    // A plain init finds the same interface file by the class's name.
    explicit DetailArtistViewController(std::string nibName = kNibName);
    std::string className() const override { return "DetailArtistViewController"; }
    // The page of an artist row of the subscribed artists or the finder, flipped
    // in over the list; the artist is the row's own object.
    static void openFromArtistList(uikit::ViewController& list, const base::Value& artist);

    // ---- Set by the opener before the push ----
    // The opener's own row object, not a copy.
    base::Value artistDict;
    bool isFromWeiXin() const { return isFromWeiXin_; }
    void setIsFromWeiXin(bool v);
    // How the back button leaves: 4 opened from WeChat, 2 presented, else popped with a flip.
    int backType = 0;

    // ---- Views ----
    std::shared_ptr<CachedImageView> artistHeadImageView;
    std::shared_ptr<uikit::Label> artistNameLabel;
    std::shared_ptr<AttributedLabel> artistNameLabelTips;
    std::shared_ptr<AttributedLabel> mvCountLabel;
    std::shared_ptr<AttributedLabel> userCountLabel;
    std::shared_ptr<uikit::Button> subBtn;
    std::shared_ptr<uikit::TableView> theTableView;

    std::shared_ptr<VideoCellControl> cellControl;
    std::shared_ptr<TableViewControl> tableViewControl;
    std::unique_ptr<DataRequest> dataRequest;
    // The last artist reply shown.
    base::Value artistDetailDict;
    std::shared_ptr<ImageObjectManager> detailAritistObjManager;
    const std::shared_ptr<ArtistSubObj>& subObj() const { return subObj_; }

    void loadView() override;
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    void clickBackButton(uikit::Button& sender) override;
    void clickSubBtn(uikit::Control& sender);

    // Fills the header from an artist dictionary (a non-dictionary does nothing).
    void setDetailView(const base::Value& artist);
    // Shows a reply's "success" (or the cached one) as the request's page.
    void dealWithSuccessData(const base::Value& success, const ListPageRequest& request);
    // The cached first reply 0.1 s from now, else a request.
    void dealData();
    void refreshNewestData();
    void refreshMoreData();
    void requestSuccess(const base::Value& reply, const ListPageRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request);
    void refreshViewData() override;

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

    // PlayVideoDelegate
    void playVideoCellRow(int row) override;

    // SubResultDelegate
    void subSuccess(const base::Value& success) override;
    void subError(const base::Value& error) override;
    void subOutcomeUnknown() override;

    // CachedImageViewDelegate (the avatar)
    void managedImageSet(CachedImageView& view) override;
    void managedImageCancelled(CachedImageView& view) override;

protected:
    void loginChanged() override;

private:
    void buildInterfaceFile();
    // The opener's row takes the subscription state of the artist shown.
    void takeSubscriptionState(const base::Value& shown);
    std::string artistKey() const;
    void sendPage(const ListPageRequest& request);

    bool isFromWeiXin_ = false;
    std::shared_ptr<ArtistSubObj> subObj_;
    // A subscription of the artist sent from a page left meanwhile is on the
    // way: the page shows the artist once it has ended.
    WriteWait subscriptionWait_;
    base::NotificationCenter::ObserverToken subStateObserver_;
    // The page requests: the one on the wire, the engine's retries, the pulls.
    std::unique_ptr<ListPageFlow> pages_;
    base::Scheduled scheduled_;
};
