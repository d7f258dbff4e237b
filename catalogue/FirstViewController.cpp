/*
 * Runs the home page: a paged carousel of front-page items that turns by itself, with a bar below
 * it showing the current item's title, badge and action button. The list comes from the shared
 * memory cache or from the "suggestions/front_page.json" request, and both paths end in
 * dealWithSuccessData. That method fills dataAry, rebuilds the posters, turns to a pushed item
 * when one is stored, and runs the rating prompt. The carousel has n + 1 pages, the last repeating
 * the first, so the wrap-around jumps between page n and page 0 where the two look the same.
 * Posters load one after another through the image callbacks. isPull records that the page opened
 * something, so the next appearance does not reload, and the turning timer runs only while the
 * page is on screen.
 */
#include "catalogue/FirstViewController.h"

#include <algorithm>
#include <cctype>

#include "account/BadgeUtil.h"
#include "base/Analytics.h"
#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/DetailMusicListViewController.h"
#include "catalogue/HomePageNavigationView.h"
#include "core/ImageManager.h"
#include "core/ImageObjectManager.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "ui/AlertErrorObj.h"
#include "ui/CueAlertView.h"
#include "ui/CustomNavigation.h"
#include "ui/KRMUIButton.h"
#include "uikit/Application.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

using namespace uikit;

