/*
 * Runs the application's launch and life cycle. didFinishLaunchingWithOptions clears leftovers and
 * creates one client per start-up request. It restores stored flags, builds the tab bar, the
 * window and the welcome image, and then takes one of three roads: the guide, the offline alert,
 * or the free-traffic request. Every road ends in finishLaunch, which leads to showMainView and
 * fades the welcome image out. Side effects go through Hooks, whose defaults call the real stores,
 * downloads and FreeTrafficBootstrap, and a delegate may replace them. The life-cycle handlers
 * keep the player overlay, the push control, the time spent in the background and the presented
 * screen in step with the application's state.
 */
#include "app/AppDelegate.h"

#include "catalogue/FirstViewController.h"
#include "catalogue/MVViewController.h"
#include "catalogue/MusicListViewController.h"
#include "catalogue/QViewController.h"
#include "playback/AddToPlayList.h"
#include "ui/VideoCellControl.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "account/MoreViewController.h"
#include "app/LaunchDownloads.h"
#include "app/MyMusicViewController.h"
#include "base/Device.h"
#include "base/KeyedArchive.h"
#include "base/Reachability.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/SharedState.h"
#include "base/UserDefaults.h"
#include "Logging/NdUncaughtExceptionHandler.h"
#include "core/DataRequest.h"
#include "core/FreeTrafficBootstrap.h"
#include "core/VideoDataStore.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "Logging/TraceLog.h"
#include "sdk/SocialLog.h"
#include "sdk/WeChatClient.h"
#include "ui/CueAlertView.h"
#include "ui/KRMUINavigationBar.h"
#include "ui/RimCustomTabBar.h"
#include "uikit/Application.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationBar.h"
#include "uikit/Screen.h"
#include "uikit/TabBarItem.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/View.h"
#include "uikit/Window.h"

namespace {

// A window subview with this tag is the player. resetAppView changes nothing while one is present.
constexpr int kPlayerViewTag = 5000;
constexpr int kTabBarViewTag = 1000;

// Lives for the whole process and is keyed by tab index, so every delegate sees the same actions.
// The shared-state reset registered at the end clears it.
std::map<int, AppDelegate::ReselectAction>& reselectActions() {
    static std::map<int, AppDelegate::ReselectAction> actions;
    return actions;
}

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

// The reselect action of a tab whose own screen is a T: its loading view, then the reload.
template <class T>
AppDelegate::ReselectAction reloadsOwnScreen(std::function<void(T&)> reload) {
    // Returns false when the visible screen is not a T, which lets the tab selection go ahead.
    // Returning true tells tabBarControllerShouldSelectViewController to refuse the selection,
    // because the tap was used for the reload.
    return [reload](uikit::ViewController& visible) {
        auto* screen = dynamic_cast<T*>(&visible);
        if (!screen) return false;
        screen->showLoadingView();
        reload(*screen);
        return true;
    };
}

// atof reads the leading number, so "4.3.2" gives 4.3, which is below 5, while "6.1" gives 6.1,
// which is not.
bool systemBelow5() { return std::atof(base::Device::current().systemVersion.c_str()) < 5.0; }

// The delegate's clients and state that the free-traffic requests use. Their
// replies reach nothing once the delegate is gone.
FreeTrafficBootstrap::Links freeTrafficLinks(AppDelegate& d) {
    // Fields such as retryCount and isEnterForeground are passed by address, so
    // FreeTrafficBootstrap reads and writes the delegate's own fields. Each hook call builds fresh
    // links from the delegate's current clients.
    FreeTrafficBootstrap::Links l;
    std::weak_ptr<AppDelegate> weak = d.weak_from_this();
    l.owner = weak;
    l.orderResourcessRequest = d.orderResourcessRequest.get();
    l.dataRequest = d.dataRequest.get();
    l.unreadDataReq = d.unreadDataReq.get();
    l.changeUniqueIdRquest = d.changeUniqueIdRquest.get();
    l.retryCount = &d.retryCount;
    l.isEnterForeground = &d.isEnterForeground;
    l.wifiReach = d.wifiReach.get();
    l.finishLaunch = [weak] {
        if (auto self = weak.lock()) self->finishLaunch();
    };
    return l;
}

}  // namespace

