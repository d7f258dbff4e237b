// The unread count of the subscription feed, on a tab screen's library button
// and on the library page's feed row, after a change of login made while a
// page was over them (a forced logout there, then a login as another user, or
// none): at their next appearance the former login's count is gone, and the
// new login's shows once it is asked. Against the stand-in over real HTTP, on
// the manual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/BadgeUtil.h"
#include "account/MoreViewController.h"
#include "app/MyMusicViewController.h"
#include "core/DataRequest.h"
#include "core/FreeTrafficBootstrap.h"
#include "support/Harness.h"
#include "support/LoginOverHttp.h"
#include "ui/KRMUIButton.h"
#include "ui/SubMessageView.h"
#include "uikit/Label.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

namespace {

class UnreadBadgeLoginChangeTest : public krmtest::HarnessTest {
protected:
    void SetUp() override { BadgeUtil::resetForTests(); }
    void TearDown() override {
        if (window) window->setHidden(true);
        BadgeUtil::resetForTests();
    }
    // The five tabs, each rooted at a library page; the More tab selected, its screen shown.
    void showTabs() {
        window = std::make_shared<uikit::Window>();
        window->makeKeyAndVisible();
        tabs = std::make_shared<uikit::TabBarController>();
        std::vector<uikit::ViewControllerPtr> navs;
        for (int i = 0; i < 5; ++i) {
            auto page = std::make_shared<MyMusicViewController>();
            page->setTabBarType(i);
            navs.push_back(std::make_shared<uikit::NavigationController>(page));
        }
        tabs->setViewControllers(navs);
        tabs->setSelectedIndex(4);
        window->setRootViewController(tabs);
        harness.advance(1);
        nav = std::static_pointer_cast<uikit::NavigationController>(navs[4]);
        library = std::static_pointer_cast<MyMusicViewController>(nav->viewControllers().front());
        menu = std::dynamic_pointer_cast<MoreViewController>(nav->topViewController());
    }
    // The unread counts asked, as a return to the foreground asks them.
    void askUnreadCounts() {
        struct Lender {
            DataRequest unread;
        };
        auto lender = std::make_shared<Lender>();
        FreeTrafficBootstrap::Links links;
        links.owner = lender;
        links.unreadDataReq = &lender->unread;
        FreeTrafficBootstrap::unreadCounts(links);
        harness.runUntil([&] { return lender->unread.req() && lender->unread.req()->isFinished(); });
        harness.drain();
    }
    void coverWithAPage() {
        nav->pushViewController(std::make_shared<uikit::ViewController>(), false);
        harness.advance(1);
    }
    void uncover(const uikit::ViewControllerPtr& screen) {
        nav->popToViewController(screen, false);
        harness.advance(1);
    }
    // The count a badge shows, "" when none is shown there.
    static std::string badge(const std::shared_ptr<SubMessageView>& view, const uikit::View* on) {
        return view && on && view->superviewRaw() == on ? view->countLabel()->text() : "";
    }
    std::string onLibraryButton() { return badge(menu->messageView(), menu->libraryButton().get()); }
    std::string onFeedRow() {
        auto cell = library->theTableView()->cellForRowAtIndexPath(uikit::IndexPath::make(0, 0));
        return badge(library->messageView(), cell ? cell->imageView().get() : nullptr);
    }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::TabBarController> tabs;
    std::shared_ptr<uikit::NavigationController> nav;
    std::shared_ptr<MyMusicViewController> library;
    std::shared_ptr<MoreViewController> menu;
};

TEST_F(UnreadBadgeLoginChangeTest, TheBadgesShowTheNewLoginsUnreadCountOrNone) {
    ASSERT_TRUE(krmtest::logInOverHttp(harness, "13012345678", "secret123"));  // 3 unread
    showTabs();
    ASSERT_TRUE(menu);
    askUnreadCounts();
    ASSERT_EQ(onLibraryButton(), "3");

    // On a page over the tab screen the login ends, and another user logs in.
    coverWithAPage();
    ASSERT_TRUE(krmtest::forcedLogoutOverHttp(harness));
    ASSERT_TRUE(krmtest::logInOverHttp(harness, "18600000021", "subs1234"));  // 5 unread
    uncover(menu);
    EXPECT_EQ(onLibraryButton(), "") << "the former login's count";
    askUnreadCounts();
    EXPECT_EQ(onLibraryButton(), "5");

    // The library page, back from the tab screen, shows the count; a page over
    // it, where the login ends and nobody logs in: back on it, none.
    menu->toMyMusciView(*menu->libraryButton());
    harness.advance(1);
    ASSERT_EQ(nav->topViewController(), library);
    ASSERT_EQ(onFeedRow(), "5");
    coverWithAPage();
    ASSERT_TRUE(krmtest::forcedLogoutOverHttp(harness));
    uncover(library);
    EXPECT_EQ(onFeedRow(), "") << "the former login's count";
    askUnreadCounts();
    EXPECT_EQ(onFeedRow(), "") << "nobody's";
}

}  // namespace