namespace {
// The carousel fills the space between the two bars. For an application frame 460 high, it is 460
// - 44 - 49 = 367.
constexpr double kNavigationBarHeight = 44;
constexpr double kTabBarHeight = 49;

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

// The badge and the button image of an item type; nullopt for a type the page does not know.
struct TypeLook {
    const char* badge;
    const char* button;
};
// For an unknown type, setVideoInfo leaves the previous item's badge and button image in place.
std::optional<TypeLook> lookOfType(const std::string& type) {
    if (type == "VIDEO") return TypeLook{"HomePagePlay", "PlayButton"};
    if (type == "PLAYLIST") return TypeLook{"HomePagePlayList", "PlayButton"};
    if (type == "AD") return TypeLook{"HomePageAD", "HomePageDetail"};
    if (type == "ANNOUNCEMENT") return TypeLook{"HomePageAnnouncement", "HomePageReadDetail"};
    if (type == "ACTIVITY") return TypeLook{"HomePageActivety", "HomePageReadDetail"};
    return std::nullopt;
}

// An absolute address: a scheme, "://", a host, and no blanks or control characters.
bool isAddress(const std::string& url) {
    const auto colon = url.find("://");
    if (colon == std::string::npos || colon == 0 || colon + 3 >= url.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    if (url[colon + 3] == '/') return false;  // no host
    return std::none_of(url.begin(), url.end(), [](char ch) {
        const unsigned char c = static_cast<unsigned char>(ch);
        return c <= ' ' || c == 0x7f;
    });
}

// The "id" of the pushed item in "PUSH_DATA_HOMEPAGE" (a keyed archive of the
// notification's data); nullopt when there is none or it cannot be read.
std::optional<long long> pushedItemId() {
    // The stored value may be archived data or a plain dictionary, and both are read.
    base::Value stored = defaults().objectForKey(FirstViewController::kPushDataKey);
    base::Value data = stored.isData() ? base::KeyedArchive::unarchive(stored.dataValue()) : stored;
    if (!data.isDict() || !data.has("id")) return std::nullopt;
    return data.longLongValue("id");
}
}  // namespace

FirstViewController::FirstViewController() : MainBaseViewController() {}

// Stopping the timer here leaves nothing scheduled to turn a page that is gone.
FirstViewController::~FirstViewController() { stopTurning(); }

double FirstViewController::pageWidth() const { return Screen::mainScreen().applicationFrame().size.width; }

// ---- Life cycle ----

void FirstViewController::viewDidLoad() {
    MainBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<FirstViewController>(shared_from_this());
    const Rect app = Screen::mainScreen().applicationFrame();
    view()->setFrame(app);
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_First.png")));
    if (auto nav = navigationController()) nav->view()->setBackgroundColor(Color::blackColor());

    const double carouselHeight = app.size.height - kNavigationBarHeight - kTabBarHeight;
    homePageScrollView = std::make_shared<ScrollView>(Rect{0, 0, app.size.width, carouselHeight});
    homePageScrollView->setPagingEnabled(true);
    homePageScrollView->setShowsHorizontalScrollIndicator(false);
    homePageScrollView->setDelegate(self);
    view()->addSubview(homePageScrollView);

    dataAry = base::Value::array();
    managedImageAry.clear();
    dataRequest = std::make_unique<DataRequest>();
    homePageObjManager = ImageManager::makeManager(kPosterLoadingBuffer, kPosterMemCache, kPosterCacheFolder,
                                                   kPosterFileCount, kPosterFileAge);
    // One playlist page is kept for the life of the view and is handed a new dictionary at each
    // PLAYLIST tap. It is released in viewDidUnload.
    detailMusicList = std::make_shared<DetailMusicListViewController>("DetailMusicListViewController");

    navView = HomePageNavigationView::loadFromNib();
    navView->setFrame(Rect{0, carouselHeight - HomePageNavigationView::kHeight, app.size.width,
                           HomePageNavigationView::kHeight});
    const Point dots = navView->pageControl()->center();
    // The page dots move 22 points down inside the bar.
    navView->pageControl()->setCenter(Point{dots.x, dots.y + 22});
    navView->playButton()->addTarget(self, &FirstViewController::clickButton, ControlEvent::TouchUpInside);
    view()->addSubview(navView);
}

void FirstViewController::viewDidUnload() {
    MainBaseViewController::viewDidUnload();
    detailMusicList.reset();
}

void FirstViewController::viewWillAppear(bool animated) {
    MainBaseViewController::viewWillAppear(animated);
    // There are three cases. A shown list with a stored push is asked anew, so dealWithSuccessData
    // turns to the item. A return from something the page opened keeps everything as it is.
    // Otherwise the list comes from the cache or the network.
    if (!dataAry.empty() && defaults().exists(kPushDataKey)) {
        showLoadingView();
        refreshData();
    } else if (isPull) {
        isPull = false;  // back from what the page opened: nothing to reload
    } else {
        dealData();
    }
    // This re-enables the bar buttons that clickButton disabled before presenting the player.
    setSearchButtonEnable(true);
}

void FirstViewController::viewDidAppear(bool animated) {
    MainBaseViewController::viewDidAppear(animated);
    // The flag is set before startTurning, which returns early while it is false.
    onScreen_ = true;
    startTurning();
}

void FirstViewController::viewDidDisappear(bool animated) {
    MainBaseViewController::viewDidDisappear(animated);
    onScreen_ = false;
    stopTurning();
}

// ---- The list ----

void FirstViewController::dealData() {
    base::Value cached = ShareMemCache::getInstance().firstModuleCacheData();
    if (!cached.isNull()) {
        showLoadingView();
        // The cached list wins over a request still on its way.
        if (dataRequest) dataRequest->cacelRequest();
        std::weak_ptr<FirstViewController> weak = std::static_pointer_cast<FirstViewController>(shared_from_this());
        // The task is named "cachedList" so that requestList can cancel it when a request goes
        // out. The lambda holds a weak pointer, so a page that is gone is not kept alive and hears
        // nothing.
        scheduled_.after(kCachedListDelay, [weak, cached] {
            if (auto self = weak.lock()) self->dealWithSuccessData(cached);
        }, "cachedList");
    } else if (DataRequest::isReachable()) {
        showLoadingView();
        refreshData();
    } else {
        showErrorView(0, std::string(kWeakNetworkText));
        hideLoadingView();
    }
}

void FirstViewController::refreshData() {
    // Resetting the count here, and not in requestList, keeps the count across requestError's
    // resends.
    retryCount = 0;  // a fresh request has all its retries
    requestList();
}

void FirstViewController::refreshViewData() { refreshData(); }

bool FirstViewController::showPushedItem() {
    // This returns true whenever push data is stored, even when nothing is asked now. With no list
    // yet, or with the view not loaded, dealWithSuccessData does the turn when a list is next
    // shown.
    if (!defaults().exists(kPushDataKey)) return false;
    // As at an appearance: a list shown is asked anew and turns to the item;
    // a list still on its way turns to it when it comes.
    if (!dataAry.empty() && dataRequest) {
        showLoadingView();
        refreshData();
    }
    return true;
}

void FirstViewController::requestList() {
    if (!DataRequest::isReachable()) {
        showErrorView(0, std::string(kWeakNetworkText));
        hideLoadingView();
        // With no network, the retries stop and the count is ready for the next request.
        retryCount = 0;
        return;
    }
    if (!dataRequest) return;  // the view is not loaded
    scheduled_.cancel("cachedList");  // the reply shows the list
    std::weak_ptr<FirstViewController> weak = std::static_pointer_cast<FirstViewController>(shared_from_this());
    // Both callbacks hold weak pointers, so a reply after the page is gone does nothing.
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::contentBase() + "suggestions/front_page.json#GET#",
        base::Value::dict({{"size", kPageSize}}),
        [weak](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSucess(reply);
        },
        [weak](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed);
        });
}

