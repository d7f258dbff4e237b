/*
 * Binds a site e-mail account to the logged-in mobile account: the screen collects the address and
 * password and sends them as a write to kBindPath, with the login's token when there is one. A tap
 * on confirm resets the shared resend count, and confirmButtonClick checks the trimmed address and
 * then sends. Each answer goes first to the static bindingAnswered, which stores a usable binding
 * and tells the outcome even after the screen has gone, and only then to bindRequestSuccess if
 * this screen still holds that same write. Transport failures go to bindRequestError through
 * AccountRetry, and a resend repeats the whole confirm path. Except for status 2, the screen pops
 * itself half a second after an answer.
 */
#include "account/MergeEmailAccountViewController.h"

#include "Logging/TraceLog.h"
#include "account/AccountRetry.h"
#include "account/LoginViewController.h"
#include "account/LogoutViewController.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "core/ValidateUtil.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/AlertInputRules.h"
#include "ui/CueAlertView.h"
#include "ui/KRMUIButton.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Keyboard.h"
#include "uikit/NavigationController.h"

// Shared by every instance of the screen. It is reset by each tap and each answer, and read at
// send time so that a resend keeps counting from where the binding was.
int MergeEmailAccountViewController::retryCount = 0;

MergeEmailAccountViewController::~MergeEmailAccountViewController() = default;

void MergeEmailAccountViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    AccountForm::setTitleImage(*this, "Title_BindKorami");
    addSubviews();
    // The shadow is raised only after the controls are added, so it stays on top of them.
    if (auto shadow = shadowView()) view()->bringSubviewToFront(shadow);
    // A binding an earlier visit left on its way: its answer decides (and is
    // told), not a second binding.
    if (bindingWait_.waitFor(kBindPath, [this] {
            // When that earlier binding ends, the loading view goes. If the record is no longer
            // type 1, for example because the binding made it type 3, nothing is left to bind and
            // the screen pops.
            hideLoadingView();
            if (UserAccountInfo::getInstance()->getUserType() != 1) leave();
        }))
        showLoadingView();
}

void MergeEmailAccountViewController::addSubviews() {
    auto root = view();
    // The background is 230 high, which covers the confirm button: it ends at 160 + 50 = 210.
    root->addSubview(TrendsBackgroundView::create({0, 0, root->bounds().width(), 230}));
    std::weak_ptr<MergeEmailAccountViewController> weakSelf = selfAs<MergeEmailAccountViewController>();
    // Both fields share one return handler, and inputFinish tells them apart by tag.
    auto onReturn = weakCall(&MergeEmailAccountViewController::inputFinish);

    root->addSubview(AccountForm::caption("澜声坊站点账号:", {40, 22, 240, 20}));
    emailField_ = AccountForm::inputField({40, 46, 240, 34}, "Login_mailIcon", "请输入用于绑定的账号邮箱", kEmailTag,
                                          weakSelf, onReturn);
    emailField_->textField()->setKeyboardType(uikit::KeyboardType::EmailAddress);
    emailField_->textField()->setReturnKeyType(uikit::ReturnKeyType::Next);
    root->addSubview(emailField_);

    root->addSubview(AccountForm::caption("登录密码:", {40, 92, 240, 20}));
    loginPWDField_ = AccountForm::inputField({40, 116, 240, 34}, "Login_pwdIcon", "请输入用于绑定的账号密码",
                                             kPasswordTag, weakSelf, onReturn);
    loginPWDField_->textField()->setReturnKeyType(uikit::ReturnKeyType::Go);
    loginPWDField_->textField()->setSecureTextEntry(true);
    root->addSubview(loginPWDField_);

    // Confirm sits 10 below the password field's bottom: 116 + 34 + 10 = 160.
    const uikit::Rect confirm{37, 116 + 34 + 10, 246, 50};
    confirmButton =
        AccountForm::formButton("Confirm", confirm, weakCall(&MergeEmailAccountViewController::confirmButtonTapped));
    // It stays off until the password would hold 4 or more characters
    // (shouldChangeCharactersInRange).
    confirmButton->setEnabled(false);
    root->addSubview(confirmButton);

    noteLabel_ = std::make_shared<uikit::Label>(uikit::Rect{confirm.x() + 14, confirm.y() + 80, 260, 150});
    noteLabel_->setBackgroundColor(uikit::Color::clearColor());
    noteLabel_->setFont(uikit::Font::systemFont(12));
    noteLabel_->setTextColor(uikit::Color::grayColor());
    noteLabel_->setNumberOfLines(0);
    noteLabel_->setText(
        "假如您已有澜声坊邮箱帐号,您可以在这里\n"
        "绑定澜声坊账号。绑定后手机账号的数据\n"
        "将和澜声坊账号合并,请使用澜声坊账号密\n"
        "码登录。\n");
    root->addSubview(noteLabel_);

    // The token is kept in a member, and keyboardWillHide moves the view back.
    keyboardObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        uikit::kKeyboardWillHideNotification, weakCall(&MergeEmailAccountViewController::keyboardWillHide));
}

