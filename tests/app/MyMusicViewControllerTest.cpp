/*
 * Tests the library page, MyMusicViewController, on the harness clock, in a window reset before
 * and after each test. showTabs builds five tabs with one page per tab, and showPage puts a single
 * page alone in a navigation stack. The tests cover the screen each tab pushes on appearance, the
 * tab bar moving off and back, the login gate on rows, WeChat mode, the subscription badge, the
 * page's delayed calls, and row images. Rows are tapped through the table view and followed by a
 * one-second advance, so pushes and delayed work have settled before each check.
 */
#include "app/MyMusicViewController.h"

#include <gtest/gtest.h>

#include "account/BadgeUtil.h"
#include "account/LoginViewController.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/UserOrderViewController.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "playback/DownLoadViewController.h"
#include "playback/FavMVListViewController.h"
#include "playback/FavMVViewController.h"
#include "playback/PlayHistoryListViewController.h"
#include "playback/UserMusicListViewController.h"
#include "sdk/WeChatClient.h"
#include "support/Harness.h"
#include "ui/KRMUIButton.h"
#include "ui/MainBaseViewController.h"
#include "ui/SubMessageView.h"
#include "uikit/NavigationController.h"
#include "uikit/Screen.h"
#include "uikit/TabBar.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

namespace {

class MyMusicViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::resetForTests();
        ShareConfig::resetForTests();
        UserAccountInfo::resetForTests();
        BadgeUtil::resetForTests();
        window = std::make_shared<uikit::Window>();
        // The window is made key and visible so that setting its root makes pages appear and run
        // their appearance code.
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        BadgeUtil::resetForTests();
        uikit::resetForTests();
        ShareConfig::resetForTests();
        UserAccountInfo::resetForTests();
    }

    // Five tabs, each rooted at a library page, the first one shown.
    void showTabs() {
        tabs = std::make_shared<uikit::TabBarController>();
        std::vector<uikit::ViewControllerPtr> navs;
        for (int i = 0; i < 5; ++i) {
            auto page = std::make_shared<MyMusicViewController>();
            page->setTabBarType(i);
            pages.push_back(page);
            navs.push_back(std::make_shared<uikit::NavigationController>(page));
        }
        tabs->setViewControllers(navs);
        window->setRootViewController(tabs);
        // drain runs the queued appearance work, so each tab's screen is pushed before the test
        // looks.
        harness.drain();
    }
    std::shared_ptr<uikit::NavigationController> nav(int i) {
        return std::dynamic_pointer_cast<uikit::NavigationController>(tabs->viewControllers()[i]);
    }
    // A library page alone in a navigation stack shown in the window.
    std::shared_ptr<MyMusicViewController> showPage(int type, bool weixin) {
        auto page = std::make_shared<MyMusicViewController>();
        page->setTabBarType(type);
        page->setIsFromWeixin(weixin);
        window->setRootViewController(std::make_shared<uikit::NavigationController>(page));
        harness.drain();
        return page;
    }
    // below() is the y of a tab bar moved off the screen. For an application frame 460 high it is
    // 480, and the bar back in place sits at 480 - 49 = 431.
    static double below() { return uikit::Screen::mainScreen().applicationFrame().height() + 20; }
    std::vector<std::string> rowTexts(const std::shared_ptr<MyMusicViewController>& page) {
        std::vector<std::string> out;
        for (auto& cell : page->theTableView()->visibleCells()) out.push_back(cell->textLabel()->text());
        return out;
    }
    void tapRow(const std::shared_ptr<MyMusicViewController>& page, int row) {
        page->theTableView()->userSelectRow(uikit::IndexPath::make(row, 0));
        harness.advance(1);
    }

    krmtest::Harness harness{krmtest::HarnessOptions::withoutService()};
    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::TabBarController> tabs;
    std::vector<std::shared_ptr<MyMusicViewController>> pages;
};