void FirstViewController::requestSucess(const base::Value& reply) {
    retryCount = 0;
    const base::Value success = reply["success"];
    // The reply fails when it carries "error" or its "success" is not an array. An empty
    // "display_message" is passed as nullopt.
    if (reply.has("error") || !success.isArray()) {
        hideLoadingView();
        const std::string message = reply.stringValue("display_message");
        showErrorView(1, message.empty() ? std::nullopt : std::optional<std::string>(message));
        return;
    }
    base::Value items = base::Value::array();
    // Only dictionary entries are kept, so [{...}, 3, "x"] yields one item. The filtered list is
    // the one cached, so the cache path needs no filtering.
    for (const auto& item : success.items())
        if (item.isDict()) items.append(item);
    dealWithSuccessData(items);
    ShareMemCache::getInstance().setFirstModuleCacheData(items);
}

void FirstViewController::requestError(const std::shared_ptr<net::Request>&) {
    // Every failure is retried, a cancelled transfer too: four sends in all.
    if (retryCount > 2) {
        retryCount = 0;
        hideLoadingView();
        showErrorView(0, std::string(kWeakNetworkText));
        return;
    }
    ++retryCount;
    requestList();
}

void FirstViewController::dealWithSuccessData(const base::Value& items) {
    hideErrorView();
    hideLoadingView();
    // dataAry is filled before setHomePageView, which reads it. The pushed turn comes after the
    // posters, so it overrides the page-0 offset that setHomePageView sets.
    setDataAry(items);
    setHomePageView();
    if (defaults().exists(kPushDataKey)) turnToPushedItem();
    checkIsGrade();
}

void FirstViewController::setDataAry(const base::Value& items) {
    // A value that is not an array leaves the old list in place.
    if (!items.isArray()) return;
    dataAry.clear();
    for (const auto& item : items.items()) dataAry.append(item);
}

int FirstViewController::getIndexById(long long id) const {
    for (size_t i = 0; i < dataAry.size(); ++i)
        if (dataAry[i].longLongValue("id") == id) return static_cast<int>(i);
    // An id that is not in the list gives 0, so a pushed item that is no longer listed turns to
    // the first page.
    return 0;
}

void FirstViewController::turnToPushedItem() {
    const std::optional<long long> id = pushedItemId();
    currentScrollPage = id ? getIndexById(*id) : 0;
    homePageScrollView->setContentOffset(Point{currentScrollPage * pageWidth(), 0});
    setVideoInfo();
    // The push data and the home badge are removed after the turn, so later appearances do not
    // turn again.
    defaults().removeObjectForKey(kPushDataKey);
    defaults().removeObjectForKey(BadgeUtil::kHomeKey);
    defaults().synchronize();
    BadgeUtil::hideTabBarBadge(kBadgeSlot, true);
}

// ---- The carousel ----

void FirstViewController::clearPosters() {
    // The old posters hear nothing more, so their cancelled loads move nothing on.
    for (const auto& poster : managedImageAry) {
        poster->setCallbackOnSetImage({});
        poster->setCallbackOnImageTap(nullptr);
        poster->removeFromSuperview();
    }
    // The index goes back to 0 so loading restarts at the first new poster. The manager's loads
    // are cancelled only after the callbacks are dropped.
    managedImageAry.clear();
    currentManagedImage = 0;
    if (homePageObjManager) homePageObjManager->cancelAll();
}

