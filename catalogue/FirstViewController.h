#pragma once
// The home page, the screen of the first tab: the service's editorial picks
// (MVs, playlists, advertisements, announcements, activities) as a paging
// carousel of full-width posters that turns by itself every five seconds
// (never under a finger: a drag holds it until the finger lets go), with
// a caption bar naming the item on screen. The carousel has one page more than
// there are items: the last page shows the first item again, so that the turn
// from the last item to the first is seamless. A poster opens its item (an
// MV's detail page, the playlist page, or its address outside the
// application); the caption's button plays an MV or a playlist at once.
//
// The list stays in the reply cache for the life of the process; the posters
// go through an image cache of the page's own, loaded one after another.
// Each list shown may ask the user, once, to rate the application.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/CachedImageView.h"
#include "core/DataRequest.h"
#include "ui/MainBaseViewController.h"
#include "uikit/ScrollView.h"

class DetailMusicListViewController;
class HomePageNavigationView;
class ImageObjectManager;

class FirstViewController : public MainBaseViewController,
                            public uikit::ScrollViewDelegate,
                            public CachedImageViewDelegate {
public:
    static constexpr const char* kPushDataKey = "PUSH_DATA_HOMEPAGE";
    static constexpr const char* kAppInfoKey = "APP_INFO";
    static constexpr const char* kRatingMessage = "喜欢就去评价一下吧！";
    static constexpr const char* kNoNetworkImage = "HomePageNoNetWork.png";
    static constexpr int kBadgeSlot = 0;
    static constexpr int kPosterTagBase = 200;
    static constexpr int kButtonTagBase = 400;
    static constexpr int kPageSize = 10;
    static constexpr double kTurnInterval = 5.0;
    static constexpr double kTurnDuration = 0.5;
    static constexpr double kCachedListDelay = 0.1;
    static constexpr int kRatingRun = 4;
    // The page's own image cache, apart from the shared thumbnail cache.
    static constexpr size_t kPosterLoadingBuffer = 24;
    static constexpr size_t kPosterMemCache = 40;
    static constexpr const char* kPosterCacheFolder = "HomePageView";
    static constexpr size_t kPosterFileCount = 30;
    static constexpr double kPosterFileAge = 259200;  // three days

    FirstViewController();
    ~FirstViewController() override;
    std::string className() const override { return "FirstViewController"; }

    // ---- Fields ----
    unsigned retryCount = 0;
    // The carousel page on screen, 0 to the item count.
    int currentScrollPage = 0;
    std::shared_ptr<HomePageNavigationView> navView;
    // The posters, page by page, in the order their images load.
    std::vector<std::shared_ptr<CachedImageView>> managedImageAry;
    // The poster whose image is loading.
    size_t currentManagedImage = 0;
    // Set when the page opens a detail page, the player or an address: the next appearance reloads nothing.
    bool isPull = false;
    std::shared_ptr<uikit::ScrollView> homePageScrollView;
    base::Value dataAry = base::Value::array();
    std::shared_ptr<ImageObjectManager> homePageObjManager;
    // The one playlist page, reused for every playlist item.
    std::shared_ptr<DetailMusicListViewController> detailMusicList;
    std::unique_ptr<DataRequest> dataRequest;
    // The turning timer; null while stopped.
    std::shared_ptr<base::Timer> scroolTimer;

    // ---- Life cycle ----
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- The list ----
    // Shows the cached list 0.1 s later, else asks for it.
    void dealData();
    // A fresh request for the list (re-selection of the tab, push data, the error view).
    void refreshData();
    void refreshViewData() override;
    // The item a push left ("PUSH_DATA_HOMEPAGE") at once, as at an
    // appearance (the routing selected this tab while it shows); false when
    // no push waits.
    bool showPushedItem();
    void requestSucess(const base::Value& reply);
    void requestError(const std::shared_ptr<net::Request>& failed);
    // Shows the items (a reply's or the cached list).
    void dealWithSuccessData(const base::Value& items);
    void setDataAry(const base::Value& items);
    // The index of the first item with that id, 0 when none has it.
    int getIndexById(long long id) const;

    // ---- The carousel ----
    void setHomePageView();
    // The caption of the item on screen.
    void setVideoInfo();
    // One turn of the timer.
    void scrollImageView();
    void startTurning();
    void stopTurning();

    // CachedImageViewDelegate: the next poster loads.
    void managedImageSet(CachedImageView& view) override;
    void managedImageCancelled(CachedImageView& view) override;

    // ScrollViewDelegate
    void scrollViewWillBeginDragging(uikit::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(uikit::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidScroll(uikit::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(uikit::ScrollView& scrollView) override;

    // ---- Taps ----
    void clickHomePageImage(CachedImageView& sender);
    void clickButton(uikit::Control& sender);
    void setSearchButtonEnable(bool enabled);

    // ---- The rating prompt ----
    void checkIsGrade();

private:
    void requestList();
    void clearPosters();
    void loadCurrentPoster();
    bool isCurrentPoster(const CachedImageView& view) const;
    void turnToPushedItem();
    // The item at a tag less its base, when the index is within the list.
    std::optional<base::Value> itemAtTag(int tag, int base) const;
    // Hands the item's "url" to the system; false when it is no address.
    static bool openItemUrl(const base::Value& item);
    double pageWidth() const;

    // Between viewDidAppear and viewDidDisappear.
    bool onScreen_ = false;
    base::Scheduled scheduled_;
};
