/*
 * Records and reads back a Tencent Weibo login. The caller loads the authorise page through
 * loadAuthorizePage and reads the redirect in its own web view. It then calls recordSuccess,
 * recordFailure, recordNetworkFailure or handleRefusal. A success is held in the object and
 * written to the AuthStore at once. Getters prefer the held values and fall back to the store, so
 * a fresh object still sees the last stored login. Expiry compares the stored login time plus
 * lifetime with wallNow.
 */
#include "sdk/TencentWeiboAuth.h"

#include "sdk/SocialLog.h"
#include "sdk/SocialRequest.h"
#include "uikit/WebView.h"

namespace sdk {

namespace {
void log(const std::string& line) { SocialLog::write("Tencent Weibo: " + line); }
}  // namespace

TencentWeiboAuth::TencentWeiboAuth(const SocialAppConfig& app, int type, std::shared_ptr<AuthStore> store)
    : app_(app), type_(type), store_(store ? std::move(store) : std::make_shared<CredentialAuthStore>("QWEIBO_")) {}

std::string TencentWeiboAuth::authorizeUrl() const {
    return app_.url("/oauth/authorize?") + net::formEncode({{"client_id", app_.appKey},
                                                            {"redirect_uri", app_.redirectUri},
                                                            {"response_type", "token"},
                                                            {"wap", "2"}});
}

void TencentWeiboAuth::loadAuthorizePage(uikit::WebView& webView) const {
    log("login page loading");
    webView.loadRequest(authorizeUrl());
}

void TencentWeiboAuth::handleRefusal(const std::string& url) {
    const auto error = valueAfter(url, "error");
    const auto code = valueAfter(url, "error_code");
    log("the login was refused" + (error ? " (" + *error + (code ? " " + *code : std::string()) + ")" : std::string()));
}

bool TencentWeiboAuth::recordSuccess(const std::string& accessToken, const std::optional<std::string>& accessSecret,
                                     const std::string& openId, const std::string& openKey,
                                     const std::string& lifetime) {
    // Every check runs before anything changes, so a rejected login sets result_ to Failed but
    // leaves the earlier held and stored values in place.
    const auto seconds = lifetimeSeconds(lifetime);
    if (!app_.takes(accessToken) || !app_.takes(openId) || !app_.takes(openKey) ||
        (accessSecret && !app_.takes(*accessSecret)) || !seconds) {
        log("the login came back with an unusable token, open id, open key or lifetime");
        recordFailure();
        return false;
    }
    result_ = Result::Succeeded;
    held_ = {accessToken, accessSecret.value_or(std::string()), openId, openKey};
    // The lifetime is kept as the parsed number written back as digits, not as the text the
    // network sent.
    lifetime_ = std::to_string(*seconds);
    // The held login time keeps its fraction of a second; the stored one is cut to whole seconds.
    loginTime_ = wallNow();
    store_->set(kTokenName, accessToken);
    // An absent secret must remove the stored one: it is held as empty, so accessSecret() falls
    // back to the store and would otherwise return the previous login's secret.
    if (accessSecret) store_->set(kSecretName, *accessSecret);
    else store_->remove(kSecretName);
    store_->set(kOpenIdName, openId);
    store_->set(kOpenKeyName, openKey);
    store_->set(kLifetimeName, lifetime_);
    store_->set(kLoginTimeName, std::to_string(static_cast<long long>(loginTime_)));
    log("logged in");
    return true;
}

void TencentWeiboAuth::recordFailure() {
    result_ = Result::Failed;
    log("the login failed");
}

void TencentWeiboAuth::recordNetworkFailure() {
    result_ = Result::NetworkFailed;
    log("the login page could not be reached");
}

std::string TencentWeiboAuth::value(const std::string& held, const char* name) const {
    // An empty held value counts as none, so the store answers; a value not in the store gives "".
    if (!held.empty()) return held;
    return store_->get(name).value_or(std::string());
}

std::string TencentWeiboAuth::accessToken() const { return value(held_.accessToken, kTokenName); }
std::string TencentWeiboAuth::accessSecret() const { return value(held_.accessSecret, kSecretName); }
std::string TencentWeiboAuth::openId() const { return value(held_.openId, kOpenIdName); }
std::string TencentWeiboAuth::openKey() const { return value(held_.openKey, kOpenKeyName); }
std::string TencentWeiboAuth::lifetime() const { return value(lifetime_, kLifetimeName); }

double TencentWeiboAuth::loginTime() const {
    // A held time of 0 or less counts as none. The stored text is read through
    // base::Value::doubleValue, and no stored value gives 0.
    if (loginTime_ > 0) return loginTime_;
    const auto stored = store_->get(kLoginTimeName);
    return stored ? base::Value(*stored).doubleValue() : 0;
}

TencentWeiboCredentials TencentWeiboAuth::credentials() const {
    return {accessToken(), accessSecret(), openId(), openKey()};
}

bool TencentWeiboAuth::isAuthorizeExpired() const {
    // A stored lifetime that cannot be read counts as none.
    const auto life = lifetimeSeconds(lifetime());
    if (!life) return true;
    const double login = loginTime();
    // A lifetime without a login time counts as unexpired.
    if (login <= 0) return false;
    // Example: login 1000 and lifetime 3600 expire once now passes 4600; at exactly 4600 the login
    // is still valid.
    return login + static_cast<double>(*life) < wallNow();
}

void TencentWeiboAuth::logout() {
    // Logout also resets result_ to None, not only the values.
    held_ = {};
    lifetime_.clear();
    loginTime_ = 0;
    result_ = Result::None;
    for (const char* name : {kTokenName, kSecretName, kOpenIdName, kOpenKeyName, kLifetimeName, kLoginTimeName})
        store_->remove(name);
    log("logged out");
}

}  // namespace sdk
