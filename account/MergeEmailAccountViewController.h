#pragma once
// Binding a site e-mail account to the logged-in mobile account: the user
// enters that account's address and password and the service merges the two.
// A binding replaces the login record with the merged account (type 3) and
// tells the account page to lay itself out again ("refreshLogoutView"); from
// then on the site account's password logs in with the phone.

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

class MergeEmailAccountViewController : public DetailBaseViewController, public KRMUITextFieldDelegate {
public:
    static constexpr int kEmailTag = 1001;
    static constexpr int kPasswordTag = 1002;
    static constexpr const char* kNoNetworkText = "你的网络好像不给力!";
    static constexpr const char* kBoundText = "绑定成功！您的登录密码已设置为澜声坊账号的密码";
    static constexpr const char* kMergedText = "绑定失败！该邮箱已同另一个手机账号合并了";
    static constexpr const char* kFailedText = "绑定失败!";

    MergeEmailAccountViewController() = default;
    ~MergeEmailAccountViewController() override;
    std::string className() const override { return "MergeEmailAccountViewController"; }

    // Transport failures of the binding in progress retried so far; each tap starts at 0.
    static int retryCount;

    // Sends the binding.
    std::shared_ptr<KRMUIButton> confirmButton;

    const std::shared_ptr<KRMUITextField>& emailField() const { return emailField_; }
    const std::shared_ptr<KRMUITextField>& loginPWDField() const { return loginPWDField_; }
    const std::shared_ptr<uikit::Label>& noteLabel() const { return noteLabel_; }
    DataRequest* dataRequest() const { return dataRequest_.get(); }

    void viewDidLoad() override;
    void addSubviews();
    // The confirm button and the password's return key: a new binding.
    void confirmButtonTapped();
    // Checks the address and sends (also each resend).
    void confirmButtonClick();
    void bindEmailPhoneRequest();
    void bindRequestSuccess(const base::Value& reply);
    void bindRequestError(const std::shared_ptr<net::Request>& failed);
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
        return AccountForm::weakCall(selfAs<MergeEmailAccountViewController>(), member);
    }
    // Back and the return after an answer: the request is cancelled, one screen popped.
    void leave();
    // The alert titled "提示" with one "green" button.
    static void tell(const std::string& message);

    std::shared_ptr<KRMUITextField> emailField_;
    std::shared_ptr<KRMUITextField> loginPWDField_;
    std::shared_ptr<uikit::Label> noteLabel_;
    std::unique_ptr<DataRequest> dataRequest_;
    base::NotificationCenter::ObserverToken keyboardObserver_;
    base::Scheduled scheduled_;
};
