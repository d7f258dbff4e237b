/*
 * Tests BadgeUtil, which draws badges for four tab slots as image views holding a label, each
 * found in the key window by a tag derived from the slot. Badge texts are cached in user defaults
 * under one key per slot; slot 0 holds a running count, the others hold words. A show flag gates
 * drawing: showAllTabBarBadge draws after a half-second delay on newer systems, hiding fades
 * badges without dropping the cache, and showing a visible badge again flashes it. Each test
 * starts from a temporary home, manual clock, default device, reset view layer and badge state,
 * and a fresh key window.
 */
#include "account/BadgeUtil.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Device.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/Window.h"

namespace {

class BadgeUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::Sandbox::useTemporaryHome();
        base::RunLoop::main().reset();
        base::RunLoop::main().useManualClock();
        base::Device::reset();
        uikit::resetForTests();
        BadgeUtil::resetForTests();
        window = std::make_shared<uikit::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        BadgeUtil::resetForTests();
        uikit::resetForTests();
        base::RunLoop::main().reset();
    }

    // Null when no view carries the slot's tag or the view found is not an image view.
    std::shared_ptr<uikit::ImageView> badge(int slot) {
        return std::dynamic_pointer_cast<uikit::ImageView>(window->viewWithTag(BadgeUtil::imageTag(slot)));
    }
    // Empty string when either the badge or its tagged label is missing.
    std::string badgeText(int slot) {
        auto image = badge(slot);
        auto label = image ? std::dynamic_pointer_cast<uikit::Label>(image->viewWithTag(BadgeUtil::labelTag(slot))) : nullptr;
        return label ? label->text() : "";
    }

    std::shared_ptr<uikit::Window> window;
};

TEST_F(BadgeUtilTest, TabScreensShowTheCachedBadgesHalfASecondLater) {
    auto& defaults = base::UserDefaults::standard();
    defaults.setString(BadgeUtil::kHomeKey, "3");
    defaults.setString(BadgeUtil::kQChartKey, "new");

    // Drawing waits half a second on the manual clock, so nothing exists until the loop advances.
    BadgeUtil::showAllTabBarBadge();
    EXPECT_FALSE(badge(0));
    base::RunLoop::main().advance(0.5);
    ASSERT_TRUE(badge(0));
    ASSERT_TRUE(badge(1));
    EXPECT_FALSE(badge(2)) << "no cached text, no view";
    EXPECT_EQ(badgeText(0), "3");
    EXPECT_EQ(badgeText(1), "new");
    // A number badge is 22 wide and a word badge 34; the x differs by slot.
    EXPECT_EQ(badge(0)->frame(), (uikit::Rect{36, 430, 22, 22}));
    EXPECT_EQ(badge(1)->frame(), (uikit::Rect{158, 430, 34, 22}));
    EXPECT_EQ(badge(0)->alpha(), 1);

    // Hiding sets alpha to 0 at once and keeps both the views and the cached text.
    BadgeUtil::hideAllTabBarBadge();
    EXPECT_EQ(badge(0)->alpha(), 0);
    EXPECT_EQ(badge(1)->alpha(), 0);
    EXPECT_EQ(defaults.stringForKey(BadgeUtil::kHomeKey), "3") << "hiding keeps the cached text";
}

TEST_F(BadgeUtilTest, AScreenPushedAtOnceKeepsTheBadgesHidden) {
    base::UserDefaults::standard().setString(BadgeUtil::kVideoKey, "new");
    BadgeUtil::showAllTabBarBadge();
    // Hiding at 0.2 s, before the 0.5 s delay ends, cancels the pending draw and clears the flag.
    base::RunLoop::main().advance(0.2);
    BadgeUtil::hideAllTabBarBadge();
    base::RunLoop::main().advance(1);
    EXPECT_FALSE(badge(2));
    EXPECT_FALSE(BadgeUtil::isShown());
}

TEST_F(BadgeUtilTest, BelowSystemFiveTheBadgesShowAtOnce) {
    // A system version below 5 skips the delay, so the badge exists immediately after the call.
    base::Device::current().systemVersion = "4.3";
    base::UserDefaults::standard().setString(BadgeUtil::kMvListKey, "new");
    BadgeUtil::showAllTabBarBadge();
    ASSERT_TRUE(badge(3));
    EXPECT_EQ(badgeText(3), "new");
}