void FirstViewController::setHomePageView() {
    if (!homePageScrollView) return;
    clearPosters();
    const size_t n = dataAry.size();
    if (n == 0) return;
    auto self = std::static_pointer_cast<FirstViewController>(shared_from_this());
    std::weak_ptr<FirstViewController> weak = self;
    const double width = pageWidth();
    const double height = homePageScrollView->frame().size.height;
    // For n = 3 and a width of 320, the content is 1280 wide. The pages sit at 0, 320, 640 and
    // 960, and the page at 960 shows item 0 again, tagged kPosterTagBase + 0 like the first.
    homePageScrollView->setContentSize(Size{(n + 1) * width, height});
    const Rect bounds = view()->bounds();
    // The loading wheel sits 20 points above the centre of the page's view.
    const Point wheel{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2 - 20};
    for (size_t page = 0; page <= n; ++page) {
        const size_t item = page < n ? page : 0;
        auto poster = std::make_shared<CachedImageView>(Rect{page * width, 0, width, height});
        poster->setFirstViewCenterPoint(wheel);
        homePageScrollView->addSubview(poster);
        poster->setTag(static_cast<int>(item) + kPosterTagBase);
        poster->setIsFirstView(true);
        poster->showLoadingWheel();
        poster->setCallbackOnImageTap([weak](CachedImageView& tapped) {
            if (auto s = weak.lock()) s->clickHomePageImage(tapped);
        });
        poster->setUrl(dataAry[item].stringValue("posterPic"));
        // The page receives each poster's image-set and cancel callbacks, which move the
        // sequential loading on.
        poster->setCallbackOnSetImage(self);
        managedImageAry.push_back(poster);
    }
    loadCurrentPoster();
    currentScrollPage = 0;
    homePageScrollView->setContentOffset(Point{0, 0});
    setVideoInfo();
    startTurning();
}

// One poster at a time: the next starts when the current one has its image or has failed.
void FirstViewController::loadCurrentPoster() {
    // Posters with an empty URL are cleared and skipped. The first poster with a URL goes to the
    // manager and the loop stops until its callback arrives. Past the last poster, nothing more
    // loads.
    while (currentManagedImage < managedImageAry.size()) {
        auto poster = managedImageAry[currentManagedImage];
        if (!poster->url().empty()) {
            homePageObjManager->manage(poster);
            return;
        }
        poster->clear();  // an item without a poster loads nothing
        ++currentManagedImage;
    }
}

bool FirstViewController::isCurrentPoster(const CachedImageView& view) const {
    // The comparison is by identity, so a late callback from a poster that is not current is
    // ignored.
    return currentManagedImage < managedImageAry.size() && managedImageAry[currentManagedImage].get() == &view;
}

void FirstViewController::managedImageSet(CachedImageView& view) {
    if (!isCurrentPoster(view)) return;
    ++currentManagedImage;
    loadCurrentPoster();
}

void FirstViewController::managedImageCancelled(CachedImageView& view) {
    if (!isCurrentPoster(view)) return;
    // A failed poster shows the no-network image and the loading moves on, so one failure does not
    // stall the rest.
    view.imageView()->setImage(Image::named(kNoNetworkImage));
    ++currentManagedImage;
    loadCurrentPoster();
}

void FirstViewController::setVideoInfo() {
    const size_t n = dataAry.size();
    if (n == 0 || !navView) return;
    // The repeated page n, or any out-of-range page, shows item 0. For n = 3, page 3 shows item 0.
    const size_t index = currentScrollPage >= 0 && static_cast<size_t>(currentScrollPage) < n ? currentScrollPage : 0;
    const base::Value item = dataAry[index];
    navView->pageControl()->setNumberOfPages(static_cast<int>(n));
    navView->pageControl()->setCurrentPage(static_cast<int>(index));
    // The button's tag carries the item index, which clickButton reads back through itemAtTag.
    navView->playButton()->setTag(static_cast<int>(index) + kButtonTagBase);
    navView->setTitle(item.stringValue("title"));
    navView->setName(item.stringValue("description"));
    if (const auto look = lookOfType(item.stringValue("type"))) {
        navView->setTitleImage(Image::named(look->badge));
        navView->playButton()->setImage(Image::named(look->button), ControlState::Normal);
    }
}

