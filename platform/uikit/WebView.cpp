/*
 * Loads an http or https address through a net::Request and shows the result as native views
 * inside a scroll view. Each request, whether given to loadRequest, tapped, submitted or
 * redirected, first passes through offer() to the delegate and then through navigate(). fetch()
 * starts the transfer, and finished() or failed() handles the reply. The generation_ counter grows
 * on every new load, failure or stop, so callbacks from an older transfer are dropped. render()
 * turns the parsed page into labels, link buttons and text fields, and layoutSubviews() stacks
 * them. Links and submit buttons feed back into navigate().
 */
#include "uikit/WebView.h"

#include <algorithm>
#include <cctype>

#include "net/NetError.h"
#include "net/Request.h"
#include "net/Url.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/ScrollView.h"
#include "uikit/TextField.h"

namespace uikit {

// Carried as the domain of the WebError given to webViewDidFailLoad; the second one pairs with the
// HTTP client's own error codes.
const char* const kWebKitErrorDomain = "WebKitErrorDomain";
const char* const kNetworkErrorDomain = "NetworkRequestErrorDomain";

// A value not named in the switch falls through, like Other, to "other".
const char* navigationTypeName(WebViewNavigationType type) {
    switch (type) {
        case WebViewNavigationType::LinkClicked: return "link";
        case WebViewNavigationType::FormSubmitted: return "form";
        case WebViewNavigationType::Other: break;
    }
    return "other";
}

namespace {

// Layout sizes in points. At a width of 320 the content column is 320 - 2*8 = 304 wide, and each
// view starts 8 below the one before it.
constexpr double kMargin = 8;
constexpr double kSpacing = 8;
constexpr double kFieldHeight = 31;
constexpr double kButtonHeight = 37;

// Exact string comparison: any scheme urlScheme returns other than these two is refused before a
// fetch.
bool fetchable(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// Only these statuses are followed as redirects; every other status, 304 included, is shown as a
// page.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string lower(std::string s) {
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

WebView::WebView() : View() { setup(); }

WebView::WebView(const Rect& frame) : View(frame) { setup(); }

WebView::~WebView() {
    // Clears the transfer's callbacks before cancelling it, so a reply still in flight is not
    // delivered.
    if (transfer_) transfer_->clearDelegatesAndCancel();
}

// Shared by both constructors. The scroll view is only created and sized here; attachScrollView()
// adds it to the view later.
void WebView::setup() {
    setBackgroundColor(Color::whiteColor());
    scrollView_ = std::make_shared<ScrollView>(bounds());
    scrollView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
}

// Subviews are added once the view is owned (not in its constructor).
void WebView::attachScrollView() {
    if (!scrollView_->superview()) addSubview(scrollView_);
}

bool WebView::offer(const WebRequest& request, WebViewNavigationType type) {
    auto d = delegate_.lock();
    // With no delegate set, every request is accepted.
    return !d || d->webViewShouldStartLoad(*this, request, type);
}

void WebView::loadRequest(const WebRequest& request) { navigate(request, WebViewNavigationType::Other); }

void WebView::navigate(WebRequest request, WebViewNavigationType type) {
    // Holds a strong reference so the view outlives a delegate that drops it during offer or
    // did-start.
    auto self = selfAs<WebView>();  // the delegate may let this view go
    const unsigned before = generation_;
    // If the delegate started another navigation from inside its answer, the generation has moved
    // and this request is abandoned.
    if (!offer(request, type) || generation_ != before) return;
    // The old transfer is cancelled before the generation grows, so none of its callbacks can
    // match the new load.
    endTransfer();
    ++generation_;
    loading_ = true;
    redirects_ = 0;
    request_ = std::move(request);
    // fail() grows the generation again, so the load just begun counts as ended.
    if (!fetchable(net::urlScheme(request_.url))) {
        // Offered, and not fetched: only http and https are.
        fail(kWebKitErrorDomain, kWebKitErrorCannotShowUrl, "the address cannot be shown");
        return;
    }
    if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
    // did-start may itself stop or navigate. With before = 4 the load owns generation 5, and
    // anything the delegate did leaves 6 or more, which skips the fetch.
    if (loading_ && generation_ == before + 1) fetch();
}

void WebView::fetch() {
    // The fragment is never sent to the server. request_.url keeps it for the page address and for
    // redirects.
    auto r = net::Request::create(net::withoutFragment(request_.url));
    // Redirects come back here as replies so that finished() can offer, count and check each one.
    r->setFollowRedirects(false);
    r->setMaxReplyBytes(kMaxPageBytes);
    r->addHeader("Accept", "text/html,application/xhtml+xml,text/plain;q=0.9,*/*;q=0.5");
    if (request_.method == "POST") {
        r->setMethod("POST");
        // A POST with no fields still sends an empty urlencoded body.
        if (request_.form.empty()) r->setBody("", "application/x-www-form-urlencoded");
        for (const auto& [k, v] : request_.form) r->addPostValue(k, v);
    } else {
        r->setMethod("GET");
    }
    const unsigned gen = generation_;
    // The callbacks hold only a weak reference and the generation they belong to. A destroyed view
    // or a superseded load ignores them.
    std::weak_ptr<WebView> weak = selfAs<WebView>();
    r->onFinished = [weak, gen](const net::Request::Ptr& t) {
        if (auto self = weak.lock()) self->finished(gen, t);
    };
    r->onFailed = [weak, gen](const net::Request::Ptr& t) {
        if (auto self = weak.lock()) self->failed(gen, t->errorCode(), t->error().message);
    };
    // Kept so that endTransfer() can cancel it.
    transfer_ = r;
    r->startAsynchronous();
}

void WebView::finished(unsigned generation, const std::shared_ptr<net::Request>& t) {
    // Stale replies, from an older generation or after a stop, are dropped here.
    if (generation != generation_ || !loading_) return;
    auto self = selfAs<WebView>();
    // The transfer is finished, so it is released rather than cancelled.
    transfer_.reset();
    const int status = t->responseStatusCode();
    if (isRedirect(status)) {
        const std::string location = t->responseHeader("Location");
        if (location.empty()) {
            fail(kNetworkErrorDomain, net::BadReply, "a redirect without a Location");
            return;
        }
        // A relative Location is resolved against the address being loaded, fragment included.
        std::string next = net::resolveUrl(request_.url, location);
        if (next.empty()) {
            fail(kNetworkErrorDomain, net::BadURL, "the redirect's address cannot be read");
            return;
        }
        // A redirect keeps the fragment of the address it replaces unless it brings its own.
        if (next.find('#') == std::string::npos) {
            if (auto hash = request_.url.find('#'); hash != std::string::npos) next += request_.url.substr(hash);
        }
        // The counter is reset per navigation, so the 11th redirect in one load fails.
        if (++redirects_ > kMaxRedirects) {
            fail(kNetworkErrorDomain, net::TooManyRedirects, "too many redirects");
            return;
        }
        WebRequest nextRequest;
        nextRequest.url = next;
        // Only 307 and 308 keep the method and form fields. Every other redirect becomes a plain
        // GET with no form.
        if (status == 307 || status == 308) {
            nextRequest.method = request_.method;
            nextRequest.form = request_.form;
        }
        // Taken before request_ is replaced, for the https-to-http check below.
        const std::string fromScheme = net::urlScheme(request_.url);
        if (!offer(nextRequest, WebViewNavigationType::Other)) {
            // A refusal is reported only if the delegate did not start or stop a load itself while
            // answering.
            if (generation == generation_ && loading_)
                fail(kWebKitErrorDomain, kWebKitErrorFrameLoadInterrupted, "frame load interrupted");
            return;
        }
        if (generation != generation_ || !loading_) return;  // the delegate moved on meanwhile
        const std::string toScheme = net::urlScheme(next);
        request_ = std::move(nextRequest);
        // request_ already holds the redirect target, so request() shows the address that failed.
        if (!fetchable(toScheme)) {
            fail(kWebKitErrorDomain, kWebKitErrorCannotShowUrl, "the address cannot be shown");
            return;
        }
        if (fromScheme == "https" && toScheme == "http") {
            fail(kNetworkErrorDomain, net::TooManyRedirects, "a redirect from https to http");
            return;
        }
        fetch();
        return;
    }
    const std::string type = lower(t->responseHeader("Content-Type"));
    HtmlPage page;
    // An empty type or any type mentioning html is parsed as a page. Text-like types are shown as
    // plain text. Anything else leaves the default HtmlPage, so nothing is shown.
    if (type.empty() || type.find("html") != std::string::npos) {
        page = HtmlPage::parse(t->responseString());
    } else if (type.rfind("text/", 0) == 0 || type.find("json") != std::string::npos ||
               type.find("javascript") != std::string::npos || type.find("xml") != std::string::npos) {
        page = HtmlPage::plainText(t->responseString());
    }
    // Loading ends before the page is shown, so a delegate reading isLoading() in did-finish sees
    // false.
    loading_ = false;
    pageStatus_ = status;
    show(std::move(page), request_.url);
    if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::failed(unsigned generation, int code, const std::string& message) {
    if (generation != generation_ || !loading_) return;
    // The transfer has already ended, so it is dropped before fail() and fail()'s endTransfer does
    // not cancel it.
    transfer_.reset();
    fail(kNetworkErrorDomain, code, message);
}

void WebView::fail(const char* domain, int code, const std::string& message) {
    // Keeps the view alive through the delegate call. The generation grows before the report, so a
    // navigation the delegate starts from did-fail begins cleanly.
    auto self = selfAs<WebView>();
    endTransfer();
    loading_ = false;
    ++generation_;
    if (auto d = delegate_.lock()) d->webViewDidFailLoad(*this, WebError{domain, code, message});
}

void WebView::endTransfer() {
    if (transfer_) transfer_->clearDelegatesAndCancel();
    transfer_.reset();
}

void WebView::stopLoading() {
    // When idle this does nothing, so the generation is unchanged.
    if (!loading_) return;
    endTransfer();
    loading_ = false;
    ++generation_;
}

// ---- The page as views ----

void WebView::show(HtmlPage page, const std::string& url) {
    page_ = std::move(page);
    pageUrl_ = url;
    render();
}

void WebView::render() {
    attachScrollView();
    // Iterates over a copy because removeFromSuperview changes the scroll view's subview list.
    for (auto& v : std::vector<ViewPtr>(scrollView_->subviews())) v->removeFromSuperview();
    // fields_ is rebuilt with one entry per Field item, in item order; submit() pairs fields with
    // views by that order.
    fields_.clear();
    std::weak_ptr<WebView> weak = selfAs<WebView>();
    auto addLabel = [&](const std::string& text, const Font& font) {
        auto label = std::make_shared<Label>();
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        scrollView_->addSubview(label);
    };
    if (!page_.title.empty()) addLabel(page_.title, Font::boldSystemFont(17));
    for (size_t i = 0; i < page_.items.size(); ++i) {
        const HtmlItem& item = page_.items[i];
        switch (item.kind) {
            case HtmlItem::Kind::Text: addLabel(item.text, Font::systemFont(14)); break;
            // Level 1 gets 22 points and level 3 gets 18.
            case HtmlItem::Kind::Heading: addLabel(item.text, Font::boldSystemFont(24 - 2 * item.level)); break;
            case HtmlItem::Kind::Link: {
                auto link = std::make_shared<Button>(ButtonType::Custom);
                link->setTitle(item.text);
                link->setTitleColor(Color::rgba(0, 0, 0.93));
                link->titleLabel()->setFont(Font::systemFont(14));
                link->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
                const std::string href = item.href;
                // The address is copied into the action, and the view is held weakly so a button
                // does not keep the page's view alive.
                link->addAction([weak, href](Control&) {
                    if (auto self = weak.lock()) self->tapLink(href);
                }, ControlEvent::TouchUpInside);
                scrollView_->addSubview(link);
                break;
            }
            case HtmlItem::Kind::Field: {
                const std::string& type = item.inputType;
                if (type == "hidden" || type == "checkbox" || type == "radio") {
                    // Hidden, checkbox and radio fields get an entry with no view, so that fields_
                    // still lines up with the Field items.
                    fields_.push_back({item, {}});
                    break;
                }
                auto field = std::make_shared<TextField>();
                field->setBorderStyle(TextBorderStyle::RoundedRect);
                field->setFont(Font::systemFont(14));
                field->setText(item.value);
                // Falls back to the field's name when the page gives no placeholder.
                field->setPlaceholder(item.placeholder.empty() ? item.name : item.placeholder);
                field->setSecureTextEntry(type == "password");
                field->setAutocapitalizationType(TextAutocapitalizationType::None);
                field->setAutocorrectionType(TextAutocorrectionType::No);
                if (type == "email") field->setKeyboardType(KeyboardType::EmailAddress);
                else if (type == "number" || type == "tel") field->setKeyboardType(KeyboardType::NumberPad);
                else if (type == "url") field->setKeyboardType(KeyboardType::URL);
                fields_.push_back({item, field});
                scrollView_->addSubview(field);
                break;
            }
            case HtmlItem::Kind::Submit:
            case HtmlItem::Kind::Button: {
                auto button = std::make_shared<Button>(ButtonType::RoundedRect);
                button->setTitle(item.text);
                button->titleLabel()->setFont(Font::boldSystemFont(15));
                // Only a Submit item that belongs to a form gets an action; Button items and
                // submits outside a form are shown inert.
                if (item.kind == HtmlItem::Kind::Submit && item.form >= 0) {
                    const int form = item.form;
                    // The item index lets submit() add the name and value of the button that was
                    // tapped.
                    button->addAction([weak, form, i](Control&) {
                        if (auto self = weak.lock()) self->submit(form, i);
                    }, ControlEvent::TouchUpInside);
                }
                scrollView_->addSubview(button);
                break;
            }
        }
    }
    // Forces layoutSubviews to restack even when the width has not changed, since the subviews are
    // new.
    renderedWidth_ = -1;
    setNeedsLayout();
    layoutIfNeeded();
    // Each new page starts scrolled to the top.
    scrollView_->setContentOffset(Point{0, 0});
}

void WebView::layoutSubviews() {
    attachScrollView();
    scrollView_->setFrame(bounds());
    const double width = bounds().size.width;
    // Stacking is redone only when the width changes or render() reset renderedWidth_.
    if (width == renderedWidth_) return;
    renderedWidth_ = width;
    const double inner = std::max(0.0, width - 2 * kMargin);
    double y = kMargin;
    // Views are stacked top to bottom in subview order. At width 320, the first field occupies y 8
    // to 39 and the next view starts at y 47.
    for (const auto& v : scrollView_->subviews()) {
        double h = 0;
        if (std::dynamic_pointer_cast<TextField>(v)) {
            h = kFieldHeight;
        } else if (auto b = std::dynamic_pointer_cast<Button>(v)) {
            // Link buttons (Custom) are at least 24 points tall; other buttons use the fixed
            // button height.
            h = b->buttonType() == ButtonType::Custom ? std::max(24.0, b->titleLabel()->font().lineHeight())
                                                      : kButtonHeight;
        } else if (auto l = std::dynamic_pointer_cast<Label>(v)) {
            // Labels wrap at the column width and take the height they need. Views of any other
            // class get zero height.
            h = l->sizeThatFits(Size{inner, 0}).height;
        }
        v->setFrame(Rect{kMargin, y, inner, h});
        y += h + kSpacing;
    }
    // The content height includes one trailing spacing below the last view.
    scrollView_->setContentSize(Size{width, y});
}

void WebView::tapLink(const std::string& href) {
    // Relative links resolve against the shown page's address. An address that cannot be resolved
    // makes the tap do nothing.
    std::string url = net::resolveUrl(pageUrl_, href);
    if (url.empty()) return;
    navigate(WebRequest::get(std::move(url)), WebViewNavigationType::LinkClicked);
}

void WebView::submit(int form, size_t submitIndex) {
    // A form index not in the page is ignored.
    if (form < 0 || static_cast<size_t>(form) >= page_.forms.size()) return;
    const HtmlForm& f = page_.forms[static_cast<size_t>(form)];
    std::vector<std::pair<std::string, std::string>> values;
    size_t nextField = 0;
    for (size_t i = 0; i < page_.items.size(); ++i) {
        const HtmlItem& item = page_.items[i];
        if (item.kind == HtmlItem::Kind::Field) {
            // The counter advances for every Field item, including those of other forms, so each
            // item stays paired with its own view.
            const FieldView* fv = nextField < fields_.size() ? &fields_[nextField++] : nullptr;
            if (item.form != form || item.name.empty()) continue;
            // An unchecked box is left out. A checked one sends its page value, since no view
            // exists to change it.
            if ((item.inputType == "checkbox" || item.inputType == "radio") && !item.checked) continue;
            std::string value = item.value;
            if (fv) {
                // A shown field sends what the user typed, not the page's initial value.
                if (auto tf = std::dynamic_pointer_cast<TextField>(fv->view.lock())) value = tf->text();
            }
            values.emplace_back(item.name, value);
        } else if (i == submitIndex && !item.name.empty()) {
            values.emplace_back(item.name, item.value);
        }
    }
    // With no action, the form goes to the page's own address without its fragment.
    std::string action = net::resolveUrl(pageUrl_, f.action.empty() ? net::withoutFragment(pageUrl_) : f.action);
    if (action.empty()) return;
    WebRequest r;
    // Only the exact lowercase "post" makes a POST; every other method is sent as a GET.
    if (f.method == "post") {
        r.url = action;
        r.method = "POST";
        r.form = std::move(values);
    } else {
        net::UrlParts parts = net::parseUrl(action);
        parts.hasQuery = true;
        // Any query the action already had is replaced by the form's values, and the fragment is
        // removed.
        parts.query = net::formEncode(values);
        parts.hasFragment = false;
        r.url = parts.toString();
    }
    navigate(std::move(r), WebViewNavigationType::FormSubmitted);
}

}  // namespace uikit
