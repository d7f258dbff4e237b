#pragma once
// The Renren client library: one client per process.
//
// The client is made with the application's API key and identifier and
// loads its stored authorisation (token, expiry date, permissions) from the
// protected credential store when made; a value that cannot be read counts as
// none. authorize() shows its dialog (a web view over the root view
// controller's view, implicit flow) and reports renrenDidLogin (after storing
// the authorisation), renrenLoginFailed (also for a token that is not
// printable ASCII within the application's maxTokenBytes, a scope that is
// named but not held to that bound, or a lifetime that is not a sane whole
// number), or renrenDialogCancelled
// (cancelDialog(), which also dismisses the root view controller's modal
// page; after the other two the caller closes it once it has told the user).
// A failed login leaves what is stored as it was.
//
// requestWithParam() sends only a "share.share" request, and only with a
// valid authorisation; otherwise it logs and reports nothing. A sent request
// reports once: a response, or a failure (the answer's "error_code" in the
// error's user information; a transport failure or unreadable answer with
// none). Every report runs on the main run loop; logout reports before it
// returns. A request in flight keeps its delegate alive until its report.

#include <memory>
#include <string>
#include <vector>

#include "base/Value.h"
#include "sdk/RenrenRequestParam.h"
#include "sdk/SocialAppConfig.h"
#include "sdk/SocialError.h"

namespace uikit {
class ViewController;
class WebView;
}  // namespace uikit

namespace sdk {

class RenrenClient;
class LoginDialog;

class RenrenDelegate {
public:
    virtual ~RenrenDelegate() = default;
    virtual void renrenDidLogin(RenrenClient&) {}
    virtual void renrenLoginFailed(RenrenClient&, const SocialError& error) { (void)error; }
    virtual void renrenDialogCancelled(RenrenClient&) {}
    virtual void renrenDidLogout(RenrenClient&) {}
};

class RenrenRequestDelegate {
public:
    virtual ~RenrenRequestDelegate() = default;
    virtual void renrenRequestDidReturnResponse(RenrenClient&, const base::Value& response) { (void)response; }
    virtual void renrenRequestFailWithError(RenrenClient&, const SocialError& error) { (void)error; }
};

class RenrenClient : public std::enable_shared_from_this<RenrenClient> {
public:
    static constexpr const char* kShareMethod = "share.share";
    static constexpr const char* kApiPath = "/restserver.do";

    // The process's client, made on first use with the application's settings
    // (later calls answer the same client).
    static std::shared_ptr<RenrenClient> sharedClient(const SocialAppConfig& app);
    // The client when one was made, else none.
    static std::shared_ptr<RenrenClient> existingClient();
    // Drops the process's client (tests).
    static void resetSharedClient();
    ~RenrenClient();

    const SocialAppConfig& app() const { return app_; }
    void setRootViewController(const std::shared_ptr<uikit::ViewController>& vc) { root_ = vc; }
    std::shared_ptr<uikit::ViewController> rootViewController() const { return root_.lock(); }

    void authorize(const std::vector<std::string>& permissions, const std::shared_ptr<RenrenDelegate>& delegate);
    void cancelDialog();
    std::shared_ptr<uikit::WebView> dialogWebView() const;

    // Drops the authorisation (held and stored) and reports renrenDidLogout before returning.
    void logout(const std::shared_ptr<RenrenDelegate>& delegate);

    std::string accessToken() const { return token_; }
    double expirationDate() const { return expiration_; }  // seconds since 1970; 0 when none
    // A token whose expiry date is later than now.
    bool isSessionValid() const;
    // The expiry date is earlier than now; none stored counts as not expired.
    bool isAuthorizeExpired() const;

    void requestWithParam(const std::shared_ptr<RenrenRequestParam>& param,
                          const std::shared_ptr<RenrenRequestDelegate>& delegate);

    // Stores an authorisation as a completed login does (for the device shell).
    static void storeAuthorization(const SocialAppConfig& app, const std::string& accessToken,
                                   double expirationDate, const std::string& scope = "publish_share");
    static std::string storageName(const SocialAppConfig& app);
    // Reads the stored authorisation again (after storeAuthorization).
    void reloadAuthorization() { loadStored(); }

private:
    explicit RenrenClient(SocialAppConfig app);
    void loadStored();
    void onRedirect(const std::string& url);
    void endDialog(bool dismissPage);

    SocialAppConfig app_;
    std::weak_ptr<uikit::ViewController> root_;
    std::weak_ptr<RenrenDelegate> loginDelegate_;
    std::shared_ptr<LoginDialog> dialog_;
    std::string token_;
    double expiration_ = 0;
    std::string scope_;
};

}  // namespace sdk
