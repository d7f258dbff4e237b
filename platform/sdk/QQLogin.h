#pragma once
// The QQ client library (Qzone): login and the add-share call.
//
// authorize() shows the login dialog: a web view over the root view
// controller's view with the authorise page (implicit flow). The navigation to
// the redirect address is held back; the token and its lifetime come in its
// fragment. Then the open id is asked (GET /oauth/me), whose answer must be
// `callback( {...} );` around a JSON object with a non-empty "openid". The
// token, expiry date and open id are stored through the AuthStore under the
// names kTokenName, kDateName and kOpenIdName, then qqDidLogin is reported.
//   - The user's refusal at the page, or cancelDialog(): qqDidNotLogin(cancelled).
//   - A login page that answers with an error status (the application is
//     refused), a redirect without a usable token and lifetime, or an open-id
//     answer that is not the wrapped object ("received didLoad error" is
//     logged): qqDidNotLogin(not cancelled). A token or open id that is not
//     printable ASCII within the application's maxTokenBytes is not usable.
//   - The page or the open-id call cannot be reached: qqDidNotNetWork.
// A login that did not complete (cancelled or not) ends the dialog by
// dismissing the root view controller's modal page; after a completed login
// or a missing network the dialog's web view goes and the page stays for the
// caller to close once it has told the user. A failed login leaves what is
// stored as it was.
//
// Values fall back to the store when the object holds none. The date is
// stored as seconds since 1970 in decimal text.
//
// addShare() posts the caller's fields (with the token, the open id and the
// application identifier) and reports qqAddShareResponse once: the reply's
// "ret" (0 is success), or kRetNetworkError / kRetBadReply (also for a "ret"
// that is not a whole number: null, text, a boolean...).
//
// Every report runs on the main run loop; logout reports before it returns.
// A request in flight keeps the object and its delegate alive until its
// report; otherwise the delegate is weak.

#include <memory>
#include <string>
#include <vector>

#include "base/Value.h"
#include "net/FormEncoding.h"
#include "net/Request.h"
#include "sdk/AuthStore.h"
#include "sdk/SocialAppConfig.h"

namespace uikit {
class ViewController;
class WebView;
}  // namespace uikit

namespace sdk {

class QQLogin;
class LoginDialog;

struct QQApiResponse {
    int retCode = 0;       // 0 is success
    std::string message;   // the reply's "msg"
    base::Value json;      // the reply (null when none could be read)
};

class QQLoginDelegate {
public:
    virtual ~QQLoginDelegate() = default;
    virtual void qqDidLogin(QQLogin&) {}
    virtual void qqDidNotLogin(QQLogin&, bool cancelled) { (void)cancelled; }
    virtual void qqDidNotNetWork(QQLogin&) {}
    virtual void qqDidLogout(QQLogin&) {}
    virtual void qqAddShareResponse(QQLogin&, const QQApiResponse& response) { (void)response; }
};

class QQLogin : public std::enable_shared_from_this<QQLogin> {
public:
    static constexpr const char* kTokenName = "TOKEN";
    static constexpr const char* kDateName = "DATE";
    static constexpr const char* kOpenIdName = "OPENID";
    static constexpr const char* kAddSharePath = "/share/add_share";
    static constexpr int kRetNetworkError = -1;
    static constexpr int kRetBadReply = -2;
    static constexpr int kRetNotAuthorized = -3;

    // The application identifier is app.appKey; with no store, the default
    // store keeps the values in the credential store under "QQ_".
    static std::shared_ptr<QQLogin> create(const SocialAppConfig& app,
                                           const std::shared_ptr<QQLoginDelegate>& delegate,
                                           std::shared_ptr<AuthStore> store = nullptr);
    ~QQLogin();

    void setDelegate(const std::shared_ptr<QQLoginDelegate>& d) { delegate_ = d; }
    std::shared_ptr<QQLoginDelegate> delegate() const { return delegate_.lock(); }
    void setRootViewController(const std::shared_ptr<uikit::ViewController>& vc) { root_ = vc; }
    std::shared_ptr<uikit::ViewController> rootViewController() const { return root_.lock(); }
    void setRedirectURI(std::string uri) { app_.redirectUri = std::move(uri); }
    const std::string& redirectURI() const { return app_.redirectUri; }

    // Shows the login dialog for the permissions ("get_user_info", "add_share"...).
    // Only the in-application dialog exists: inSafari is refused (false).
    bool authorize(const std::vector<std::string>& permissions, bool inSafari = false);
    // The user closes the dialog: qqDidNotLogin(cancelled) follows.
    void cancelDialog();
    std::shared_ptr<uikit::WebView> dialogWebView() const;

    std::string accessToken() const;
    double expirationDate() const;  // seconds since 1970; 0 when none
    std::string openId() const;
    // Token and date exist and the date is later than now.
    bool isSessionValid() const;
    bool isOpenIdValid() const { return !openId().empty(); }
    // The expiry date is earlier than now (no date: not expired).
    bool isAuthorizeExpired() const;

    // Clears the held token and date (what is stored stays) and reports
    // qqDidLogout to the given delegate before returning.
    void logout(const std::shared_ptr<QQLoginDelegate>& delegate);

    // Posts a share with the caller's fields ("title", "url", "comment"...).
    void addShare(const net::FormFields& params);

private:
    QQLogin(SocialAppConfig app, std::shared_ptr<AuthStore> store);
    void onRedirect(const std::string& url);
    void askOpenId(const std::string& token, double expiry);
    void endDialog(bool dismissPage);
    void notLoggedIn(bool cancelled);
    void noNetwork();

    SocialAppConfig app_;
    std::shared_ptr<AuthStore> store_;
    std::weak_ptr<QQLoginDelegate> delegate_;
    std::weak_ptr<uikit::ViewController> root_;
    std::shared_ptr<LoginDialog> dialog_;
    std::string token_;
    double expiration_ = 0;
    std::string openId_;
    std::shared_ptr<net::Request> openIdCall_;
    bool inDialog_ = false;  // from authorize until the login's report
};

}  // namespace sdk
