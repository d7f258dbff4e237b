#pragma once
// The artist finder. Its list and picker are still to come; for now
// the screen opens (pushed) with its title and its back button, which pops it.

#include "ui/DetailBaseViewController.h"

class AddSubscriptionViewController : public DetailBaseViewController {
public:
    AddSubscriptionViewController() = default;
    std::string className() const override { return "AddSubscriptionViewController"; }

    void viewDidLoad() override;
    void clickBackButton(uikit::Button& sender) override;
};
