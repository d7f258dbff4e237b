#pragma once
// The base of pushed screens: a back button whose action each screen fills.

#include <memory>

#include "ui/BaseViewController.h"
#include "uikit/Button.h"

class KRMUIButton;

class DetailBaseViewController : public BaseViewController {
public:
    explicit DetailBaseViewController(std::string nibName = {});
    std::string className() const override { return "DetailBaseViewController"; }

    void viewDidLoad() override;
    // The back button's hook; empty here.
    virtual void clickBackButton(uikit::Button& sender) { (void)sender; }

    const std::shared_ptr<KRMUIButton>& backButton() const { return backButton_; }

private:
    std::shared_ptr<KRMUIButton> backButton_;
};
