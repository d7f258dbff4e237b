/*
 * Shows the account page of a logged-in user and runs the logout. loginStateJudge builds all the
 * views inside one content view, with a layout chosen by user type, and refreshView rebuilds it
 * whenever kRefreshNotification arrives. The logout is a WriteRequest kept in logout_. Its reply
 * first goes through logoutAnswered, which makes the device forget the login, and then to
 * requestSuccess if this page still owns that request; failures go through AccountRetry and
 * requestError. Whenever the More-menu refresh finds no login, the page removes itself on the next
 * turn.
 */
#include "account/LogoutViewController.h"

#include "Logging/TraceLog.h"
#include "account/AccountRetry.h"
#include "account/BadgeUtil.h"
#include "account/ChangePWDViewController.h"
#include "account/MergeEmailAccountViewController.h"
#include "base/Analytics.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/KRMUIAlertView.h"
#include "ui/KRMUIButton.h"
#include "ui/RimCustomTabBar.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"

// Shared by every account page, like the login screen's count.
unsigned LogoutViewController::retryCount = 0;

namespace {

constexpr double kButtonX = 38;
constexpr double kButtonWidth = 246;
constexpr double kButtonHeight = 50;
// The nickname's label on the "Login_LoginInfoBack" picture.
constexpr double kInfoBackY = 36;
// Example: 36 + (47 - 20) / 2 = 49.5, which centres a 20-point label in the 47-point picture.
constexpr double kInfoLabelY = kInfoBackY + (47 - 20) / 2.0;

// Texts of the user dictionary; any other value shows as an empty row.
std::string textOf(const base::Value& user, const char* key) {
    const base::Value v = user[key];
    return v.isString() ? v.stringValue() : std::string();
}

// The label is sized to its text; shadowDown sets the vertical shadow offset.
std::shared_ptr<uikit::Label> rowLabel(const std::string& text, const uikit::Color& colour, double shadowDown) {
    auto label = std::make_shared<uikit::Label>(uikit::Rect{0, 0, 0, 0});
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setFont(uikit::Font::systemFont(12));
    label->setTextColor(colour);
    label->setShadowColor(uikit::Color::blackColor());
    label->setShadowOffset({0, shadowDown});
    label->setText(text);
    label->sizeToFit();
    return label;
}

const uikit::Color& grey() {
    static const uikit::Color c = uikit::Color::rgb255(117, 117, 117);
    return c;
}

const uikit::Color& green() {
    static const uikit::Color c = uikit::Color::rgb255(112, 144, 31);
    return c;
}

}  // namespace

LogoutViewController::~LogoutViewController() = default;

void LogoutViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    // Both observers capture a weak pointer, so a notification that arrives after the page is gone
    // does nothing.
    refreshObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        kRefreshNotification, [weak = std::weak_ptr<LogoutViewController>(selfAs<LogoutViewController>())](
                                  const base::Notification&) {
            if (auto self = weak.lock()) self->refreshView();
        });
    // The page is never shown for nobody: whatever ended the login (a logout
    // elsewhere, the service answering that it has ended), the page leaves.
    // On the next turn, so that a logout of the page's own (or one it waits
    // for) first leaves for the home tab.
    logoutObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        UserAccountInfo::kRefreshMoreViewNotification,
        [weak = std::weak_ptr<LogoutViewController>(selfAs<LogoutViewController>())](const base::Notification&) {
            auto self = weak.lock();
            // The login is checked when the notification is posted and again on the next turn, so
            // a login restored in between keeps the page.
            if (!self || DataRequest::isLogin()) return;
            self->scheduled_.after(0, [weak] {
                if (auto page = weak.lock(); page && !DataRequest::isLogin()) page->leaveForNobody();
            });
        });
    AccountForm::setTitleImage(*this, "Title_accountManager");
    loginStateJudge();
}

void LogoutViewController::viewWillAppear(bool animated) {
    DetailBaseViewController::viewWillAppear(animated);
    BadgeUtil::hideAllTabBarBadge();
    base::Analytics::shared().beginLogPageView(kAnalyticsPage);
    // A logout an earlier visit left on its way: its answer decides, not a second logout.
    if (!logout_ && logoutWait_.waitFor(kLogoutPath, [this] {
            hideLoadingView();
            if (!DataRequest::isLogin())
                leaveForTheHomeTab();
            else if (logoutButton)
                logoutButton->setEnabled(true);
        })) {
        showLoadingView();
        if (logoutButton) logoutButton->setEnabled(false);
    }
}

