#pragma once
// The account page: who is logged in, the logout, the password change and,
// for a mobile account without a site e-mail account (type 1), the binding of
// one. The layout follows the account type of the login record and is made
// again when the binding tells ("refreshLogoutView"). The login is deleted on
// the device only after the service has confirmed the logout, or answered that
// the login had already ended (the user asked to leave, and the service no
// longer knows the token).
//
// The logout is a write of the user's (WriteRequest): leaving the page does
// not drop it, since the service may end the login all the same. Whenever
// the service has ended it, the login goes on the device too; a failed
// transfer once the page has gone is sent again as it was, up to the resends
// the logout had left, and every outcome nobody hears is still told.
//
// The page is shown only while somebody is logged in: any change to logged
// out, wherever it was made, takes it off the stack.

#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/WriteRequest.h"
#include "account/AccountForm.h"
#include "ui/DetailBaseViewController.h"
#include "uikit/Label.h"

class KRMUIButton;

class LogoutViewController : public DetailBaseViewController {
public:
    // Posted (no object) when the login record's account type changed.
    static constexpr const char* kRefreshNotification = "refreshLogoutView";
    static constexpr const char* kNoNetworkText = "你的网络好像不给力!";
    static constexpr const char* kLoggedOutText = "退出成功!";
    // The page reports itself to analytics under the login screen's name too.
    static constexpr const char* kAnalyticsPage = "LoginViewController";
    static constexpr const char* kLogoutPath = "account/logout.json";

    LogoutViewController() = default;
    ~LogoutViewController() override;
    std::string className() const override { return "LogoutViewController"; }

    // Transport failures of the logout in progress retried so far; each tap starts at 0.
    static unsigned retryCount;

    std::shared_ptr<KRMUIButton> logoutButton;
    std::shared_ptr<KRMUIButton> changePWDButton;
    // Only in the layout of a mobile account.
    const std::shared_ptr<KRMUIButton>& mergeButton() const { return mergeButton_; }
    const std::shared_ptr<uikit::Label>& loginInfoLabel() const { return loginInfoLabel_; }
    // The user dictionary's "nickName", "phone" and "email" as last shown.
    const std::string& nickName() const { return nickName_; }
    const std::string& phoneNum() const { return phoneNum_; }
    const std::string& loginEmail() const { return loginEmail_; }
    // The logout on its way (null when none).
    const std::shared_ptr<WriteRequest>& logout() const { return logout_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loginStateJudge();
    void unbindButtonPlace();
    void bindButtonPlace();
    void addSubviews();
    void onlyPhoneLogin();
    void onlyEmailLogin();
    void addMergeButton();
    void refreshView();
    void changePWDButtonClick();
    void mergeButtonClick();
    // The logout button: a logout (the page is not shown for nobody).
    void logoutButtonClick();
    void logoutToAction();
    // The page's part of the answer (the login is gone from the device already when the service ended it).
    void requestSuccess(const base::Value& reply);
    void requestError(const std::shared_ptr<net::Request>& failed);
    // What an answer means, whether or not the page is still there: once the
    // service has no login left (it confirmed, or answered that it had ended
    // already) the device forgets it too. Answers whether it did. An answer
    // that comes after a change of login (out, or to another user) changes
    // nothing (and answers true: there is nothing to tell).
    static bool logoutAnswered(const base::Value& reply, bool sameLogin);
    void clickBackButton(uikit::Button& sender) override;

protected:
    // The rows showed the former login: they show the login there is now.
    void loginChanged() override;

private:
    template <class F>
    auto weakCall(F member) {
        return AccountForm::weakCall(selfAs<LogoutViewController>(), member);
    }
    // The logout and change-password buttons and the background of a layout.
    void placeButtons(double backgroundHeight, double logoutY);
    // A caption and its value on one line.
    void addRow(const std::string& caption, const std::string& value, double y);
    // The logout on the device, once the service has no login left: downloads
    // paused, the login and the reply cache gone, the tip, the More menu told.
    static void forgetLogin();
    // The home tab, and back to the menu.
    void leaveForTheHomeTab();
    // Back to the More menu (a logout on its way goes on).
    void leave();
    // Off the stack, with what is over it, once nobody is logged in.
    void leaveForNobody();

    // What the layout put on the page, removed as a whole when it is made again.
    std::shared_ptr<uikit::View> content_;
    std::shared_ptr<KRMUIButton> mergeButton_;
    std::shared_ptr<uikit::Label> loginInfoLabel_;
    std::string nickName_, phoneNum_, loginEmail_;
    std::shared_ptr<WriteRequest> logout_;
    WriteWait logoutWait_;
    base::NotificationCenter::ObserverToken refreshObserver_;
    base::NotificationCenter::ObserverToken logoutObserver_;
    base::Scheduled scheduled_;
};
