#pragma once
// The password change of the logged-in user: the current and the new
// password, sent as typed (the service checks them); after a change the
// screen returns to the account page half a second after the alert. The
// login record is not touched: the token stays valid.

#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "account/AccountForm.h"
#include "ui/DetailBaseViewController.h"
#include "ui/KRMUITextField.h"

class KRMUIButton;

class ChangePWDViewController : public DetailBaseViewController, public KRMUITextFieldDelegate {
public:
    static constexpr int kOldPasswordTag = 1001;
    static constexpr int kNewPasswordTag = 1002;
    static constexpr size_t kPasswordMax = 20;
    static constexpr const char* kNoNetworkText = "网络无连接,请稍后重试!";

    ChangePWDViewController() = default;
    ~ChangePWDViewController() override;
    std::string className() const override { return "ChangePWDViewController"; }

    // Transport failures of the change in progress retried so far; each tap starts at 0.
    static int retryCount;

    const std::shared_ptr<KRMUITextField>& oldPWDField() const { return oldPWDField_; }
    const std::shared_ptr<KRMUITextField>& newPWDField() const { return newPWDField_; }
    const std::shared_ptr<KRMUIButton>& confirmButton() const { return confirmButton_; }
    DataRequest* dataRequest() const { return dataRequest_.get(); }

    void viewDidLoad() override;
    void addSubviews();
    void confirmButtonClick();
    void changePasswordRequest();
    void changePasswordSuccess(const base::Value& reply);
    void changePasswordError(const std::shared_ptr<net::Request>& failed);
    void toLogin();
    void clickBackButton(uikit::Button& sender) override;
    void inputFinish(uikit::TextField& field);
    void keyboardWillHide(const base::Notification& note);
    void touchesBegan(const uikit::Touch& touch) override;

    // KRMUITextFieldDelegate
    bool shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                       const std::string& replacement) override;
    void clearButtonTouches() override;

private:
    template <class F>
    auto weakCall(F member) {
        return AccountForm::weakCall(selfAs<ChangePWDViewController>(), member);
    }
    // Back and the return after a change: the request is cancelled, one screen popped.
    void leave();

    std::shared_ptr<KRMUITextField> oldPWDField_;
    std::shared_ptr<KRMUITextField> newPWDField_;
    std::shared_ptr<KRMUIButton> confirmButton_;
    std::unique_ptr<DataRequest> dataRequest_;
    base::NotificationCenter::ObserverToken keyboardObserver_;
    base::Scheduled scheduled_;
};
