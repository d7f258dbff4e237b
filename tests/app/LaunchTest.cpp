// The launch on the manual clock: the three roads, the main view shown once
// after the welcome image's fade, the push replay, the downloads decision, the
// reselect rule and the life-cycle handlers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "account/GuideViewController.h"
#include "account/MoreViewController.h"
#include "account/PushControl.h"
#include "AppTestState.h"
#include "app/AppDelegate.h"
#include "app/MyMusicViewController.h"
#include "base/Device.h"
#include "base/KeyedArchive.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "playback/KRMPlayMvView.h"
#include "sdk/PushService.h"
#include "sdk/WeChatClient.h"
#include "ui/CueAlertView.h"
#include "ui/KRMUIButton.h"
#include "uikit/Application.h"
#include "uikit/NavigationBar.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/NavigationController.h"
#include "uikit/Screen.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

using base::Value;

namespace {

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAppTestState();
        calls.clear();
        delegate = std::make_shared<AppDelegate>();
        recordHooks(delegate->hooks);
    }
    void TearDown() override {
        delegate.reset();
        base::RunLoop::main().reset();
        ShareConfig::resetForTests();
    }

    // Every hook notes its name; the download move answers moveAnswer.
    void recordHooks(AppDelegate::Hooks& h) {
        // Each hook pushes its own name into calls, so a test reads which launch steps ran, and in
        // what order, from that one list. The names are string literals, so the captured pointers
        // stay valid for the whole test.
        auto note = [this](const char* name) { return [this, name](AppDelegate&) { calls.push_back(name); }; };
        h.orderResources = note("resources");
        h.unreadCounts = note("unread");
        h.freeTraffic = note("freeTraffic");
        h.judgeStatus = note("judgeStatus");
        h.changeUniqueId = note("changeUniqueId");
        // The reachability hook takes the notification as well, so it gets its own lambda rather
        // than one made by note.
        h.reachabilityChanged = [this](AppDelegate&, const base::Notification&) { calls.push_back("reachability"); };
        // The old-layout move is the only hook that returns a value. moveAnswer decides whether
        // the delegate sees the move as done or as failed.
        h.moveOldLayoutDownloads = [this](AppDelegate&) {
            calls.push_back("moveOld");
            return moveAnswer;
        };
        h.rereadPartialSizes = note("partialSizes");
        h.resumeUnfinishedDownloads = note("resumeDownloads");
        h.pauseUnfinishedDownloads = note("pauseDownloads");
        h.saveContext = note("save");
        // Title and message are joined as "alert:title/message", so a test can match one exact
        // alert with called().
        h.showAlert = [this](const std::string& title, const std::string& message) {
            calls.push_back("alert:" + title + "/" + message);
        };
    }

    bool called(const std::string& name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }
    int count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }

    // An empty Value gives a launch with no options. Passing a dictionary with the
    // remote-notification key gives a launch from a push.
    void launch(const Value& options = Value()) {
        delegate->didFinishLaunchingWithOptions(uikit::Application::sharedApplication(), options);
    }
    // A second run of the application, as after a restart.
    void notFirstLaunch() { base::UserDefaults::standard().setBool("everLaunched", true); }
    bool mainViewShown() const {
        // The main view counts as shown only once the window's root is the tab bar controller.
        // Having a tab bar controller is not enough.
        return delegate->window && delegate->window->rootViewController() == delegate->tabBarController;
    }
    bool welcomeOnWindow() const {
        // The welcome image counts as up while it has a superview. The fade ends by removing it
        // from the window.
        return delegate->welcomeImageView && delegate->welcomeImageView->superview() != nullptr;
    }

    std::shared_ptr<AppDelegate> delegate;
    std::vector<std::string> calls;
    // Defaults to a move that succeeded. FirstLaunchDefaultsAndTheOldLayoutMove sets it to false
    // to check the retry.
    bool moveAnswer = true;
};

}  // namespace