AppDelegate::Hooks& AppDelegate::defaultHooks() {
    // Built once, on the first call, and handed to every later call.
    static Hooks hooks = [] {
        Hooks h;
        h.installExceptionHandler = [] { NdUncaughtExceptionHandler::setDefaultHandler(); };
        h.restoreExceptionHandler = [] { NdUncaughtExceptionHandler::setOldHander(); };
        h.saveContext = [](AppDelegate&) { VideoDataStore::saveContext(); };
        h.moveOldLayoutDownloads = [](AppDelegate&) { return LaunchDownloads::moveOldLayoutDownloads(); };
        h.rereadPartialSizes = [](AppDelegate&) { LaunchDownloads::rereadPartialSizes(); };
        h.resumeUnfinishedDownloads = [](AppDelegate&) { LaunchDownloads::resumeUnfinishedDownloads(); };
        h.pauseUnfinishedDownloads = [](AppDelegate&) { LaunchDownloads::pauseUnfinishedDownloads(); };
        h.registerWeixin = [](const std::string& appId) {
            auto& weixin = sdk::WeChatClient::shared();
            weixin.setInstallUrl(ShareConfig::weixinInstallUrl());
            weixin.registerApp(appId);
        };
        h.showAlert = [](const std::string& title, const std::string& message) {
            auto alert = CueAlertView::alertWithTitle(title, message);
            alert->setSureButtonWithColor("green", [] {});
            alert->show();
        };
        h.showDetailViewController = [](AppDelegate& d) {
            // The flag is cleared before the screen is shown, so later fades do not show it again.
            d.isShowDetailView = false;
            d.showDetailViewController(d.detailUrl);
        };
        h.showMyMusicView = [](AppDelegate& d) {
            d.isShowMyMusicView = false;
            d.showMyMusicView();
        };
        h.makeCustomTabBar = [] { return std::make_shared<RimCustomTabBar>(); };
        h.makeNavigationBar = [] { return std::make_shared<KRMUINavigationBar>(); };
        h.orderResources = [](AppDelegate& d) { FreeTrafficBootstrap::orderResources(freeTrafficLinks(d)); };
        h.unreadCounts = [](AppDelegate& d) { FreeTrafficBootstrap::unreadCounts(freeTrafficLinks(d)); };
        h.freeTraffic = [](AppDelegate& d) { FreeTrafficBootstrap::freeTraffic(freeTrafficLinks(d)); };
        h.judgeStatus = [](AppDelegate& d) { FreeTrafficBootstrap::JudgeStatus(freeTrafficLinks(d)); };
        h.changeUniqueId = [](AppDelegate& d) { FreeTrafficBootstrap::changeUniqueId(freeTrafficLinks(d)); };
        h.reachabilityChanged = [](AppDelegate& d, const base::Notification& n) {
            FreeTrafficBootstrap::reachabilityChanged(freeTrafficLinks(d), n);
        };
        return h;
    }();
    return hooks;
}

// A later call for the same index replaces the earlier action.
void AppDelegate::setReselectAction(int tabIndex, ReselectAction action) {
    reselectActions()[tabIndex] = std::move(action);
}

void AppDelegate::resetReselectActions() { reselectActions().clear(); }

// Only tabs 0 to 3 get reselect actions; tab 4 is decided separately in
// tabBarControllerShouldSelectViewController.
void AppDelegate::installCatalogueHooks() {
    VideoCellControl::makeAddToPlayList() = [](const std::shared_ptr<uikit::ViewController>& screen,
                                               const uikit::ViewPtr& view) {
        return AddToPlayList::initWithTheViewController(screen, view);
    };
    // Re-selecting a tab over its own screen reloads its list.
    setReselectAction(0, reloadsOwnScreen<FirstViewController>([](FirstViewController& home) { home.refreshData(); }));
    setReselectAction(1, reloadsOwnScreen<MVViewController>([](MVViewController& mv) { mv.refreshNewestData(); }));
    setReselectAction(2, reloadsOwnScreen<QViewController>([](QViewController& chart) { chart.refreshNewestData(); }));
    setReselectAction(3, reloadsOwnScreen<MusicListViewController>([](MusicListViewController& list) { list.refreshNewestData(); }));
}

