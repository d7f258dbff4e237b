/*
 * Exercises the screen base classes: the loading indicator and error view that detail screens own,
 * their back button, and the search and library buttons and subscription badge of tab screens.
 * Each test also checks the analytics page and event records those screens produce. The fixture
 * resets the toolkit and the shared config, then installs hooks in the shared ScreenHooks that
 * count tab-badge hides and shows and hand out a ListScreen as the search screen. A screen is
 * shown as the root of a navigation stack in a key window, and the harness is drained or advanced
 * so queued and timed work runs before each check.
 */
#include <gtest/gtest.h>

#include "base/Analytics.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "core/ShareConfig.h"
#include "support/Harness.h"
#include "ui/DealErrorView.h"
#include "ui/DetailBaseViewController.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIButton.h"
#include "ui/MainBaseViewController.h"
#include "ui/ScreenHooks.h"
#include "ui/SubMessageView.h"
#include "ui/UserDetailBaseViewController.h"
#include "uikit/NavigationController.h"
#include "uikit/Window.h"

namespace {

// Counts calls to the two overrides, so tests can see whether the base class reached them or
// skipped them.
struct ListScreen : DetailBaseViewController {
    std::string className() const override { return "ListScreen"; }
    int refreshes = 0;
    int backs = 0;
    void refreshViewData() override { ++refreshes; }
    void clickBackButton(uikit::Button&) override { ++backs; }
};

struct TabScreen : MainBaseViewController {
    // The base names its analytics pages and event labels after this class name, as in
    // "TabBar_Change/TabScreen".
    std::string className() const override { return "TabScreen"; }
};

class ScreenBasesTest : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::resetForTests();
        ShareConfig::resetForTests();
        hooks = ScreenHooks{};
        auto& shared = ScreenHooks::shared();
        // The hooks capture this. TearDown therefore resets the shared hooks, so no lambda
        // outlives the fixture.
        shared.hideAllTabBarBadge = [this] { ++badgeHides; };
        shared.showAllTabBarBadge = [this] { ++badgeShows; };
        // Every search screen the tab screens push is a ListScreen, whatever the flag says.
        shared.makeSearchViewController = [](bool) { return std::make_shared<ListScreen>(); };
        window = std::make_shared<uikit::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        ScreenHooks::shared() = ScreenHooks{};
        uikit::resetForTests();
        ShareConfig::resetForTests();
    }

    // Shows the screen as the root of a navigation stack in the window.
    std::shared_ptr<uikit::NavigationController> show(const std::shared_ptr<uikit::ViewController>& screen) {
        auto nav = std::make_shared<uikit::NavigationController>(screen);
        window->setRootViewController(nav);
        // Drained so that work queued while the screen was shown has run before the test inspects
        // it.
        harness.drain();
        return nav;
    }

    // A finger lifted in the middle of the view.
    static void tapInside(const std::shared_ptr<uikit::View>& view) {
        // Builds only the ended phase of a touch at the view's centre and calls touchesEnded
        // directly, without hit testing. A null target converts the centre to window coordinates,
        // and setting the previous location to the same point makes the touch read as unmoved.
        uikit::Touch touch;
        touch.phase = uikit::TouchPhase::Ended;
        touch.locationInWindow = view->convertPointTo(view->bounds().center(), nullptr);
        touch.previousLocationInWindow = touch.locationInWindow;
        touch.view = view;
        touch.window = view->window();
        view->touchesEnded(touch);
    }

    // Formats each analytics record of one kind as its name, with "/label" appended when a label
    // is present.
    static std::vector<std::string> records(const std::string& kind) {
        std::vector<std::string> out;
        for (const auto& r : base::Analytics::shared().recordsOfKind(kind))
            out.push_back(r.name + (r.label.empty() ? "" : "/" + r.label));
        return out;
    }

    krmtest::Harness harness{krmtest::HarnessOptions::withoutService()};
    ScreenHooks hooks;
    std::shared_ptr<uikit::Window> window;
    int badgeHides = 0;
    int badgeShows = 0;
};

TEST_F(ScreenBasesTest, LoadingIndicatorTexts) {
    auto screen = std::make_shared<ListScreen>();
    show(screen);
    ASSERT_TRUE(screen->loadingView());
    // Before any call, the HUD already exists with the text that ends in dots. A bare
    // showLoadingView switches it to the text without dots.
    EXPECT_EQ(screen->loadingView()->labelText(), "加载中...");
    screen->showLoadingView();
    EXPECT_EQ(screen->loadingView()->labelText(), "加载中");
    // Showing the HUD moves it to the last subview, above everything else on the screen.
    EXPECT_EQ(screen->view()->subviews().back(), screen->loadingView()) << "brought to the front";
    screen->showLoadingView(std::string("请稍候"));
    EXPECT_EQ(screen->loadingView()->labelText(), "请稍候");
}