TEST_F(LaunchTest, FirstLaunchShowsTheGuideAndTheMainViewOnlyAfterItsFade) {
    // No everLaunched flag is set, so this launch takes the guide road.
    launch();
    auto& ud = base::UserDefaults::standard();
    EXPECT_TRUE(ud.boolForKey("everLaunched"));
    EXPECT_TRUE(ud.boolForKey("firstLaunch"));
    ASSERT_TRUE(delegate->guideViewController);
    EXPECT_EQ(delegate->guideViewController->view()->superview().get(), delegate->window.get());
    EXPECT_FALSE(called("freeTraffic"));  // the guide road posts no free-traffic request
    EXPECT_TRUE(called("resources"));
    EXPECT_TRUE(called("changeUniqueId"));

    // A free-traffic answer that arrives while the guide is up changes nothing.
    delegate->finishLaunch();
    EXPECT_FALSE(mainViewShown());

    delegate->guideViewController->touchesLastImage();  // the "go" button
    // The main view comes after the guide's fade. At 0.9 s it is still not shown and at 1.1 s it
    // is, so the fade ends between the two.
    base::RunLoop::main().advance(0.9);
    EXPECT_FALSE(mainViewShown());
    base::RunLoop::main().advance(0.2);
    EXPECT_TRUE(mainViewShown());
    EXPECT_EQ(delegate->guideViewController->view()->superview(), nullptr);
    EXPECT_TRUE(called("resumeDownloads"));  // on Wi-Fi
    // isLaunch is cleared once the main view has been shown.
    EXPECT_FALSE(delegate->isLaunch);
}

TEST_F(LaunchTest, OnlineLaunchWaitsForTheFreeTrafficAnswerAndShowsTheMainViewOnce) {
    notFirstLaunch();
    // Reachability is left at its reset state. DownloadsRestartOnWiFiAndPauseOnCellular shows that
    // Wi-Fi leads to resumeDownloads, which the single resume count below relies on.
    launch();
    EXPECT_FALSE(base::UserDefaults::standard().boolForKey("firstLaunch"));
    EXPECT_FALSE(delegate->guideViewController);
    EXPECT_TRUE(called("freeTraffic"));
    EXPECT_TRUE(called("unread"));
    EXPECT_FALSE(mainViewShown());
    // On this road nothing is shown until the free-traffic answer arrives. Only the welcome image
    // is up.
    EXPECT_TRUE(welcomeOnWindow());

    delegate->finishLaunch();
    EXPECT_TRUE(mainViewShown());
    // The tab bar view carries tag 1000 once it is shown.
    EXPECT_EQ(delegate->tabBarController->view()->tag(), 1000);
    // The welcome image lies over the tab bar and fades over one second.
    base::RunLoop::main().advance(0.99);
    EXPECT_TRUE(welcomeOnWindow());
    // The image is still there at 0.99 s and gone at 1.01 s, so the fade takes one second.
    base::RunLoop::main().advance(0.02);
    EXPECT_FALSE(welcomeOnWindow());

    // The launch is counted for the rating prompt once.
    Value info = base::KeyedArchive::unarchive(base::UserDefaults::standard().dataForKey("APP_INFO"));
    EXPECT_EQ(info.intValue("run_times"), 1);

    // Later answers do nothing: no second fade, no second download decision.
    delegate->finishLaunch();
    delegate->showMainView();
    base::RunLoop::main().advance(2);
    EXPECT_EQ(count("resumeDownloads"), 1);
    info = base::KeyedArchive::unarchive(base::UserDefaults::standard().dataForKey("APP_INFO"));
    EXPECT_EQ(info.intValue("run_times"), 1);
}

TEST_F(LaunchTest, OfflineLaunchAlertsShowsTheMainViewAndReportsNothing) {
    notFirstLaunch();
    // NotReachable is set before the launch, so the launch itself takes the offline road.
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    launch();
    EXPECT_TRUE(called("alert:提示/哎呀,网络无连接,无法操作."));
    EXPECT_TRUE(mainViewShown());
    EXPECT_TRUE(called("pauseDownloads"));
    EXPECT_FALSE(called("resumeDownloads"));
    EXPECT_FALSE(called("freeTraffic"));
    // Offline, neither the free-traffic request nor the identifier change is made, and downloads
    // are paused rather than resumed.
    EXPECT_FALSE(called("changeUniqueId"));
    // Reachability changes are not observed for the rest of the run.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    base::RunLoop::main().advance(1);
    EXPECT_FALSE(called("reachability"));
}

TEST_F(LaunchTest, OfflineAlertIsTheProductsAlertAndBarsAreTheProducts) {
    notFirstLaunch();
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    // The recording alert and bar hooks are swapped back for the delegate's defaults. This lets
    // the real alert view and navigation bar class be checked.
    delegate->hooks.showAlert = AppDelegate::defaultHooks().showAlert;
    delegate->hooks.makeNavigationBar = AppDelegate::defaultHooks().makeNavigationBar;
    launch();
    // The real alert shows after 0.6 s of run-loop time.
    base::RunLoop::main().advance(0.6);  // the alert drops in
    EXPECT_TRUE(CueAlertView::isShowed());
    auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(delegate->tabBarController->viewControllers()[0]);
    EXPECT_EQ(nav->navigationBar()->className(), "KRMUINavigationBar");
    EXPECT_EQ(nav->navigationBar()->tintColor(), uikit::Color::blackColor());
    // The loop runs on so the alert's timed work can finish inside this test.
    base::RunLoop::main().advance(5);
}