AppDelegate::AppDelegate() : hooks(defaultHooks()) {}

AppDelegate::~AppDelegate() {
    // Delayed work aimed at the delegate never outlives it.
    base::RunLoop::main().cancelAll(this);
}

// ---------------------------------------------------------------------------
// Launch

bool AppDelegate::didFinishLaunchingWithOptions(uikit::Application& application, const base::Value& launchOptions) {
    auto& board = ShareConfig::getInstance();
    auto& ud = defaults();
    // What an earlier run left in tmp (a killed process's movie buffers) goes,
    // as the phone empties an application's temporary folder; so do the
    // half-written copies a killed run left beside the files it was replacing.
    base::Sandbox::clearTemporaryFolder();
    base::Sandbox::removeLeftoverWrites();
    installCatalogueHooks();

    // 1. One server client per kind of start-up request.
    dataRequest = std::make_shared<DataRequest>();
    bindRequest = std::make_shared<DataRequest>();
    orderResourcessRequest = std::make_shared<DataRequest>();
    unreadDataReq = std::make_shared<DataRequest>();
    changeUniqueIdRquest = std::make_shared<DataRequest>();

    // 2.
    isLaunch = true;
    // Kept for showMainView, which checks whether it is empty, and for launchPushData, which reads
    // the notification from it.
    launchOptionsDict = launchOptions;
    theApplication = &application;
    // The push control is created only when absent, here and in each later handler that needs it,
    // so there is one per delegate.
    if (!pushControl) pushControl = PushControl::initWithDelegate(weak_from_this());
    isShowMainView = false;

    // 3. Free-traffic flags of the last run.
    if (ud.objectForKey("netFreeTraffic").isNull() == false) board.freeTrafficNet = ud.boolForKey("netFreeTraffic");
    if (ud.objectForKey("wapFreeTraffic").isNull() == false) board.freeTrafficWap = ud.boolForKey("wapFreeTraffic");

    // 4. Pending subscription message.
    base::Value sub = ud.objectForKey("PUSH_DATA_SUBMESSAGE");
    if (!sub.isNull()) board.messageData = base::KeyedArchive::unarchive(sub.dataValue());

    // 5, 6.
    if (hooks.orderResources) hooks.orderResources(*this);
    // Unread counts are fetched only on a plain launch; a launch with options, such as one from a
    // notification, skips them.
    if (launchOptions.empty() && hooks.unreadCounts) hooks.unreadCounts(*this);

    // 7. Local Wi-Fi reachability.
    isEnterForeground = false;
    wifiReach = base::Reachability::reachabilityForLocalWiFi();
    wifiReach->startNotifier();

    // 8, 9, 10, 11, 12.
    ShareConfig::analyticsSetConfig();
    // Must run before the choice of road below, which reads the "firstLaunch" value it writes.
    checkIsFirstLaunch();
    application.setStatusBarStyle(uikit::StatusBarStyle::BlackOpaque);
    // The audio category has no counterpart here: playback is the only kind.
    if (hooks.installExceptionHandler) hooks.installExceptionHandler();

    // 13. A login left by an earlier version is taken over once.
    base::Value legacy = ud.objectForKey("ACCOUNT_INFO");
    if (!legacy.isNull()) {
        base::Value login = base::KeyedArchive::unarchive(legacy.dataValue());
        // The entry is removed even when it does not unarchive to a dictionary, so a broken entry
        // is not read again on later launches.
        if (login.isDict()) UserAccountInfo::getInstance()->storeDataWithLoginDict(login);
        ud.removeObjectForKey("ACCOUNT_INFO");
        ud.synchronize();
    }

    // 14.
    if (ud.objectForKey("SYNCHRO_DICT").isNull()) {
        base::Value synchro = base::Value::dict({{"FAVPLAYLIST", true}, {"FAVMV", true}, {"USERPLAYLIST", true}});
        ud.setObject("SYNCHRO_DICT", base::Value::data(base::KeyedArchive::archive(synchro)));
        ud.synchronize();
    }

    // 15, 16. Downloads of the older layout, then the sizes of partial files.
    moveOldLayoutDownloadsOnce();
    if (hooks.rereadPartialSizes) hooks.rereadPartialSizes(*this);

    // 17. WeChat.
    if (hooks.registerWeixin) hooks.registerWeixin(ShareConfig::weixinAppId());
    // The social networks' libraries write their lines (which carry no secret) to the product's log.
    sdk::SocialLog::install([](const std::string& line) { TraceLog::log().logWithFormat("%s", line.c_str()); });

    // 18, 19. The tab bar.
    if (systemBelow5() && hooks.makeCustomTabBar) tabBarController = hooks.makeCustomTabBar();
    auto makeBar = hooks.makeNavigationBar;
    const bool tint = !tabBarController;
    uikit::NavigationBar::setDefaultFactory([makeBar, tint] {
        auto bar = makeBar ? makeBar() : std::make_shared<uikit::NavigationBar>();
        if (tint) bar->setTintColor(uikit::Color::blackColor());
        return bar;
    });
    if (!tabBarController) tabBarController = std::make_shared<uikit::TabBarController>();
    // shared_from_this needs the delegate to be owned by a shared_ptr before launch.
    tabBarController->setDelegate(shared_from_this());
    std::vector<uikit::ViewControllerPtr> tabs;
    for (auto& nav : initializeTabBarItems()) tabs.push_back(nav);
    tabBarController->setViewControllers(tabs);
    tabBarController->view()->setTag(kTabBarViewTag);

    // 20, 21.
    window = std::make_shared<uikit::Window>(uikit::Screen::mainScreen().bounds());
    window->setBackgroundColor(uikit::Color::blackColor());
    window->makeKeyAndVisible();
    application.registerForRemoteNotificationTypes(uikit::RemoteNotificationType::Badge |
                                                   uikit::RemoteNotificationType::Sound |
                                                   uikit::RemoteNotificationType::Alert);

    // 22. The welcome image over everything.
    const auto mode = uikit::Screen::mainScreen().currentModeSize();
    // Only a 640 by 1136 screen mode picks the tall image; every other mode gets the default one.
    const bool tall = mode.width == 640 && mode.height == 1136;
    welcomeImageView = std::make_shared<uikit::ImageView>(
        uikit::Image::named(tall ? "DefaultLaunch-568h@2x.png" : "DefaultLaunch.png"));
    welcomeImageView->setFrame(uikit::Screen::mainScreen().bounds());
    window->addSubview(welcomeImageView);

    // 23. One of three roads.
    if (ud.boolForKey("firstLaunch")) {
        guideViewController = std::make_shared<GuideViewController>();
        guideViewController->setType(0);
        guideViewController->setDelegate(std::static_pointer_cast<GuideDelegate>(shared_from_this()));
        window->addSubview(guideViewController->view());
    } else if (DataRequest::NetworkType() != "WIFI" && !DataRequest::isReachable()) {
        showOfflineAlert();
        finishLaunch();
        return true;  // the offline road reports nothing and observes no changes
    } else if (hooks.freeTraffic) {
        hooks.freeTraffic(*this);
    }

    // 24.
    if (!ud.boolForKey("changeUniqueId") && hooks.changeUniqueId) hooks.changeUniqueId(*this);

    // 25.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The returned observer is kept in reachabilityObserver_. The weak capture means a change that
    // arrives after the delegate is gone does nothing.
    reachabilityObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        base::kReachabilityChangedNotification, [weak](const base::Notification& n) {
            auto self = weak.lock();
            if (self && self->hooks.reachabilityChanged) self->hooks.reachabilityChanged(*self, n);
        });
    return true;
}

