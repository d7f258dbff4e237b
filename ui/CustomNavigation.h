#pragma once
// Pushes and pops with a view transition: the change itself is made without
// animation, then the navigation controller's view turns with the given
// transition over 0.4 s. Every screen uses these through its navigation controller.

#include <memory>
#include <vector>

#include "uikit/NavigationController.h"
#include "uikit/View.h"

struct CustomNavigation {
    static constexpr double kDuration = 0.4;

    static void pushViewController(uikit::NavigationController& nav, const uikit::ViewControllerPtr& screen,
                                   uikit::ViewAnimationTransition transition);
    // Answers the popped screen.
    static uikit::ViewControllerPtr popViewControllerAnimatedWithTransition(uikit::NavigationController& nav,
                                                                           uikit::ViewAnimationTransition transition);
    // Pops back to the screen; answers the popped screens.
    static std::vector<uikit::ViewControllerPtr> popViewController(uikit::NavigationController& nav,
                                                                   const uikit::ViewControllerPtr& screen,
                                                                   uikit::ViewAnimationTransition transition);
};
