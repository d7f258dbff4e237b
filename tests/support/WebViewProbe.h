#pragma once
// A web view on a window of its own for tests, with a delegate that records
// what the view tells it and answers each offered navigation as the test
// says, and the gestures a person uses on the shown page.
//
//   krmtest::WebViewProbe web(harness);
//   ASSERT_TRUE(web.load(harness.socialLoginPage("sina")));
//   web.type("用户名", "weibo_tester");
//   web.tap("授权");

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/Harness.h"
#include "uikit/Button.h"
#include "uikit/Finger.h"
#include "uikit/Keyboard.h"
#include "uikit/ScreenReader.h"
#include "uikit/TextField.h"
#include "uikit/WebView.h"
#include "uikit/Window.h"

namespace krmtest {

struct WebEvent {
    std::string kind;  // "offer", "start", "finish", "fail"
    uikit::WebRequest request;
    uikit::WebViewNavigationType type = uikit::WebViewNavigationType::Other;
    uikit::WebError error;
};

class WebRecorder : public uikit::WebViewDelegate {
public:
    std::vector<WebEvent> events;
    // Whether an offered navigation may load; every one may when unset.
    std::function<bool(const uikit::WebRequest&)> allow;

    bool webViewShouldStartLoad(uikit::WebView&, const uikit::WebRequest& r, uikit::WebViewNavigationType t) override {
        events.push_back({"offer", r, t, {}});
        return !allow || allow(r);
    }
    void webViewDidStartLoad(uikit::WebView&) override { events.push_back({"start", {}, {}, {}}); }
    void webViewDidFinishLoad(uikit::WebView&) override { events.push_back({"finish", {}, {}, {}}); }
    void webViewDidFailLoad(uikit::WebView&, const uikit::WebError& e) override {
        events.push_back({"fail", {}, {}, e});
    }

    size_t count(const std::string& kind) const {
        size_t n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
    size_t ends() const { return count("finish") + count("fail"); }
    std::vector<WebEvent> offers() const {
        std::vector<WebEvent> out;
        for (const auto& e : events)
            if (e.kind == "offer") out.push_back(e);
        return out;
    }
    // The kinds in order: "offer start finish ...".
    std::string kinds() const {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : " ") + e.kind;
        return s;
    }
};

class WebViewProbe {
public:
    explicit WebViewProbe(Harness& harness) : harness_(harness) {
        window = std::make_shared<uikit::Window>(uikit::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        view = std::make_shared<uikit::WebView>(uikit::Rect{0, 0, 320, 480});
        window->addSubview(view);
        recorder = std::make_shared<WebRecorder>();
        view->setDelegate(recorder);
    }

    // Runs the loop until the view has reported one more end (finish or fail) than before.
    bool waitForEnd(size_t endsBefore, double realSeconds = 10.0) {
        return harness_.runUntil([&] { return recorder->ends() > endsBefore; }, realSeconds);
    }
    // Loads and waits; true when the page finished loading.
    bool load(const std::string& url) {
        const size_t before = recorder->ends();
        view->loadRequest(url);
        return waitForEnd(before) && recorder->events.back().kind == "finish";
    }
    // Taps the button (a link or a submit button) showing the title; false when none shows it.
    bool tap(const std::string& title) {
        for (auto& v : uikit::ScreenReader::viewsWithText(title)) {
            for (auto p = v; p; p = p->superview()) {
                if (auto b = std::dynamic_pointer_cast<uikit::Button>(p)) return uikit::Finger::tap(b);
            }
        }
        return false;
    }
    // Taps and waits until the navigation it starts ends.
    bool tapAndWait(const std::string& title) {
        const size_t before = recorder->ends();
        return tap(title) && waitForEnd(before);
    }
    // Taps the text field showing the placeholder (or text) and types into it.
    bool type(const std::string& shown, const std::string& text) {
        for (auto& v : uikit::ScreenReader::viewsWithText(shown)) {
            if (auto field = std::dynamic_pointer_cast<uikit::TextField>(v)) {
                if (!uikit::Finger::tap(field)) return false;
                return uikit::Keyboard::type(text);
            }
        }
        return false;
    }
    std::vector<std::string> texts() const { return uikit::ScreenReader::screenText(); }
    bool shows(const std::string& text) const {
        for (const auto& t : texts())
            if (t == text) return true;
        return false;
    }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::WebView> view;
    std::shared_ptr<WebRecorder> recorder;

private:
    Harness& harness_;
};

}  // namespace krmtest
