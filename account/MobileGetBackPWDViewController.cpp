/*
 * Resets a forgotten password by phone in two requests that share one DataRequest. First the
 * trimmed number goes to product/send_code.json; a reply with "success" starts the get-code
 * button's countdown, and any reply opens the code and password fields. Then the trimmed phone,
 * new password and code go to account/reset/password.json. Each tap resets the shared retryCount,
 * and each transport failure passes through retryAfter, which resends the same request while
 * AccountRetry allows it. After a successful reset the stored countdown is cleared and, half a
 * second later, the stack returns to its root. Field tags route the return key and the per-field
 * length limits in the delegate methods.
 */
#include "account/MobileGetBackPWDViewController.h"

#include "account/AccountForm.h"
#include "account/AccountRetry.h"
#include "core/ShareConfig.h"
#include "core/ValidateUtil.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/AlertInputRules.h"
#include "ui/CueAlertView.h"
#include "ui/KRMUIButton.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Keyboard.h"
#include "uikit/NavigationController.h"

// Shared by both requests and every instance. It is reset by each tap and each answer.
unsigned MobileGetBackPWDViewController::retryCount = 0;

MobileGetBackPWDViewController::~MobileGetBackPWDViewController() = default;

void MobileGetBackPWDViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    AccountForm::setTitleImage(*this, "Title_PhoneResetPWD");
    // Made before the controls. Both requests go through it, and the back button cancels through
    // it.
    dataRequest_ = std::make_unique<DataRequest>();
    addSubviews();
    if (auto shadow = shadowView()) view()->bringSubviewToFront(shadow);
    // The token lives in a member, and keyboardWillHide undoes moveViewUp.
    keyboardObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        uikit::kKeyboardWillHideNotification, weakCall(&MobileGetBackPWDViewController::keyboardWillHide));
}

void MobileGetBackPWDViewController::addSubviews() {
    auto root = view();
    const double width = root->bounds().width();
    root->addSubview(TrendsBackgroundView::create({0, 0, width, 387}));
    std::weak_ptr<MobileGetBackPWDViewController> weakSelf = selfAs<MobileGetBackPWDViewController>();
    auto onReturn = weakCall(&MobileGetBackPWDViewController::inputFinish);
    // The caption is sized to its text, then centred across the width with its top at y. For
    // example, a caption 20 high at y 26 gets the centre (width / 2, 36).
    auto centred = [&](const std::string& text, double y) {
        auto label = AccountForm::caption(text, {0, y, 0, 0});
        label->sizeToFit();
        label->setCenter({width / 2, y + label->frame().height() / 2});
        root->addSubview(label);
        return label;
    };

    phoneNumLabel_ = centred("请输入您的手机号", 26);
    mobileField_ = AccountForm::inputField({40, 50, 240, 34}, "TextInput_Icon_Mobile", "请输入您的手机号", kMobileTag,
                                           weakSelf, onReturn);
    mobileField_->textField()->setKeyboardType(uikit::KeyboardType::NumberPad);
    root->addSubview(mobileField_);

    // The button sits 12 below the phone field: 50 + 34 + 12 = 96.
    orderMessageButton = AccountForm::formButton("Order_GetValidateNum", {37, 50 + 34 + 12, 246, 50},
                                                 weakCall(&MobileGetBackPWDViewController::orderMessageButtonClick));
    orderMessageButton->setCountdownImage(uikit::Image::named("Order_ReGetValidateNum"));
    orderMessageButton->setCountdownImageSel(uikit::Image::named("Order_ReGetValidateNum_Sel"));
    orderMessageButton->setCountdownKey(kCountdownKey);
    // It stays off until the phone field has text (shouldChangeCharactersInRange).
    orderMessageButton->setEnabled(false);
    root->addSubview(orderMessageButton);

    valiMsgLabel_ = centred("请输入6位短信验证码", 158);
    valiNumField_ = AccountForm::inputField({40, 182, 240, 34}, "TextInput_Icon_Message", "请输入6位短信验证码",
                                            kCodeTag, weakSelf, onReturn);
    valiNumField_->textField()->setKeyboardType(uikit::KeyboardType::NumberPad);
    valiNumField_->textField()->setReturnKeyType(uikit::ReturnKeyType::Go);
    // The code field is off until a code request is answered (sendCaptchaSuccess).
    valiNumField_->setEnabled(false);
    root->addSubview(valiNumField_);

    pwdLabel_ = centred("请输入新密码", 226);
    newPWDField_ = AccountForm::inputField({40, 250, 240, 34}, "Login_pwdIcon", "请输入新密码", kPasswordTag, weakSelf,
                                           onReturn);
    newPWDField_->textField()->setReturnKeyType(uikit::ReturnKeyType::Go);
    newPWDField_->textField()->setSecureTextEntry(true);
    // The password field is off on the same terms as the code field.
    newPWDField_->setEnabled(false);
    root->addSubview(newPWDField_);

    // The button takes the Confirm image's size and is centred: its x is (width − image width) /
    // 2.
    const uikit::Size confirm = uikit::Image::named("Confirm")->size();
    finishLoginButton_ =
        AccountForm::formButton("Confirm", {(width - confirm.width) / 2, 250 + 34 + 12, confirm.width, confirm.height},
                                weakCall(&MobileGetBackPWDViewController::finishLoginButtonClick));
    finishLoginButton_->setEnabled(false);
    root->addSubview(finishLoginButton_);
}