TEST_F(LaunchTest, BelowSystemFiveTheCustomTabBarIsUsed) {
    notFirstLaunch();
    // With system version 4.3 the launch builds the custom tab bar. The tab bar's delegate is the
    // app delegate.
    base::Device::current().systemVersion = "4.3";
    delegate->hooks.makeCustomTabBar = AppDelegate::defaultHooks().makeCustomTabBar;
    launch();
    EXPECT_EQ(delegate->tabBarController->className(), "RimCustomTabBar");
    EXPECT_EQ(delegate->tabBarController->delegate(), delegate);
    // The device is reset so later tests see the default system version.
    base::Device::reset();
}

TEST_F(LaunchTest, OnlineLaunchObservesReachabilityAndSkipsAReportedIdentifierChange) {
    notFirstLaunch();
    // A stored changeUniqueId flag means the change was already reported, so the hook is not
    // called again.
    base::UserDefaults::standard().setBool("changeUniqueId", true);
    launch();
    EXPECT_FALSE(called("changeUniqueId"));
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    // Online, a network change reaches the reachability hook within 0.1 s.
    base::RunLoop::main().advance(0.1);
    EXPECT_TRUE(called("reachability"));
}

TEST_F(LaunchTest, DownloadsRestartOnWiFiAndPauseOnCellular) {
    struct Case {
        base::NetworkStatus network;
        const char* expected;
    } cases[] = {
        {base::NetworkStatus::ReachableViaWiFi, "resumeDownloads"},
        {base::NetworkStatus::ReachableViaWWAN, "pauseDownloads"},
    };
    // SetUp is called by hand for each case, giving a fresh delegate and an empty calls list.
    // TearDown still runs only once, at the end.
    for (const auto& c : cases) {
        SetUp();
        notFirstLaunch();
        base::Reachability::setNetwork(c.network);
        launch();
        delegate->finishLaunch();
        EXPECT_TRUE(called(c.expected)) << c.expected;
        // Each launch makes exactly one download decision: resume or pause, never both.
        EXPECT_EQ(count("resumeDownloads") + count("pauseDownloads"), 1);
    }
}

TEST_F(LaunchTest, PushLaunchSkipsUnreadCountsAndReplaysOneSecondAfterTheMainView) {
    notFirstLaunch();
    // The push payload has dataType video and a nested data dictionary. The replay must hand it on
    // whole.
    Value push = Value::dict({{"dataType", "video"}, {"data", Value::dict({{"id", 5}})}});
    launch(Value::dict({{"UIApplicationLaunchOptionsRemoteNotificationKey", push}}));
    // A launch with options asks for no unread counts.
    EXPECT_FALSE(called("unread"));
    // Three seconds without a main view replay nothing: the replay waits for the main view.
    base::RunLoop::main().advance(3);
    EXPECT_TRUE(delegate->pushControl->handled().empty());  // nothing before the main view

    delegate->finishLaunch();
    // After finishLaunch, nothing is handled at 0.95 s and one push is handled at 1.05 s, so the
    // replay comes one second after the main view.
    base::RunLoop::main().advance(0.95);
    EXPECT_TRUE(delegate->pushControl->handled().empty());
    base::RunLoop::main().advance(0.1);
    ASSERT_EQ(delegate->pushControl->handled().size(), 1u);
    EXPECT_EQ(delegate->pushControl->handled()[0].notification.stringValue("dataType"), "video");
    // The replay runs with isActive false, as for a push that launched the app.
    EXPECT_FALSE(delegate->pushControl->handled()[0].isActive);
}

TEST_F(LaunchTest, ANotificationTappedWhileNotRunningReachesThePushHandlerAfterTheMainView) {
    notFirstLaunch();
    auto& app = uikit::Application::sharedApplication();
    // The shared application is reset first, because PushService queues the delivery before any
    // delegate is set.
    app.reset();
    sdk::PushService::shared().install();
    // deliver returning true means the notification was taken. app.launch then hands it to the
    // delegate as launch options.
    ASSERT_TRUE(sdk::PushService::shared().deliver(Value::dict({{"dataType", "qchart"}})));
    app.setDelegate(delegate);
    app.launch();
    EXPECT_FALSE(called("unread")) << "a launch with options asks for no unread counts";
    // The notification is found under the remote-notification key in the delegate's stored launch
    // options.
    EXPECT_EQ(delegate->launchOptionsDict.dictValue(uikit::kApplicationLaunchOptionsRemoteNotificationKey)
                  .stringValue("dataType"),
              "qchart");
    delegate->finishLaunch();
    base::RunLoop::main().advance(1.1);
    ASSERT_EQ(delegate->pushControl->handled().size(), 1u);
    EXPECT_EQ(delegate->pushControl->handled()[0].notification.stringValue("dataType"), "qchart");
    EXPECT_FALSE(delegate->pushControl->handled()[0].isActive);
    // The shared application is reset again so the delegate set here does not reach later tests.
    app.reset();
}