TEST_F(MyMusicViewControllerTest, EachTabShowsItsScreenAtOnce) {
    const char* screens[] = {"FirstViewController", "MVViewController", "QViewController", "MusicListViewController",
                             "MoreViewController"};
    showTabs();
    for (int i = 0; i < 5; ++i) {
        tabs->setSelectedIndex(i);
        harness.drain();
        // Each tab holds its library page plus the tab screen it pushed, with no animation.
        ASSERT_EQ(nav(i)->viewControllers().size(), 2u) << i;
        EXPECT_EQ(nav(i)->topViewController()->className(), screens[i]);
        EXPECT_TRUE(std::dynamic_pointer_cast<MainBaseViewController>(nav(i)->topViewController())) << i;
        EXPECT_FALSE(nav(i)->isTransitioning()) << "pushed without animation";
    }
    // With type 7 the page pushes no tab screen and lists its six rows.
    auto other = showPage(7, false);
    EXPECT_EQ(other->navigationController()->viewControllers().size(), 1u);
    EXPECT_EQ(rowTexts(other), (std::vector<std::string>{"我的订阅", "下载的MV", "自建的澜单", "收藏的MV", "收藏的澜单", "播放记录"}));
}

TEST_F(MyMusicViewControllerTest, GoingBackShowsTheRowsWithTheTabBarMovedAway) {
    showTabs();
    auto tabBar = tabs->tabBar();
    const double barY = tabBar->frame().y();
    harness.advance(1);
    EXPECT_EQ(tabBar->frame().y(), barY) << "the tab screen shown at launch keeps the bar";
    auto tabScreen = std::dynamic_pointer_cast<MainBaseViewController>(nav(0)->topViewController());
    ASSERT_TRUE(tabScreen);
    tabScreen->libraryButton()->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
    // At 0.25 s the page is on top but the bar has not moved. By 0.35 s it sits at below(), so the
    // move comes 0.3 s after the page appeared.
    harness.advance(0.25);
    ASSERT_EQ(nav(0)->topViewController(), pages[0]);
    EXPECT_EQ(tabBar->frame().y(), barY) << "the bar moves 0.3 s after the page appeared";
    harness.advance(0.1);
    EXPECT_EQ(tabBar->frame().y(), below());
    EXPECT_EQ(rowTexts(pages[0]).size(), 6u);

    // A row's screen keeps the bar hidden, and so does coming back from it.
    tapRow(pages[0], 5);
    EXPECT_EQ(nav(0)->topViewController()->className(), "PlayHistoryListViewController");
    EXPECT_EQ(tabBar->frame().y(), below());
    nav(0)->popViewControllerAnimated(false);
    harness.advance(1);
    EXPECT_EQ(tabBar->frame().y(), below());

    // The page's back button shows the tab's screen again with the bar back.
    pages[0]->rightButton()->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
    harness.advance(1);
    EXPECT_EQ(nav(0)->topViewController()->className(), "FirstViewController");
    // The back button builds a new tab screen rather than returning to the first one, and the bar
    // comes back 49 above below().
    EXPECT_NE(nav(0)->topViewController(), tabScreen) << "made anew";
    EXPECT_EQ(tabBar->frame().y(), below() - 49);
}

TEST_F(MyMusicViewControllerTest, RowsThatNeedALoginOpenTheLoginScreenWhenLoggedOut) {
    auto page = showPage(7, false);
    // Logged out, rows 1 to 4 present a login screen with back type 2 and push nothing. Its back
    // button dismisses it.
    for (int row = 1; row <= 4; ++row) {
        tapRow(page, row);
        auto presented = std::dynamic_pointer_cast<uikit::NavigationController>(page->presentedViewController());
        ASSERT_TRUE(presented) << row;
        auto login = std::dynamic_pointer_cast<LoginViewController>(presented->topViewController());
        ASSERT_TRUE(login) << row;
        EXPECT_EQ(login->backType(), 2);
        EXPECT_EQ(page->navigationController()->viewControllers().size(), 1u) << "the row's screen is not opened";
        login->backButton()->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
        harness.advance(1);
        EXPECT_FALSE(page->presentedViewController()) << "back type 2 dismisses";
    }
    const char* open[] = {"UserOrderViewController", "PlayHistoryListViewController"};
    int i = 0;
    // Rows 0 and 5 open their screens without a login.
    for (int row : {0, 5}) {
        tapRow(page, row);
        EXPECT_EQ(page->navigationController()->topViewController()->className(), open[i++]);
        page->navigationController()->popViewControllerAnimated(false);
    }

    UserAccountInfo::getInstance()->storeAccessToken(std::string("token"));
    const char* screens[] = {"DownLoadViewController", "UserMusicListViewController", "FavMVViewController",
                             "FavMVListViewController"};
    for (int row = 1; row <= 4; ++row) {
        tapRow(page, row);
        auto top = page->navigationController()->topViewController();
        EXPECT_EQ(top->className(), screens[row - 1]);
        // Rows 2 to 4 load their screen from a nib with the same name as the class. Row 1's nib
        // name is not checked.
        if (row >= 2) {
            EXPECT_EQ(top->nibName(), screens[row - 1]);
        }
        EXPECT_FALSE(page->presentedViewController());
        page->navigationController()->popViewControllerAnimated(false);
    }
}

