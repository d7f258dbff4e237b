// The guide tells its delegate when the last page is tapped, for the
// first-launch guide only, and never calls a delegate that went away.

#include <gtest/gtest.h>

#include "account/GuideViewController.h"
#include "uikit/Button.h"

namespace {
struct Listener : GuideDelegate {
    int taps = 0;
    void touchesLastImage() override { ++taps; }
};

std::shared_ptr<uikit::Button> lastPageButton(const std::shared_ptr<GuideViewController>& guide) {
    for (const auto& v : guide->view()->subviews())
        if (auto b = std::dynamic_pointer_cast<uikit::Button>(v)) return b;
    return nullptr;
}
}  // namespace

TEST(GuideViewControllerTest, LastPageTapReachesTheDelegateOfTheFirstLaunchGuide) {
    struct Case {
        int type;
        int taps;
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto& c : cases) {
        auto listener = std::make_shared<Listener>();
        auto guide = std::make_shared<GuideViewController>();
        guide->setType(c.type);
        guide->setDelegate(listener);
        auto button = lastPageButton(guide);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->frame(), guide->view()->bounds());  // the whole page answers
        button->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
        EXPECT_EQ(listener->taps, c.taps) << "type " << c.type;
    }
    auto guide = std::make_shared<GuideViewController>();
    {
        auto gone = std::make_shared<Listener>();
        guide->setDelegate(gone);
    }
    lastPageButton(guide)->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);  // no crash
}
