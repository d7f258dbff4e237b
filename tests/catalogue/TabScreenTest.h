#pragma once
// A fixture for a catalogue tab screen against the stand-in: the screen at the
// root of one tab of a tab bar in a visible window, the other tabs (at least
// one) plain screens, so that leaving and re-selecting the tab runs its
// appearances.

#include <algorithm>
#include <memory>
#include <vector>

#include "support/Harness.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

template <class Screen>
class TabScreenTest : public krmtest::HarnessTest {
public:
    void TearDown() override {
        if (window) window->setHidden(true);
        harness.service().clearFaults();
        harness.service().releaseHeld();
    }
    // A new screen in tab `tab`, selected, in a new window (the last one goes).
    void openInTab(size_t tab) {
        if (window) window->setHidden(true);
        window = std::make_shared<uikit::Window>(uikit::Rect{0, 0, 320, 480});
        screen = std::make_shared<Screen>();
        nav = std::make_shared<uikit::NavigationController>(screen);
        tabs = std::make_shared<uikit::TabBarController>();
        std::vector<uikit::ViewControllerPtr> roots;
        for (size_t i = 0; i < std::max<size_t>(2, tab + 1); ++i)
            roots.push_back(i == tab ? nav : std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>()));
        tabs->setViewControllers(roots);
        tabs->setSelectedIndex(tab);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<uikit::NavigationController> nav;
    std::shared_ptr<uikit::TabBarController> tabs;
};