TEST_F(ScreenBasesTest, ErrorViewKeepsItsFirstTypeUntilHidden) {
    auto screen = std::make_shared<ListScreen>();
    show(screen);
    screen->showErrorView(0, std::string("你的网络好像不给力"));
    auto errorView = screen->dealErrorView();
    ASSERT_TRUE(errorView);
    EXPECT_EQ(errorView->superview(), screen->view());
    EXPECT_EQ(errorView->label()->text(), "你的网络好像不给力");
    // The shadow view is placed over the error view, so it, not the error view, ends up as the
    // last subview.
    EXPECT_EQ(screen->view()->subviews().back(), screen->shadowView()) << "the shadow lies over the error view";

    // A second show while one is already on screen keeps the first type's text, even with a
    // different type and no text given.
    screen->showErrorView(1, std::nullopt);
    EXPECT_EQ(errorView->label()->text(), "你的网络好像不给力");

    // Once hidden, the same error view is reused. Showing type 1 without text then gives that
    // type's default text.
    screen->hideErrorView();
    EXPECT_FALSE(errorView->superview());
    screen->showErrorView(1, std::nullopt);
    EXPECT_EQ(screen->dealErrorView(), errorView) << "made once, kept afterwards";
    EXPECT_EQ(errorView->label()->text(), "远程服务器维护中");
}

TEST_F(ScreenBasesTest, TappingTheErrorViewRetriesOnlyWhileReachable) {
    auto screen = std::make_shared<ListScreen>();
    show(screen);
    screen->showErrorView(0, std::nullopt);
    auto errorView = screen->dealErrorView();

    // While unreachable, a tap neither refreshes nor removes the error view. The loading view is
    // back at alpha 0 one second later.
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    tapInside(errorView);
    EXPECT_EQ(screen->refreshes, 0);
    EXPECT_EQ(errorView->superview(), screen->view()) << "the error view stays";
    harness.advance(1);
    EXPECT_EQ(screen->loadingView()->alpha(), 0) << "the indicator went away again";

    // While reachable, a tap removes the error view and calls refreshViewData once. ListScreen's
    // override never hides the loading view, so it stays at alpha 1 with the text without dots.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    tapInside(errorView);
    EXPECT_EQ(screen->refreshes, 1);
    EXPECT_FALSE(errorView->superview());
    harness.advance(1);
    EXPECT_EQ(screen->loadingView()->alpha(), 1) << "the reload hides it when it ends";
    EXPECT_EQ(screen->loadingView()->labelText(), "加载中");
}

TEST_F(ScreenBasesTest, AMemoryWarningKeepsAShownErrorViewAndDropsAHiddenOne) {
    auto screen = std::make_shared<ListScreen>();
    show(screen);
    screen->showErrorView(0, std::nullopt);
    auto shown = screen->dealErrorView();
    // A memory warning keeps an error view that is on screen. Once it has been hidden, the next
    // warning drops it, and the next show builds a new one.
    screen->didReceiveMemoryWarning();
    ASSERT_EQ(screen->dealErrorView(), shown);
    screen->hideErrorView();
    EXPECT_FALSE(shown->superview()) << "still removable after the warning";
    screen->didReceiveMemoryWarning();
    EXPECT_FALSE(screen->dealErrorView());
    screen->showErrorView(1, std::nullopt);
    ASSERT_TRUE(screen->dealErrorView());
    EXPECT_NE(screen->dealErrorView(), shown);
}

TEST_F(ScreenBasesTest, PagesReportToAnalyticsAndHideOrShowTheTabBadges) {
    auto tab = std::make_shared<TabScreen>();
    auto nav = show(tab);
    // Showing a tab screen begins one page named by its class and logs the TabBar_Change event.
    // The base hides the badges once, then the tab screen shows them once.
    EXPECT_EQ(records("beginPage"), std::vector<std::string>{"TabScreen"});
    EXPECT_EQ(records("event"), std::vector<std::string>{"TabBar_Change/TabScreen"});
    EXPECT_EQ(badgeHides, 1);
    EXPECT_EQ(badgeShows, 1) << "tab screens show the badges again after the base hid them";

    auto detail = std::make_shared<UserDetailBaseViewController>();
    // Pushing a detail screen ends the tab screen's page and begins its own. It hides the badges
    // again without showing them, so hides reach 2 while shows stay 1.
    nav->pushViewController(detail, false);
    EXPECT_EQ(records("endPage"), std::vector<std::string>{"TabScreen"});
    EXPECT_EQ(records("beginPage"), (std::vector<std::string>{"TabScreen", "UserDetailBaseViewController"}));
    EXPECT_EQ(badgeHides, 2);
    EXPECT_EQ(badgeShows, 1);
}

