#pragma once
// The libraries' login dialog: a web view laid over a view controller's view
// (below the caller's 30-point bar) that loads a login page and holds back the
// navigation to the application's redirect address, handing it to the
// library instead. A load that fails otherwise is handed over too (an
// interrupted frame load, which a held-back redirect causes, is not), and so
// is a page that answers with an error status (the network refused the
// application), as a failure of the domain kLoginPageErrorDomain with the
// status as its code.

#include <functional>
#include <memory>
#include <string>

#include "uikit/WebView.h"

namespace uikit {
class ViewController;
}

namespace sdk {

extern const char* const kLoginPageErrorDomain;  // "LoginPageErrorDomain"

class LoginDialog : public uikit::WebViewDelegate, public std::enable_shared_from_this<LoginDialog> {
public:
    struct Handlers {
        std::function<void(const std::string& url)> redirected;
        std::function<void(const uikit::WebError& error)> failed;
    };

    // Shows the dialog over the controller's view and loads the page; none when there is no controller.
    static std::shared_ptr<LoginDialog> show(const std::shared_ptr<uikit::ViewController>& over,
                                             const std::string& pageUrl, const std::string& redirectUri,
                                             Handlers handlers);
    ~LoginDialog() override;

    // Removes the web view (animated: faded out first) and, when asked,
    // dismisses the controller's modal page. Nothing more is handed over.
    void close(bool animated, bool dismissPage);
    std::shared_ptr<uikit::WebView> webView() const { return webView_; }
    bool isOpen() const { return webView_ != nullptr; }

    // Whether an address goes to the redirect address: same scheme, host and path.
    static bool sameEndpoint(const std::string& url, const std::string& redirectUri);

    bool webViewShouldStartLoad(uikit::WebView&, const uikit::WebRequest& request,
                                uikit::WebViewNavigationType type) override;
    void webViewDidFailLoad(uikit::WebView&, const uikit::WebError& error) override;
    void webViewDidFinishLoad(uikit::WebView&) override;

private:
    LoginDialog() = default;

    std::weak_ptr<uikit::ViewController> over_;
    std::string redirectUri_;
    Handlers handlers_;
    std::shared_ptr<uikit::WebView> webView_;
};

}  // namespace sdk