void AppDelegate::showOfflineAlert() {
    if (hooks.showAlert) hooks.showAlert("提示", "哎呀,网络无连接,无法操作.");
}

void AppDelegate::moveOldLayoutDownloadsOnce() {
    auto& ud = defaults();
    // A missing entry is first stored as false, so the check below always reads a stored value.
    if (ud.objectForKey("DOWNDIRECTORY_CONVERT").isNull()) ud.setBool("DOWNDIRECTORY_CONVERT", false);
    if (ud.boolForKey("DOWNDIRECTORY_CONVERT")) return;
    // A move that failed leaves the flag NO, so that the next launch tries again.
    bool allMoved = hooks.moveOldLayoutDownloads ? hooks.moveOldLayoutDownloads(*this) : true;
    if (allMoved) ud.setBool("DOWNDIRECTORY_CONVERT", true);
    ud.synchronize();
}

void AppDelegate::checkIsFirstLaunch() {
    auto& ud = defaults();
    // "everLaunched" is set only once, so "firstLaunch" is true on the very first run only and
    // false on every later run.
    if (!ud.boolForKey("everLaunched")) {
        ud.setBool("everLaunched", true);
        ud.setBool("firstLaunch", true);
    } else {
        ud.setBool("firstLaunch", false);
    }
    ud.synchronize();
}

