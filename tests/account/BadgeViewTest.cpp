/*
 * Checks BadgeView's choice between its two image kinds, the frames of the image and the label,
 * and its alpha-only show and hide. The cases expect "3" and "12abc" to pick the number image and
 * "new", "0" and "-2" the word image. Each kind's image view is made on first use and reused after
 * that. The one label moves into whichever image view is current. Showing and hiding change only
 * alpha, so both image views stay subviews of the badge.
 */
#include "account/BadgeView.h"

#include <gtest/gtest.h>

#include "base/RunLoop.h"
#include "support/Harness.h"

namespace {

using BadgeViewTest = krmtest::HarnessTest;

std::string imageName(const std::shared_ptr<uikit::ImageView>& view) {
    // Returns an empty string when the view or its image is missing, so a missing image fails the
    // name check instead of dereferencing null.
    return view && view->image() ? view->image()->name() : "";
}

TEST_F(BadgeViewTest, ATextChoosesTheKindAndTheLabelGoesWithIt) {
    auto badge = std::make_shared<BadgeView>(uikit::Rect{10, 10, 40, 22});
    // Showing with no text, and then clearing a text that was never set, must add no subviews;
    // image views appear only once a text arrives.
    badge->show(true);  // nothing to show yet
    badge->setBadgeText(std::nullopt);
    EXPECT_TRUE(badge->subviews().empty());

    struct Case {
        const char* text;
        bool number;
        const char* image;
        uikit::Rect imageFrame, labelFrame;
    };
    // The number image is 23 wide and the word image 34 wide, both 22 high. The label sits at
    // (3,5) or (5,5) inside whichever image is current, e.g. "3" gives a 23x22 image holding a
    // 16x10 label at (3,5).
    const Case cases[] = {
        {"3", true, "Badge_Num", {0, 0, 23, 22}, {3, 5, 16, 10}},
        {"new", false, "Badge_New", {0, 0, 34, 22}, {5, 5, 24, 10}},
        {"0", false, "Badge_New", {0, 0, 34, 22}, {5, 5, 24, 10}},
        {"-2", false, "Badge_New", {0, 0, 34, 22}, {5, 5, 24, 10}},
        {"12abc", true, "Badge_Num", {0, 0, 23, 22}, {3, 5, 16, 10}},
    };
    std::shared_ptr<uikit::ImageView> firstNumber, firstWord;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        badge->setBadgeText(std::string(c.text));
        EXPECT_EQ(badge->isNumberBadge, c.number);
        auto view = c.number ? badge->badgeNumberView : badge->badgeStringView;
        ASSERT_TRUE(view);
        // Remembers the first view seen for each kind, so every later case of that kind must
        // return the same pointer.
        auto& first = c.number ? firstNumber : firstWord;
        if (!first) first = view;
        EXPECT_EQ(view, first) << "each kind's view is made once";
        EXPECT_EQ(imageName(view), c.image);
        EXPECT_EQ(view->frame(), c.imageFrame);
        EXPECT_EQ(view->superview(), badge);
        ASSERT_TRUE(badge->label);
        EXPECT_EQ(badge->label->superview(), view);
        EXPECT_EQ(badge->label->frame(), c.labelFrame);
        EXPECT_EQ(badge->label->text(), c.text);
        EXPECT_EQ(badge->label->font().pointSize, 10);

        // An unanimated show sets alpha at once, so it can be read on the next line; the other
        // kind, if it has been made, must stay at 0.
        badge->show(false);
        EXPECT_EQ(view->alpha(), 1);
        auto other = c.number ? badge->badgeStringView : badge->badgeNumberView;
        if (other) {
            EXPECT_EQ(other->alpha(), 0) << "never two kinds at once";
        }
        badge->hide(false);
        EXPECT_EQ(view->alpha(), 0);
    }
    // After all five cases there are exactly two subviews: one image view per kind, with the label
    // inside one of them.
    EXPECT_EQ(badge->subviews().size(), 2u);
}

TEST_F(BadgeViewTest, ShowingAndHidingFadeOverAThirdOfASecond) {
    auto badge = std::make_shared<BadgeView>();
    badge->setBadgeText(std::string("new"));
    auto view = badge->badgeStringView;
    EXPECT_EQ(view->alpha(), 0) << "a new badge starts transparent";
    badge->show(true);
    // Halfway through the 0.3 s fade the presentation alpha must lie strictly between 0.2 and 0.8,
    // and at 0.3 s it must be fully 1.
    harness.advance(0.15);
    EXPECT_GT(view->presentationAlpha(), 0.2);
    EXPECT_LT(view->presentationAlpha(), 0.8);
    harness.advance(0.15);
    EXPECT_EQ(view->presentationAlpha(), 1);
    badge->hide(true);
    harness.advance(0.3);
    EXPECT_EQ(view->presentationAlpha(), 0);
    // After an animated hide the view is still in the badge at alpha 0, ready for the next show.
    EXPECT_EQ(view->superview(), badge) << "hidden, not removed";
}

}  // namespace
