/*
 * Runs the login form and the request chain behind it. submitForm checks reachability and the
 * trimmed fields, then sends the login. requestSuccess stores a usable reply and moves on to
 * bindApnsToken, whose success and failure both end in loginSuccess and toNextView. requestError
 * resends through submitForm, counting in the static retryCount. The static helpers at the top
 * hold the request strings, parameters and reply checks, and use no screen state. The login button
 * follows the password length as it is typed and is disabled while a request is in flight.
 */
#include "account/LoginViewController.h"

#include <algorithm>

#include "Logging/TraceLog.h"
#include "account/AccountForm.h"
#include "account/MobileGetBackPWDViewController.h"
#include "base/TokenCheck.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "core/ValidateUtil.h"
#include "sdk/WeChatClient.h"
#include "ui/AlertErrorObj.h"
#include "ui/AlertInputRules.h"
#include "ui/CueAlertView.h"
#include "ui/KRMUIButton.h"
#include "ui/TrendsBackgroundView.h"
#include "net/Request.h"
#include "uikit/Keyboard.h"
#include "uikit/NavigationController.h"

namespace {
// User-defaults key of the stored push token; an empty value means no bind request is made.
constexpr const char* kPushDeviceToken = "PUSH_DEVICE_TOKEN";
}  // namespace

// Shared by every login screen: a login started on one screen resets the count of another.
unsigned LoginViewController::retryCount = 0;

LoginViewController::~LoginViewController() = default;

// ---------------------------------------------------------------------------
// What a login does

std::string LoginViewController::loginSpec() { return ShareConfig::apiBase() + "account/login.json#POST#TOKEN"; }

std::string LoginViewController::bindSpec() {
    // The TOKEN marker is appended only when a login already exists; otherwise the spec ends after
    // POST#.
    return ShareConfig::apiBase() + "apns/bind.json#POST#" + (DataRequest::isLogin() ? "TOKEN" : "");
}

// Values are trimmed before both the checks and the send, so a field holding only spaces counts as
// empty.
base::Value LoginViewController::loginParams(const std::string& userName, const std::string& password) {
    return base::Value::dict(
        {{"username", AccountForm::trimmed(userName)}, {"password", AccountForm::trimmed(password)}});
}

namespace {
// A token is sent back in every call and kept in the credential store: only
// printable ASCII of a sane length is taken.
bool isSaneToken(const std::string& token) { return base::isSaneToken(token, ShareConfig::maxTokenBytes()); }
}  // namespace

// Example: {"success":{"access_token":"abc"}} is usable. A refresh_token that is missing, not a
// string or empty still passes. A refresh_token that fails the token check rejects the whole
// reply.
bool LoginViewController::isUsableLogin(const base::Value& reply) {
    const base::Value success = reply["success"];
    if (!success.isDict() || !success["access_token"].isString() || !isSaneToken(success.stringValue("access_token")))
        return false;
    // A refresh token, when one comes, is stored beside it.
    const base::Value refresh = success["refresh_token"];
    return !refresh.isString() || refresh.stringRef().empty() || isSaneToken(refresh.stringRef());
}

void LoginViewController::storeLogin(const base::Value& success) {
    // The cache is emptied before the new login is stored, so no reply fetched under the earlier
    // login is served afterwards.
    ShareMemCache::getInstance().clearCacheData();
    UserAccountInfo::getInstance()->storeDataWithLoginDict(success);
}

std::optional<base::Value> LoginViewController::bindParams() {
    const std::string token = base::UserDefaults::standard().stringForKey(kPushDeviceToken);
    // With no stored push token, bindApnsToken skips the bind and finishes the login directly.
    if (token.empty()) return std::nullopt;
    return base::Value::dict({{"device_token", token}});
}

// ---------------------------------------------------------------------------
// The screen

void LoginViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    AccountForm::setTitleImage(*this, "Title_AccountInfoSet");
    auto background = TrendsBackgroundView::create({0, 0, view()->bounds().width(), 335});
    view()->addSubview(background);
    dataRequest_ = std::make_unique<DataRequest>();
    addSubviews();
    if (auto shadow = shadowView()) view()->bringSubviewToFront(shadow);
}

