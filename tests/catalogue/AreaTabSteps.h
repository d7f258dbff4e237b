#pragma once
// What the tests of the MV tab and the chart tab do alike on an area tab.

#include <gtest/gtest.h>

#include <string>

#include "catalogue/AreaTabViewController.h"
#include "support/Harness.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

namespace area_tab {

// The tab's screen in its tab of a tab bar, the tabs before it plain screens.
template <class Screen>
class AreaTabTest : public krmtest::HarnessTest {
public:
    void TearDown() override {
        if (window) window->setHidden(true);
        harness.service().clearFaults();
        harness.service().releaseHeld();
    }
    // A new screen (and window) each time.
    void openInTab(size_t tab) {
        if (window) window->setHidden(true);
        window = std::make_shared<uikit::Window>(uikit::Rect{0, 0, 320, 480});
        screen = std::make_shared<Screen>();
        nav = std::make_shared<uikit::NavigationController>(screen);
        std::vector<uikit::ViewControllerPtr> stacks;
        for (size_t i = 0; i < tab; ++i)
            stacks.push_back(std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>()));
        stacks.push_back(nav);
        tabs = std::make_shared<uikit::TabBarController>();
        tabs->setViewControllers(stacks);
        tabs->setSelectedIndex(tab);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<uikit::NavigationController> nav;
    std::shared_ptr<uikit::TabBarController> tabs;
};

// A finger's tap on an area's word in the strip, then the strip's scroll to the middle.
inline void chooseArea(krmtest::Harness& harness, const AreaTabViewController& screen, const std::string& name) {
    std::shared_ptr<uikit::View> word;
    for (auto& v : uikit::ScreenReader::viewsWithText(name))
        if (v->isDescendantOf(screen.textFlowView.get())) word = v;
    ASSERT_TRUE(word) << name << " is not in the strip";
    ASSERT_TRUE(uikit::Finger::tap(word)) << name;
    harness.advance(0.5);
}

// The area code the strip rests on.
inline std::string stripArea(const AreaTabViewController& screen) {
    auto carousel = screen.textFlowView->currentiCarouse();
    return screen.areaItems[static_cast<size_t>(carousel->currentItemIndex())].stringValue("code");
}

inline bool loadingShown(const AreaTabViewController& screen) {
    auto hud = screen.loadingView();
    return hud && !hud->isHidden() && hud->alpha() > 0;
}

}  // namespace area_tab