// ---------------------------------------------------------------------------
// The code

void MobileGetBackPWDViewController::orderMessageButtonClick() {
    // A new request, with its own resends: nothing an earlier screen left counts.
    retryCount = 0;
    // Both later fields are emptied on each new request, including one refused below.
    valiNumField_->textField()->setText("");
    newPWDField_->textField()->setText("");
    const std::string phone = AccountForm::trimmed(mobileField_->textField()->text());
    // Fewer than 11 characters after trimming are refused; for example, a 10-digit number gets the
    // alert.
    if (AccountForm::length(phone) <= 10) {
        AlertErrorObj::alertErrorInfo(std::string("请输入11位手机号码!"));
        return;
    }
    if (!ValidateUtil::isValidateTVMobileNumber(phone)) {
        AlertErrorObj::alertErrorInfo(std::string("输入的不是澄讯手机号!"));
        return;
    }
    // The loading view and the keyboard change come before the send.
    showLoadingView(std::string(kSendingText));
    mobileField_->textField()->resignFirstResponder();
    sendCaptchaRequest();
}

void MobileGetBackPWDViewController::sendCaptchaRequest() {
    // Sent as checked: trimmed.
    base::Value params = base::Value::dict(
        {{"phone", AccountForm::trimmed(mobileField_->textField()->text())}, {"type", "resetPassword"}});
    // Get-code stays off while the request is out. A failure or an answer without "success" turns
    // it back on; after a success it is left to the countdown.
    orderMessageButton->setEnabled(false);
    dataRequest_->sendWithError(selfAs<MobileGetBackPWDViewController>(),
                                ShareConfig::apiBase() + "product/send_code.json#POST#", params,
                                weakCall(&MobileGetBackPWDViewController::sendCaptchaSuccess),
                                weakCall(&MobileGetBackPWDViewController::sendCaptchaError));
}

void MobileGetBackPWDViewController::sendCaptchaSuccess(const base::Value& reply) {
    retryCount = 0;
    hideLoadingView();
    // The fields open on any answer, error replies included.
    valiNumField_->setEnabled(true);
    newPWDField_->setEnabled(true);
    if (reply.has("success")) {
        // An interval that is not a number counts as 0.
        beginCountDown(reply["success"].intValue("actionInterval"));
        return;
    }
    orderMessageButton->setEnabled(true);
    AccountForm::showReplyError(reply);
}

void MobileGetBackPWDViewController::sendCaptchaError(const std::shared_ptr<net::Request>& failed) {
    orderMessageButton->setEnabled(true);
    // A resend disables the button again in sendCaptchaRequest.
    if (retryAfter(failed)) sendCaptchaRequest();
}

// One counter serves whichever request failed; sendAgain decides from it and shows kNoNetworkText.
bool MobileGetBackPWDViewController::retryAfter(const std::shared_ptr<net::Request>& failed) {
    return AccountRetry::sendAgain(*this, retryCount, failed, kNoNetworkText);
}

void MobileGetBackPWDViewController::beginCountDown(int seconds) {
    // The count is set before the countdown begins.
    orderMessageButton->setCountdownNum(seconds);
    orderMessageButton->countdownBegin();
}

void MobileGetBackPWDViewController::endCountDown() {
    // The shared countTime becomes an empty dictionary before the button's countdown stops.
    ShareConfig::getInstance().countTime = base::Value::dict();
    orderMessageButton->countdownEnd();
}

// ---------------------------------------------------------------------------
// The reset

void MobileGetBackPWDViewController::finishLoginButtonClick() {
    retryCount = 0;  // as for the code: a new request, its own resends
    const std::string code = AccountForm::trimmed(valiNumField_->textField()->text());
    const std::string password = AccountForm::trimmed(newPWDField_->textField()->text());
    // The code must be exactly kCodeLength characters after trimming.
    if (AccountForm::length(code) != kCodeLength) {
        AlertErrorObj::alertErrorInfo(std::string("请输入6位短信验证码!"));
        return;
    }
    // The login needs 4 to 20 characters: a shorter password could never be used.
    const size_t length = AccountForm::length(password);
    // For example, 3 characters get the alert. The field refuses edits beyond kPasswordMax, so an
    // over-long password only arrives with surrounding blanks, which trimming removes.
    if (length < kPasswordMin || length > kPasswordMax) {
        AlertErrorObj::alertErrorInfo(std::string("请输入4——20位密码"));
        return;
    }
    showLoadingView(std::string(kSendingText));
    newPWDField_->textField()->resignFirstResponder();
    resetPasswordRequest();
}

