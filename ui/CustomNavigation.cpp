/*
 * Each navigation call changes the stack without animation and then plays the transition on the
 * navigation controller's view, inside one animation block lasting kDuration. The pops return
 * whatever the navigation controller returned for its unanimated pop.
 */
#include "ui/CustomNavigation.h"

namespace {

// Begin, duration, transition and commit form a single animation block; the transition only takes
// effect when it is set between begin and commit.
void turn(uikit::NavigationController& nav, uikit::ViewAnimationTransition transition, bool cache) {
    uikit::View::beginAnimations();
    uikit::View::setAnimationDuration(CustomNavigation::kDuration);
    uikit::View::setAnimationTransition(transition, nav.view(), cache);
    uikit::View::commitAnimations();
}

}  // namespace

void CustomNavigation::pushViewController(uikit::NavigationController& nav, const uikit::ViewControllerPtr& screen,
                                          uikit::ViewAnimationTransition transition) {
    nav.pushViewController(screen, false);
    // The cache flag is true for pushes and false for both kinds of pop.
    turn(nav, transition, true);
}

uikit::ViewControllerPtr CustomNavigation::popViewControllerAnimatedWithTransition(
    uikit::NavigationController& nav, uikit::ViewAnimationTransition transition) {
    // Popping first and animating after means the transition plays over the screen that is now on
    // top.
    auto popped = nav.popViewControllerAnimated(false);
    turn(nav, transition, false);
    return popped;
}

std::vector<uikit::ViewControllerPtr> CustomNavigation::popViewController(uikit::NavigationController& nav,
                                                                          const uikit::ViewControllerPtr& screen,
                                                                          uikit::ViewAnimationTransition transition) {
    auto popped = nav.popToViewController(screen, false);
    turn(nav, transition, false);
    return popped;
}