void LoginViewController::addSubviews() {
    auto root = view();
    std::weak_ptr<LoginViewController> weakSelf = selfAs<LoginViewController>();
    auto onReturn = weakCall(&LoginViewController::inputFinish);

    root->addSubview(AccountForm::caption("登录名:", {40, 22, 240, 20}));
    mailInput_ = AccountForm::inputField({40, 46, 240, 34}, "Login_mailIcon", "请输入澄讯手机号", kUserNameTag,
                                         weakSelf, onReturn);
    mailInput_->textField()->setKeyboardType(uikit::KeyboardType::NumberPad);
    // The name field is prefilled with the stored phone, but only when it is a non-empty string.
    const base::Value user = UserAccountInfo::getInstance()->userInfo;
    if (user["phone"].isString() && !user.stringValue("phone").empty())
        mailInput_->textField()->setText(user.stringValue("phone"));
    root->addSubview(mailInput_);

    root->addSubview(AccountForm::caption("密码:", {40, 92, 240, 20}));
    pwdInput_ = AccountForm::inputField({40, 116, 240, 34}, "Login_pwdIcon", "请输入您的登录密码", kPasswordTag,
                                        weakSelf, onReturn);
    pwdInput_->textField()->setReturnKeyType(uikit::ReturnKeyType::Go);
    pwdInput_->textField()->setSecureTextEntry(true);
    root->addSubview(pwdInput_);

    loginButton_ = AccountForm::formButton("Login_LoginButton", {37, 176, 246, 50},
                                           weakCall(&LoginViewController::submitFormToAction));
    // Disabled until the password grows past 3 characters, as checked in
    // shouldChangeCharactersInRange.
    loginButton_->setEnabled(false);
    root->addSubview(loginButton_);
    forgetButton_ = AccountForm::formButton("Login_forgetPwd", {37, 176 + 50 + 35, 246, 50},
                                            weakCall(&LoginViewController::forgetPWDToAction));
    root->addSubview(forgetButton_);

    TraceLog::log().logWithFormat("用户ID:%lld", user.longLongValue("uid"));
    // The observer token is kept for the screen's lifetime; keyboardWillHide moves the view back
    // down.
    keyboardObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        uikit::kKeyboardWillHideNotification, weakCall(&LoginViewController::keyboardWillHide));
}

// A tap on the button or the return key: a new login, with its own resends.
void LoginViewController::submitFormToAction() {
    // Zeroed so that resends left over from an earlier attempt do not shorten this one.
    retryCount = 0;
    submitForm();
}

bool LoginViewController::submitForm() {
    mailInput_->textField()->resignFirstResponder();
    pwdInput_->textField()->resignFirstResponder();
    // Refuses only when the network type is not WIFI and the network is also unreachable.
    if (DataRequest::NetworkType() != "WIFI" && !DataRequest::isReachable()) {
        auto alert = CueAlertView::alertWithTitle(std::string("提示"), std::string("哎呀,网络无连接,无法操作."));
        alert->addButtonWithColor("green", nullptr);
        alert->show();
        return false;
    }
    const base::Value params = loginParams(mailInput_->textField()->text(), pwdInput_->textField()->text());
    const std::string userName = params.stringValue("username");
    const std::string password = params.stringValue("password");
    std::string message;
    // The checks run in order (empty name, empty password, then the format of both), and the first
    // failure is the one shown.
    if (userName.empty())
        message = "登录名不能为空!";
    else if (password.empty())
        message = "密码不能为空!";
    else if (!ValidateUtil::isValidateMobileNumber(userName) || !ValidateUtil::isValidateFullChineseChar(password))
        message = "请输入澄讯手机号!";
    if (!message.empty()) {
        AlertErrorObj::alertErrorInfo(message);
        return false;
    }
    // The loading view stays up until the reply is refused, the retries run out, or the bind
    // finishes in loginSuccess.
    showLoadingView();
    dataRequest_->sendWithError(selfAs<LoginViewController>(), loginSpec(), params,
                                weakCall(&LoginViewController::requestSuccess),
                                weakCall(&LoginViewController::requestError));
    // Disabled so no second login starts while one is in flight; requestSuccess re-enables it for
    // an unusable reply, and requestError re-enables it on failure.
    loginButton_->setEnabled(false);
    return true;
}

void LoginViewController::requestSuccess(const base::Value& reply) {
    retryCount = 0;
    // A reply that carries no token is no login, whatever else it holds.
    if (isUsableLogin(reply)) {
        storeLogin(reply["success"]);
        // Loading stays shown through the bind request.
        bindApnsToken();
        return;
    }
    hideLoadingView();
    AccountForm::showReplyError(reply);
    loginButton_->setEnabled(true);
}

