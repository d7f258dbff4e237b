// Re-selecting a tab over its own screen, with the actions the application
// installs, against the stand-in: the loading view and the list on the wire.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "catalogue/FirstViewController.h"
#include "catalogue/MVViewController.h"
#include "support/Harness.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

namespace {

class TabReselectTest : public krmtest::HarnessTest {};

TEST_F(TabReselectTest, TheMvTabReloadsItsFirstPageUnderTheLoadingView) {
    AppDelegate::installCatalogueHooks();
    auto delegate = std::make_shared<AppDelegate>();
    auto window = std::make_shared<uikit::Window>();
    auto mv = std::make_shared<MVViewController>();
    auto mvNav = std::make_shared<uikit::NavigationController>(mv);
    auto tabs = std::make_shared<uikit::TabBarController>();
    tabs->setViewControllers({std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>()), mvNav});
    tabs->setSelectedIndex(1);
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return mv->tableViewControl && mv->tableViewControl->dataAry.size() == 20;
    }));
    harness.advance(1.5);
    const size_t sent = harness.service().requestCount("video/list.json");
    auto hud = mv->loadingView();
    ASSERT_TRUE(hud);
    ASSERT_TRUE(hud->isHidden() || hud->alpha() == 0);

    harness.service().setFault("video/list.json", service::Fault::hold());
    EXPECT_FALSE(delegate->tabBarControllerShouldSelectViewController(*tabs, *mvNav)) << "the selection stays";
    EXPECT_TRUE(!hud->isHidden() && hud->alpha() > 0);
    ASSERT_TRUE(harness.waitForServiceRequests("video/list.json", sent + 1));
    auto request = harness.service().lastRequest("video/list.json");
    EXPECT_EQ(request.field("offset"), "0");
    EXPECT_EQ(request.field("area"), "ML");
    harness.service().releaseHeld();
    harness.service().clearFaults();
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return hud->isHidden() || hud->alpha() == 0;
    }));
    window->setHidden(true);
}

TEST_F(TabReselectTest, TheHomeTabReloadsItsPicksUnderTheLoadingView) {
    AppDelegate::installCatalogueHooks();
    auto delegate = std::make_shared<AppDelegate>();
    auto window = std::make_shared<uikit::Window>();
    auto home = std::make_shared<FirstViewController>();
    auto homeNav = std::make_shared<uikit::NavigationController>(home);
    auto tabs = std::make_shared<uikit::TabBarController>();
    tabs->setViewControllers({homeNav, std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>())});
    tabs->setSelectedIndex(0);
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    const char* path = "suggestions/front_page.json";
    ASSERT_TRUE(harness.runUntil([&] { return home->dataAry.size() == 7; }));
    harness.advance(5.5);
    ASSERT_EQ(home->currentScrollPage, 1);
    auto hud = home->loadingView();
    ASSERT_TRUE(hud);

    harness.service().setFault(path, service::Fault::hold());
    EXPECT_FALSE(delegate->tabBarControllerShouldSelectViewController(*tabs, *homeNav)) << "the selection stays";
    EXPECT_TRUE(!hud->isHidden() && hud->alpha() > 0);
    ASSERT_TRUE(harness.waitForServiceRequests(path, 2));
    harness.service().releaseHeld();
    harness.service().clearFaults();
    ASSERT_TRUE(harness.runUntil([&] { return hud->isHidden() || hud->alpha() == 0; }));
    EXPECT_EQ(home->currentScrollPage, 0) << "the reloaded list starts again";
    // Over another screen of the tab the rule does nothing of its own.
    homeNav->pushViewController(std::make_shared<uikit::ViewController>(), false);
    EXPECT_TRUE(delegate->tabBarControllerShouldSelectViewController(*tabs, *homeNav));
    EXPECT_EQ(harness.service().requestCount(path), 2u);
    window->setHidden(true);
}

}  // namespace
