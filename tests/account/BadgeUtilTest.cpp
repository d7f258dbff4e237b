#include "account/BadgeUtil.h"

#include <gtest/gtest.h>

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

    std::shared_ptr<uikit::ImageView> badge(int slot) {
        return std::dynamic_pointer_cast<uikit::ImageView>(window->viewWithTag(BadgeUtil::imageTag(slot)));
    }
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

    BadgeUtil::showAllTabBarBadge();
    EXPECT_FALSE(badge(0));
    base::RunLoop::main().advance(0.5);
    ASSERT_TRUE(badge(0));
    ASSERT_TRUE(badge(1));
    EXPECT_FALSE(badge(2)) << "no cached text, no view";
    EXPECT_EQ(badgeText(0), "3");
    EXPECT_EQ(badgeText(1), "new");
    EXPECT_EQ(badge(0)->frame(), (uikit::Rect{36, 430, 22, 22}));
    EXPECT_EQ(badge(1)->frame(), (uikit::Rect{158, 430, 34, 22}));
    EXPECT_EQ(badge(0)->alpha(), 1);

    BadgeUtil::hideAllTabBarBadge();
    EXPECT_EQ(badge(0)->alpha(), 0);
    EXPECT_EQ(badge(1)->alpha(), 0);
    EXPECT_EQ(defaults.stringForKey(BadgeUtil::kHomeKey), "3") << "hiding keeps the cached text";
}

TEST_F(BadgeUtilTest, AScreenPushedAtOnceKeepsTheBadgesHidden) {
    base::UserDefaults::standard().setString(BadgeUtil::kVideoKey, "new");
    BadgeUtil::showAllTabBarBadge();
    base::RunLoop::main().advance(0.2);
    BadgeUtil::hideAllTabBarBadge();
    base::RunLoop::main().advance(1);
    EXPECT_FALSE(badge(2));
    EXPECT_FALSE(BadgeUtil::isShown());
}

TEST_F(BadgeUtilTest, BelowSystemFiveTheBadgesShowAtOnce) {
    base::Device::current().systemVersion = "4.3";
    base::UserDefaults::standard().setString(BadgeUtil::kMvListKey, "new");
    BadgeUtil::showAllTabBarBadge();
    ASSERT_TRUE(badge(3));
    EXPECT_EQ(badgeText(3), "new");
}

TEST_F(BadgeUtilTest, HomeCountsAddUpAndHiddenBadgesOnlyCache) {
    auto& defaults = base::UserDefaults::standard();
    defaults.setString(BadgeUtil::kHomeKey, "3");
    BadgeUtil::showTabBarBadge(0, 0, "2", false);
    EXPECT_EQ(defaults.stringForKey(BadgeUtil::kHomeKey), "5");
    EXPECT_FALSE(badge(0)) << "badges are not allowed yet";
    BadgeUtil::showAllBadge();
    EXPECT_EQ(badgeText(0), "5");
    BadgeUtil::showTabBarBadge(0, 0, "0", false);
    EXPECT_EQ(badgeText(0), "6");
    EXPECT_EQ(BadgeUtil::cacheText(0, std::nullopt).value_or(""), "6");
    EXPECT_FALSE(BadgeUtil::cacheText(7, "x"));

    BadgeUtil::hideTabBarBadge(2, true);  // never shown: nothing happens
    EXPECT_FALSE(badge(2));
}

}  // namespace