TEST_F(BadgeUtilTest, HomeCountsAddUpAndHiddenBadgesOnlyCache) {
    auto& defaults = base::UserDefaults::standard();
    defaults.setString(BadgeUtil::kHomeKey, "3");
    // The home slot adds the new count to the cached one: 3 + 2 = 5. Only caching happens, since
    // the show flag is not set yet.
    BadgeUtil::showTabBarBadge(0, 0, "2", false);
    EXPECT_EQ(defaults.stringForKey(BadgeUtil::kHomeKey), "5");
    EXPECT_FALSE(badge(0)) << "badges are not allowed yet";
    BadgeUtil::showAllBadge();
    EXPECT_EQ(badgeText(0), "5");
    BadgeUtil::showTabBarBadge(0, 0, "0", false);
    // A count of "0" still adds one: 5 becomes 6.
    EXPECT_EQ(badgeText(0), "6");
    EXPECT_EQ(BadgeUtil::cacheText(0, std::nullopt).value_or(""), "6");
    // Slots outside 0 to 3 have no key, so nothing is cached and the answer is empty.
    EXPECT_FALSE(BadgeUtil::cacheText(7, "x"));

    // Hiding a slot that has no view creates nothing.
    BadgeUtil::hideTabBarBadge(2, true);  // never shown: nothing happens
    EXPECT_FALSE(badge(2));
}

TEST_F(BadgeUtilTest, CachingATextAddsToTheHomeCountAndKeepsTheWords) {
    auto& defaults = base::UserDefaults::standard();
    struct Case {
        int slot;
        const char* stored;                // nullptr: nothing stored before
        std::optional<std::string> text;
        std::optional<std::string> shows;  // what cacheText answers
        const char* storedAfter;           // nullptr: nothing stored after
    };
    // For slot 0, any text that parses to zero adds one (3 + "abc" = 4). An empty or absent text
    // leaves the count unchanged, and negative numbers subtract (3 - 5 = -2). Sums clamp to the
    // 32-bit range, so 2147483000 + 1000 gives 2147483647. The other slots replace their word, or
    // keep it when the text is absent.
    const Case cases[] = {
        {0, "3", "2", "5", "5"},
        {0, "3", "0", "4", "4"},
        {0, nullptr, "0", "1", "1"},
        {0, "3", "abc", "4", "4"},  // text that is no number counts as 0
        {0, "3", std::nullopt, "3", "3"},
        {0, "3", "", "3", "3"},
        {0, nullptr, std::nullopt, std::nullopt, nullptr},
        {0, "3", "-5", "-2", "-2"},
        // Huge counts and badges hold at the 32-bit ends rather than overflow.
        {0, "2147483000", "1000", "2147483647", "2147483647"},
        {0, "2147483647", "2147483647", "2147483647", "2147483647"},
        {0, "1", "99999999999999999999", "2147483647", "2147483647"},
        {0, "-2147483648", "-5", "-2147483648", "-2147483648"},
        {0, "99999999999", "1", "2147483647", "2147483647"},
        {1, nullptr, "new", "new", "new"},
        {2, "new", std::nullopt, "new", "new"},
        {3, "new", "hot", "hot", "hot"},
        {4, nullptr, "new", std::nullopt, nullptr},
        {-1, nullptr, "new", std::nullopt, nullptr},
    };
    // Index is the slot, so slots 4 and -1 get no key and only the answer is checked.
    const char* keys[] = {BadgeUtil::kHomeKey, BadgeUtil::kQChartKey, BadgeUtil::kVideoKey, BadgeUtil::kMvListKey};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + " " + (c.stored ? c.stored : "-") + " + " + c.text.value_or("(nil)"));
        // Every key is cleared before each case so stored values cannot leak between cases.
        for (const char* key : keys) defaults.removeObjectForKey(key);
        const char* key = c.slot >= 0 && c.slot <= 3 ? keys[c.slot] : nullptr;
        if (c.stored && key) defaults.setString(key, c.stored);
        EXPECT_EQ(BadgeUtil::cacheText(c.slot, c.text), c.shows);
        if (!key) continue;
        EXPECT_EQ(defaults.exists(key), c.storedAfter != nullptr);
        if (c.storedAfter) {
            EXPECT_EQ(defaults.stringForKey(key), c.storedAfter);
        }
    }
}

