#pragma once
// What the screen bases need from higher layers (the tab badges of the account
// screens, the search page of the catalogue). The application installs these
// at start-up; until then they do nothing.

#include <functional>
#include <memory>

#include "uikit/ViewController.h"

struct ScreenHooks {
    // BadgeUtil::hideAllTabBarBadge / BadgeUtil::showAllTabBarBadge.
    std::function<void()> hideAllTabBarBadge;
    std::function<void()> showAllTabBarBadge;
    // A new search page (plain init); its WeChat flag is set by the caller.
    std::function<std::shared_ptr<uikit::ViewController>(bool isFromWeixin)> makeSearchViewController;

    static ScreenHooks& shared();
};