TEST_F(MyMusicViewControllerTest, WeixinModePicksInsteadOfPushingTheTabScreen) {
    // WeChat asked for content; the page was opened for it.
    auto& weixin = sdk::WeChatClient::shared();
    weixin.registerApp("wx00112233445566ff");
    // handleOpenURL on a request URL leaves WeChat with a pending request, which the back button
    // answers below.
    ASSERT_TRUE(weixin.handleOpenURL(weixin.makeRequestURL(), {}));
    UserAccountInfo::getInstance()->storeAccessToken(std::string("token"));
    auto page = showPage(1, true);
    auto nav = page->navigationController();
    ASSERT_EQ(nav->viewControllers().size(), 1u) << "no tab screen in WeChat mode";
    ASSERT_TRUE(page->leftButton());

    page->leftButton()->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
    harness.advance(1);
    ASSERT_EQ(weixin.sent().size(), 1u) << "the back button answers WeChat";
    const auto& answer = weixin.sent()[0];
    EXPECT_EQ(answer.kind, sdk::WeChatClient::Sent::Kind::ShowMessageResponse);
    // The answer was sent while the request was pending, as accepted, and no request is pending
    // afterwards.
    EXPECT_TRUE(answer.requestPending);
    EXPECT_TRUE(answer.accepted);
    EXPECT_FALSE(weixin.hasPendingRequest());
    EXPECT_EQ(nav->topViewController(), page) << "the page stays";

    page->rightButton()->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
    harness.advance(1);
    auto search = std::dynamic_pointer_cast<SearchViewController>(nav->topViewController());
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->isFromWeixin());
    nav->popViewControllerAnimated(false);

    // Every row's screen, and search from the right button, are opened in WeChat mode.
    auto flagOf = [&](int row) {
        tapRow(page, row);
        auto top = nav->topViewController();
        bool flag = false;
        if (auto s = std::dynamic_pointer_cast<UserOrderViewController>(top)) flag = s->isFromWeixin();
        if (auto s = std::dynamic_pointer_cast<DownLoadViewController>(top)) flag = s->isFromWeixin();
        if (auto s = std::dynamic_pointer_cast<UserMusicListViewController>(top)) flag = s->isFromWeixin();
        if (auto s = std::dynamic_pointer_cast<FavMVViewController>(top)) flag = s->isFromWeixin();
        if (auto s = std::dynamic_pointer_cast<FavMVListViewController>(top)) flag = s->isFromWeixin();
        if (auto s = std::dynamic_pointer_cast<PlayHistoryListViewController>(top)) flag = s->isFromWeixin();
        nav->popViewControllerAnimated(false);
        return flag;
    };
    for (int row = 0; row < 6; ++row) EXPECT_TRUE(flagOf(row)) << row;
}