void AppDelegate::checkIsGrade() {
    auto& ud = defaults();
    base::Value stored = ud.objectForKey("APP_INFO");
    base::Value info = stored.isNull() ? base::Value() : base::KeyedArchive::unarchive(stored.dataValue());
    if (info.isDict()) {
        // The dictionary is changed on a deep copy. Example: {run_times 3, isGrade false} becomes
        // 4, while isGrade true leaves the count as it was. A missing or unreadable entry starts
        // again at run_times 1.
        info = info.deepCopy();
        if (!info.boolValue("isGrade")) info.set("run_times", info.intValue("run_times") + 1);
    } else {
        info = base::Value::dict({{"run_times", 1}, {"isGrade", false}});
    }
    ud.setObject("APP_INFO", base::Value::data(base::KeyedArchive::archive(info)));
    ud.synchronize();
}

bool AppDelegate::guideIsOnWindow() const {
    // The guide counts only while its view is loaded and still has a superview; touchesLastImage
    // removes it before calling finishLaunch again.
    return guideViewController && guideViewController->isViewLoaded() && guideViewController->view()->superview();
}

void AppDelegate::finishLaunch() {
    if (guideIsOnWindow()) return;
    // isLaunch is true only until the first showMainView, so downloads are resumed or paused once
    // per launch.
    if (isLaunch) fristDownFile();
    showMainView();
}

void AppDelegate::fristDownFile() {
    // Reachable and not "GPRS", as on Wi-Fi, resumes unfinished downloads; unreachable or GPRS
    // pauses them.
    if (DataRequest::isReachable() && DataRequest::NetworkType() != "GPRS") {
        if (hooks.resumeUnfinishedDownloads) hooks.resumeUnfinishedDownloads(*this);
    } else {
        if (hooks.pauseUnfinishedDownloads) hooks.pauseUnfinishedDownloads(*this);
    }
}

void AppDelegate::showMainView() {
    // Guards against a second call, since both the guide road and the request road can end here.
    if (isShowMainView) return;
    isShowMainView = true;
    isLaunch = false;
    window->setRootViewController(tabBarController);
    // The welcome image is brought back on top after the root view controller changes, so the fade
    // below hides the switch.
    window->bringSubviewToFront(welcomeImageView);

    if (!launchOptionsDict.empty()) {
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        // The notification is handled one second later, with this delegate as owner, so the
        // destructor cancels it.
        base::RunLoop::main().after(1.0, [weak] {
            if (auto self = weak.lock()) self->launchPushData();
        }, this, "launchPushData");
    }

    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto image = welcomeImageView;
    uikit::View::animate(1.0, [image] { image->setAlpha(0); }, [weak, image](bool) {
        image->removeFromSuperview();
        auto self = weak.lock();
        if (!self) return;
        // The field is cleared only when it still holds this image.
        if (self->welcomeImageView == image) self->welcomeImageView.reset();
        // After the fade, in order: the grade count, then the pending detail screen, then My
        // Music.
        self->checkIsGrade();
        if (self->isShowDetailView && self->hooks.showDetailViewController) self->hooks.showDetailViewController(*self);
        if (self->isShowMyMusicView && self->hooks.showMyMusicView) self->hooks.showMyMusicView(*self);
    });
}

