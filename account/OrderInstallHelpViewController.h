#pragma once
// Help for a problem while installing the free-traffic network profile: a
// button to the steps that resolve a clash with another profile, and one to
// the feedback form. Pushed, its back button pops it; as the root of a
// navigation controller presented for it (the free-traffic prompt's help
// button), back closes that controller instead, there being nothing to pop to.

#include <memory>
#include <string>

#include "ui/DetailBaseViewController.h"

class KRMUIButton;

class OrderInstallHelpViewController : public DetailBaseViewController {
public:
    static constexpr const char* kQuestionText = "启用免流量接口, 需要安装相应的配置文件, 安装时是不是遇到问题了?";
    static constexpr const char* kOtherQuestionText = "还有其他的问题?";

    OrderInstallHelpViewController() = default;
    std::string className() const override { return "OrderInstallHelpViewController"; }

    void viewDidLoad() override;
    void addSubviews();
    void clickBackButton(uikit::Button& sender) override;
    // Pushes the resolution steps.
    void showTip();
    // Pushes the feedback form.
    void showFeedback();
    bool shouldAutorotateToInterfaceOrientation(uikit::InterfaceOrientation o) override {
        return o == uikit::InterfaceOrientation::Portrait;
    }

    const std::shared_ptr<KRMUIButton>& tipButton() const { return tipButton_; }
    const std::shared_ptr<KRMUIButton>& feedbackButton() const { return feedbackButton_; }

private:
    std::shared_ptr<KRMUIButton> tipButton_;
    std::shared_ptr<KRMUIButton> feedbackButton_;
};
