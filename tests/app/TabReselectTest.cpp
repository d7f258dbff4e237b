// Re-selecting the MV tab or the chart tab over its own list, with the actions
// the application installs, against the stand-in: the loading view and a first
// request on the wire.

#include <gtest/gtest.h>

#include <functional>

#include "app/AppDelegate.h"
#include "catalogue/MVViewController.h"
#include "catalogue/QViewController.h"
#include "support/Harness.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

namespace {

class TabReselectTest : public krmtest::HarnessTest {};

TEST_F(TabReselectTest, TheMvAndChartTabsReloadTheirFirstListUnderTheLoadingView) {
    struct Case {
        const char* name;
        size_t tab;
        std::function<std::shared_ptr<MainBaseViewController>()> make;
        std::function<bool(MainBaseViewController&)> loaded;
        const char* path;
        std::vector<std::pair<const char*, const char*>> fields;
    };
    const Case cases[] = {
        {"MV", 1, [] { return std::make_shared<MVViewController>(); },
         [](MainBaseViewController& s) {
             auto& mv = dynamic_cast<MVViewController&>(s);
             return mv.tableViewControl && mv.tableViewControl->dataAry.size() == 20;
         },
         "video/list.json", {{"offset", "0"}, {"area", "ML"}}},
        {"chart", 2, [] { return std::make_shared<QViewController>(); },
         [](MainBaseViewController& s) {
             auto& chart = dynamic_cast<QViewController&>(s);
             return chart.tableViewControl && chart.tableViewControl->dataAry.size() == 20;
         },
         "qchart/show.json", {{"area", "ML"}}},
    };
    AppDelegate::installCatalogueHooks();
    auto delegate = std::make_shared<AppDelegate>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_shared<uikit::Window>();
        auto screen = c.make();
        auto screenNav = std::make_shared<uikit::NavigationController>(screen);
        std::vector<uikit::ViewControllerPtr> stacks;
        for (size_t i = 0; i < c.tab; ++i)
            stacks.push_back(std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>()));
        stacks.push_back(screenNav);
        auto tabs = std::make_shared<uikit::TabBarController>();
        tabs->setViewControllers(stacks);
        tabs->setSelectedIndex(c.tab);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        ASSERT_TRUE(harness.runUntil([&] {
            harness.advance(0.1);
            return c.loaded(*screen);
        }));
        harness.advance(1.5);
        const size_t sent = harness.service().requestCount(c.path);
        auto hud = screen->loadingView();
        ASSERT_TRUE(hud);
        ASSERT_TRUE(hud->isHidden() || hud->alpha() == 0);

        harness.service().setFault(c.path, service::Fault::hold());
        EXPECT_FALSE(delegate->tabBarControllerShouldSelectViewController(*tabs, *screenNav)) << "the selection stays";
        EXPECT_TRUE(!hud->isHidden() && hud->alpha() > 0);
        ASSERT_TRUE(harness.waitForServiceRequests(c.path, sent + 1));
        auto request = harness.service().lastRequest(c.path);
        for (const auto& [key, value] : c.fields) EXPECT_EQ(request.field(key), value) << key;
        harness.service().releaseHeld();
        harness.service().clearFaults();
        ASSERT_TRUE(harness.runUntil([&] {
            harness.advance(0.1);
            return hud->isHidden() || hud->alpha() == 0;
        }));
        window->setHidden(true);
    }
}

}  // namespace
