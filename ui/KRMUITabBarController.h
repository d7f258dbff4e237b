#pragma once
// A tab bar controller that turns only to the upright portrait orientation.

#include "uikit/TabBarController.h"

class KRMUITabBarController : public uikit::TabBarController {
public:
    bool shouldAutorotateToInterfaceOrientation(uikit::InterfaceOrientation o) override {
        return o == uikit::InterfaceOrientation::Portrait;
    }
    std::string className() const override { return "KRMUITabBarController"; }
};
