#pragma once
// How to resolve a clash between the free-traffic network profile and
// another profile of its kind, in five steps with screenshots. Pushed from the
// install help; its back button returns there.

#include "account/OrderStepsViewController.h"

class OrderResolveViewController : public OrderStepsViewController {
public:
    static constexpr const char* kAnalyticsPage = "解决办法";

    OrderResolveViewController();
    std::string className() const override { return "OrderResolveViewController"; }

    void clickBackButton(uikit::Button& sender) override;
};