TEST_F(LaunchTest, TheLaunchRegistersWithWeChatUnderTheSettings) {
    notFirstLaunch();
    launch();
    auto& weixin = sdk::WeChatClient::shared();
    // Exactly one registration is made, under the id from ShareConfig.
    EXPECT_EQ(weixin.registrations(), std::vector<std::string>{ShareConfig::weixinAppId()});
    EXPECT_EQ(weixin.installUrl(), ShareConfig::weixinInstallUrl());
    // rfind with start position 0 checks that the install URL begins with "http".
    EXPECT_EQ(weixin.installUrl().rfind("http", 0), 0u);
}

TEST_F(LaunchTest, ThePushReplayDiesWithTheDelegate) {
    notFirstLaunch();
    launch(Value::dict({{"UIApplicationLaunchOptionsRemoteNotificationKey", Value::dict({{"dataType", "qchart"}})}}));
    delegate->finishLaunch();
    // A copy of pushControl keeps the handler alive, so it can be checked after the delegate is
    // gone.
    auto push = delegate->pushControl;
    delegate.reset();
    // The one-second replay fires after the delegate's reset. It must find no delegate and handle
    // nothing.
    base::RunLoop::main().advance(2);  // must not reach the gone delegate
    EXPECT_TRUE(push->handled().empty());
}

TEST_F(LaunchTest, CarriedOverLoginIsTakenOverOnce) {
    auto& ud = base::UserDefaults::standard();
    Value login = Value::dict({{"access_token", "old-token"}, {"user", Value::dict({{"uid", 9}})}});
    // A login saved under ACCOUNT_INFO is taken into UserAccountInfo at launch.
    ud.setData("ACCOUNT_INFO", base::KeyedArchive::archive(login));
    ud.synchronize();
    launch();
    EXPECT_EQ(UserAccountInfo::getInstance()->access_token, std::optional<std::string>("old-token"));
    // Removed and written at once: a restart does not bring it back after a logout.
    ud.reload(true);
    EXPECT_FALSE(base::UserDefaults::standard().exists("ACCOUNT_INFO"));
    // After a logout and a fresh SetUp, a second launch finds no ACCOUNT_INFO to take over, so no
    // one is logged in.
    UserAccountInfo::getInstance()->delStoreData();
    SetUp();
    launch();
    EXPECT_FALSE(UserAccountInfo::getInstance()->isLogin());
}

TEST_F(LaunchTest, FirstLaunchDefaultsAndTheOldLayoutMove) {
    // The failed move leaves DOWNDIRECTORY_CONVERT present but false, so the next launch tries
    // again.
    moveAnswer = false;  // one file could not be moved
    launch();
    auto& ud = base::UserDefaults::standard();
    Value synchro = base::KeyedArchive::unarchive(ud.dataForKey("SYNCHRO_DICT"));
    // The first launch seeds SYNCHRO_DICT with all three sync flags set.
    EXPECT_TRUE(synchro.boolValue("FAVPLAYLIST"));
    EXPECT_TRUE(synchro.boolValue("FAVMV"));
    EXPECT_TRUE(synchro.boolValue("USERPLAYLIST"));
    EXPECT_TRUE(ud.exists("DOWNDIRECTORY_CONVERT"));
    EXPECT_FALSE(ud.boolForKey("DOWNDIRECTORY_CONVERT"));  // tried again next launch
    EXPECT_TRUE(called("partialSizes"));

    calls.clear();
    moveAnswer = true;
    // The delegate is built here by hand instead of through SetUp, as a restart, keeping the
    // defaults the earlier launch wrote.
    delegate = std::make_shared<AppDelegate>();
    recordHooks(delegate->hooks);
    launch();
    EXPECT_TRUE(called("moveOld"));
    // A move that succeeds sets the flag to true.
    EXPECT_TRUE(ud.boolForKey("DOWNDIRECTORY_CONVERT"));

    calls.clear();
    delegate = std::make_shared<AppDelegate>();
    recordHooks(delegate->hooks);
    launch();
    // With the flag true, the third launch does not call the move.
    EXPECT_FALSE(called("moveOld"));  // done once
}

