#pragma once
// The application delegate: the launch sequence, the five tabs over the welcome
// image, the moment the main view replaces it, the reselect rule of the tab bar
// and the reactions to the application's life-cycle events.
//
// Work that belongs to other parts of the system (the free-traffic bootstrap
// requests, the object store's download records, the crash handler) is reached
// through the hooks below, which those parts install at start-up.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/GuideViewController.h"
#include "account/PushControl.h"
#include "base/NotificationCenter.h"
#include "base/Value.h"
#include "sdk/WeChatClient.h"
#include "uikit/Application.h"
#include "uikit/TabBarController.h"

class DataRequest;
namespace net {
class Request;
}

namespace base {
class Reachability;
}
namespace uikit {
class ImageView;
class NavigationBar;
class NavigationController;
class Window;
}  // namespace uikit

class AppDelegate : public uikit::ApplicationDelegate,
                    public uikit::TabBarControllerDelegate,
                    public GuideDelegate,
                    public PushDelegate,
                    public sdk::WeChatDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // Work of other parts that the launch and the life-cycle handlers call.
    struct Hooks {
        // Free-traffic bootstrap and routing requests.
        std::function<void(AppDelegate&)> orderResources;    // posts "common/resources.json"
        std::function<void(AppDelegate&)> unreadCounts;      // asks for the unread-message counts
        std::function<void(AppDelegate&)> freeTraffic;       // posts "operators/network.json"
        std::function<void(AppDelegate&)> judgeStatus;       // on every entry into the foreground
        std::function<void(AppDelegate&)> changeUniqueId;    // reports the device-identifier change
        std::function<void(AppDelegate&, const base::Notification&)> reachabilityChanged;
        // Object store.
        // Moves downloads of the older layout; answers true when every move succeeded.
        std::function<bool(AppDelegate&)> moveOldLayoutDownloads;
        std::function<void(AppDelegate&)> rereadPartialSizes;       // partial sizes of unfinished downloads
        std::function<void(AppDelegate&)> resumeUnfinishedDownloads; // running first, then waiting
        std::function<void(AppDelegate&)> pauseUnfinishedDownloads;  // running and waiting -> paused
        std::function<void(AppDelegate&)> saveContext;
        // Crash handler.
        std::function<void()> installExceptionHandler;
        std::function<void()> restoreExceptionHandler;
        // The custom tab bar used below system version 5.0 (null: the standard one).
        std::function<std::shared_ptr<uikit::TabBarController>()> makeCustomTabBar;
        // The product's navigation bar class (null: the platform's bar).
        std::function<std::shared_ptr<uikit::NavigationBar>()> makeNavigationBar;
        // Shows the product's alert with one "green" button that only closes it.
        std::function<void(const std::string& title, const std::string& message)> showAlert;
        // Registers with the WeChat client under the application's identifier.
        std::function<void(const std::string& appId)> registerWeixin;
        // Push, URL and WeChat routing.
        std::function<void(AppDelegate&)> showDetailViewController;  // serves the waiting URL
        std::function<void(AppDelegate&)> showMyMusicView;           // serves the waiting WeChat request
    };
    // The hooks every new delegate starts with (the parts of the system install theirs here).
    static Hooks& defaultHooks();
    Hooks hooks;

    // What the reselect rule does for one tab: when the visible screen is that
    // tab's own screen, show its loading view, reload, and answer true.
    using ReselectAction = std::function<bool(uikit::ViewController& visible)>;
    static void setReselectAction(int tabIndex, ReselectAction action);
    static void resetReselectActions();
    // The home and MV tabs' reselect actions and the lists' add-to-playlist action.
    static void installCatalogueHooks();

    AppDelegate();
    ~AppDelegate() override;

    // ---- Launch ----
    bool didFinishLaunchingWithOptions(uikit::Application& application, const base::Value& launchOptions) override;
    void finishLaunch();
    void showMainView();
    void touchesLastImage() override;  // GuideDelegate
    void fristDownFile();
    void checkIsFirstLaunch();
    void checkIsGrade();
    std::vector<std::shared_ptr<uikit::NavigationController>> initializeTabBarItems();
    bool tabBarControllerShouldSelectViewController(uikit::TabBarController& tabBarController,
                                                    uikit::ViewController& viewController);
    bool shouldSelectViewController(uikit::TabBarController& tabBarController,
                                    const uikit::ViewControllerPtr& viewController) override {
        return !viewController || tabBarControllerShouldSelectViewController(tabBarController, *viewController);
    }
    // Replays the launching notification as received while inactive.
    void launchPushData();

    // ---- Life cycle ----
    void applicationWillResignActive(uikit::Application& application) override;
    void applicationDidBecomeActive(uikit::Application& application) override;
    void applicationDidEnterBackground(uikit::Application& application) override;
    void applicationWillEnterForeground(uikit::Application& application) override;
    void applicationWillTerminate(uikit::Application& application) override;
    void resetAppView();
    void closeModelView();

    // ---- Push, URL and WeChat routing (AppDelegateRouting.cpp) ----
    static constexpr const char* kDeviceTokenKey = PushControl::kDeviceTokenKey;
    static constexpr const char* kUrlPlayerAlert = "未退出播放模式, 请关闭后再查看.";
    static constexpr const char* kWeixinPlayerAlert = "未退出播放模式, 请关闭后再分享.";
    void didRegisterForRemoteNotificationsWithDeviceToken(uikit::Application& app, const std::string& tokenBytes) override;
    void didFailToRegisterForRemoteNotificationsWithError(uikit::Application&, const std::string&) override {}
    void bindApnsToken();
    void requestSuccess(const base::Value& reply);
    void requestError(const std::shared_ptr<net::Request>& failed);
    void didReceiveRemoteNotification(uikit::Application& app, const base::Value& userInfo) override;
    void pushMessageInfo(const base::Value& notification, bool activeStatus);
    // PushDelegate: answers all four operations.
    bool respondsToPushOperation(Operation) const override { return true; }
    std::shared_ptr<uikit::TabBarController> rootTabBarController() const override { return tabBarController; }
    void pushHomePage() override;
    void pushQchart() override;
    void pushVideo(const base::Value& data, const std::string& text, bool isActive) override;
    void pushMVList(const base::Value& data, const std::string& text, bool isActive) override;
    void hideAllTabBarBadge();
    bool handleOpenURL(uikit::Application& app, const std::string& url) override;
    bool openURL(uikit::Application& app, const std::string& url, const std::string& sourceApplication,
                 const base::Value& annotation) override;
    // {"videoType", "idx"[, "sourceType"]}; null for a text that does not fit
    // ".../TYPE:ID" with an optional "sourceType" + one character + SOURCE + "/".
    static base::Value urlDataWithUrl(const std::string& url);
    void showDetailViewController(const std::string& url);
    // sdk::WeChatDelegate
    void onReq(const sdk::WeChatRequest& request) override;
    void onRequestAppMessage();
    void showMyMusicView();

    // ---- State (fields of the delegate) ----
    std::shared_ptr<GuideViewController> guideViewController;
    bool isWeixin = false;
    std::shared_ptr<DataRequest> dataRequest;
    std::shared_ptr<DataRequest> bindRequest;
    std::shared_ptr<DataRequest> orderResourcessRequest;
    std::shared_ptr<DataRequest> unreadDataReq;
    std::shared_ptr<DataRequest> changeUniqueIdRquest;
    int retryCount = 0;
    std::string token;
    std::shared_ptr<PushControl> pushControl;
    std::shared_ptr<uikit::ImageView> welcomeImageView;
    std::optional<double> countTimeInBack;  // wall time of the last entry into the background
    std::shared_ptr<base::Reachability> wifiReach;
    bool isEnterForeground = false;
    bool isShowMainView = false;
    bool isShowDetailView = false;
    bool isShowMyMusicView = false;
    std::string detailUrl;
    bool isLaunch = false;
    base::Value launchOptionsDict;
    uikit::Application* theApplication = nullptr;  // not retained
    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::TabBarController> tabBarController;

private:
    void moveOldLayoutDownloadsOnce();
    void showOfflineAlert();
    void hidePlayerOverlayLater();
    bool guideIsOnWindow() const;
    void selectTab(int index);
    bool playerOnScreen() const;
    void askToClosePlayerThen(const char* message, double delay, std::function<void()> then);

    base::NotificationCenter::ObserverToken reachabilityObserver_;
    bool welcomeFaded_ = false;
};