void LogoutViewController::loginStateJudge() {
    auto& log = TraceLog::log();
    if (log.isEnabled()) log.logWithFormat("userInfo:%s", UserAccountInfo::getInstance()->userInfo.toJSON().c_str());
    // Every build starts a fresh content view; refreshView removes the old one first.
    content_ = std::make_shared<uikit::View>(view()->bounds());
    content_->setBackgroundColor(uikit::Color::clearColor());
    content_->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    view()->addSubview(content_);
    // User type 1 gets a shorter background, no email row and a merge button; every other type
    // gets both email and phone rows.
    if (UserAccountInfo::getInstance()->getUserType() == 1) {
        // The order matters: the phone row's y comes from the logout button, and the email row's y
        // comes from the nickname label.
        unbindButtonPlace();
        addSubviews();
        onlyPhoneLogin();
        addMergeButton();
    } else {
        bindButtonPlace();
        addSubviews();
        onlyEmailLogin();
        onlyPhoneLogin();
    }
    if (auto shadow = shadowView()) view()->bringSubviewToFront(shadow);
}

void LogoutViewController::placeButtons(double backgroundHeight, double logoutY) {
    // The change-password button sits 15 points below the logout button.
    content_->addSubview(TrendsBackgroundView::create({0, 0, content_->bounds().width(), backgroundHeight}));
    logoutButton = AccountForm::formButton("Login_Logout", {kButtonX, logoutY, kButtonWidth, kButtonHeight},
                                           weakCall(&LogoutViewController::logoutButtonClick));
    content_->addSubview(logoutButton);
    changePWDButton =
        AccountForm::formButton("changePWD", {kButtonX, logoutY + kButtonHeight + 15, kButtonWidth, kButtonHeight},
                                weakCall(&LogoutViewController::changePWDButtonClick));
    content_->addSubview(changePWDButton);
}

// Example: the logout button is at 118, the change-password button at 183, and the phone row at
// 93.
void LogoutViewController::unbindButtonPlace() { placeButtons(270, 118); }

// Example: the logout button is at 145, the change-password button at 210, and the phone row at
// 120.
void LogoutViewController::bindButtonPlace() { placeButtons(300, 145); }

void LogoutViewController::addSubviews() {
    const double width = content_->bounds().width();
    const uikit::Size infoBack{255, 47};
    // The 255-point picture is centred in the content width; the nickname label below is centred
    // at 160 points wide.
    const double infoX = (width - infoBack.width) / 2;
    content_->addSubview(AccountForm::caption("欢迎您:", {infoX, 12, 200, 20}));
    auto back = std::make_shared<uikit::ImageView>(uikit::Image::named("Login_LoginInfoBack"));
    back->setFrame({infoX, kInfoBackY, infoBack.width, infoBack.height});
    content_->addSubview(back);

    nickName_ = textOf(UserAccountInfo::getInstance()->userInfo, "nickName");
    loginInfoLabel_ = std::make_shared<uikit::Label>(uikit::Rect{(width - 160) / 2, kInfoLabelY, 160, 20});
    loginInfoLabel_->setBackgroundColor(uikit::Color::clearColor());
    loginInfoLabel_->setFont(uikit::Font::systemFont(12));
    loginInfoLabel_->setTextColor(grey());
    loginInfoLabel_->setTextAlignment(uikit::TextAlignment::Center);
    loginInfoLabel_->setText(nickName_);
    content_->addSubview(loginInfoLabel_);
}

void LogoutViewController::addRow(const std::string& caption, const std::string& value, double y) {
    auto name = rowLabel(caption, grey(), 0.5);
    name->setFrame({40, y, name->frame().width(), name->frame().height()});
    content_->addSubview(name);
    auto shown = rowLabel(value, green(), 1);
    // The value starts 4 points after its caption and stops 20 points short of the right edge; its
    // width is never negative.
    const double x = name->frame().maxX() + 4;
    shown->setFrame({x, y, std::max(0.0, content_->bounds().width() - 20 - x), name->frame().height()});
    content_->addSubview(shown);
}

void LogoutViewController::onlyPhoneLogin() {
    phoneNum_ = textOf(UserAccountInfo::getInstance()->userInfo, "phone");
    addRow("登陆手机号:", phoneNum_, logoutButton->frame().y() - 25);
}

void LogoutViewController::onlyEmailLogin() {
    const base::Value user = UserAccountInfo::getInstance()->userInfo;
    auto& log = TraceLog::log();
    if (log.isEnabled()) log.logWithFormat("userInfo:%s", user.toJSON().c_str());
    loginEmail_ = textOf(user, "email");
    // Example: 49.5 + 40 puts the email row at 89.5.
    addRow("澜声坊账号:", loginEmail_, loginInfoLabel_->frame().y() + 40);
}

void LogoutViewController::addMergeButton() {
    // Example for type 1: the change-password button ends at 233, so the merge button starts at
    // 298.
    mergeButton_ = AccountForm::formButton(
        "Account_BindKorami", {kButtonX, changePWDButton->frame().maxY() + 65, kButtonWidth, kButtonHeight},
        weakCall(&LogoutViewController::mergeButtonClick));
    content_->addSubview(mergeButton_);
}

void LogoutViewController::loginChanged() { refreshView(); }