void AppDelegate::touchesLastImage() {
    if (!guideViewController) return;
    auto guideView = guideViewController->view();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The guide fades over one second and is removed, so guideIsOnWindow is false when
    // finishLaunch runs.
    uikit::View::animate(1.0, [guideView] { guideView->setAlpha(0); }, [weak, guideView](bool) {
        guideView->removeFromSuperview();
        if (auto self = weak.lock()) self->finishLaunch();
    });
}

void AppDelegate::launchPushData() {
    base::Value notification = launchOptionsDict.dictValue(uikit::kApplicationLaunchOptionsRemoteNotificationKey);
    // Options without a remote notification do nothing.
    if (notification.isNull()) return;
    if (!pushControl) pushControl = PushControl::initWithDelegate(weak_from_this());
    pushControl->setIsActive(false);
    pushControl->pushWithDictionary(notification);
}

// ---------------------------------------------------------------------------
// Tabs

std::vector<std::shared_ptr<uikit::NavigationController>> AppDelegate::initializeTabBarItems() {
    struct Item {
        const char* title;
        const char* image;
    };
    // The order fixes the tab indexes: 0 to 3 carry reselect actions and 4 is the tab checked for
    // MoreViewController.
    static const Item items[] = {{"首页", "Bottom_First"},
                                 {"MV", "Bottom_MV"},
                                 {"Q榜", "Bottom_QList"},
                                 {"澜单", "Bottom_MVList"},
                                 {"更多", "Bottom_More"}};
    std::vector<std::shared_ptr<uikit::NavigationController>> out;
    const bool custom = systemBelow5();
    // Each tab is a MyMusicViewController with its own type in its own navigation controller.
    // Items and images are set only when the custom bar is not in use.
    for (int i = 0; i < 5; ++i) {
        auto page = std::make_shared<MyMusicViewController>();
        page->setTabBarType(i);
        if (!custom) {
            const std::string name = items[i].image;
            auto item = std::make_shared<uikit::TabBarItem>(items[i].title, nullptr, i);
            item->setFinishedSelectedImage(uikit::Image::named(name + "_Sel.png"),
                                           uikit::Image::named(name + ".png"));
            // Moves the title 14 points down.
            item->setTitlePositionAdjustment(uikit::Point{0, 14.0});
            page->setTabBarItem(item);
        }
        out.push_back(std::make_shared<uikit::NavigationController>(page));
    }
    return out;
}

