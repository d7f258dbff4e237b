#pragma once
// The recommended artists, offered to a user who subscribes to nobody. The
// suggestions are still to come; for now the screen opens (presented
// in a navigation controller of its own) with its title and its back button,
// which closes it.

#include "ui/DetailBaseViewController.h"

class OrderRecommendViewController : public DetailBaseViewController {
public:
    OrderRecommendViewController() = default;
    std::string className() const override { return "OrderRecommendViewController"; }

    void viewDidLoad() override;
    void clickBackButton(uikit::Button& sender) override;
};
