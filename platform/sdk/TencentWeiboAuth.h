#pragma once
// The Tencent Weibo client library's authorisation object. It loads the
// authorise page (response type token) into a web view the caller gives; the
// caller is that web view's delegate and reads the redirect itself, then
// records the success or the failure here. Shows no message boxes.
//
// Stored through the AuthStore (names below): access token, access secret
// (an absent one removes its name), open id, open key, lifetime in whole
// seconds as text, and the time of the login (seconds since 1970), so that
// expiry is judged as login time plus lifetime. Getters fall back to the
// stored values when the object holds none; logout clears and removes them.

#include <memory>
#include <optional>
#include <string>

#include "sdk/AuthStore.h"
#include "sdk/SocialAppConfig.h"

namespace uikit {
class WebView;
}

namespace sdk {

struct TencentWeiboCredentials {
    std::string accessToken;
    std::string accessSecret;
    std::string openId;
    std::string openKey;
};

class TencentWeiboAuth {
public:
    static constexpr int kOAuth2 = 3;
    static constexpr const char* kTokenName = "TOKEN";
    static constexpr const char* kSecretName = "SECRET";
    static constexpr const char* kOpenIdName = "OPENID";
    static constexpr const char* kOpenKeyName = "OPENKEY";
    static constexpr const char* kLifetimeName = "EXPIREIN";
    static constexpr const char* kLoginTimeName = "LOGINTIME";

    enum class Result { None, Succeeded, Failed, NetworkFailed };

    // With no store, the default store keeps the values in the credential store under "QWEIBO_".
    TencentWeiboAuth(const SocialAppConfig& app, int authorizeType = kOAuth2,
                     std::shared_ptr<AuthStore> store = nullptr);

    const SocialAppConfig& app() const { return app_; }
    int authorizeType() const { return type_; }

    // The authorise page's address, and loading it into the caller's web view.
    std::string authorizeUrl() const;
    void loadAuthorizePage(uikit::WebView& webView) const;
    // An address carrying "code=" without a token: the login was refused or
    // went wrong at the network; logged (its values never).
    void handleRefusal(const std::string& url);

    // Records a completed login and stores its values with the time of now.
    // A token, open id or open key (or a given access secret) that the
    // application does not take (SocialAppConfig::takes), or a lifetime that
    // is not one (lifetimeSeconds), records a failure instead and stores
    // nothing: false.
    bool recordSuccess(const std::string& accessToken, const std::optional<std::string>& accessSecret,
                       const std::string& openId, const std::string& openKey, const std::string& lifetime);
    void recordFailure();
    void recordNetworkFailure();
    Result result() const { return result_; }

    std::string accessToken() const;
    std::string accessSecret() const;
    std::string openId() const;
    std::string openKey() const;
    std::string lifetime() const;  // whole seconds, as text
    double loginTime() const;      // seconds since 1970; 0 when none
    TencentWeiboCredentials credentials() const;

    // Expired when login time plus lifetime is earlier than now. No lifetime,
    // or none that can be read: expired. A lifetime without a login time (kept by an older version): not expired.
    bool isAuthorizeExpired() const;
    // Clears the held values and removes the stored ones.
    void logout();

private:
    std::string value(const std::string& held, const char* name) const;

    SocialAppConfig app_;
    int type_;
    std::shared_ptr<AuthStore> store_;
    Result result_ = Result::None;
    TencentWeiboCredentials held_;
    std::string lifetime_;
    double loginTime_ = 0;
};

}  // namespace sdk