bool AppDelegate::tabBarControllerShouldSelectViewController(uikit::TabBarController& controller,
                                                             uikit::ViewController& viewController) {
    auto* nav = dynamic_cast<uikit::NavigationController*>(&viewController);
    auto visible = nav ? nav->topViewController() : nullptr;
    if (!visible) return true;
    // The action for the currently selected index is tried on the target's top screen. It takes
    // the tap only when that screen is of its type.
    const int current = static_cast<int>(controller.selectedIndex());
    // On tab 4 the selection is refused while the top screen is MoreViewController, and allowed
    // otherwise.
    if (current == 4) return dynamic_cast<MoreViewController*>(visible.get()) == nullptr;
    auto it = reselectActions().find(current);
    if (it != reselectActions().end() && it->second && it->second(*visible)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Life cycle

void AppDelegate::hidePlayerOverlayLater() {
    auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(
        ShareConfig::getInstance().shareMovieController.lock());
    // Without a live player, nothing is scheduled.
    if (!player) return;
    player->cancelPendingHide();
    // An earlier pending hide is cancelled first, so only one hide fires, four seconds from now.
    player->hideOverlayAfter(4.0);
}

void AppDelegate::applicationWillResignActive(uikit::Application&) { hidePlayerOverlayLater(); }

void AppDelegate::applicationDidBecomeActive(uikit::Application&) {
    hidePlayerOverlayLater();
    if (!pushControl) pushControl = PushControl::initWithDelegate(weak_from_this());
    pushControl->setIsActive(true);
    pushControl->changeBadgeNumber();
}

void AppDelegate::applicationDidEnterBackground(uikit::Application&) {
    auto& ud = defaults();
    const auto& type = ShareConfig::getInstance().networkType;
    // An unknown network type removes the stored value instead of keeping the previous one.
    if (type)
        ud.setObject("oldNetworkType", *type);
    else
        ud.removeObjectForKey("oldNetworkType");
    // Read through the links by the free-traffic code on the next foreground.
    isEnterForeground = true;
    auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(
        ShareConfig::getInstance().shareMovieController.lock());
    if (player) {
        player->cancelPendingHide();
        player->showThePlayView(false);
    }
    if (hooks.saveContext) hooks.saveContext(*this);
    resetAppView();
    // Wall-clock time, so the credit on return counts time the process spent suspended.
    countTimeInBack = base::RunLoop::main().wallNow();
}

void AppDelegate::applicationWillEnterForeground(uikit::Application&) {
    if (hooks.unreadCounts) hooks.unreadCounts(*this);
    if (hooks.judgeStatus) hooks.judgeStatus(*this);
    hidePlayerOverlayLater();
    resetAppView();
    if (!pushControl) pushControl = PushControl::initWithDelegate(weak_from_this());
    pushControl->setIsActive(false);
    pushControl->changeBadgeNumber();
    auto& board = ShareConfig::getInstance();
    board.isWeixinLaunch = false;

    base::Value credit = base::Value::dict();
    if (countTimeInBack) {
        // Example: 125.7 seconds away gives 125 for each key in countDownArray. fabs keeps a clock
        // moved backwards from giving a negative credit.
        const double away = std::fabs(base::RunLoop::main().wallNow() - *countTimeInBack);
        const long long seconds = static_cast<long long>(away);  // fraction cut off
        for (const auto& key : board.countDownArray.items()) credit.set(key.stringValue(), seconds);
    }
    board.countTimeInBack = credit;
    // Cleared, so a foreground without a recorded background time stores an empty credit.
    countTimeInBack.reset();
}

void AppDelegate::applicationWillTerminate(uikit::Application&) {
    // The previous exception handler is put back before the final save.
    if (hooks.restoreExceptionHandler) hooks.restoreExceptionHandler();
    if (hooks.saveContext) hooks.saveContext(*this);
}

void AppDelegate::resetAppView() {
    if (!window) return;
    auto subviews = window->subviews();
    // WeChat mode stays set: every later entry without the player brings the tab bar back.
    if (isWeixin && (subviews.empty() || subviews.front()->tag() != kPlayerViewTag))
        window->setRootViewController(tabBarController);
    // Any player view on the window stops the rest, so a presented screen stays open under the
    // player.
    for (const auto& v : window->subviews())
        if (v->tag() == kPlayerViewTag) return;
    if (!tabBarController) return;
    auto selected = tabBarController->selectedViewController();
    auto presented = selected ? selected->presentedViewController() : nullptr;
    auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(presented);
    if (!nav || nav->viewControllers().empty()) return;
    const int tag = nav->viewControllers().front()->view()->tag();
    // Only presented screens whose first view carries one of these two tags are dismissed, 0.4
    // seconds later.
    if (tag != 3001 && tag != 3002) return;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    base::RunLoop::main().after(0.4, [weak] {
        if (auto self = weak.lock()) self->closeModelView();
    }, this, "closeModelView");
}

void AppDelegate::closeModelView() {
    if (!tabBarController) return;
    auto selected = tabBarController->selectedViewController();
    // Dismisses without animation whatever the selected tab presents at that moment.
    if (selected) selected->dismissViewController(false);
}

namespace {
// Registers the clearing of the process-wide reselect map with the shared-state reset.
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&AppDelegate::resetReselectActions);
}  // namespace
