#pragma once
// What the two pages of network-profile steps share (the removal page and the
// resolution page): the title image, their own back button, the background
// with its 700-point panel, the scrolling steps of their type and the title
// shadow, and the usage-analytics page under the page's own name. Portrait only.

#include <cstdint>
#include <memory>
#include <string>

#include "uikit/Button.h"
#include "uikit/ViewController.h"

class KRMUIButton;
class OrderExpScrollView;

class OrderStepsViewController : public uikit::ViewController {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(uikit::InterfaceOrientation o) override {
        return o == uikit::InterfaceOrientation::Portrait;
    }
    virtual void addSubviews();
    virtual void clickBackButton(uikit::Button& sender) = 0;

    const std::shared_ptr<KRMUIButton>& backButton() const { return backButton_; }
    const std::shared_ptr<OrderExpScrollView>& stepsView() const { return stepsView_; }

protected:
    struct Look {
        const char* titleImage;
        std::int32_t stepsType;
        double contentHeight;
        const char* analyticsPage;
    };
    explicit OrderStepsViewController(Look look) : look_(look) {}

private:
    Look look_;
    std::shared_ptr<KRMUIButton> backButton_;
    std::shared_ptr<OrderExpScrollView> stepsView_;
};
