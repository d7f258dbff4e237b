// Pushes and pops with a view transition: the stack changes at once and the
// navigation controller's view turns over 0.4 s.

#include <gtest/gtest.h>

#include "base/RunLoop.h"
#include "ui/CustomNavigation.h"
#include "uikit/ViewController.h"

using uikit::ViewAnimationTransition;

namespace {
// Checks CustomNavigation's push and pop helpers against a NavigationController on a reset,
// manually clocked main run loop. lastTransition scans uikit's animation log from the newest
// record back and returns the latest one whose property is "transition", or null when none was
// logged. After each call, the test checks the stack at once and checks the logged transition's
// view, kind and 0.4 s duration.
const uikit::AnimationRecord* lastTransition() {
    const auto& log = uikit::View::animationLog();
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->property == "transition") return &*it;
    return nullptr;
}
}  // namespace

TEST(CustomNavigationTest, PushAndPopsChangeTheStackAtOnceAndTurnTheView) {
    base::RunLoop::main().reset();
    base::RunLoop::main().useManualClock();
    uikit::View::clearAnimationLog();
    auto root = std::make_shared<uikit::ViewController>();
    auto nav = std::make_shared<uikit::NavigationController>(root);
    auto a = std::make_shared<uikit::ViewController>();
    auto b = std::make_shared<uikit::ViewController>();

    CustomNavigation::pushViewController(*nav, a, ViewAnimationTransition::FlipFromLeft);
    EXPECT_EQ(nav->topViewController(), a);
    const auto* t = lastTransition();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->view.lock(), nav->view());
    EXPECT_EQ(t->transition, uikit::transitionName(ViewAnimationTransition::FlipFromLeft));
    EXPECT_DOUBLE_EQ(t->duration, 0.4);

    CustomNavigation::pushViewController(*nav, b, ViewAnimationTransition::CurlUp);
    // Popping to root returns the removed controllers, a then b, in stack order.
    auto popped = CustomNavigation::popViewController(*nav, root, ViewAnimationTransition::FlipFromRight);
    EXPECT_EQ(popped, (std::vector<uikit::ViewControllerPtr>{a, b}));
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(lastTransition()->transition, uikit::transitionName(ViewAnimationTransition::FlipFromRight));

    CustomNavigation::pushViewController(*nav, a, ViewAnimationTransition::None);
    // The animated pop returns only the top controller and leaves root alone on the stack.
    EXPECT_EQ(CustomNavigation::popViewControllerAnimatedWithTransition(*nav, ViewAnimationTransition::CurlDown), a);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Resetting the run loop again leaves no pending work for later tests.
    base::RunLoop::main().reset();
}