TEST_F(ScreenBasesTest, TabScreenButtonsGoToTheLibraryPageAndTheSearchPage) {
    auto library = std::make_shared<ListScreen>();
    auto nav = show(library);
    auto tab = std::make_shared<TabScreen>();
    nav->pushViewController(tab, false);
    ASSERT_TRUE(tab->searchButton());
    // The search button is the right bar item and the library button the left one.
    EXPECT_EQ(tab->navigationItem()->rightBarButtonItem()->customView(), tab->searchButton());
    EXPECT_EQ(tab->navigationItem()->leftBarButtonItem()->customView(), tab->libraryButton());

    // The search button pushes the hook's screen as the third controller (library, tab, search)
    // with the bottom bar hidden.
    tab->searchButton()->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
    harness.advance(1);
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed());
    nav->popViewControllerAnimated(false);

    // The library button returns the stack to the library screen. Both buttons log events labelled
    // with the tab screen's class name.
    tab->libraryButton()->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), library);
    auto events = records("event");
    EXPECT_NE(std::find(events.begin(), events.end(), "To_Search/TabScreen"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "To_MyMusic/TabScreen"), events.end());
}

TEST_F(ScreenBasesTest, DetailScreensGetABackButton) {
    auto screen = std::make_shared<ListScreen>();
    show(screen);
    auto item = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item);
    // The back button is the left bar item's custom view, and tapping it reaches the
    // clickBackButton override.
    ASSERT_EQ(item->customView(), screen->backButton());
    screen->backButton()->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
    EXPECT_EQ(screen->backs, 1);
}

TEST_F(ScreenBasesTest, SubscriptionBadgeFollowsTheMessages) {
    auto tab = std::make_shared<TabScreen>();
    show(tab);
    auto& center = base::NotificationCenter::defaultCenter();
    // Posts a new-message notification with no sender object and the given dictionary.
    auto post = [&](base::Value message) { center.post(MainBaseViewController::kSubNewMessageNotification, nullptr, message); };

    // A count of 0 creates no badge. A count of 3 creates one on the library button, centred at
    // (35, 13).
    post(base::Value::dict({{"unreadCount", 0}}));
    EXPECT_FALSE(tab->messageView()) << "a count of 0 shows nothing";
    post(base::Value::dict({{"unreadCount", 3}}));
    ASSERT_TRUE(tab->messageView());
    EXPECT_EQ(tab->messageView()->superview(), tab->libraryButton());
    EXPECT_EQ(tab->messageView()->center(), (uikit::Point{35, 13}));
    EXPECT_EQ(tab->messageView()->countLabel()->text(), "3");
    // Neither a later count of 0 nor a dictionary without the count key changes the text shown.
    post(base::Value::dict({{"unreadCount", 0}}));
    EXPECT_EQ(tab->messageView()->countLabel()->text(), "3");
    post(base::Value::dict({{"other", 1}}));
    EXPECT_EQ(tab->messageView()->countLabel()->text(), "3");
    // A count of 49 shows as written. A count of 50 shows "N" instead.
    for (auto [count, text] : {std::pair{49, "49"}, {50, "N"}}) {
        post(base::Value::dict({{"unreadCount", count}}));
        EXPECT_EQ(tab->messageView()->countLabel()->text(), text);
    }

    auto& board = ShareConfig::getInstance();
    board.messageData = base::Value::dict({{"unreadCount", 50}});
    board.messageNotifyData.set("sub_artist", 50);
    board.messageNotifyData.set("other", 2);
    // The read notification takes the badge off the button and nulls the stored message data. It
    // removes only the "sub_artist" entry of the notify data and keeps the others.
    center.post(MainBaseViewController::kReadedMessageNotification);
    EXPECT_FALSE(tab->messageView()->superview());
    EXPECT_TRUE(board.messageData.isNull());
    EXPECT_FALSE(board.messageNotifyData.has("sub_artist"));
    EXPECT_TRUE(board.messageNotifyData.has("other"));
}

TEST_F(ScreenBasesTest, AStoredMessageShowsWhenTheTabScreenAppears) {
    // A count stored as the string "7" is still shown, and it appears as soon as the tab screen is
    // displayed, with no notification.
    ShareConfig::getInstance().messageData = base::Value::dict({{"unreadCount", "7"}});
    auto tab = std::make_shared<TabScreen>();
    show(tab);
    ASSERT_TRUE(tab->messageView());
    EXPECT_EQ(tab->messageView()->countLabel()->text(), "7");
}

TEST_F(ScreenBasesTest, AGoneScreenIsNotCalledByItsNotifications) {
    auto tab = std::make_shared<TabScreen>();
    // Loading the view makes the screen register its observers. Resetting the pointer destroys the
    // screen, so the posts that follow reach no observer and the stored data stays.
    tab->view();
    tab.reset();
    ShareConfig::getInstance().messageData = base::Value::dict({{"unreadCount", 3}});
    base::NotificationCenter::defaultCenter().post(MainBaseViewController::kSubNewMessageNotification, nullptr,
                                                   base::Value::dict({{"unreadCount", 3}}));
    base::NotificationCenter::defaultCenter().post(MainBaseViewController::kReadedMessageNotification);
    EXPECT_FALSE(ShareConfig::getInstance().messageData.isNull()) << "no observer is left to clear it";
}

}  // namespace