// The flag only permits drawing. showAllBadge then draws just the slots with a cached text, here
// slot 1.
TEST_F(BadgeUtilTest, TheShowFlagAloneDecidesWhetherATextIsDrawn) {
    auto& defaults = base::UserDefaults::standard();
    BadgeUtil::showBarBadge();
    EXPECT_TRUE(BadgeUtil::isShown());
    EXPECT_FALSE(badge(1)) << "the flag alone shows nothing";
    BadgeUtil::hideBarBadge();
    EXPECT_FALSE(BadgeUtil::isShown());

    BadgeUtil::showTabBarBadge(1, 1, "new", true);
    EXPECT_EQ(defaults.stringForKey(BadgeUtil::kQChartKey), "new");
    EXPECT_FALSE(badge(1)) << "stored, not drawn";
    BadgeUtil::showAllBadge();
    ASSERT_TRUE(badge(1));
    EXPECT_EQ(badgeText(1), "new");
    EXPECT_FALSE(badge(0));
    EXPECT_FALSE(badge(2));
    EXPECT_FALSE(badge(3));

    // A drawn badge stays while the flag is cleared; the next hiding fades it.
    BadgeUtil::hideBarBadge();
    // Clearing the flag leaves a drawn badge fully opaque; it only blocks new ones, such as slot 2
    // below.
    EXPECT_EQ(badge(1)->alpha(), 1);
    BadgeUtil::showTabBarBadge(2, 1, "new", false);
    EXPECT_FALSE(badge(2));
}

TEST_F(BadgeUtilTest, EachSlotHasItsPlaceTagsAndImageAndAVisibleBadgeFlashes) {
    struct Case {
        int slot, type;
        uikit::Rect frame;
        const char* image;
        uikit::Rect labelFrame;
    };
    // A word badge sits 6 points left of a number badge in the same slot (158 against 164), so
    // both are centred at x = 175.
    const Case cases[] = {
        {0, 0, {36, 430, 22, 22}, "Badge_Num", {2, 5, 18, 10}},
        {1, 1, {158, 430, 34, 22}, "Badge_New", {5, 5, 24, 10}},
        {2, 1, {94, 430, 34, 22}, "Badge_New", {5, 5, 24, 10}},
        {3, 1, {222, 430, 34, 22}, "Badge_New", {5, 5, 24, 10}},
        {1, 0, {164, 430, 22, 22}, "Badge_Num", {2, 5, 18, 10}},
        {3, 0, {228, 430, 22, 22}, "Badge_Num", {2, 5, 18, 10}},
    };
    BadgeUtil::showBarBadge();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + "/" + std::to_string(c.type));
        // The old view is removed so each case builds a fresh badge rather than reusing one with
        // another type.
        if (auto old = badge(c.slot)) old->removeFromSuperview();
        BadgeUtil::showTabBarBadge(c.slot, c.type, "7", false);
        auto image = badge(c.slot);
        ASSERT_TRUE(image);
        // Image tags are 999991 plus the slot; label tags are 999981 plus the slot.
        EXPECT_EQ(image->tag(), 999991 + c.slot);
        EXPECT_EQ(image->frame(), c.frame);
        ASSERT_TRUE(image->image());
        EXPECT_EQ(image->image()->name(), c.image);
        EXPECT_EQ(image->superview(), window);
        auto label = std::dynamic_pointer_cast<uikit::Label>(image->viewWithTag(999981 + c.slot));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->frame(), c.labelFrame);
        EXPECT_EQ(label->font().pointSize, 10);
        EXPECT_EQ(label->textAlignment(), uikit::TextAlignment::Center);
        EXPECT_EQ(image->alpha(), 1);

        // Shown again while visible: it drops to transparent and fades back in over 0.3 s.
        BadgeUtil::showTabBarBadge(c.slot, c.type, "new", true);
        EXPECT_EQ(badge(c.slot), image) << "the same view, found by its tag";
        EXPECT_LT(image->presentationAlpha(), 0.05);
        base::RunLoop::main().advance(0.15);
        EXPECT_GT(image->presentationAlpha(), 0.2);
        EXPECT_LT(image->presentationAlpha(), 0.8);
        base::RunLoop::main().advance(0.15);
        EXPECT_EQ(image->presentationAlpha(), 1);
        base::RunLoop::main().advance(0.1);
    }
    // Out-of-range slots map to tag 0 and an empty rect.
    EXPECT_EQ(BadgeUtil::imageTag(4), 0);
    EXPECT_EQ(BadgeUtil::labelTag(-1), 0);
    EXPECT_EQ(BadgeUtil::tabBarRect(4, 0), uikit::Rect{});
}

}  // namespace
