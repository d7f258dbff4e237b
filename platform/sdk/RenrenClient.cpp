/*
 * Keeps one Renren client per process, holding a token, an expiry and a scope that are loaded from
 * the credential store when the client is made. authorize shows a LoginDialog whose redirect
 * reaches onRedirect through a weak pointer. A usable redirect sets the held values, stores them
 * under storageName and reports renrenDidLogin to the login delegate, which is held weakly from
 * authorize on. requestWithParam posts only share requests with a valid session and leaves the
 * meaning of the answer to the param's parseAnswer. logout clears both the held values and the
 * stored entry.
 */
#include "sdk/RenrenClient.h"

#include "base/CredentialStore.h"
#include "sdk/LoginDialog.h"
#include "sdk/SocialLog.h"
#include "sdk/SocialRequest.h"
#include "uikit/ViewController.h"

namespace sdk {

namespace {

void log(const std::string& line) { SocialLog::write("Renren: " + line); }

// The function-local static holds the process's client; resetSharedClient empties it, so the next
// sharedClient makes a new one.
std::shared_ptr<RenrenClient>& shared() {
    static std::shared_ptr<RenrenClient> c;
    return c;
}

}  // namespace

std::shared_ptr<RenrenClient> RenrenClient::sharedClient(const SocialAppConfig& app) {
    // The settings count only on the first call; later calls ignore app and return the existing
    // client.
    if (!shared()) shared() = std::shared_ptr<RenrenClient>(new RenrenClient(app));
    return shared();
}

std::shared_ptr<RenrenClient> RenrenClient::existingClient() { return shared(); }

void RenrenClient::resetSharedClient() { shared().reset(); }

// Loading in the constructor means a client made after storeAuthorization already holds that
// authorisation.
RenrenClient::RenrenClient(SocialAppConfig app) : app_(std::move(app)) { loadStored(); }

RenrenClient::~RenrenClient() {
    if (dialog_) dialog_->close(false, false);
}

// One stored entry per API key: appKey "abc" gives "RenrenAuth.abc".
std::string RenrenClient::storageName(const SocialAppConfig& app) { return "RenrenAuth." + app.appKey; }

void RenrenClient::storeAuthorization(const SocialAppConfig& app, const std::string& accessToken,
                                      double expirationDate, const std::string& scope) {
    // Stored as one JSON dictionary, with the expiry cut to whole seconds, so 1700.9 is kept as
    // 1700.
    base::Value v = base::Value::dict({{"access_token", accessToken},
                                       {"expiration_date", static_cast<long long>(expirationDate)},
                                       {"scope", scope}});
    base::CredentialStore::set(storageName(app), v.toJSON());
}

void RenrenClient::loadStored() {
    // Clearing first means an entry that is absent, not a dictionary, or has an empty token leaves
    // no authorisation at all rather than part of an older one.
    token_.clear();
    expiration_ = 0;
    scope_.clear();
    auto bytes = base::CredentialStore::get(storageName(app_));
    if (!bytes) return;
    const base::Value v = base::Value::parseJSON(*bytes);
    if (!v.isDict() || v.stringValue("access_token").empty()) return;  // unreadable: none
    token_ = v.stringValue("access_token");
    expiration_ = v.doubleValue("expiration_date");
    scope_ = v.stringValue("scope");
}

// With no date (0) the session is invalid but not expired, and an expiry equal to now is neither
// valid nor expired.
bool RenrenClient::isSessionValid() const { return !token_.empty() && expiration_ > wallNow(); }

bool RenrenClient::isAuthorizeExpired() const { return expiration_ > 0 && expiration_ < wallNow(); }

std::shared_ptr<uikit::WebView> RenrenClient::dialogWebView() const {
    return dialog_ ? dialog_->webView() : nullptr;
}

void RenrenClient::authorize(const std::vector<std::string>& permissions,
                             const std::shared_ptr<RenrenDelegate>& delegate) {
    auto self = shared_from_this();
    // The login delegate is replaced before anything is shown and held only weakly, so all reports
    // of this login go to this call's delegate.
    loginDelegate_ = delegate;
    if (dialog_) dialog_->close(false, false);
    std::string scope;
    // Permissions are joined with spaces: {"publish_share", "read"} gives "publish_share read".
    for (const auto& p : permissions) scope += (scope.empty() ? "" : " ") + p;
    const std::string page = app_.url("/oauth/authorize?") + net::formEncode({{"client_id", app_.appKey},
                                                                              {"redirect_uri", app_.redirectUri},
                                                                              {"response_type", "token"},
                                                                              {"scope", scope},
                                                                              {"display", "touch"}});
    std::weak_ptr<RenrenClient> weak = self;
    // rootViewController() may be null here, and a null result from show is treated below as
    // having no view.
    dialog_ = LoginDialog::show(rootViewController(), page, app_.redirectUri,
                                {[weak](const std::string& url) {
                                     if (auto s = weak.lock()) s->onRedirect(url);
                                 },
                                 [weak](const uikit::WebError& e) {
                                     auto s = weak.lock();
                                     if (!s) return;
                                     log("the login page failed (" + e.domain + " " + std::to_string(e.code) + ")");
                                     // Any page failure closes the web view without dismissing the
                                     // page and passes the web error's domain, code and message on
                                     // as a SocialError.
                                     s->endDialog(false);
                                     SocialError err;
                                     err.domain = e.domain;
                                     err.code = e.code;
                                     err.message = e.message;
                                     if (auto d = s->loginDelegate_.lock()) d->renrenLoginFailed(*s, err);
                                 }});
    if (!dialog_) {
        log("no view controller to show the login over");
        // Reported straight to the argument inside this call, not through the dialog.
        if (delegate) delegate->renrenLoginFailed(*this, SocialError::own(kSocialErrorNoView, "no view"));
        return;
    }
    log("login dialog shown");
}

// A failed login leaves the page to the caller, who tells the user why.
void RenrenClient::endDialog(bool dismissPage) {
    // With no dialog nothing happens, even when dismissPage is true.
    if (auto d = std::move(dialog_)) d->close(false, dismissPage);
}

void RenrenClient::cancelDialog() {
    // Only an open dialog can be cancelled, and in the code shown this is the only ending that
    // dismisses the root page.
    if (!dialog_) return;
    auto self = shared_from_this();
    log("the user closed the login dialog");
    endDialog(true);
    if (auto d = loginDelegate_.lock()) d->renrenDialogCancelled(*this);
}

void RenrenClient::onRedirect(const std::string& url) {
    auto self = shared_from_this();
    const net::FormFields f = fragmentFields(url);
    // Locked once, so the same delegate, or none, gets this redirect's report.
    auto delegate = loginDelegate_.lock();
    bool hasError = false;
    const std::string error = fieldValue(f, "error", &hasError);
    const std::string token = fieldValue(f, "access_token");
    const auto lifetime = lifetimeSeconds(fieldValue(f, "expires_in"));
    // The scope is stored with the token: held to the same bound when the network names one.
    const std::string scope = fieldValue(f, "scope");
    // Any one fault fails the whole login: an error field, a token app_.takes refuses, an
    // unreadable lifetime, or a named scope it refuses; an empty scope is allowed.
    if (hasError || !app_.takes(token) || !lifetime || (!scope.empty() && !app_.takes(scope))) {
        log(hasError ? "the login was not granted (" + error + ")" : std::string("the login came back without a usable token"));
        endDialog(false);
        if (delegate)
            delegate->renrenLoginFailed(*this, SocialError::own(kSocialErrorBadRedirect, hasError ? error : "no token"));
        return;
    }
    // The page is done; it stays up for the caller to close with its own message.
    if (auto d = std::move(dialog_)) d->close(false, false);
    token_ = token;
    // The lifetime is relative: expires_in 3600 read at wallNow() 500 gives an expiry of 4100.
    expiration_ = wallNow() + static_cast<double>(*lifetime);
    scope_ = scope;
    // The redirect's scope is stored as it came, an empty one included, and this overwrites any
    // earlier stored authorisation.
    storeAuthorization(app_, token_, expiration_, scope_);
    log("logged in");
    if (delegate) delegate->renrenDidLogin(*this);
}

// Unlike a failed login, logout also removes the stored entry, so a client made later loads
// nothing.
void RenrenClient::logout(const std::shared_ptr<RenrenDelegate>& delegate) {
    auto self = shared_from_this();
    token_.clear();
    expiration_ = 0;
    scope_.clear();
    base::CredentialStore::remove(storageName(app_));
    log("logged out");
    if (delegate) delegate->renrenDidLogout(*this);
}

void RenrenClient::requestWithParam(const std::shared_ptr<RenrenRequestParam>& param,
                                    const std::shared_ptr<RenrenRequestDelegate>& delegate) {
    // A null param or any method but share.share is dropped with only a log line, and the delegate
    // hears nothing; the same holds for an invalid session below.
    if (!param || param->method() != kShareMethod) {
        log("only share requests are sent; nothing sent");
        return;
    }
    if (!isSessionValid()) {
        log("no valid authorisation; the share is not sent");
        return;
    }
    auto self = shared_from_this();
    // call_id is the current time in milliseconds: wallNow() 1.5 gives "1500".
    net::FormFields fields = {{"method", param->method()},
                              {"v", "1.0"},
                              {"format", "JSON"},
                              {"api_key", app_.appKey},
                              {"access_token", token_},
                              {"call_id", std::to_string(static_cast<long long>(wallNow() * 1000))}};
    // The param appends its own fields after the fixed ones.
    param->addParams(fields);
    // The lambda holds self, param and delegate strongly until the reply comes.
    socialCall("POST", app_.url(kApiPath), fields, [self, param, delegate](const SocialReply& reply) {
        if (!reply.ok()) {
            log("the request failed to reach the network");
            if (delegate) delegate->renrenRequestFailWithError(*self, reply.transportFailure());
            return;
        }
        const base::Value answer = base::Value::parseJSON(reply.body);
        // A body that parses to anything but a dictionary, such as a JSON array, fails as
        // unreadable before the param sees it.
        if (!answer.isDict()) {
            log("the answer could not be read");
            if (delegate) delegate->renrenRequestFailWithError(*self, SocialError::own(kSocialErrorBadReply, "unreadable"));
            return;
        }
        SocialError error;
        // parseAnswer decides success and fills error otherwise; on success the whole answer goes
        // to the delegate.
        if (param->parseAnswer(answer, &error)) {
            log("the request succeeded");
            if (delegate) delegate->renrenRequestDidReturnResponse(*self, answer);
        } else {
            log("the request was refused (" + std::to_string(error.code) + ")");
            if (delegate) delegate->renrenRequestFailWithError(*self, error);
        }
    });
}

}  // namespace sdk