TEST_F(LaunchTest, FreeTrafficFlagsAndSubscriptionMessageOfTheLastRun) {
    auto& ud = base::UserDefaults::standard();
    // netFreeTraffic false is carried into ShareConfig.freeTrafficNet. No wap key is written, so
    // freeTrafficWap keeps its default.
    ud.setBool("netFreeTraffic", false);
    // The subscription message saved by the last run comes back as ShareConfig.messageData.
    ud.setData("PUSH_DATA_SUBMESSAGE", base::KeyedArchive::archive(Value::dict({{"unreadCount", 3}})));
    launch();
    auto& board = ShareConfig::getInstance();
    EXPECT_FALSE(board.freeTrafficNet);
    EXPECT_TRUE(board.freeTrafficWap);  // absent: stays YES
    EXPECT_EQ(board.messageData.intValue("unreadCount"), 3);
}

TEST_F(LaunchTest, FiveTabsRootedAtTheLibraryPage) {
    notFirstLaunch();
    launch();
    const auto& tabs = delegate->tabBarController->viewControllers();
    ASSERT_EQ(tabs.size(), 5u);
    const char* titles[] = {"首页", "MV", "Q榜", "澜单", "更多"};
    const char* images[] = {"Bottom_First", "Bottom_MV", "Bottom_QList", "Bottom_MVList", "Bottom_More"};
    // Tab i has a library page of tabBarType i at its root. Its item has tag i, the title
    // titles[i], the image images[i], the same name with "_Sel" when selected, and a title offset
    // of 14 down.
    for (int i = 0; i < 5; ++i) {
        auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(tabs[i]);
        ASSERT_TRUE(nav);
        auto page = std::dynamic_pointer_cast<MyMusicViewController>(nav->viewControllers().front());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->tabBarType(), i);
        auto item = page->tabBarItem();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title(), titles[i]);
        EXPECT_EQ(item->tag(), i);
        EXPECT_EQ(item->finishedUnselectedImage()->name(), images[i]);
        EXPECT_EQ(item->finishedSelectedImage()->name(), std::string(images[i]) + "_Sel");
        EXPECT_EQ(item->titlePositionAdjustment(), (uikit::Point{0, 14.0}));
    }
    EXPECT_EQ(delegate->welcomeImageView->image()->name(), "DefaultLaunch");
    // The launch also sets the status bar style and registers for badge, sound and alert
    // notifications.
    EXPECT_EQ(uikit::Application::sharedApplication().statusBarStyle(), uikit::StatusBarStyle::BlackOpaque);
    EXPECT_EQ(uikit::Application::sharedApplication().registeredRemoteNotificationTypes(),
              unsigned(uikit::RemoteNotificationType::Badge | uikit::RemoteNotificationType::Sound |
                       uikit::RemoteNotificationType::Alert));
}

TEST_F(LaunchTest, TallScreenGetsTheTallWelcomeImage) {
    // A tall screen gets the -568h welcome image and a frame 568 high.
    uikit::Screen::mainScreen().setTall(true);
    launch();
    EXPECT_EQ(delegate->welcomeImageView->image()->name(), "DefaultLaunch-568h");
    EXPECT_EQ(delegate->welcomeImageView->frame().size.height, 568);
    // The screen is reset so later tests get the normal height.
    uikit::Screen::mainScreen().reset();
}

namespace {
struct FakeTabScreen : uikit::ViewController {
    // The reselect action below recognises this screen. reloads counts how many times the action
    // ran on it.
    int reloads = 0;
};
}  // namespace

