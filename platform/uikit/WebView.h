#pragma once
// A headless web view. It loads http and https pages through the HTTP client
// (TLS verified by it, at most 1 MB a page, never from https to http) and
// shows each page as views of this layer inside its scroll view, so that a
// finger, the keyboard and the screen reader work on it as on any screen:
//   - the page's title and its blocks of text as labels;
//   - each link as a button;
//   - each form field as a text field (secure for a password; hidden fields
//     are kept for the form but not shown);
//   - each submit button as a button.
// Scripts and styles are ignored: nothing from a page is run, and nothing
// from it is used as a file path. A page it cannot read fully shows what it
// could read.
//
// Navigation: every address the view is about to load (the request given to
// loadRequest, a tapped link, a submitted form, and each redirect, which the
// view follows itself) is first offered to the delegate, with its kind.
//   - A refusal outside a load changes nothing. A refusal of a redirect ends
//     the load with did-fail, domain kWebKitErrorDomain, code
//     kWebKitErrorFrameLoadInterrupted (102), as the phone does.
//   - An accepted address that is not http or https is not fetched: the load
//     fails (kWebKitErrorDomain, kWebKitErrorCannotShowUrl). A redirect from
//     https to http fails likewise (the network domain, TooManyRedirects), and
//     so does a redirect without a "Location" (BadReply).
//   - A transfer that fails gives did-fail with kNetworkErrorDomain and the
//     HTTP client's error code (net/NetError.h), 15 for a page above 1 MB.
//   - Any HTTP status loads its page (an error page is a page).
// Reports, on the main run loop: did-start when a load begins, then did-finish
// once its page is shown, or did-fail. A new navigation ends the load in
// progress without a report; so does stopLoading(). The delegate is weak:
// with none, nothing is reported and loads go on.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "uikit/HtmlPage.h"
#include "uikit/View.h"

namespace net {
class Request;
}

namespace uikit {

class ScrollView;
class WebView;

extern const char* const kWebKitErrorDomain;    // "WebKitErrorDomain"
extern const char* const kNetworkErrorDomain;   // "NetworkRequestErrorDomain": codes of net/NetError.h
inline constexpr int kWebKitErrorCannotShowUrl = 101;
inline constexpr int kWebKitErrorFrameLoadInterrupted = 102;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, Other };
const char* navigationTypeName(WebViewNavigationType type);  // "link", "form", "other"

// What a navigation asks for: a GET of the address, or a form POST.
struct WebRequest {
    std::string url;  // absolute, fragment included
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> form;  // a POST's fields, in order

    static WebRequest get(std::string url) { return WebRequest{std::move(url), "GET", {}}; }
};

struct WebError {
    std::string domain;
    int code = 0;
    std::string message;
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoad(WebView&, const WebRequest& request, WebViewNavigationType type) {
        (void)request, (void)type;
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoad(WebView&, const WebError& error) { (void)error; }
};

class WebView : public View {
public:
    static constexpr long long kMaxPageBytes = 1024 * 1024;
    static constexpr int kMaxRedirects = 10;

    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;
    std::string className() const override { return "UIWebView"; }

    void setDelegate(const std::shared_ptr<WebViewDelegate>& d) { delegate_ = d; }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool v) { scalesPageToFit_ = v; }

    void loadRequest(const WebRequest& request);
    void loadRequest(const std::string& url) { loadRequest(WebRequest::get(url)); }
    // Ends the load in progress; nothing more is reported of it.
    void stopLoading();
    bool isLoading() const { return loading_; }

    // The request being loaded, or the one whose page is shown.
    const WebRequest& request() const { return request_; }
    // The shown page: its address (after redirects), its title and what was read of it.
    const std::string& pageUrl() const { return pageUrl_; }
    const HtmlPage& page() const { return page_; }
    // The HTTP status the shown page came with (0 before any page).
    int pageStatus() const { return pageStatus_; }

    std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }

    void layoutSubviews() override;

private:
    struct FieldView {
        HtmlItem item;
        std::weak_ptr<View> view;  // the text field of a shown field
    };

    void setup();
    void attachScrollView();
    // Offers the request; answers whether it may load (and whether this view still lives for it).
    bool offer(const WebRequest& request, WebViewNavigationType type);
    void navigate(WebRequest request, WebViewNavigationType type);
    void fetch();
    void finished(unsigned generation, const std::shared_ptr<net::Request>& transfer);
    void failed(unsigned generation, int code, const std::string& message);
    void fail(const char* domain, int code, const std::string& message);
    void endTransfer();
    void show(HtmlPage page, const std::string& url);
    void render();
    void tapLink(const std::string& href);
    void submit(int form, size_t submitIndex);

    std::weak_ptr<WebViewDelegate> delegate_;
    bool scalesPageToFit_ = false;
    std::shared_ptr<ScrollView> scrollView_;

    bool loading_ = false;
    unsigned generation_ = 0;
    int redirects_ = 0;
    WebRequest request_;
    std::shared_ptr<net::Request> transfer_;

    std::string pageUrl_;
    HtmlPage page_;
    int pageStatus_ = 0;
    std::vector<FieldView> fields_;  // page_.items' fields, with their views
    double renderedWidth_ = -1;
};

}  // namespace uikit
