/*
 * Drives the QQ login and share calls. authorize builds the authorise page address from the
 * permissions and shows a LoginDialog, whose redirect and failure callbacks reach this object
 * through a weak pointer. onRedirect reads the redirect's fragment, and a usable token leads to
 * askOpenId; only the open-id answer stores the token, expiry and open id and reports qqDidLogin.
 * inDialog_ is shared state from authorize until the login's report, and an open-id answer that
 * arrives after it was cleared (as cancelDialog does) reports nothing. The getters prefer the held
 * values and fall back to the AuthStore, and addShare needs a valid session and open id before it
 * posts.
 */
#include "sdk/QQLogin.h"

#include <cctype>
#include <climits>

#include "base/RunLoop.h"
#include "sdk/LoginDialog.h"
#include "sdk/SocialLog.h"
#include "sdk/SocialRequest.h"
#include "uikit/ViewController.h"

namespace sdk {

namespace {

// Every line goes to the shared social log with a "QQ: " prefix.
void log(const std::string& line) { SocialLog::write("QQ: " + line); }

// The unsigned char cast keeps std::isspace defined for bytes above 127; a string of only spaces
// gives "".
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The open id in `callback( {...} );`; "" for any other answer.
std::string openIdOf(const std::string& body) {
    std::string t = trim(body);
    const std::string head = "callback(";
    // After trimming, the text must start with "callback(" and end with ");", and the size check
    // leaves room for those two closing characters after the head, so "callback();" passes with an
    // empty middle.
    if (t.compare(0, head.size(), head) != 0 || t.size() < head.size() + 2 || t.compare(t.size() - 2, 2, ");") != 0)
        return {};
    // Only the part between the head and the last two characters is parsed as JSON.
    const base::Value v = base::Value::parseJSON(t.substr(head.size(), t.size() - head.size() - 2));
    const base::Value id = v["openid"];
    // Both checks are needed: a reply that is not a dictionary, or an "openid" that is not a
    // string, gives "".
    return v.isDict() && id.isString() ? id.stringValue() : std::string();
}

}  // namespace

// The object is made inside a shared_ptr because its methods call shared_from_this; the delegate
// is held only weakly through setDelegate.
std::shared_ptr<QQLogin> QQLogin::create(const SocialAppConfig& app, const std::shared_ptr<QQLoginDelegate>& delegate,
                                         std::shared_ptr<AuthStore> store) {
    auto q = std::shared_ptr<QQLogin>(new QQLogin(app, std::move(store)));
    q->setDelegate(delegate);
    return q;
}

// Without a store, a CredentialAuthStore with the prefix "QQ_" is used, so store_ is never null
// afterwards.
QQLogin::QQLogin(SocialAppConfig app, std::shared_ptr<AuthStore> store)
    : app_(std::move(app)), store_(store ? std::move(store) : std::make_shared<CredentialAuthStore>("QQ_")) {}

// Stops an open-id call that is still held and closes the dialog without dismissing the root's
// page.
QQLogin::~QQLogin() {
    if (openIdCall_) openIdCall_->cancel();
    if (dialog_) dialog_->close(false, false);
}

std::shared_ptr<uikit::WebView> QQLogin::dialogWebView() const { return dialog_ ? dialog_->webView() : nullptr; }

bool QQLogin::authorize(const std::vector<std::string>& permissions, bool inSafari) {
    // Refused before anything changes, so an earlier dialog or open-id call stays as it was.
    if (inSafari) {
        log("only the login inside the application is offered");
        return false;
    }
    auto root = rootViewController();
    if (!root) {
        log("no view controller to show the login over");
        return false;
    }
    // self keeps the object alive through this call; a second authorize first cancels the open-id
    // call and closes the previous dialog.
    auto self = shared_from_this();
    if (openIdCall_) openIdCall_->cancel();
    openIdCall_.reset();
    if (dialog_) dialog_->close(false, false);
    std::string scope;
    // Permissions are joined with commas: {"get_user_info", "add_share"} gives
    // "get_user_info,add_share", and none gives an empty scope.
    for (const auto& p : permissions) scope += (scope.empty() ? "" : ",") + p;
    const std::string page = app_.url("/oauth/authorize?") + net::formEncode({{"client_id", app_.appKey},
                                                                              {"redirect_uri", app_.redirectUri},
                                                                              {"response_type", "token"},
                                                                              {"scope", scope},
                                                                              {"display", "mobile"}});
    // The dialog callbacks hold only a weak pointer, so once this object is gone they do nothing.
    std::weak_ptr<QQLogin> weak = self;
    dialog_ = LoginDialog::show(root, page, app_.redirectUri,
                                {[weak](const std::string& url) {
                                     if (auto s = weak.lock()) s->onRedirect(url);
                                 },
                                 [weak](const uikit::WebError& e) {
                                     auto s = weak.lock();
                                     if (!s) return;
                                     log("the login page failed (" + e.domain + " " + std::to_string(e.code) + ")");
                                     // An error in the login page's own domain dismisses the page
                                     // and reports a not-cancelled qqDidNotLogin; any other domain
                                     // counts as no network and leaves the page up.
                                     if (e.domain == kLoginPageErrorDomain) {
                                         s->endDialog(true);
                                         s->notLoggedIn(false);
                                     } else {
                                         s->endDialog(false);
                                         s->noNetwork();
                                     }
                                 }});
    // inDialog_ is set only when a dialog was shown, and that flag is also the result.
    inDialog_ = dialog_ != nullptr;
    log("login dialog shown");
    return inDialog_;
}

// Moving dialog_ out empties it before close runs; with no dialog left, a requested dismissal goes
// straight to the root view controller.
void QQLogin::endDialog(bool dismissPage) {
    if (auto d = std::move(dialog_)) d->close(false, dismissPage);
    else if (dismissPage)
        if (auto root = rootViewController()) root->dismissViewController(true);
}

// inDialog_ is cleared before the report so a late open-id answer is ignored; self keeps the
// object alive while the delegate runs.
void QQLogin::notLoggedIn(bool cancelled) {
    inDialog_ = false;
    auto self = shared_from_this();
    if (auto d = delegate()) d->qqDidNotLogin(*this, cancelled);
}

void QQLogin::noNetwork() {
    inDialog_ = false;
    auto self = shared_from_this();
    if (auto d = delegate()) d->qqDidNotNetWork(*this);
}

// Acts only during a login, and cancelling the open-id call here also stops a login that already
// has its token.
void QQLogin::cancelDialog() {
    if (!inDialog_) return;
    if (openIdCall_) openIdCall_->cancel();
    openIdCall_.reset();
    log("the user closed the login dialog");
    endDialog(true);
    notLoggedIn(true);
}

// hasError, not the error text, decides the failure, and only "access_denied" is reported as
// cancelled.
void QQLogin::onRedirect(const std::string& url) {
    auto self = shared_from_this();
    const net::FormFields f = fragmentFields(url);
    bool hasError = false;
    const std::string error = fieldValue(f, "error", &hasError);
    if (hasError) {
        log("the login was not granted (" + error + ")");
        endDialog(true);
        notLoggedIn(error == "access_denied");
        return;
    }
    const std::string token = fieldValue(f, "access_token");
    // lifetimeSeconds yields no value for an expires_in it cannot read, which fails the login just
    // as an unusable token does.
    const auto lifetime = lifetimeSeconds(fieldValue(f, "expires_in"));
    if (!app_.takes(token) || !lifetime) {
        log(token.empty() ? "the login came back without a token" : "the login came back with an unusable token");
        endDialog(true);
        notLoggedIn(false);
        return;
    }
    // Only the web view goes and the page stays up; with dialog_ emptied, a later endDialog(true)
    // dismisses the root page directly.
    if (dialog_) dialog_->close(false, false);  // the page is done; the open id follows
    dialog_.reset();
    // The expiry is absolute: expires_in 7776000 read at wallNow() 1000 gives 7777000.
    askOpenId(token, wallNow() + static_cast<double>(*lifetime));
}

void QQLogin::askOpenId(const std::string& token, double expiry) {
    auto self = shared_from_this();
    // The reply lambda holds self and this delegate strongly, so both live until the answer even
    // though delegate_ is weak.
    auto delegate = this->delegate();  // kept until the answer
    openIdCall_ = socialCall("GET", app_.url("/oauth/me"), {{"access_token", token}},
                             [self, delegate, token, expiry](const SocialReply& reply) {
                                 // The finished call is forgotten first; if the login was
                                 // cancelled meanwhile, inDialog_ is false and nothing is
                                 // reported.
                                 self->openIdCall_.reset();
                                 if (!self->inDialog_) return;
                                 // A transport failure reports qqDidNotNetWork and leaves the page
                                 // up.
                                 if (!reply.ok()) {
                                     log("the open id could not be asked (" + std::to_string(reply.transportError) + ")");
                                     self->noNetwork();
                                     return;
                                 }
                                 // A status other than 200 or a body not in the wrapped form gives
                                 // an empty open id, which fails the login and dismisses the page.
                                 const std::string openId = reply.status == 200 ? openIdOf(reply.body) : std::string();
                                 if (!self->app_.takes(openId)) {
                                     log("received didLoad error");
                                     self->endDialog(true);
                                     self->notLoggedIn(false);
                                     return;
                                 }
                                 // Only here are the held values and the store written; the expiry
                                 // is stored cut to whole seconds, so 7777000.5 becomes "7777000".
                                 self->token_ = token;
                                 self->expiration_ = expiry;
                                 self->openId_ = openId;
                                 self->store_->set(kTokenName, token);
                                 self->store_->set(kDateName, std::to_string(static_cast<long long>(expiry)));
                                 self->store_->set(kOpenIdName, openId);
                                 self->inDialog_ = false;
                                 log("logged in");
                                 if (delegate) delegate->qqDidLogin(*self);
                             });
}

// The held token wins; otherwise the stored one, or "" when none is stored.
std::string QQLogin::accessToken() const {
    if (!token_.empty()) return token_;
    return store_->get(kTokenName).value_or(std::string());
}

double QQLogin::expirationDate() const {
    // 0 means no held date; a stored date is read back from its decimal text through base::Value.
    if (expiration_ > 0) return expiration_;
    const auto stored = store_->get(kDateName);
    return stored ? base::Value(*stored).doubleValue() : 0;
}

std::string QQLogin::openId() const {
    if (!openId_.empty()) return openId_;
    return store_->get(kOpenIdName).value_or(std::string());
}

// A date exactly equal to now is neither valid here nor expired in isAuthorizeExpired.
bool QQLogin::isSessionValid() const {
    const double date = expirationDate();
    return !accessToken().empty() && date > 0 && date > wallNow();
}

bool QQLogin::isAuthorizeExpired() const {
    const double date = expirationDate();
    return date > 0 && date < wallNow();
}

// Only the held token and date are cleared; openId_ and the store are left as they are.
void QQLogin::logout(const std::shared_ptr<QQLoginDelegate>& delegate) {
    auto self = shared_from_this();
    token_.clear();
    expiration_ = 0;
    log("logged out");
    if (delegate) delegate->qqDidLogout(*this);
}

void QQLogin::addShare(const net::FormFields& params) {
    auto self = shared_from_this();
    auto delegate = this->delegate();  // kept until the answer
    // Even without authorisation the delegate gets one report, kRetNotAuthorized, from the main
    // run loop rather than inside this call.
    if (!isSessionValid() || !isOpenIdValid()) {
        log("no valid authorisation to share with");
        base::RunLoop::main().after(0, [self, delegate] {
            QQApiResponse r;
            r.retCode = kRetNotAuthorized;
            if (delegate) delegate->qqAddShareResponse(*self, r);
        });
        return;
    }
    // The fixed fields come first and the caller's are appended, so a caller field with the same
    // name is sent as a second entry, not as a replacement.
    net::FormFields fields = {{"access_token", accessToken()},
                              {"oauth_consumer_key", app_.appKey},
                              {"openid", openId()},
                              {"format", "json"}};
    fields.insert(fields.end(), params.begin(), params.end());
    socialCall("POST", app_.url(kAddSharePath), fields, [self, delegate](const SocialReply& reply) {
        QQApiResponse r;
        const base::Value o = reply.object();
        // Only a number is a return code: text, null or false must not read as 0, a share done.
        const auto ret = o["ret"].wholeNumber();
        // Checked in order: a transport failure gives kRetNetworkError; a missing "ret", or one
        // outside int such as 3000000000, gives kRetBadReply; only then are the code, "msg" and
        // the reply kept.
        if (!reply.ok()) r.retCode = kRetNetworkError;
        else if (!ret || *ret < INT_MIN || *ret > INT_MAX) r.retCode = kRetBadReply;
        else {
            r.retCode = static_cast<int>(*ret);
            r.message = o.stringValue("msg");
            r.json = o;
        }
        log("add share answered " + std::to_string(r.retCode));
        if (delegate) delegate->qqAddShareResponse(*self, r);
    });
}

}  // namespace sdk
