/*
 * Drives Sina Weibo login and posting over the credential store, the login dialog and socialCall.
 * logIn shows a LoginDialog whose redirect goes to onRedirect, which handles a refusal or passes
 * the code to exchange; exchange posts it for a token and stores the result under the application
 * key. Each accessor rereads the stored entry through load, so engines sharing a key see each
 * other's logins and logouts. Requests go through send, which appends the stored token and reports
 * socialCall's answer to the delegate.
 */
#include "sdk/SinaWeiboEngine.h"

#include "base/CredentialStore.h"
#include "base/Crypto.h"
#include "base/RunLoop.h"
#include "sdk/LoginDialog.h"
#include "sdk/SocialLog.h"
#include "sdk/SocialRequest.h"

namespace sdk {

namespace {
// Prefixes each line with the network name before it reaches the installed log function.
void log(const std::string& line) { SocialLog::write("Sina Weibo: " + line); }
}  // namespace

// The constructor is private, so std::make_shared cannot reach it; the shared_ptr that
// shared_from_this needs later is built from new here.
std::shared_ptr<SinaWeiboEngine> SinaWeiboEngine::create(const SocialAppConfig& app) {
    return std::shared_ptr<SinaWeiboEngine>(new SinaWeiboEngine(app));
}

SinaWeiboEngine::SinaWeiboEngine(SocialAppConfig app) : app_(std::move(app)) {}

// Closes a page still showing without animation; the second flag stays false, unlike in hide and
// the refusal path, so the modal page is not dismissed.
SinaWeiboEngine::~SinaWeiboEngine() {
    if (dialog_) dialog_->close(false, false);
}

// Keyed by the application key alone, so every engine made with the same key reads and overwrites
// one entry.
std::string SinaWeiboEngine::storageName(const SocialAppConfig& app) { return "SinaWeiboAuth." + app.appKey; }

void SinaWeiboEngine::storeAuthorization(const SocialAppConfig& app, const std::string& accessToken,
                                         const std::string& userId, double expireTime) {
    // The expiry is cut to whole seconds: 3600.9 is stored as 3600.
    base::Value v = base::Value::dict(
        {{"access_token", accessToken}, {"uid", userId}, {"expire_time", static_cast<long long>(expireTime)}});
    base::CredentialStore::set(storageName(app), v.toJSON());
}

std::optional<SinaWeiboEngine::Authorization> SinaWeiboEngine::load() const {
    auto bytes = base::CredentialStore::get(storageName(app_));
    if (!bytes) return std::nullopt;
    // A body that is not JSON, or a dictionary without a token, yields no authorisation rather
    // than an empty one.
    const base::Value v = base::Value::parseJSON(*bytes);
    Authorization a{v.stringValue("access_token"), v.stringValue("uid"), v.doubleValue("expire_time")};
    if (!v.isDict() || a.accessToken.empty()) return std::nullopt;  // unreadable: none
    return a;
}

// Needs a user id as well as a token; a login whose reply had no uid is stored but does not count
// here.
bool SinaWeiboEngine::isLoggedIn() const {
    auto a = load();
    return a && !a->userId.empty();
}

std::string SinaWeiboEngine::userID() const {
    auto a = load();
    return a ? a->userId : std::string();
}

std::string SinaWeiboEngine::accessToken() const {
    auto a = load();
    return a ? a->accessToken : std::string();
}

double SinaWeiboEngine::expireTime() const {
    auto a = load();
    return a ? a->expireTime : 0;
}

bool SinaWeiboEngine::isAuthorizeExpired() {
    // With nothing stored expireTime is 0, earlier than now, so a missing authorisation is expired
    // too; each true result removes the stored entry.
    if (expireTime() < wallNow()) {
        base::CredentialStore::remove(storageName(app_));
        return true;
    }
    return false;
}

std::shared_ptr<uikit::WebView> SinaWeiboEngine::loginWebView() const {
    return dialog_ ? dialog_->webView() : nullptr;
}

void SinaWeiboEngine::logIn() {
    // Holds the engine for the whole call, since a delegate callback may drop the caller's last
    // reference.
    auto self = shared_from_this();
    // The expiry check runs only after the other two pass, and may delete the stored entry as a
    // side effect.
    if (exclusive_ && isLoggedIn() && !isAuthorizeExpired()) {
        if (auto d = delegate()) d->engineAlreadyLoggedIn(*this);
        return;
    }
    // A page already showing is closed first, so at most one dialog exists.
    if (dialog_) closeDialog(false);
    auto root = rootViewController();
    const std::string page =
        app_.url("/oauth/authorize?") + net::formEncode({{"client_id", app_.appKey},
                                                         {"redirect_uri", app_.redirectUri},
                                                         {"response_type", "code"},
                                                         {"display", "mobile"}});
    // The engine owns dialog_, so the dialog's callbacks hold only a weak reference; one arriving
    // after the engine is gone does nothing.
    std::weak_ptr<SinaWeiboEngine> weak = self;
    dialog_ = LoginDialog::show(
        root, page, app_.redirectUri,
        {[weak](const std::string& url) {
             if (auto s = weak.lock()) s->onRedirect(url);
         },
         [weak](const uikit::WebError& e) {
             auto s = weak.lock();
             if (!s) return;
             log("the login page failed to load (" + e.domain + " " + std::to_string(e.code) + ")");
             s->closeDialog(false);
             SocialError err;
             err.domain = e.domain;
             err.code = e.code;
             err.message = e.message;
             if (auto d = s->delegate()) d->engineDidFailToLogIn(*s, err);
         }});
    // With nothing to show the page over there is no dialog, and the failure is reported before
    // logIn returns.
    if (!dialog_) {
        log("no view controller to show the login page over");
        if (auto d = delegate()) d->engineDidFailToLogIn(*this, SocialError::own(kSocialErrorNoView, "no view"));
        return;
    }
    log("login page shown");
}

void SinaWeiboEngine::closeDialog(bool animated) {
    // dialog_ is emptied before close runs, so the same dialog is never closed twice.
    if (auto d = std::move(dialog_)) d->close(animated, false);
}

void SinaWeiboEngine::hide() {
    if (auto d = std::move(dialog_)) d->close(true, true);
}

void SinaWeiboEngine::onRedirect(const std::string& url) {
    auto self = shared_from_this();
    const std::optional<std::string> code = valueAfter(url, "code");
    // A refusal also dismisses the modal page and goes only to the refusal handler; no token
    // request is made.
    if (code && *code == kRefusalCode) {
        log("the user refused the login");
        if (auto d = std::move(dialog_)) d->close(false, true);
        if (onRefused_) onRefused_();
        return;
    }
    // Every other outcome closes the page first, whether or not the code is usable.
    closeDialog(false);
    // The log line tells an empty code from an unusable one without printing the code.
    if (!code || !app_.takes(*code)) {
        log(!code || code->empty() ? "the login came back without a code" : "the login came back with an unusable code");
        if (auto d = delegate())
            d->engineDidFailToLogIn(*this, SocialError::own(kSocialErrorBadRedirect, "no authorisation code"));
        return;
    }
    exchange(*code);
}

void SinaWeiboEngine::exchange(const std::string& code) {
    auto self = shared_from_this();
    auto delegate = this->delegate();  // kept until the answer
    // The reply callback captures self and delegate strongly, so neither is destroyed while the
    // token request is in flight.
    socialCall("POST", app_.url("/oauth/token"),
               {{"client_id", app_.appKey},
                {"client_secret", app_.appSecret},
                {"grant_type", "authorization_code"},
                {"code", code},
                {"redirect_uri", app_.redirectUri}},
               [self, delegate](const SocialReply& reply) {
                   const base::Value o = reply.object();
                   const std::string token = o.stringValue("access_token");
                   const std::string uid = o.stringValue("uid");
                   // An unreadable or absurd lifetime makes a login that has already expired.
                   const auto lifetime = lifetimeSeconds(o["expires_in"]);
                   // Success needs an answer with status exactly 200, a usable token, a usable or
                   // absent uid and a lifetime: "expires_in" of 7200 stores now plus 7200 seconds.
                   if (reply.ok() && reply.status == 200 && self->app_.takes(token) &&
                       (uid.empty() || self->app_.takes(uid)) && lifetime) {
                       storeAuthorization(self->app_, token, uid, wallNow() + static_cast<double>(*lifetime));
                       log("logged in");
                       if (delegate) delegate->engineDidLogIn(*self);
                       return;
                   }
                   // Transport failures keep their own domain, a reply carrying "error_code" gives
                   // the network's error, anything else is kSocialErrorBadReply; no failure
                   // touches the stored authorisation.
                   SocialError e = !reply.ok() ? reply.transportFailure()
                                   : o.has("error_code") ? SocialError::fromReply(reply.status, o)
                                                         : SocialError::own(kSocialErrorBadReply, "no token");
                   log("the token request failed (" + e.domain + " " + std::to_string(e.code) + ")");
                   if (delegate) delegate->engineDidFailToLogIn(*self, e);
               });
}

void SinaWeiboEngine::logOut() {
    auto self = shared_from_this();
    // Removal and report are synchronous, so engineDidLogOut has run when logOut returns.
    base::CredentialStore::remove(storageName(app_));
    log("logged out");
    if (auto d = delegate()) d->engineDidLogOut(*this);
}

void SinaWeiboEngine::sendWeiBoWithText(const std::string& text, const std::optional<std::string>& image) {
    // A picture switches to the upload path, base64-encoded in "pic"; without one only "status" is
    // posted.
    if (image) send(kUploadPath, {{"status", text}, {"pic", base::crypto::base64Encode(*image)}});
    else send(kStatusPath, {{"status", text}});
}

void SinaWeiboEngine::followUser(const std::string& userId, const std::string& screenName) {
    send(kFollowPath, {{"uid", userId}, {"screen_name", screenName}});
}

void SinaWeiboEngine::send(const std::string& path, std::vector<std::pair<std::string, std::string>> fields) {
    auto self = shared_from_this();
    auto delegate = this->delegate();  // kept until the answer
    auto auth = load();
    if (!auth) {
        log("no authorisation to send " + path + " with");
        // Posted to the main run loop rather than called directly, so the delegate never hears of
        // it before send returns.
        base::RunLoop::main().after(0, [self, delegate] {
            if (delegate)
                delegate->engineRequestDidFail(*self, SocialError::own(kSocialErrorNotAuthorized, "not logged in"));
        });
        return;
    }
    fields.emplace_back("access_token", auth->accessToken);
    socialCall("POST", app_.url(path), fields, [self, delegate, path](const SocialReply& reply) {
        const base::Value o = reply.object();
        // Any 2xx status with a JSON dictionary lacking "error_code" is a success, and the
        // delegate gets that dictionary.
        if (reply.ok() && reply.status >= 200 && reply.status < 300 && o.isDict() && !o.has("error_code")) {
            log("request " + path + " succeeded");
            if (delegate) delegate->engineRequestDidSucceed(*self, o);
            return;
        }
        // fromReply turns a dictionary without "error_code" into its HTTP status and anything not
        // a dictionary into kSocialErrorBadReply.
        const SocialError e = reply.ok() ? SocialError::fromReply(reply.status, o) : reply.transportFailure();
        log("request " + path + " failed (" + e.domain + " " + std::to_string(e.code) + ")");
        if (delegate) delegate->engineRequestDidFail(*self, e);
    });
}

}  // namespace sdk
