#pragma once
// How to remove the free-traffic network profile, in four steps with
// screenshots. Shown in a navigation controller of its own; its back button
// closes that controller.

#include "account/OrderStepsViewController.h"

class CloseOrderExpViewController : public OrderStepsViewController {
public:
    static constexpr const char* kAnalyticsPage = "关闭免流量说明";

    CloseOrderExpViewController();
    std::string className() const override { return "CloseOrderExpViewController"; }

    void clickBackButton(uikit::Button& sender) override;
};