void FirstViewController::startTurning() {
    // Only while on screen: a list that arrives off screen waits for the next
    // appearance, one that arrives under a finger for the drag's end.
    if (scroolTimer || !onScreen_) return;
    if (homePageScrollView && homePageScrollView->isDragging()) return;
    std::weak_ptr<FirstViewController> weak = std::static_pointer_cast<FirstViewController>(shared_from_this());
    // The timer repeats every kTurnInterval until stopTurning, and it holds only a weak pointer to
    // the page.
    scroolTimer = base::Timer::scheduled(kTurnInterval, true, [weak](base::Timer&) {
        if (auto self = weak.lock()) self->scrollImageView();
    });
}

void FirstViewController::stopTurning() {
    if (!scroolTimer) return;
    scroolTimer->invalidate();
    scroolTimer.reset();
}

void FirstViewController::scrollImageView() {
    const int n = static_cast<int>(dataAry.size());
    if (n == 0 || !homePageScrollView) return;
    // Traced for n = 3: from page 2 the timer animates to page 3, the repeat of item 0. The next
    // tick jumps to offset 0 without animation, then animates to page 1.
    if (currentScrollPage >= n) {
        // The repeated first item is showing: back to the real first page, unseen.
        homePageScrollView->setContentOffset(Point{0, 0});
        currentScrollPage = 0;
    }
    ++currentScrollPage;
    const Point target{currentScrollPage * pageWidth(), 0};
    auto carousel = homePageScrollView;
    std::weak_ptr<FirstViewController> weak = std::static_pointer_cast<FirstViewController>(shared_from_this());
    View::animate(
        kTurnDuration, [carousel, target] { carousel->setContentOffset(target); },
        [weak](bool) {
            // The bar updates only after the slide ends, so it changes together with the picture.
            if (auto self = weak.lock()) self->setVideoInfo();
        });
}

// Dragging stops the turning and its end restarts it, so the timer never moves the carousel under
// a finger.
void FirstViewController::scrollViewWillBeginDragging(ScrollView&) { stopTurning(); }

void FirstViewController::scrollViewDidEndDragging(ScrollView&, bool) { startTurning(); }

void FirstViewController::scrollViewDidScroll(ScrollView& scrollView) {
    const int n = static_cast<int>(dataAry.size());
    if (n == 0) return;
    const double width = pageWidth();
    const double x = scrollView.contentOffset().x;
    // For n = 3 and a width of 320, an offset of -5 jumps to 960 and page 3. An offset past 960
    // jumps back to 0.
    if (x < 0) {
        // Before the first item: on to the repeated first page, so the last item comes next.
        scrollView.setContentOffset(Point{n * width, 0});
        currentScrollPage = n;
    } else if (x > n * width) {
        scrollView.setContentOffset(Point{0, 0});
        currentScrollPage = 0;
    }
}

void FirstViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    const int n = static_cast<int>(dataAry.size());
    const double width = pageWidth();
    if (n == 0 || width <= 0) return;
    // The page is the offset divided by the width, truncated: 655 / 320 gives page 2. Landing on
    // page n resets to the real first page.
    currentScrollPage = static_cast<int>(scrollView.contentOffset().x / width);
    if (currentScrollPage == n) {
        currentScrollPage = 0;
        scrollView.setContentOffset(Point{0, 0});
    }
    setVideoInfo();
}

// ---- Taps ----

std::optional<base::Value> FirstViewController::itemAtTag(int tag, int base) const {
    const int index = tag - base;
    // A tag outside the list gives nullopt, for example when the list shrank after the tag was
    // set.
    if (index < 0 || static_cast<size_t>(index) >= dataAry.size()) return std::nullopt;
    return dataAry[static_cast<size_t>(index)];
}

bool FirstViewController::openItemUrl(const base::Value& item) {
    const std::string url = item.stringValue("url");
    // A malformed address is refused before openURL is called, and the result is false.
    return isAddress(url) && Application::sharedApplication().openURL(url);
}