void MergeEmailAccountViewController::confirmButtonTapped() {
    // A new binding, with its own resends: nothing an earlier screen left counts.
    retryCount = 0;
    confirmButtonClick();
}

void MergeEmailAccountViewController::confirmButtonClick() {
    // Both fields give up the keyboard before the alert or the loading view appears.
    emailField_->textField()->resignFirstResponder();
    loginPWDField_->textField()->resignFirstResponder();
    const std::string typed = emailField_->textField()->text();
    const std::string address = AccountForm::trimmed(typed);
    // The test uses the trimmed address, but the message is chosen from the raw text. For example,
    // "   " trims to empty yet gets the format message, not the empty one.
    if (address.empty() || !ValidateUtil::isValidateEmail(address)) {
        // A resend after a failed transfer comes here with the loading view up.
        hideLoadingView();
        AlertErrorObj::alertErrorInfo(std::string(typed.empty() ? "邮箱不能为空!" : "您输入的邮箱格式不正确!"));
        return;
    }
    // Confirm is turned off after the send. It comes back on after a failed transfer or an answer
    // without "success", or when the password is edited.
    showLoadingView();
    bindEmailPhoneRequest();
    confirmButton->setEnabled(false);
}

void MergeEmailAccountViewController::bindEmailPhoneRequest() {
    auto info = UserAccountInfo::getInstance();
    // The address goes as typed, blanks included: the check above only trimmed it to test it.
    base::Value params = base::Value::dict({{"email", emailField_->textField()->text()},
                                            {"password", loginPWDField_->textField()->text()},
                                            {"productId", info->productId}});
    if (info->access_token) params.set("access_token", *info->access_token);
    std::weak_ptr<MergeEmailAccountViewController> weak = selfAs<MergeEmailAccountViewController>();
    const int resentBefore = retryCount;  // this binding's resends by the screen so far
    bind_ = WriteRequest::send(
        {kBindPath}, ShareConfig::apiBase() + kBindPath + "#POST#TOKEN", params,
        [weak](WriteRequest& write, const base::Value& reply) {
            // bindingAnswered runs whether or not the screen still exists, so the record is stored
            // and the outcome shown even after leaving.
            bindingAnswered(reply, write.sameLogin());
            auto self = weak.lock();
            // Only the write this screen last sent reaches the screen's part. bind_ is cleared
            // first, so binding() reports nothing on its way.
            if (self && self->bind_.get() == &write) {
                self->bind_.reset();
                self->bindRequestSuccess(reply);
            }
        },
        AccountRetry::outlivingScreen(weak, &MergeEmailAccountViewController::bind_,
                                      &MergeEmailAccountViewController::bindRequestError, resentBefore, kNoNetworkText));
}

// Static, so an answer that comes after the screen has gone can still be shown.
void MergeEmailAccountViewController::tell(const std::string& message) {
    auto alert = CueAlertView::alertWithTitle(std::string("提示"), message);
    alert->addButtonWithColor("green", nullptr);
    alert->show();
}

