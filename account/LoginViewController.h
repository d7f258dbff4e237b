#pragma once
// The login screen. The form arrives with its own issue; for now the screen
// opens and leaves as its back type says: 0 pops it, 2 dismisses the modal
// presentation it was shown in.

#include "ui/DetailBaseViewController.h"

class LoginViewController : public DetailBaseViewController {
public:
    LoginViewController() = default;
    std::string className() const override { return "LoginViewController"; }

    int backType() const { return backType_; }
    void setBackType(int type) { backType_ = type; }

    void clickBackButton(uikit::Button& sender) override;

private:
    int backType_ = 0;
};