TEST_F(MyMusicViewControllerTest, SubscriptionBadgeOnTheFirstRow) {
    auto page = showPage(7, false);
    auto& center = base::NotificationCenter::defaultCenter();
    auto post = [&](int count) {
        center.post(MainBaseViewController::kSubNewMessageNotification, nullptr, base::Value::dict({{"unreadCount", count}}));
    };
    // A count of 0 creates no badge.
    post(0);
    EXPECT_FALSE(page->messageView());
    post(3);
    ASSERT_TRUE(page->messageView());
    auto cell = page->theTableView()->cellForRowAtIndexPath(uikit::IndexPath::make(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(page->messageView()->superview(), cell->imageView());
    // The badge sits on the first row's image view, centred at (29, 8). Later counts reuse the
    // same badge and only change its label.
    EXPECT_EQ(page->messageView()->center(), (uikit::Point{29, 8}));
    auto badge = page->messageView();
    post(12);
    EXPECT_EQ(page->messageView(), badge) << "one badge, reused";
    EXPECT_EQ(badge->countLabel()->text(), "12");

    auto& board = ShareConfig::getInstance();
    board.messageData = base::Value::dict({{"unreadCount", 12}});
    board.messageNotifyData.set("sub_artist", 12);
    // The read notification takes the badge off, clears messageData, and removes sub_artist from
    // messageNotifyData.
    center.post(MainBaseViewController::kReadedMessageNotification);
    EXPECT_FALSE(badge->superview());
    EXPECT_TRUE(board.messageData.isNull());
    EXPECT_FALSE(board.messageNotifyData.has("sub_artist"));
}

TEST_F(MyMusicViewControllerTest, DelayedCallsDieWithThePage) {
    {
        auto page = showPage(7, false);
        harness.advance(1);
        // Tapping row 5 pushes the history screen and schedules the row image restore for 0.5 s
        // later.
        page->theTableView()->userSelectRow(uikit::IndexPath::make(5, 0));  // the 0.5 s image restore
        ASSERT_EQ(page->navigationController()->topViewController()->className(), "PlayHistoryListViewController");
        window->setRootViewController(nullptr);
    }
    harness.drain();
    // At 0.4 s the restore would still be waiting. No pending work shows that it went with the
    // page.
    harness.advance(0.4);  // the push's animation has ended; the restore would still be waiting
    EXPECT_FALSE(harness.loop().hasPendingWork());

    {
        // The page leaves the window before its scheduled tab bar hide, and that hide leaves no
        // pending work either.
        auto page = showPage(7, false);  // appearing schedules the 0.3 s tab-bar hide
        window->setRootViewController(nullptr);
    }
    harness.drain();
    EXPECT_FALSE(harness.loop().hasPendingWork());
}

// Leaving by the back button within 0.3 s of appearing: the tab screen keeps its tab bar.
TEST_F(MyMusicViewControllerTest, GoingBackAtOnceLeavesTheTabBarInPlace) {
    showTabs();
    auto tabBar = tabs->tabBar();
    harness.advance(1);
    auto tabScreen = std::dynamic_pointer_cast<MainBaseViewController>(nav(0)->topViewController());
    ASSERT_TRUE(tabScreen);
    tabScreen->libraryButton()->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
    // Going back 0.2 s after appearing, before the 0.3 s hide, leaves the bar back in place at
    // below() - 49.
    harness.advance(0.2);
    ASSERT_EQ(nav(0)->topViewController(), pages[0]);
    pages[0]->rightButton()->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
    harness.advance(1);
    EXPECT_EQ(nav(0)->topViewController()->className(), "FirstViewController");
    EXPECT_EQ(tabBar->frame().y(), below() - 49);
}

TEST_F(MyMusicViewControllerTest, TappedRowGetsItsImagesBackHalfASecondLater) {
    auto page = showPage(7, false);
    auto cell = page->theTableView()->cellForRowAtIndexPath(uikit::IndexPath::make(3, 0));
    ASSERT_TRUE(cell);
    // Touching the row shows the _Sel image, and moving the touch puts the plain image back.
    cell->touchesBegan(uikit::Touch{});
    EXPECT_EQ(cell->imageView()->image()->name(), "MyMusic_WX_Fav_Sel");
    cell->touchesMoved(uikit::Touch{});
    EXPECT_EQ(cell->imageView()->image()->name(), "MyMusic_WX_Fav");
    cell->touchesBegan(uikit::Touch{});
    page->theTableView()->userSelectRow(uikit::IndexPath::make(3, 0));
    // After selecting, the _Sel image stays at 0.4 s and the plain image is back at 0.5 s.
    harness.advance(0.4);
    EXPECT_EQ(cell->imageView()->image()->name(), "MyMusic_WX_Fav_Sel");
    harness.advance(0.1);
    EXPECT_EQ(cell->imageView()->image()->name(), "MyMusic_WX_Fav");
}

}  // namespace
