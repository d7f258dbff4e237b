#pragma once
// The tab bar controller used below system version 5.0: five image buttons
// laid over the bottom of the screen in place of the system bar's look.

#include <array>
#include <memory>

#include "ui/KRMUIButton.h"
#include "uikit/TabBarController.h"

class RimCustomTabBar : public uikit::TabBarController {
public:
    // The buttons are placed for a 320 x 480 view: the controller covers the whole screen.
    RimCustomTabBar() { setWantsFullScreenLayout(true); }
    void viewDidAppear(bool animated) override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    void hideTabBar();
    void setHidden(bool hidden);
    void hideNewTabBar();
    void showNewTabBar();
    bool isHidden() const;
    void addCustomElements();
    void buttonClicked(uikit::Button& button);
    // Selects the tab (0 to 4): the delegate's shouldSelect is asked first (it
    // still sees the previous selection), then the tab is selected.
    void selectTab(int index);
    // Selects a tab of the application's tab bar as the running system does:
    // through the custom bar's buttons below system 5.0, else as the system
    // bar does. Nothing for a null controller.
    static void selectTabOf(const std::shared_ptr<uikit::TabBarController>& tabs, int index);

    std::shared_ptr<KRMUIButton> btn1() const { return buttons_[0]; }
    std::shared_ptr<KRMUIButton> btn2() const { return buttons_[1]; }
    std::shared_ptr<KRMUIButton> btn3() const { return buttons_[2]; }
    std::shared_ptr<KRMUIButton> btn4() const { return buttons_[3]; }
    std::shared_ptr<KRMUIButton> btn5() const { return buttons_[4]; }
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int i) { currentIndex_ = i; }

    std::string className() const override { return "RimCustomTabBar"; }

private:
    std::array<std::shared_ptr<KRMUIButton>, 5> buttons_;
    int currentIndex_ = 0;
};
