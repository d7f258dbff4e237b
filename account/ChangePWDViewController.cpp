/*
 * Runs the password change screen: addSubviews builds two secure fields and a confirm button, a
 * request goes out with the typed texts, and the screen pops after success or on back. The confirm
 * button is enabled only while the new password has at least 4 characters, and it is disabled
 * again while a request is in flight. Transport failures go to AccountRetry::sendAgain with the
 * shared retryCount, which each tap and each reply resets. A resend rebuilds the request from the
 * current field texts.
 */
#include "account/ChangePWDViewController.h"

#include "account/AccountRetry.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "net/Request.h"
#include "ui/AlertInputRules.h"
#include "ui/CueAlertView.h"
#include "ui/KRMUIButton.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Keyboard.h"
#include "uikit/NavigationController.h"

int ChangePWDViewController::retryCount = 0;

ChangePWDViewController::~ChangePWDViewController() = default;

void ChangePWDViewController::viewDidLoad() {
    // The base's back button is the screen's own: "return" / "return_Sel", calling clickBackButton.
    DetailBaseViewController::viewDidLoad();
    AccountForm::setTitleImage(*this, "Title_ChangePassword");
    dataRequest_ = std::make_unique<DataRequest>();
    addSubviews();
    // The base's shadow is raised above the views just added.
    if (auto shadow = shadowView()) view()->bringSubviewToFront(shadow);
}

void ChangePWDViewController::addSubviews() {
    auto root = view();
    root->addSubview(TrendsBackgroundView::create({0, 0, root->bounds().width(), 230}));
    // The fields get the screen only through this weak pointer.
    std::weak_ptr<ChangePWDViewController> weakSelf = selfAs<ChangePWDViewController>();
    // Return on either field goes to inputFinish, which tells the fields apart by tag.
    auto onReturn = weakCall(&ChangePWDViewController::inputFinish);

    root->addSubview(AccountForm::caption("原密码:", {40, 22, 240, 20}));
    oldPWDField_ = AccountForm::inputField({40, 46, 240, 34}, "Login_pwdIcon", "请输入原登录密码", kOldPasswordTag,
                                           weakSelf, onReturn);
    oldPWDField_->textField()->setReturnKeyType(uikit::ReturnKeyType::Next);
    oldPWDField_->textField()->setSecureTextEntry(true);
    root->addSubview(oldPWDField_);

    root->addSubview(AccountForm::caption("新密码:", {40, 92, 240, 20}));
    newPWDField_ = AccountForm::inputField({40, 116, 240, 34}, "Login_pwdIcon", "4—20个字符、符号或数字",
                                           kNewPasswordTag, weakSelf, onReturn);
    newPWDField_->textField()->setReturnKeyType(uikit::ReturnKeyType::Go);
    newPWDField_->textField()->setSecureTextEntry(true);
    root->addSubview(newPWDField_);

    // The button sits 10 below the new field: 116 + 34 + 10 gives y 160.
    confirmButton_ = AccountForm::formButton("Confirm", {37, 116 + 34 + 10, 246, 50},
                                             weakCall(&ChangePWDViewController::confirmButtonClick));
    // shouldChangeCharactersInRange enables it once the new password reaches 4 characters.
    confirmButton_->setEnabled(false);
    root->addSubview(confirmButton_);

    keyboardObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        uikit::kKeyboardWillHideNotification, weakCall(&ChangePWDViewController::keyboardWillHide));
}

void ChangePWDViewController::confirmButtonClick() {
    // The service checks the passwords: none are tested or trimmed here.
    // A new change, with its own resends: nothing an earlier screen left counts.
    retryCount = 0;
    // Both fields give up the keyboard before the loading view appears.
    oldPWDField_->textField()->resignFirstResponder();
    newPWDField_->textField()->resignFirstResponder();
    showLoadingView();
    changePasswordRequest();
}

void ChangePWDViewController::changePasswordRequest() {
    base::Value params = base::Value::dict(
        {{"password", oldPWDField_->textField()->text()}, {"newPassword", newPWDField_->textField()->text()}});
    // The token is added only when one is stored; otherwise the request carries the two passwords
    // alone.
    if (auto token = UserAccountInfo::getInstance()->access_token) params.set("access_token", *token);
    // Disabled for the life of the request; changePasswordError and a reply without "success"
    // enable it again.
    confirmButton_->setEnabled(false);
    dataRequest_->sendWithError(selfAs<ChangePWDViewController>(),
                                ShareConfig::apiBase() + "account/change/password.json#POST#TOKEN", params,
                                weakCall(&ChangePWDViewController::changePasswordSuccess),
                                weakCall(&ChangePWDViewController::changePasswordError));
}

void ChangePWDViewController::changePasswordSuccess(const base::Value& reply) {
    retryCount = 0;
    hideLoadingView();
    // A reply without "success" is treated as a service error, and the form stays for another try.
    if (!reply.has("success")) {
        confirmButton_->setEnabled(true);
        AccountForm::showReplyError(reply);
        return;
    }
    auto alert = CueAlertView::alertWithTitle(std::string("提示"), std::string("修改密码成功！"));
    alert->addButtonWithColor("green", nullptr);
    alert->show();
    // toLogin runs half a second after the alert is shown and pops the screen.
    scheduled_.after(0.5, weakCall(&ChangePWDViewController::toLogin));
}

void ChangePWDViewController::changePasswordError(const std::shared_ptr<net::Request>& failed) {
    confirmButton_->setEnabled(true);
    // sendAgain decides whether to resend; on true the parameters are built again from the fields.
    if (AccountRetry::sendAgain(*this, retryCount, failed, kNoNetworkText)) changePasswordRequest();
}

void ChangePWDViewController::toLogin() { leave(); }

void ChangePWDViewController::clickBackButton(uikit::Button&) { leave(); }

void ChangePWDViewController::leave() {
    // Back and the timed return both come through here, so both cancel the request before popping.
    if (dataRequest_) dataRequest_->cacelRequest();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Return on the old field moves to the new one; return on the new field submits, like the button.
void ChangePWDViewController::inputFinish(uikit::TextField& field) {
    if (field.tag() == kOldPasswordTag)
        newPWDField_->textField()->becomeFirstResponder();
    else if (field.tag() == kNewPasswordTag)
        confirmButtonClick();
}

void ChangePWDViewController::keyboardWillHide(const base::Notification& note) {
    // Only a loaded view is moved back.
    if (isViewLoaded()) AccountForm::moveViewBack(*this, note);
}

void ChangePWDViewController::touchesBegan(const uikit::Touch&) { view()->endEditing(true); }

bool ChangePWDViewController::shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                                            const std::string& replacement) {
    const size_t newLength = alert_input::lengthAfterChange(field.text(), range, replacement);
    // Only the new field drives the button: typing "d" after "abc" gives 4 and enables it, and
    // deleting back to 3 disables it.
    if (field.tag() == kNewPasswordTag) confirmButton_->setEnabled(newLength > 3);
    // Both password fields refuse any change past 20 characters; other fields have no limit here.
    if (field.tag() == kOldPasswordTag || field.tag() == kNewPasswordTag) return newLength <= kPasswordMax;
    return true;
}

// Clearing either field disables confirm until the new password is typed again.
void ChangePWDViewController::clearButtonTouches() { confirmButton_->setEnabled(false); }
