#pragma once
// A fixture for screens pushed on a navigation stack: a key window whose
// stack starts at a plain screen (the opener), and waits for network work on
// the manual clock. Header only: for the binaries that link the screen bases
// (krm_ui).

#include <functional>
#include <memory>

#include "support/Harness.h"
#include "support/ResendVisits.h"
#include "ui/BaseViewController.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/Window.h"

namespace krmtest {

class ScreenStackTest : public HarnessTest {
protected:
    void SetUp() override {
        window = std::make_shared<uikit::Window>(uikit::Rect{0, 0, 320, 480});
        nav = std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window->setHidden(true);
        uikit::Finger::reset();
    }
    // Runs the loop, the clock moving a tenth of a second a turn, until `done` holds.
    bool waitFor(const std::function<bool()>& done) {
        return harness.runUntil([&] {
            harness.advance(0.1);
            return done();
        });
    }
    // Back to the opener alone, as after SetUp: what the screens asked of the
    // network has been answered first (a screen still there when its answer
    // comes may push or present on it), then nothing is presented and
    // nothing is pushed. For a test that goes through several roads in turn;
    // nothing may be held by the stand-in.
    void backToOpener() {
        settleNetwork(harness);
        while (auto presented = nav->presentedViewController()) {
            presented->presentingViewController()->dismissViewController(false);
            harness.advance(1);
            if (nav->presentedViewController() == presented) break;
        }
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
    // The screen's loading view is up.
    static bool loading(const BaseViewController& screen) {
        auto hud = screen.loadingView();
        return hud && !hud->isHidden() && hud->alpha() > 0;
    }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::NavigationController> nav;
};

}  // namespace krmtest
