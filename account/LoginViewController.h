#pragma once
// The login screen: a mobile number of the operator's network and a password.
// A successful login replaces the stored login, empties the reply cache, binds
// the device's push token to the account, tells the More menu and leaves the
// way the opener asked (backType):
//   0  pushed from the More menu: Back pops; after a login the stack pops to
//      its second screen half a second later;
//   2, 3  root of a modally presented navigation controller: Back and a login
//      close the presentation;
//   4  pushed in WeChat mode: Back answers WeChat with an empty response and
//      the screen stays; a login closes the presentation it stands in.
// The forgotten-password button pushes the password reset by SMS.

#include <memory>
#include <optional>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "account/AccountForm.h"
#include "ui/DetailBaseViewController.h"
#include "ui/KRMUITextField.h"

class KRMUIButton;

class LoginViewController : public DetailBaseViewController, public KRMUITextFieldDelegate {
public:
    static constexpr int kUserNameTag = 1001;
    static constexpr int kPasswordTag = 1002;
    static constexpr size_t kUserNameMax = 11;
    static constexpr size_t kPasswordMax = 20;
    static constexpr const char* kNoNetworkText = "网络无法连接,请稍后重试!";

    LoginViewController() = default;
    ~LoginViewController() override;
    std::string className() const override { return "LoginViewController"; }

    int backType() const { return backType_; }
    void setBackType(int type) { backType_ = type; }
    // Set by some openers; the screen does not act on it.
    bool isFromLogoutView = false;

    // ---- What a login does, shared with the shell's shortcut ----
    // The two request strings.
    static std::string loginSpec();
    static std::string bindSpec();
    // "username" and "password", trimmed of white space and line breaks.
    static base::Value loginParams(const std::string& userName, const std::string& password);
    // A login reply usable as a login: "success" is a dictionary holding a
    // non-empty "access_token" text of printable ASCII, at most
    // ShareConfig::maxTokenBytes() long; a "refresh_token" text likewise.
    static bool isUsableLogin(const base::Value& reply);
    // Empties the reply cache and stores the login.
    static void storeLogin(const base::Value& success);
    // {"device_token"} of the stored push token, or nullopt when none is stored.
    static std::optional<base::Value> bindParams();

    // Transport failures retried so far, shared by every login screen.
    static unsigned retryCount;

    const std::shared_ptr<KRMUITextField>& mailInput() const { return mailInput_; }
    const std::shared_ptr<KRMUITextField>& pwdInput() const { return pwdInput_; }
    const std::shared_ptr<KRMUIButton>& loginButton() const { return loginButton_; }
    const std::shared_ptr<KRMUIButton>& forgetButton() const { return forgetButton_; }
    DataRequest* dataRequest() const { return dataRequest_.get(); }

    void viewDidLoad() override;
    void addSubviews();
    void submitFormToAction();
    void requestSuccess(const base::Value& reply);
    void requestError(const std::shared_ptr<net::Request>& failed);
    void bindApnsToken();
    void requestBindApnsSuccess(const base::Value& reply);
    void requestBindApnsError(const std::shared_ptr<net::Request>& failed);
    void loginSuccess();
    void toNextView();
    void toLogout();
    void forgetPWDToAction();
    void clickBackButton(uikit::Button& sender) override;
    void inputFinish(uikit::TextField& field);
    void keyboardWillHide(const base::Notification& note);
    void touchesBegan(const uikit::Touch& touch) override;

    // KRMUITextFieldDelegate
    bool textFieldShouldBeginEditing(uikit::TextField& field) override;
    bool shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                       const std::string& replacement) override;

private:
    // The form's checks and, when they pass, the request; false when a check
    // refused it. A resend after a transport failure goes through the same checks.
    bool submitForm();

    template <class F>
    auto weakCall(F member) {
        return AccountForm::weakCall(selfAs<LoginViewController>(), member);
    }

    int backType_ = 0;
    std::shared_ptr<KRMUITextField> mailInput_;
    std::shared_ptr<KRMUITextField> pwdInput_;
    std::shared_ptr<KRMUIButton> loginButton_;
    std::shared_ptr<KRMUIButton> forgetButton_;
    std::unique_ptr<DataRequest> dataRequest_;
    base::NotificationCenter::ObserverToken keyboardObserver_;
    base::Scheduled scheduled_;
};