TEST_F(LaunchTest, ReselectRuleTable) {
    notFirstLaunch();
    launch();
    // The reselect rule is read only after the main view is up.
    delegate->finishLaunch();
    auto& tabBar = *delegate->tabBarController;
    // The MV tab's screen stands for the catalogue screens here.
    AppDelegate::setReselectAction(1, [](uikit::ViewController& visible) {
        auto* screen = dynamic_cast<FakeTabScreen*>(&visible);
        if (!screen) return false;
        ++screen->reloads;
        return true;
    });
    auto nav = [&](int i) { return std::dynamic_pointer_cast<uikit::NavigationController>(tabBar.viewControllers()[i]); };

    auto mvScreen = std::make_shared<FakeTabScreen>();
    nav(1)->pushViewController(mvScreen, false);
    // Tab 1 is selected and its top screen is the one the action recognises. Tapping the tab runs
    // the action once and does not select.
    tabBar.setSelectedIndex(1);
    // The MV list on top: reloaded in place, selection kept.
    EXPECT_FALSE(delegate->tabBarControllerShouldSelectViewController(tabBar, *nav(1)));
    EXPECT_EQ(mvScreen->reloads, 1);
    // A detail page on top: selects normally.
    nav(1)->pushViewController(std::make_shared<uikit::ViewController>(), false);
    // The plain screen on top is not recognised, so the action returns false and the tab selects
    // normally without a reload.
    EXPECT_TRUE(delegate->tabBarControllerShouldSelectViewController(tabBar, *nav(1)));
    EXPECT_EQ(mvScreen->reloads, 1);
    // Another tab selected: a tap on the MV tab selects it.
    nav(1)->popViewControllerAnimated(false);
    tabBar.setSelectedIndex(0);
    // A tap on a tab that is not selected selects it, and the action does not run.
    EXPECT_TRUE(delegate->tabBarControllerShouldSelectViewController(tabBar, *nav(1)));
    EXPECT_EQ(mvScreen->reloads, 1);
    // The More menu on top of the selected More tab: nothing, and no selection.
    nav(4)->viewControllers().front()->view();  // the library page has pushed its More menu
    nav(4)->pushViewController(std::make_shared<MoreViewController>(), false);
    tabBar.setSelectedIndex(4);
    // On the selected More tab, a MoreViewController on top makes the tap do nothing and refuses
    // the selection.
    EXPECT_FALSE(delegate->tabBarControllerShouldSelectViewController(tabBar, *nav(4)));
    // The library page on top of the More tab: selects.
    nav(4)->popToRootViewControllerAnimated(false);
    // With the library page at the root on top, the More tab selects.
    EXPECT_TRUE(delegate->tabBarControllerShouldSelectViewController(tabBar, *nav(4)));
}

TEST_F(LaunchTest, BackgroundTimeIsCreditedToRunningCountdownsInWholeSeconds) {
    notFirstLaunch();
    launch();
    delegate->finishLaunch();
    auto& board = ShareConfig::getInstance();
    board.countDownArray.append("resetPwd");
    board.countDownArray.append("bindMail");
    // The network type recorded on entering the background is read from ShareConfig.networkType.
    board.networkType = "WAP";
    auto& app = uikit::Application::sharedApplication();
    delegate->applicationDidEnterBackground(app);
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("oldNetworkType"), "WAP");
    EXPECT_TRUE(called("save"));
    // 90.7 s in the background are credited as 90 whole seconds to each running countdown key.
    base::RunLoop::main().advance(90.7);
    delegate->applicationWillEnterForeground(app);
    EXPECT_EQ(board.countTimeInBack.intValue("resetPwd"), 90);
    EXPECT_EQ(board.countTimeInBack.intValue("bindMail"), 90);
    EXPECT_TRUE(called("unread"));
    EXPECT_TRUE(called("judgeStatus"));
    // Coming to the foreground asks for unread counts and the status check, and leaves
    // isWeixinLaunch false.
    EXPECT_FALSE(board.isWeixinLaunch);

    // A nil server type removes the recorded one.
    board.networkType.reset();
    delegate->applicationDidEnterBackground(app);
    EXPECT_FALSE(base::UserDefaults::standard().exists("oldNetworkType"));
}

TEST_F(LaunchTest, ACountdownLosesEachSecondInTheBackgroundOnce) {
    notFirstLaunch();
    launch();
    delegate->finishLaunch();
    auto& app = uikit::Application::sharedApplication();
    // Here the application drives the delegate, so the button's countdown sees real background and
    // foreground moves.
    app.setDelegate(delegate);
    app.becomeActive();
    auto button = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
    button->setCountdownKey("resetPwd");
    button->setCountdownNum(60);
    button->countdownBegin();
    auto label = [&] { return std::dynamic_pointer_cast<uikit::Label>(button->viewWithTag(1000))->text(); };
    // A countdown of 60 shows (59) as soon as it begins.
    EXPECT_EQ(label(), "(59)");
    app.enterBackground();
    base::RunLoop::main().advance(20);
    app.enterForeground();
    base::RunLoop::main().advance(1);
    // The label reads 59 - 20 in the background - 1 after = 38. The background seconds are taken
    // once, not again by the timer.
    EXPECT_EQ(label(), "(38)");
    button->countdownEnd();
}

