/*
 * Sends the password-reset request. A tap or the return key resets the retry count and calls
 * getBackPWDToAction, which checks the stored next-action time, trims and validates the address,
 * shows the loading view and posts the address through dataRequest_. Any reply clears the count
 * and hides the loading view. A reply with "success" stores a numeric nextActionTime, archived, in
 * the user defaults, shows the alert and schedules toLogin; any other reply shows its error and
 * enables the button again. A transfer failure goes to AccountRetry::sendAgain, which decides
 * whether the whole check-and-send runs again.
 */
#include "account/GetBackPWDViewController.h"

#include <cmath>

#include "account/AccountRetry.h"
#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "core/ValidateUtil.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/AlertInputRules.h"
#include "ui/CueAlertView.h"
#include "ui/KRMUIButton.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"

// Static, so the count is shared by every instance of the screen; each tap and each reply sets it
// back to 0.
unsigned GetBackPWDViewController::retryCount = 0;

namespace {

// A time is a number; anything else (text, a dictionary, nothing) holds none.
std::optional<long long> timeIn(const base::Value& value) {
    // An integer is returned as it is; a finite double is rounded to the nearest, so 1500.6
    // becomes 1501, and NaN or infinity yield nullopt instead of reaching llround.
    if (value.isInt()) return value.longLongValue();
    if (value.isDouble() && std::isfinite(value.doubleValue())) return std::llround(value.doubleValue());
    return std::nullopt;
}

}  // namespace

GetBackPWDViewController::~GetBackPWDViewController() = default;

std::optional<long long> GetBackPWDViewController::nextActionTime() {
    const base::Value stored = base::UserDefaults::standard().objectForKey(kNextTimeKey);
    // Only data, as requestSuccess archives it, is read; a value of any other kind under the key
    // yields nullopt.
    if (!stored.isData()) return std::nullopt;
    return timeIn(base::KeyedArchive::unarchive(stored.dataValue()));
}

void GetBackPWDViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    AccountForm::setTitleImage(*this, "Title_EmailGetPWD");
    // Created before addSubviews, so the request object exists before the button or return key can
    // send.
    dataRequest_ = std::make_unique<DataRequest>();
    addSubviews();
    if (auto shadow = shadowView()) view()->bringSubviewToFront(shadow);
}

void GetBackPWDViewController::addSubviews() {
    auto root = view();
    root->addSubview(TrendsBackgroundView::create({0, 0, root->bounds().width(), 200}));
    root->addSubview(AccountForm::caption("请输入您的注册邮箱:", {40, 22, 240, 20}));

    const uikit::Rect line{40, 46, 240, 34};
    auto inputBack = std::make_shared<uikit::ImageView>(uikit::Image::named("Login_InputBack"));
    inputBack->setFrame(line);
    auto icon = std::make_shared<uikit::ImageView>(uikit::Image::named("Login_mailIcon"));
    icon->setFrame({5, (line.height() - 25) / 2, 25, 25});
    inputBack->addSubview(icon);
    root->addSubview(inputBack);

    // The field gets the screen as a weak delegate; the return key and the button both run
    // getBackPWDButtonTapped, so either one starts a fresh request with the retry count at 0.
    std::weak_ptr<GetBackPWDViewController> weakSelf = selfAs<GetBackPWDViewController>();
    auto send = weakCall(&GetBackPWDViewController::getBackPWDButtonTapped);
    mailInput_ = AccountForm::inputField(line, "Login_mailIcon", "请输入您的注册邮箱", kMailTag, weakSelf,
                                         [send](uikit::TextField&) { send(); });
    mailInput_->textField()->setKeyboardType(uikit::KeyboardType::EmailAddress);
    mailInput_->textField()->setReturnKeyType(uikit::ReturnKeyType::Go);
    root->addSubview(mailInput_);

    getBackPWDButton_ = AccountForm::formButton("Login_GetBackPWD", {37, line.maxY() + 26, 246, 50},
                                                weakCall(&GetBackPWDViewController::getBackPWDButtonTapped));
    getBackPWDButton_->setTag(kSendButtonTag);
    // Off until the field holds more than three characters, as shouldChangeCharactersInRange
    // decides.
    getBackPWDButton_->setEnabled(false);
    root->addSubview(getBackPWDButton_);
}

