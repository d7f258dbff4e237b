#pragma once
// The password reset by SMS, pushed by the login screen's forgotten-password
// button: the user enters the mobile number, asks for a code (the code button
// then counts down the seconds the service asks to wait), enters the six-digit
// code and a new password and sends the reset. A successful reset returns to
// the root of the navigation stack half a second after the success alert.

#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "account/AccountForm.h"
#include "ui/DetailBaseViewController.h"
#include "ui/KRMUITextField.h"
#include "uikit/Label.h"

class KRMUIButton;

class MobileGetBackPWDViewController : public DetailBaseViewController, public KRMUITextFieldDelegate {
public:
    static constexpr int kMobileTag = 1000;
    static constexpr int kCodeTag = 1001;
    static constexpr int kPasswordTag = 1002;
    static constexpr size_t kMobileMax = 11;
    static constexpr size_t kCodeLength = 6;
    static constexpr size_t kPasswordMin = 4;
    static constexpr size_t kPasswordMax = 20;
    static constexpr const char* kCountdownKey = "getbackPwd";
    static constexpr const char* kSendingText = "发送中";
    static constexpr const char* kNoNetworkText = "网络无连接,请稍后重试!";

    MobileGetBackPWDViewController() = default;
    ~MobileGetBackPWDViewController() override;
    std::string className() const override { return "MobileGetBackPWDViewController"; }

    // Transport failures of the request in progress retried so far, one count for
    // both requests; each tap starts at 0.
    static unsigned retryCount;

    // Asks for a code; carries the countdown.
    std::shared_ptr<KRMUIButton> orderMessageButton;

    const std::shared_ptr<KRMUITextField>& mobileField() const { return mobileField_; }
    const std::shared_ptr<KRMUITextField>& valiNumField() const { return valiNumField_; }
    const std::shared_ptr<KRMUITextField>& newPWDField() const { return newPWDField_; }
    const std::shared_ptr<KRMUIButton>& finishLoginButton() const { return finishLoginButton_; }

    void viewDidLoad() override;
    void addSubviews();
    void orderMessageButtonClick();
    void sendCaptchaRequest();
    void sendCaptchaSuccess(const base::Value& reply);
    void sendCaptchaError(const std::shared_ptr<net::Request>& failed);
    void beginCountDown(int seconds);
    void endCountDown();
    void finishLoginButtonClick();
    void resetPasswordRequest();
    void resetPasswordSuccess(const base::Value& reply);
    void resetPasswordError(const std::shared_ptr<net::Request>& failed);
    void toLogin();
    void inputFinish(uikit::TextField& field);
    void clickBackButton(uikit::Button& sender) override;
    void keyboardWillHide(const base::Notification& note);
    void touchesBegan(const uikit::Touch& touch) override;

    // KRMUITextFieldDelegate
    bool textFieldShouldBeginEditing(uikit::TextField& field) override;
    bool shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                       const std::string& replacement) override;
    void clearButtonTouches() override;

private:
    template <class F>
    auto weakCall(F member) {
        return AccountForm::weakCall(selfAs<MobileGetBackPWDViewController>(), member);
    }
    // A transport failure of either request: resent, or after the third
    // resend (or a cancel) the message.
    bool retryAfter(const std::shared_ptr<net::Request>& failed);

    std::shared_ptr<KRMUITextField> mobileField_;
    std::shared_ptr<KRMUITextField> valiNumField_;
    std::shared_ptr<KRMUITextField> newPWDField_;
    std::shared_ptr<KRMUIButton> finishLoginButton_;
    std::shared_ptr<uikit::Label> phoneNumLabel_;
    std::shared_ptr<uikit::Label> valiMsgLabel_;
    std::shared_ptr<uikit::Label> pwdLabel_;
    std::unique_ptr<DataRequest> dataRequest_;
    base::NotificationCenter::ObserverToken keyboardObserver_;
    base::Scheduled scheduled_;
};
