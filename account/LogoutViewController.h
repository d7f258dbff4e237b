#pragma once
// The account page: who is logged in, the logout, the password change and,
// for a mobile account without a site e-mail account (type 1), the binding of
// one. The layout follows the account type of the login record and is made
// again when the binding tells ("refreshLogoutView"). The login is deleted on
// the device only after the service has confirmed the logout, or answered that
// the login had already ended (the user asked to leave, and the service no
// longer knows the token).

#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "base/Value.h"
#include "core/DataRequest.h"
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
    DataRequest* dataRequest() const { return dataRequest_.get(); }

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
    // The logout button: a logout, or, when the login is already gone from the
    // device, its completion at once (there is no token left to end).
    void logoutButtonClick();
    void logoutToAction();
    void requestSuccess(const base::Value& reply);
    void requestError(const std::shared_ptr<net::Request>& failed);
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
    // paused, the login and the reply cache gone, the tip, the More menu told,
    // the home tab, and back to the menu.
    void completeLogout();
    // Back to the More menu: the request is cancelled.
    void leave();

    // What the layout put on the page, removed as a whole when it is made again.
    std::shared_ptr<uikit::View> content_;
    std::shared_ptr<KRMUIButton> mergeButton_;
    std::shared_ptr<uikit::Label> loginInfoLabel_;
    std::string nickName_, phoneNum_, loginEmail_;
    std::unique_ptr<DataRequest> dataRequest_;
    base::NotificationCenter::ObserverToken refreshObserver_;
};