void LoginViewController::requestError(const std::shared_ptr<net::Request>&) {
    loginButton_->setEnabled(true);
    // Example: the first failure sees 0 and resends with the count at 1. The second and third
    // failures resend as well. The fourth failure sees 3, which exceeds 2, so it alerts instead:
    // at most three resends.
    if (retryCount > 2) {
        hideLoadingView();
        retryCount = 0;
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    ++retryCount;
    // The resend calls submitForm directly rather than submitFormToAction, so the count carries
    // over.
    if (!submitForm()) {
        // The resend was refused (the network is gone, or the form changed):
        // nothing is in flight any more, so the screen leaves its sending state.
        hideLoadingView();
        retryCount = 0;
    }
}

void LoginViewController::bindApnsToken() {
    auto params = bindParams();
    if (!params) {
        loginSuccess();
        return;
    }
    dataRequest_->sendWithError(selfAs<LoginViewController>(), bindSpec(), *params,
                                weakCall(&LoginViewController::requestBindApnsSuccess),
                                weakCall(&LoginViewController::requestBindApnsError));
}

void LoginViewController::requestBindApnsSuccess(const base::Value&) {
    // A bind that succeeds posts the More-menu refresh here and again in loginSuccess.
    retryCount = 0;
    base::NotificationCenter::defaultCenter().post(UserAccountInfo::kRefreshMoreViewNotification);
    loginSuccess();
}

// A failed bind does not hold up the login.
void LoginViewController::requestBindApnsError(const std::shared_ptr<net::Request>&) { loginSuccess(); }

void LoginViewController::loginSuccess() {
    base::NotificationCenter::defaultCenter().post(UserAccountInfo::kRefreshMoreViewNotification);
    hideLoadingView();
    toNextView();
}

void LoginViewController::toNextView() {
    // Types 2, 3 and 4 close the presentation; every other type schedules the pop in toLogout.
    if (backType_ == 2 || backType_ == 3 || backType_ == 4) {
        dismissModalViewControllerAnimated(true);
        return;
    }
    scheduled_.after(0.5, weakCall(&LoginViewController::toLogout));
}

void LoginViewController::toLogout() {
    auto nav = navigationController();
    // With fewer than two screens on the stack there is no second screen to return to.
    if (!nav || nav->viewControllers().size() < 2) return;
    nav->popToViewController(nav->viewControllers()[1], true);
}

void LoginViewController::forgetPWDToAction() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<MobileGetBackPWDViewController>(), true);
    // Setting the texts tells nobody: the login button keeps its state.
    mailInput_->textField()->setText("");
    pwdInput_->textField()->setText("");
}

void LoginViewController::clickBackButton(uikit::Button&) {
    // Read before the cancel, so it reflects whether a request was still running.
    const bool sending = dataRequest_ && dataRequest_->req() && !dataRequest_->req()->isFinished();
    if (dataRequest_) dataRequest_->cacelRequest();
    if (sending) {
        // No reply will end the sending state of a screen that stays.
        hideLoadingView();
        loginButton_->setEnabled(true);
    }
    // Types 1 and above 4 do nothing on Back.
    switch (backType_) {
        case 0:
            if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
            break;
        case 2:
        case 3: dismissModalViewControllerAnimated(true); break;
        case 4: sdk::WeChatClient::shared().sendShowMessageResponse(); break;
        default: break;
    }
}

void LoginViewController::inputFinish(uikit::TextField& field) {
    // Return on the password field submits a new login; return on the name field moves focus to
    // the password.
    if (field.tag() == kPasswordTag)
        submitFormToAction();
    else if (field.tag() == kUserNameTag)
        pwdInput_->textField()->becomeFirstResponder();
}

void LoginViewController::keyboardWillHide(const base::Notification& note) {
    // Ignored while the view is not loaded.
    if (isViewLoaded()) AccountForm::moveViewBack(*this, note);
}

void LoginViewController::touchesBegan(const uikit::Touch&) { view()->endEditing(true); }

bool LoginViewController::textFieldShouldBeginEditing(uikit::TextField& field) {
    // The view is lifted 187 points when the password field starts editing; keyboardWillHide moves
    // it back.
    if (field.tag() == kPasswordTag) AccountForm::moveViewUp(*this, 187);
    return true;
}

bool LoginViewController::shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                                        const std::string& replacement) {
    // Example: with the text "abc", inserting "d" gives 4, so the button is enabled; any edit that
    // would pass 20 is refused.
    const size_t newLength = alert_input::lengthAfterChange(field.text(), range, replacement);
    if (field.tag() == kPasswordTag) {
        loginButton_->setEnabled(newLength > 3);
        return newLength <= kPasswordMax;
    }
    // The name is capped at 11 characters.
    if (field.tag() == kUserNameTag) return newLength <= kUserNameMax;
    return true;
}
