#pragma once
// Binding a site e-mail account to the logged-in mobile account: the user
// enters that account's address and password and the service merges the two.
// A binding replaces the login record with the merged account (type 3) and
// tells the account page to lay itself out again ("refreshLogoutView"); from
// then on the site account's password logs in with the phone.
//
// The binding is the user's own write (WriteRequest): leaving the screen does
// not drop it, since the service may bind all the same. Its answer is stored
// and told whenever it comes; a failed transfer once the screen has gone is
// sent again as it was, up to the resends the binding has left.

#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/WriteRequest.h"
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
    static constexpr const char* kBindPath = "account/bind_email.json";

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
    // The binding on its way (null when none).
    const std::shared_ptr<WriteRequest>& binding() const { return bind_; }

    void viewDidLoad() override;
    void addSubviews();
    // The confirm button and the password's return key: a new binding.
    void confirmButtonTapped();
    // Checks the address and sends (also each resend).
    void confirmButtonClick();
    void bindEmailPhoneRequest();
    // The screen's part of the answer, once the binding has been stored (bindingAnswered).
    void bindRequestSuccess(const base::Value& reply);
    void bindRequestError(const std::shared_ptr<net::Request>& failed);
    // What an answer means, whether or not the screen is still there: a
    // binding (status 1 that can be used as a login) replaces the login record
    // and the account page is told; the outcome is shown. An answer that comes
    // after a change of login binds nothing on the device. Answers the status
    // (0 for anything that is no binding nor status 2; -1 for a server error).
    static int bindingAnswered(const base::Value& reply, bool sameLogin);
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
    // Back and the return after an answer: one screen popped (a binding on its way goes on).
    void leave();
    // The alert titled "提示" with one "green" button.
    static void tell(const std::string& message);

    std::shared_ptr<KRMUITextField> emailField_;
    std::shared_ptr<KRMUITextField> loginPWDField_;
    std::shared_ptr<uikit::Label> noteLabel_;
    std::shared_ptr<WriteRequest> bind_;
    WriteWait bindingWait_;
    base::NotificationCenter::ObserverToken keyboardObserver_;
    base::Scheduled scheduled_;
};