int MergeEmailAccountViewController::bindingAnswered(const base::Value& reply, bool sameLogin) {
    // A reply without "success" is a server error: it is shown, nothing is stored, and the result
    // is -1.
    if (!reply.has("success")) {
        AccountForm::showReplyError(reply);
        return -1;
    }
    // A binding of a former login: nothing of it goes into the login there is now.
    if (!sameLogin) return 0;
    const base::Value success = reply["success"];
    int status = success.intValue("bindResultStatus");
    // A binding without a token to log in with, or without the merged user, is
    // no binding: storing it would log the user out without a word, or empty
    // the account's rows for good. The record stays as it was.
    const base::Value user = success["user"];
    // For example, status 1 with a uid of 0 becomes 0: the record is left alone and the failure
    // text is shown.
    if (status == 1 && (!LoginViewController::isUsableLogin(reply) || !user.isDict() || user.longLongValue("uid") < 1))
        status = 0;
    if (status == 1) {
        auto info = UserAccountInfo::getInstance();
        // The dictionary is stored and type 3 set before the post, so the account page lays itself
        // out from the new record.
        info->storeDataWithLoginDict(success);
        info->storeUserType(3);
        base::NotificationCenter::defaultCenter().post(LogoutViewController::kRefreshNotification);
        tell(kBoundText);
        return 1;
    }
    // Status 2 means the address is already merged with another mobile account; it is only told.
    if (status == 2) {
        tell(kMergedText);
        return 2;
    }
    // Every other status ends here, including a status 1 turned down above.
    tell(kFailedText);
    return 0;
}

void MergeEmailAccountViewController::bindRequestSuccess(const base::Value& reply) {
    retryCount = 0;
    hideLoadingView();
    if (!reply.has("success")) {
        // bindingAnswered has already shown the error; the button comes back on so the user can
        // try again.
        confirmButton->setEnabled(true);
        return;
    }
    // Status 2: the screen stays; the confirm button waits for the password to be edited again.
    const base::Value success = reply["success"];
    if (success.intValue("bindResultStatus") == 2) return;
    // Statuses 1 and 0 both leave the screen.
    scheduled_.after(0.5, weakCall(&MergeEmailAccountViewController::toLogin));
}

void MergeEmailAccountViewController::bindRequestError(const std::shared_ptr<net::Request>& failed) {
    // The button is turned on before the retry decision, so it is usable whether or not a resend
    // follows.
    confirmButton->setEnabled(true);
    AccountRetry::logFailure(failed);
    // The address is tested again.
    if (AccountRetry::sendAgain(*this, retryCount, failed, kNoNetworkText)) confirmButtonClick();
}

void MergeEmailAccountViewController::toLogin() { leave(); }

void MergeEmailAccountViewController::clickBackButton(uikit::Button&) { leave(); }

void MergeEmailAccountViewController::leave() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Return in the address field moves to the password field. Return in the password field counts as
// a new tap, with the count reset.
void MergeEmailAccountViewController::inputFinish(uikit::TextField& field) {
    if (field.tag() == kEmailTag)
        loginPWDField_->textField()->becomeFirstResponder();
    else if (field.tag() == kPasswordTag)
        confirmButtonTapped();
}

void MergeEmailAccountViewController::keyboardWillHide(const base::Notification& note) {
    // Guarded by isViewLoaded, since the notification can arrive while the view is not loaded.
    if (isViewLoaded()) AccountForm::moveViewBack(*this, note);
}

void MergeEmailAccountViewController::touchesBegan(const uikit::Touch&) { view()->endEditing(true); }

bool MergeEmailAccountViewController::shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                                                    const std::string& replacement) {
    // Only the password field toggles the button. Typing a 4th character turns it on, and deleting
    // back to 3 turns it off. No edit is refused.
    if (field.tag() == kPasswordTag)
        confirmButton->setEnabled(alert_input::lengthAfterChange(field.text(), range, replacement) > 3);
    return true;
}

// A clear button, in either field, turns confirm off.
void MergeEmailAccountViewController::clearButtonTouches() { confirmButton->setEnabled(false); }
