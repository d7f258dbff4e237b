/*
 * Builds the web view below the bar and acts as its delegate. It turns navigation to the redirect
 * address, and load failures, into calls to the caller's handlers. Before calling a handler, each
 * callback takes a shared_from_this copy, so a handler that releases the dialog does not destroy
 * it while the callback is still running. close clears the handlers and detaches the delegate, and
 * after that nothing is reported.
 */
#include "sdk/LoginDialog.h"

#include "net/Url.h"
#include "uikit/ViewController.h"

namespace sdk {

const char* const kLoginPageErrorDomain = "LoginPageErrorDomain";

namespace {
constexpr double kBarHeight = 30;  // the caller's bar across the top stays visible
constexpr double kFadeSeconds = 0.3;

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

std::shared_ptr<LoginDialog> LoginDialog::show(const std::shared_ptr<uikit::ViewController>& over,
                                               const std::string& pageUrl, const std::string& redirectUri,
                                               Handlers handlers) {
    if (!over) return nullptr;
    // The constructor is private, so make_shared cannot reach it.
    auto d = std::shared_ptr<LoginDialog>(new LoginDialog());
    d->over_ = over;
    d->redirectUri_ = redirectUri;
    d->handlers_ = std::move(handlers);
    auto host = over->view();
    const uikit::Rect b = host->bounds();
    // The frame runs from kBarHeight to the bottom, with the height clamped at zero for a view
    // shorter than the bar; a 320x480 view gives 0,30,320,450.
    d->webView_ = std::make_shared<uikit::WebView>(
        uikit::Rect{0, kBarHeight, b.size.width, std::max(0.0, b.size.height - kBarHeight)});
    d->webView_->setScalesPageToFit(true);
    d->webView_->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    d->webView_->setDelegate(d);
    host->addSubview(d->webView_);
    // Loading starts only after the delegate is set, so the very first navigation is already
    // checked.
    d->webView_->loadRequest(pageUrl);
    return d;
}

LoginDialog::~LoginDialog() {
    // The view is stopped and removed here only if close has not already taken it.
    if (webView_) {
        webView_->stopLoading();
        webView_->removeFromSuperview();
    }
}

void LoginDialog::close(bool animated, bool dismissPage) {
    // The handlers are cleared first, so a callback arriving during teardown finds none.
    handlers_ = {};
    // Moving out of webView_ makes isOpen false at once and makes a second close leave the view
    // alone.
    if (auto web = std::move(webView_)) {
        web->stopLoading();
        web->setDelegate(nullptr);
        if (animated) {
            // Both lambdas hold their own reference, so the view stays alive until the fade ends
            // even though webView_ is already empty.
            uikit::View::animate(kFadeSeconds, [web] { web->setAlpha(0); },
                                 [web](bool) { web->removeFromSuperview(); });
        } else {
            web->removeFromSuperview();
        }
    }
    if (dismissPage)
        if (auto vc = over_.lock()) vc->dismissViewController(true);
}

bool LoginDialog::sameEndpoint(const std::string& url, const std::string& redirectUri) {
    if (redirectUri.empty()) return false;
    const net::UrlParts a = net::parseUrl(url), b = net::parseUrl(redirectUri);
    // The scheme is compared as parsed (lower case) and the host through urlHost (lower case, with
    // no user or port), so a relative url never matches.
    if (a.scheme.empty() || a.scheme != b.scheme || net::urlHost(url) != net::urlHost(redirectUri)) return false;
    auto path = [](const std::string& p) { return p.empty() ? std::string("/") : p; };
    // The port counts too: a page on another port of the host is another site.
    auto port = [](const net::UrlParts& p) {
        // The port is the text after the last ':' of the host part, unless that ':' sits inside
        // IPv6 brackets. No written port gives "", so "h:443" and "h" do not match.
        const auto at = p.authority.rfind('@');
        const std::string hostPort = at == std::string::npos ? p.authority : p.authority.substr(at + 1);
        const auto colon = hostPort.rfind(':');
        const auto bracket = hostPort.rfind(']');
        if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket)) return std::string();
        return hostPort.substr(colon + 1);
    };
    return lower(port(a)) == lower(port(b)) && path(a.path) == path(b.path);
}

bool LoginDialog::webViewShouldStartLoad(uikit::WebView&, const uikit::WebRequest& request,
                                         uikit::WebViewNavigationType) {
    // Every other navigation goes ahead. A matching one is cancelled, and its full URL, query and
    // fragment included, goes to the redirected handler.
    if (!sameEndpoint(request.url, redirectUri_)) return true;
    auto keep = shared_from_this();
    if (auto h = handlers_.redirected) h(request.url);
    return false;
}

void LoginDialog::webViewDidFailLoad(uikit::WebView&, const uikit::WebError& error) {
    // This error follows the cancelled redirect load, so it is not reported.
    if (error.domain == uikit::kWebKitErrorDomain && error.code == uikit::kWebKitErrorFrameLoadInterrupted) return;
    auto keep = shared_from_this();
    if (auto h = handlers_.failed) h(error);
}

}  // namespace sdk

namespace sdk {

void LoginDialog::webViewDidFinishLoad(uikit::WebView& view) {
    // Only a status of 400 or above counts, and that status becomes the error's code.
    if (view.pageStatus() < 400) return;
    auto keep = shared_from_this();
    if (auto h = handlers_.failed) h(uikit::WebError{kLoginPageErrorDomain, view.pageStatus(), "the login page refused"});
}

}  // namespace sdk
