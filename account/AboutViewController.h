#pragma once
// The about page: the product line with the build number, a short
// description, the service's web-site address and the logo. Built on the
// platform's plain controller, so it makes its own back button, background
// and analytics reports. Portrait only; nothing on it but the way back.

#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "uikit/Button.h"
#include "uikit/ViewController.h"

class KRMUIButton;

class AboutViewController : public uikit::ViewController {
public:
    static constexpr const char* kProductLine = "汐·澜声坊 For iPhone";

    AboutViewController() = default;
    std::string className() const override { return "AboutViewController"; }

    // "版本号: " followed by the build number as the bundle gives it.
    static std::string versionText();

    void viewDidLoad() override;
    void addSubViews();
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void clickBackButton(uikit::Button& sender);
    // Shows or hides the custom tab bar, which only systems below 5.0 have.
    void showTabBar(bool show);
    bool shouldAutorotateToInterfaceOrientation(uikit::InterfaceOrientation o) override {
        return o == uikit::InterfaceOrientation::Portrait;
    }

    const std::shared_ptr<KRMUIButton>& backButton() const { return backButton_; }

private:
    std::shared_ptr<KRMUIButton> backButton_;
    base::Scheduled scheduled_;
};
