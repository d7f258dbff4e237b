#pragma once
// The Sina Weibo client library.
//
// Login (code flow): logIn() lays a web view over the root view
// controller's view and loads the network's authorise page. The navigation to
// the redirect address (same scheme, host and path) is held back and read:
//   - the value after "code=" (up to the next "&") equal to "21330" is the
//     user's refusal: the web view goes, the root view controller's modal page
//     is dismissed and the refusal handler runs; no token is requested, and
//     the delegate hears nothing;
//   - any other code is exchanged for a token (POST /oauth/token); a reply
//     with a token and a lifetime (whole seconds, see lifetimeSeconds) is
//     stored (token, user id, expiry time) in the protected credential store
//     before engineDidLogIn; anything else, and a redirect without a code, is
//     engineDidFailToLogIn, leaving any earlier stored authorisation as it
//     was. A code, token or user id that is not printable ASCII within the
//     application's maxTokenBytes counts as none (an absent user id is
//     allowed); a refused code is not sent on.
// A navigation anywhere else loads as usual and can hand over no code.
//
// The stored authorisation belongs to the application key: any engine made
// later with the same key finds it. A stored value that cannot be read counts
// as none.
//
// Requests (post, follow) report exactly one of requestDidSucceed (the reply's
// dictionary) and requestDidFail. A refusal by the network carries the reply's
// "error_code" and "request" in the error's user information; a transport
// failure or a reply that is not a JSON object carries none. A request in
// flight keeps the engine and its delegate alive until its report has run;
// otherwise the delegate is weak. Every report runs on the main run loop;
// logOut reports before it returns.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.h"
#include "sdk/SocialAppConfig.h"
#include "sdk/SocialError.h"

namespace uikit {
class ViewController;
class WebView;
}  // namespace uikit

namespace sdk {

class SinaWeiboEngine;
class LoginDialog;

class SinaWeiboEngineDelegate {
public:
    virtual ~SinaWeiboEngineDelegate() = default;
    virtual void engineDidLogIn(SinaWeiboEngine&) {}
    virtual void engineDidFailToLogIn(SinaWeiboEngine&, const SocialError& error) { (void)error; }
    // Exclusive engine asked to log in while its authorisation is still good.
    virtual void engineAlreadyLoggedIn(SinaWeiboEngine&) {}
    virtual void engineDidLogOut(SinaWeiboEngine&) {}
    virtual void engineRequestDidSucceed(SinaWeiboEngine&, const base::Value& result) { (void)result; }
    virtual void engineRequestDidFail(SinaWeiboEngine&, const SocialError& error) { (void)error; }
};

class SinaWeiboEngine : public std::enable_shared_from_this<SinaWeiboEngine> {
public:
    static constexpr const char* kRefusalCode = "21330";
    static constexpr const char* kStatusPath = "/2/statuses/update.json";
    static constexpr const char* kUploadPath = "/2/statuses/upload.json";
    static constexpr const char* kFollowPath = "/2/friendships/create.json";

    // Key, secret, host and redirect address from the caller's settings.
    static std::shared_ptr<SinaWeiboEngine> create(const SocialAppConfig& app);
    ~SinaWeiboEngine();

    void setRootViewController(const std::shared_ptr<uikit::ViewController>& vc) { root_ = vc; }
    std::shared_ptr<uikit::ViewController> rootViewController() const { return root_.lock(); }
    void setDelegate(const std::shared_ptr<SinaWeiboEngineDelegate>& d) { delegate_ = d; }
    std::shared_ptr<SinaWeiboEngineDelegate> delegate() const { return delegate_.lock(); }
    void setRedirectURI(std::string uri) { app_.redirectUri = std::move(uri); }
    const std::string& redirectURI() const { return app_.redirectUri; }
    // Exclusive: a login while the stored authorisation is good reports
    // engineAlreadyLoggedIn instead of showing the page. Off by default.
    void setIsUserExclusive(bool v) { exclusive_ = v; }
    bool isUserExclusive() const { return exclusive_; }
    // Runs when the user refuses at the login page.
    void setRefusalHandler(std::function<void()> handler) { onRefused_ = std::move(handler); }

    void logIn();
    // Hides the login web view (animated) when it exists and dismisses the
    // root view controller's modal page.
    void hide();
    // Deletes the stored authorisation and reports engineDidLogOut before returning.
    void logOut();

    bool isLoggedIn() const;
    // Expired when the expiry time is earlier than now (no authorisation: 0,
    // expired); an expired authorisation is deleted.
    bool isAuthorizeExpired();
    std::string userID() const;
    std::string accessToken() const;
    double expireTime() const;  // seconds since 1970, 0 when none

    // A status: the text, and a picture's bytes when given (sent base64 in the form).
    void sendWeiBoWithText(const std::string& text, const std::optional<std::string>& image = std::nullopt);
    // Follows a user: POST /2/friendships/create.json with "uid", "screen_name", "access_token".
    void followUser(const std::string& userId, const std::string& screenName);

    // The login web view while it shows (none otherwise).
    std::shared_ptr<uikit::WebView> loginWebView() const;

    // Stores an authorisation as a completed login does (for the device shell).
    static void storeAuthorization(const SocialAppConfig& app, const std::string& accessToken,
                                   const std::string& userId, double expireTime);
    // The name of the credential store entry that holds the application's authorisation.
    static std::string storageName(const SocialAppConfig& app);

private:
    explicit SinaWeiboEngine(SocialAppConfig app);
    struct Authorization {
        std::string accessToken, userId;
        double expireTime = 0;
    };
    std::optional<Authorization> load() const;
    void onRedirect(const std::string& url);
    void exchange(const std::string& code);
    void closeDialog(bool animated);
    void send(const std::string& path, std::vector<std::pair<std::string, std::string>> fields);

    SocialAppConfig app_;
    std::weak_ptr<uikit::ViewController> root_;
    std::weak_ptr<SinaWeiboEngineDelegate> delegate_;
    bool exclusive_ = false;
    std::function<void()> onRefused_;
    std::shared_ptr<LoginDialog> dialog_;
};

}  // namespace sdk
