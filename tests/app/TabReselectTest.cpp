// Re-selecting the MV tab over its own list, with the action the application
// installs, against the stand-in: the loading view and a first page on the wire.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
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

}  // namespace
