// Re-selecting a tab over its own screen, with the actions the application
// installs, against the stand-in: the loading view and the list on the wire.

#include <gtest/gtest.h>

#include <functional>

#include "app/AppDelegate.h"
#include "catalogue/FirstViewController.h"
#include "catalogue/MVViewController.h"
#include "catalogue/MusicListViewController.h"
#include "catalogue/QViewController.h"
#include "support/Harness.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

namespace {

class TabReselectTest : public krmtest::HarnessTest {};

// Each row names a tab index, a factory for its screen, a test that the first list of 20 rows has
// loaded, and the request path and fields that reselection must send.
TEST_F(TabReselectTest, TheMvChartAndPlaylistsTabsReloadTheirFirstListUnderTheLoadingView) {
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
        {"playlists", 3, [] { return std::make_shared<MusicListViewController>(); },
         [](MainBaseViewController& s) {
             auto& list = dynamic_cast<MusicListViewController&>(s);
             return list.tableViewControl && list.tableViewControl->dataAry.size() == 20;
         },
         "playlist/list.json", {{"offset", "0"}}},
    };
    // Installs the catalogue hooks before the delegate is made, once for all three cases.
    AppDelegate::installCatalogueHooks();
    auto delegate = std::make_shared<AppDelegate>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_shared<uikit::Window>();
        auto screen = c.make();
        auto screenNav = std::make_shared<uikit::NavigationController>(screen);
        std::vector<uikit::ViewControllerPtr> stacks;
        // Placeholder tabs fill the indices below c.tab, so the screen's navigation controller
        // sits at exactly that index, for example 3 for the playlists screen.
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
        // After the list loads, 1.5 s more lets the loading view hide before the request count is
        // read.
        harness.advance(1.5);
        const size_t sent = harness.service().requestCount(c.path);
        auto hud = screen->loadingView();
        ASSERT_TRUE(hud);
        ASSERT_TRUE(hud->isHidden() || hud->alpha() == 0);

        // Holding the path keeps the reload in flight, so the loading view can be seen while it
        // runs.
        harness.service().setFault(c.path, service::Fault::hold());
        // Selecting the tab already selected, over its own screen, returns false and starts a
        // reload of the first list.
        EXPECT_FALSE(delegate->tabBarControllerShouldSelectViewController(*tabs, *screenNav)) << "the selection stays";
        EXPECT_TRUE(!hud->isHidden() && hud->alpha() > 0);
        ASSERT_TRUE(harness.waitForServiceRequests(c.path, sent + 1));
        auto request = harness.service().lastRequest(c.path);
        // The reload asks for the first page: offset 0 where the path takes one, and area ML for
        // the MV and chart lists.
        for (const auto& [key, value] : c.fields) EXPECT_EQ(request.field(key), value) << key;
        harness.service().releaseHeld();
        // Releasing the held request and clearing faults lets it finish and leaves the next case
        // with a normal service.
        harness.service().clearFaults();
        ASSERT_TRUE(harness.runUntil([&] {
            harness.advance(0.1);
            return hud->isHidden() || hud->alpha() == 0;
        }));
        window->setHidden(true);
    }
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
    // The home list holds seven picks once loaded.
    ASSERT_TRUE(harness.runUntil([&] { return home->dataAry.size() == 7; }));
    // Waiting 5.5 s moves the picks on by one page, to page 1, so the reload's return to page 0
    // can be seen.
    harness.advance(5.5);
    ASSERT_EQ(home->currentScrollPage, 1);
    auto hud = home->loadingView();
    ASSERT_TRUE(hud);

    harness.service().setFault(path, service::Fault::hold());
    EXPECT_FALSE(delegate->tabBarControllerShouldSelectViewController(*tabs, *homeNav)) << "the selection stays";
    EXPECT_TRUE(!hud->isHidden() && hud->alpha() > 0);
    // Two requests in all: the first load and the reload.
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