TEST_F(LaunchTest, ACountdownFollowsTheTimeThatPassedWhateverTheTripsToTheBackground) {
    notFirstLaunch();
    launch();
    delegate->finishLaunch();
    auto& app = uikit::Application::sharedApplication();
    app.setDelegate(delegate);
    app.becomeActive();
    auto& loop = base::RunLoop::main();
    // Trips away: where each begins within its second, and how long it lasts.
    struct Trip {
        double at, away;
    };
    struct Case {
        const char* what;
        std::vector<Trip> trips;
    } cases[] = {
        {"a short trip over a tick", {{0.7, 0.6}}},
        {"short trips over three ticks", {{0.7, 0.6}, {0.9, 0.2}, {0.5, 0.9}}},
        {"a short trip between ticks", {{0.2, 0.5}}},
        {"a long trip ending just after a tick", {{0.5, 20.6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto button = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
        button->setCountdownKey("resetPwd");
        button->setCountdownNum(30);
        button->countdownBegin();
        const double begun = loop.now();
        for (const auto& trip : c.trips) {
            loop.advance(trip.at);
            app.enterBackground();
            loop.advance(trip.away);
            app.enterForeground();
            // Moves to the next whole second after begun. The 1e-9 makes a time a hair below a
            // whole second count as on it. For example, begun + 1.3 gives fmod 0.3, so the loop
            // moves 0.7 to 2.0.
            loop.advance(1.0 - std::fmod(loop.now() - begun + 1e-9, 1.0));  // to the next tick
        }
        loop.advance(2);
        // lround takes away float drift. The first case runs 0.7 + 0.6 to 1.3, then 0.7 to the
        // tick at 2.0, then 2 more, so passed is 4 and the label reads (25).
        const int passed = static_cast<int>(std::lround(loop.now() - begun));
        auto label = std::dynamic_pointer_cast<uikit::Label>(button->viewWithTag(1000));
        ASSERT_TRUE(label);
        // The long trip runs 0.5 + 20.6 to 21.1, then 0.9 to 22.0 and 2 more, so passed is 24 and
        // the label reads (5). In every case the label follows elapsed time alone.
        EXPECT_EQ(label->text(), "(" + std::to_string(29 - passed) + ")");
        button->countdownEnd();
    }
}

TEST_F(LaunchTest, ActivationChangesHideTheOpenPlayersOverlayFourSecondsLater) {
    notFirstLaunch();
    launch();
    delegate->finishLaunch();
    auto player = KRMMoviePlayerViewController::initWithDataDict(Value::dict({{"id", 1}}), 0);
    // Loading the view registers the player as ShareConfig's open player by a weak reference. Its
    // view carries tag 5000.
    player->view();  // loading the view makes it the open player
    ASSERT_EQ(ShareConfig::getInstance().shareMovieController.lock(), player);
    EXPECT_EQ(player->view()->tag(), 5000);
    auto& app = uikit::Application::sharedApplication();

    delegate->applicationWillResignActive(app);
    base::RunLoop::main().advance(3.9);
    // 3.9 s after resigning active, the overlay is still shown.
    EXPECT_TRUE(player->videoView->isShow());
    // Becoming active again restarts the four-second wait. The overlay is still shown at 3.9 s and
    // hidden by 4.1 s.
    delegate->applicationDidBecomeActive(app);  // restarts the 4 s wait
    base::RunLoop::main().advance(3.9);
    EXPECT_TRUE(player->videoView->isShow());
    base::RunLoop::main().advance(0.2);
    EXPECT_FALSE(player->videoView->isShow());

    // Entering the background shows the overlay and cancels a pending hiding.
    delegate->applicationWillResignActive(app);
    delegate->applicationDidEnterBackground(app);
    // Entering the background right after resigning shows the overlay, and no hiding follows even
    // after 5 s.
    EXPECT_TRUE(player->videoView->isShow());
    base::RunLoop::main().advance(5);
    EXPECT_TRUE(player->videoView->isShow());

    // A player that goes away takes its pending hiding with it.
    delegate->applicationWillResignActive(app);
    player.reset();
    base::RunLoop::main().advance(5);
    // Once the last reference to the player is dropped, the weak open-player slot has expired. The
    // pending hide fires without a player.
    EXPECT_TRUE(ShareConfig::getInstance().shareMovieController.expired());
}

TEST_F(LaunchTest, BecomingActiveHandsThePushHandlerTheState) {
    notFirstLaunch();
    launch();
    auto& app = uikit::Application::sharedApplication();
    delegate->applicationDidBecomeActive(app);
    // didBecomeActive sets the push handler active, and willEnterForeground clears it. The push
    // handler uses this to tell a tap while running from one that woke the app.
    EXPECT_TRUE(delegate->pushControl->isActive());
    delegate->applicationWillEnterForeground(app);
    EXPECT_FALSE(delegate->pushControl->isActive());
}

TEST_F(LaunchTest, BackgroundClosesTaggedModalScreensAfterADelayThatDiesWithTheDelegate) {
    notFirstLaunch();
    launch();
    delegate->finishLaunch();
    // 1.5 s lets the launch's delayed work finish before screens are presented on the selected
    // tab.
    base::RunLoop::main().advance(1.5);
    auto selected = delegate->tabBarController->selectedViewController();
    auto& app = uikit::Application::sharedApplication();

    // Presents a navigation controller whose root view has the given tag, on the selected tab's
    // screen.
    auto present = [&](int tag) {
        auto screen = std::make_shared<uikit::ViewController>();
        screen->view()->setTag(tag);
        auto modal = std::make_shared<uikit::NavigationController>(screen);
        selected->presentViewController(modal, false);
        return modal;
    };

    present(3001);
    delegate->applicationDidEnterBackground(app);
    // A tag 3001 modal is still there 0.3 s after entering the background and gone at 0.5 s.
    base::RunLoop::main().advance(0.3);
    EXPECT_TRUE(selected->presentedViewController());
    base::RunLoop::main().advance(0.2);
    EXPECT_FALSE(selected->presentedViewController());

    // A modal with tag 77 is not closed by entering the background.
    present(77);  // other screens stay
    delegate->applicationDidEnterBackground(app);
    base::RunLoop::main().advance(1);
    EXPECT_TRUE(selected->presentedViewController());
    // The tag 77 modal is dismissed by hand so the next present starts clean.
    selected->dismissViewController(false);
    base::RunLoop::main().advance(1);

    present(3002);
    delegate->applicationWillEnterForeground(app);
    // The foreground call schedules the delayed close, then the delegate goes. The tag 3002 modal
    // stays because the close died with the delegate.
    delegate.reset();  // the delayed close must not reach a gone delegate
    base::RunLoop::main().advance(1);
    EXPECT_TRUE(selected->presentedViewController());
}

TEST_F(LaunchTest, LeavingWeChatModeBringsTheTabBarBack) {
    notFirstLaunch();
    launch();
    delegate->finishLaunch();
    auto page = std::make_shared<MyMusicViewController>();
    page->setIsFromWeixin(true);
    // A WeChat-mode page is made the window's root, as when WeChat opened the app.
    delegate->window->setRootViewController(std::make_shared<uikit::NavigationController>(page));
    delegate->isWeixin = true;
    delegate->applicationWillEnterForeground(uikit::Application::sharedApplication());
    // Entering the foreground in WeChat mode puts the tab bar controller back as the root.
    EXPECT_EQ(delegate->window->rootViewController(), delegate->tabBarController);
    // WeChat mode stays set: the next WeChat root also goes at the next entry.
    EXPECT_TRUE(delegate->isWeixin);
    delegate->window->setRootViewController(std::make_shared<uikit::NavigationController>(page));
    delegate->applicationDidEnterBackground(uikit::Application::sharedApplication());
    // Entering the background also puts the tab bar back, while isWeixin stays true.
    EXPECT_EQ(delegate->window->rootViewController(), delegate->tabBarController);
}

TEST_F(LaunchTest, TheApplicationDrivesTheDelegate) {
    notFirstLaunch();
    auto& app = uikit::Application::sharedApplication();
    app.setDelegate(delegate);
    app.launch();
    EXPECT_TRUE(called("freeTraffic"));
    // launch is followed by becoming active, so the push handler ends up active.
    EXPECT_TRUE(delegate->pushControl->isActive());  // launched, then active
    app.enterBackground();
    // isEnterForeground is set on entering the background, ready for the next foreground entry.
    EXPECT_TRUE(delegate->isEnterForeground);
    app.enterForeground();
    EXPECT_TRUE(called("judgeStatus"));
    app.terminate();
    // save is called once on entering the background and once at termination.
    EXPECT_EQ(count("save"), 2);  // background and termination
    app.reset();
}

// A process ended in the background or at termination keeps what the
// application had set in its defaults: the route-switch check of the next
// launch compares against the type recorded on entering the background.
TEST_F(LaunchTest, LeavingTheScreenSavesTheDefaults) {
    notFirstLaunch();
    auto& app = uikit::Application::sharedApplication();
    app.setDelegate(delegate);
    app.launch();
    auto& ud = base::UserDefaults::standard();
    // networkType is set before entering the background so that oldNetworkType gets a value to
    // record.
    ShareConfig::getInstance().networkType = std::string("WAP");
    app.enterBackground();
    ud.reload(true);  // what a new process would read
    EXPECT_EQ(ud.stringForKey("oldNetworkType"), "WAP");

    app.enterForeground();
    // A value set after the foreground entry must also survive termination, which shows that
    // termination writes the defaults too.
    ud.setString("freeFlowIp", "10.0.0.9");
    app.terminate();
    ud.reload(true);
    EXPECT_EQ(ud.stringForKey("freeFlowIp"), "10.0.0.9");
    app.reset();
}