void MobileGetBackPWDViewController::resetPasswordRequest() {
    // Sent as checked: the login screen sends the password trimmed too.
    base::Value params = base::Value::dict({{"phone", AccountForm::trimmed(mobileField_->textField()->text())},
                                            {"password", AccountForm::trimmed(newPWDField_->textField()->text())},
                                            {"code", AccountForm::trimmed(valiNumField_->textField()->text())}});
    // The button is off while the reset is out, and a failure or an error reply turns it back on.
    finishLoginButton_->setEnabled(false);
    dataRequest_->sendWithError(selfAs<MobileGetBackPWDViewController>(),
                                ShareConfig::apiBase() + "account/reset/password.json#POST#", params,
                                weakCall(&MobileGetBackPWDViewController::resetPasswordSuccess),
                                weakCall(&MobileGetBackPWDViewController::resetPasswordError));
}

void MobileGetBackPWDViewController::resetPasswordSuccess(const base::Value& reply) {
    retryCount = 0;
    hideLoadingView();
    // The fields keep their text, so the user can correct them and send again.
    if (!reply.has("success")) {
        finishLoginButton_->setEnabled(true);
        AccountForm::showReplyError(reply);
        return;
    }
    auto alert = CueAlertView::alertWithTitle(std::string("提示"), std::string("密码重置成功！"));
    alert->addButtonWithColor("green", nullptr);
    alert->show();
    // The countdown is stopped and its stored state cleared once the password is reset.
    endCountDown();
    // Delayed half a second after the alert is shown.
    scheduled_.after(0.5, weakCall(&MobileGetBackPWDViewController::toLogin));
}

void MobileGetBackPWDViewController::resetPasswordError(const std::shared_ptr<net::Request>& failed) {
    finishLoginButton_->setEnabled(true);
    if (retryAfter(failed)) resetPasswordRequest();
}

void MobileGetBackPWDViewController::toLogin() {
    auto nav = navigationController();
    // The pop to the root happens only with two or more controllers on the stack; otherwise the
    // screen stays.
    if (nav && nav->viewControllers().size() >= 2) nav->popToRootViewControllerAnimated(true);
}

// ---------------------------------------------------------------------------
// Input

void MobileGetBackPWDViewController::inputFinish(uikit::TextField& field) {
    // Return in the phone field asks for a code, in the code field moves on, and in the password
    // field sends the reset.
    switch (field.tag()) {
        case kMobileTag: orderMessageButtonClick(); break;
        case kCodeTag: newPWDField_->textField()->becomeFirstResponder(); break;
        case kPasswordTag: finishLoginButtonClick(); break;
        default: break;
    }
}

void MobileGetBackPWDViewController::clickBackButton(uikit::Button&) {
    // A request on its way is cancelled through dataRequest_ before the pop.
    if (dataRequest_) dataRequest_->cacelRequest();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MobileGetBackPWDViewController::keyboardWillHide(const base::Notification& note) {
    if (isViewLoaded()) AccountForm::moveViewBack(*this, note);
}

void MobileGetBackPWDViewController::touchesBegan(const uikit::Touch&) { view()->endEditing(true); }

bool MobileGetBackPWDViewController::textFieldShouldBeginEditing(uikit::TextField& field) {
    // Only the two lower fields lift the view by 47.5; keyboardWillHide moves it back.
    if (field.tag() == kCodeTag || field.tag() == kPasswordTag) AccountForm::moveViewUp(*this, 47.5);
    return true;
}

bool MobileGetBackPWDViewController::shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                                                   const std::string& replacement) {
    // This is the field's length once the edit is applied, and returning false refuses the edit.
    const size_t newLength = alert_input::lengthAfterChange(field.text(), range, replacement);
    switch (field.tag()) {
        case kMobileTag:
            // Get-code follows whether the phone field would hold any text; edits beyond
            // kMobileMax are refused.
            orderMessageButton->setEnabled(newLength != 0);
            return newLength <= kMobileMax;
        case kCodeTag: return newLength <= kCodeLength;
        case kPasswordTag:
            // Finish turns on at 4 or more characters, and edits beyond kPasswordMax are refused.
            finishLoginButton_->setEnabled(newLength > 3);
            return newLength <= kPasswordMax;
        default: return true;
    }
}

void MobileGetBackPWDViewController::clearButtonTouches() {
    // Both buttons are set again from the fields' text after a clear: get-code needs a phone
    // number, and finish needs a code or a password.
    orderMessageButton->setEnabled(!mobileField_->textField()->text().empty());
    finishLoginButton_->setEnabled(!valiNumField_->textField()->text().empty() ||
                                   !newPWDField_->textField()->text().empty());
}