void FirstViewController::clickHomePageImage(CachedImageView& sender) {
    const auto found = itemAtTag(sender.tag(), kPosterTagBase);
    if (!found) return;
    base::Value item = *found;
    auto nav = navigationController();
    auto& analytics = base::Analytics::shared();
    const std::string type = item.stringValue("type");
    if (type == "VIDEO" || type == "PLAYLIST") {
        // Only from the top of the stack: a second tap during the flip opens
        // nothing more (the reused playlist page cannot be pushed twice).
        if (!nav || nav->topViewController().get() != this) return;
        const auto& stack = nav->viewControllers();
        // A tap is also refused while the reused playlist page is anywhere in the stack, not only
        // when it is on top.
        if (detailMusicList && std::find(stack.begin(), stack.end(), detailMusicList) != stack.end()) return;
    }
    if (type == "VIDEO") {
        // isPull is set before the push, so the return from the pushed page skips the reload.
        isPull = true;
        analytics.event("To_MVDetail", "首页");
        // item is a copy, so adding "artistName" for the detail page leaves dataAry unchanged.
        item.set("artistName", item.stringValue("description"));
        auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
        detail->setDetailViewDict(item);
        detail->setHidesBottomBarWhenPushed(true);
        ShareConfig::getInstance().setSharePopViewController(std::static_pointer_cast<ViewController>(shared_from_this()));
        detail->backType = 1;
        CustomNavigation::pushViewController(*nav, detail, ViewAnimationTransition::FlipFromLeft);
        analytics.event("HomePage_Type", "MV");
    } else if (type == "PLAYLIST") {
        if (!detailMusicList) return;
        isPull = true;
        analytics.event("To_ListDetail", "首页");
        detailMusicList->setDetailViewDict(item);
        detailMusicList->setHidesBottomBarWhenPushed(true);
        CustomNavigation::pushViewController(*nav, detailMusicList, ViewAnimationTransition::FlipFromLeft);
        analytics.event("HomePage_Type", "澜单");
    } else {
        // isPull is set only when the address opened, so a failed open leaves the next appearance
        // reloading.
        if (openItemUrl(item)) isPull = true;
        analytics.event("HomePage_Type", "其他");
    }
}

void FirstViewController::clickButton(Control& sender) {
    const auto found = itemAtTag(sender.tag(), kButtonTagBase);
    if (!found) return;
    // The network is checked only for the bar button. Poster taps open pages without this check.
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    base::Value item = *found;
    const std::string type = item.stringValue("type");
    if (type != "VIDEO" && type != "PLAYLIST") {
        // The address leaves the application: the bar buttons stay usable for the return.
        if (openItemUrl(item)) isPull = true;
        return;
    }
    isPull = true;
    setSearchButtonEnable(false);  // until the next appearance
    // The player gets type 0 for a VIDEO and 1 for a PLAYLIST.
    int playType = 1;
    if (type == "VIDEO") {
        item.set("artistName", item.stringValue("description"));
        base::Analytics::shared().event("Play_Movie", "首页视频");
        playType = 0;
    } else {
        base::Analytics::shared().event("Play_Movie", "首页澜单");
    }
    presentModalViewController(KRMMoviePlayerViewController::initWithDataDict(item, playType), true);
}

void FirstViewController::setSearchButtonEnable(bool enabled) {
    if (libraryButton()) libraryButton()->setEnabled(enabled);
    if (searchButton()) searchButton()->setEnabled(enabled);
}

// ---- The rating prompt ----

void FirstViewController::checkIsGrade() {
    base::Value stored = defaults().objectForKey(kAppInfoKey);
    // Missing or unreadable app info becomes a fresh record with run_times 1 and isGrade false.
    // The record is written back each time, whether or not the prompt shows.
    base::Value info = stored.isData() ? base::KeyedArchive::unarchive(stored.dataValue()) : base::Value();
    if (info.isDict()) {
        info = info.deepCopy();
        // The prompt shows only while isGrade is false and run_times equals kRatingRun. Here
        // run_times is only read, never raised.
        if (!info.boolValue("isGrade") && info.intValue("run_times") == kRatingRun) {
            auto alert = CueAlertView::alertWithTitle(std::string("提示"), std::string(kRatingMessage));
            alert->setCancelButtonWithBlock(nullptr);
            alert->setSureButtonWithColor("green", [] {
                Application::sharedApplication().openURL(ShareConfig::appReviewUrl());
            });
            alert->show();
            // Asked once, whatever the answer.
            info.set("isGrade", true);
        }
    } else {
        info = base::Value::dict({{"run_times", 1}, {"isGrade", false}});
    }
    defaults().setObject(kAppInfoKey, base::Value::data(base::KeyedArchive::archive(info)));
    defaults().synchronize();
}