void LogoutViewController::refreshView() {
    if (!isViewLoaded()) return;
    if (content_) content_->removeFromSuperview();
    // Dropped because the rebuilt layout may not include it.
    mergeButton_.reset();
    loginStateJudge();
}

void LogoutViewController::changePWDButtonClick() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<ChangePWDViewController>(), true);
}

void LogoutViewController::mergeButtonClick() {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<MergeEmailAccountViewController>(), true);
}

void LogoutViewController::logoutButtonClick() {
    // A new logout, with its own resends: nothing an earlier page left counts.
    retryCount = 0;
    // Without a login, the page leaves without sending anything.
    if (!DataRequest::isLogin()) {
        leaveForNobody();  // nothing to end, nothing to tell
        return;
    }
    logoutToAction();
}

void LogoutViewController::logoutToAction() {
    showLoadingView();
    const unsigned resentBefore = retryCount;  // this logout's resends by the page so far
    std::weak_ptr<LogoutViewController> weak = selfAs<LogoutViewController>();
    // Keyed by kLogoutPath, which later visits wait on. logoutAnswered runs even when the page is
    // gone, so the device forgets the login either way. Only the page that still holds this exact
    // request clears logout_ and handles the reply; otherwise a refusal alert is shown only when
    // the logout failed.
    logout_ = WriteRequest::send(
        {kLogoutPath}, ShareConfig::apiBase() + kLogoutPath + "#POST#TOKEN", base::Value::dict(),
        [weak](WriteRequest& write, const base::Value& reply) {
            const bool loggedOut = logoutAnswered(reply, write.sameLogin());
            auto self = weak.lock();
            if (self && self->logout_.get() == &write) {
                self->logout_.reset();
                self->requestSuccess(reply);
            } else if (!loggedOut) {
                AlertErrorObj::alertServerRefusal(reply);
            }
        },
        AccountRetry::outlivingScreen(weak, &LogoutViewController::logout_, &LogoutViewController::requestError,
                                      resentBefore, kNoNetworkText));
    // Disabled while the logout is in flight; requestSuccess and requestError turn it back on.
    logoutButton->setEnabled(false);
}

bool LogoutViewController::logoutAnswered(const base::Value& reply, bool sameLogin) {
    // A reply for a login other than the current one is treated as answered and changes nothing.
    if (!sameLogin) return true;
    // A login the service has already ended is as good as a confirmed logout:
    // the server client has deleted it, and the rest of the logout follows.
    if (!reply.has("success") && DataRequest::isLogin()) return false;
    forgetLogin();
    return true;
}

void LogoutViewController::requestSuccess(const base::Value& reply) {
    // Any reply ends the run of failures: the next logout starts with all its resends.
    retryCount = 0;
    hideLoadingView();
    // Still logged in means logoutAnswered found no success and forgot nothing.
    if (DataRequest::isLogin()) {
        // Nothing was deleted: the user stays logged in.
        AlertErrorObj::alertServerRefusal(reply);
        logoutButton->setEnabled(true);
        return;
    }
    // The device has forgotten the login already (logoutAnswered).
    leaveForTheHomeTab();
}

void LogoutViewController::forgetLogin() {
    // The stored data is cleared before the post, so the leave observer sees no login when it
    // checks.
    ShareConfig::clearNotFreeFlowData();
    UserAccountInfo::getInstance()->delStoreData();
    ShareMemCache::getInstance().clearCacheData();
    KRMUIAlertView::showTip(kLoggedOutText);
    base::NotificationCenter::defaultCenter().post(UserAccountInfo::kRefreshMoreViewNotification);
}

void LogoutViewController::leaveForTheHomeTab() {
    // Selects the first tab, then pops back to the second screen of the stack.
    RimCustomTabBar::selectTabOf(tabBarController(), 0);
    leave();
}

void LogoutViewController::requestError(const std::shared_ptr<net::Request>& failed) {
    logoutButton->setEnabled(true);
    AccountRetry::logFailure(failed);
    // sendAgain decides, from retryCount and the failure, whether to resend; when it does, the
    // same logout is sent again.
    if (AccountRetry::sendAgain(*this, retryCount, failed, kNoNetworkText)) logoutToAction();
}

void LogoutViewController::clickBackButton(uikit::Button&) { leave(); }

void LogoutViewController::leave() {
    auto nav = navigationController();
    // With fewer than two screens on the stack, the page stays.
    if (nav && nav->viewControllers().size() >= 2) nav->popToViewController(nav->viewControllers()[1], true);
}

void LogoutViewController::leaveForNobody() {
    auto nav = navigationController();
    if (!nav) return;
    // Back to the screen under the page, with whatever was pushed over it.
    const auto& stack = nav->viewControllers();
    // The search starts at 1 so that stack[i - 1] always exists; if the page is not on the stack,
    // nothing happens.
    for (size_t i = 1; i < stack.size(); ++i)
        if (stack[i].get() == this) {
            nav->popToViewController(stack[i - 1], true);
            return;
        }
}