void GetBackPWDViewController::refuse(const std::string& message) {
    // A resend after a failed transfer comes here with the loading view up.
    hideLoadingView();
    AlertErrorObj::alertErrorInfo(message);
}

void GetBackPWDViewController::getBackPWDButtonTapped() {
    // A new request, with its own resends: nothing an earlier screen left counts.
    retryCount = 0;
    getBackPWDToAction();
}

void GetBackPWDViewController::getBackPWDToAction() {
    mailInput_->textField()->resignFirstResponder();
    const auto next = nextActionTime();
    // Wall time in seconds scaled to milliseconds to match the stored value; a time equal to the
    // stored one is allowed, only an earlier one is refused.
    const double now = base::RunLoop::main().wallNow() * 1000;
    if (next && now < static_cast<double>(*next)) {
        refuse(kTooSoonText);
        return;
    }
    // Trimmed first, so an address of only spaces is refused as empty rather than as badly formed.
    const std::string address = AccountForm::trimmed(mailInput_->textField()->text());
    if (address.empty()) {
        refuse("邮箱不能为空!");
        return;
    }
    if (!ValidateUtil::isValidateEmail(address)) {
        refuse("您输入的邮箱格式不正确!");
        return;
    }
    showLoadingView();
    dataRequest_->sendWithError(selfAs<GetBackPWDViewController>(),
                                ShareConfig::apiBase() + "account/forgot/password.json#POST#",
                                base::Value::dict({{"email", address}}),
                                weakCall(&GetBackPWDViewController::requestSuccess),
                                weakCall(&GetBackPWDViewController::requestError));
    // The button stays off while the request is out; requestSuccess enables it only for an error
    // reply, requestError on every failure.
    getBackPWDButton_->setEnabled(false);
}

void GetBackPWDViewController::requestSuccess(const base::Value& reply) {
    // Any reply ends the run of failures: the next one starts with all its resends.
    retryCount = 0;
    hideLoadingView();
    // A reply without a "success" key is a refusal by the service; the user may try again at once.
    if (!reply.has("success")) {
        AccountForm::showReplyError(reply);
        getBackPWDButton_->setEnabled(true);
        return;
    }
    // Only a numeric nextActionTime is written; without one, a time stored earlier stays in force.
    if (auto next = timeIn(reply["success"]["nextActionTime"])) {
        auto& defaults = base::UserDefaults::standard();
        defaults.setData(kNextTimeKey, base::KeyedArchive::archive(base::Value(*next)));
        defaults.synchronize();
    }
    auto alert = CueAlertView::alertWithTitle(std::string("提示"), std::string("密码重置邮件已发送到您的邮箱。"));
    alert->addButtonWithColor("green", nullptr);
    alert->show();
    // Half a second after the alert is shown, toLogin pops the stack to its root.
    scheduled_.after(0.5, weakCall(&GetBackPWDViewController::toLogin));
}

void GetBackPWDViewController::requestError(const std::shared_ptr<net::Request>& failed) {
    // Enabled first, so the button works again whether or not sendAgain retries; a retry that
    // sends disables it again.
    getBackPWDButton_->setEnabled(true);
    // The wait and the address are checked again.
    if (AccountRetry::sendAgain(*this, retryCount, failed, kNoNetworkText)) getBackPWDToAction();
}

void GetBackPWDViewController::toLogin() {
    auto nav = navigationController();
    // Pops only when this screen sits above at least one other; as the only controller there is
    // nothing to pop to.
    if (nav && nav->viewControllers().size() >= 2) nav->popToRootViewControllerAnimated(true);
}

void GetBackPWDViewController::clickBackButton(uikit::Button&) {
    // The request in flight is cancelled before the screen leaves the stack.
    if (dataRequest_) dataRequest_->cacelRequest();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void GetBackPWDViewController::touchesBegan(const uikit::Touch&) { view()->endEditing(true); }

bool GetBackPWDViewController::shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                                             const std::string& replacement) {
    // The length the text will have after this edit: 3 keeps the button off, 4 turns it on; the
    // edit itself is always accepted.
    getBackPWDButton_->setEnabled(alert_input::lengthAfterChange(field.text(), range, replacement) > 3);
    return true;
}

// The clear button empties the field, so the button goes off just as it would at length 0.
void GetBackPWDViewController::clearButtonTouches() { getBackPWDButton_->setEnabled(false); }
