/*
 * Sets up a shared gtest fixture for driving the social network libraries. SetUp builds a key
 * window whose root controller presents a page, creates one Reports delegate and routes every
 * library log line into logLines. Tests take each network's application settings and accounts from
 * the harness service, wait on the count of reports or on a web view's page, and act through the
 * screen reader by finding text fields and buttons by their visible text. Afterwards, lastAction
 * shows what the network received, and defaultsAndLog gathers what reached the user defaults file
 * or the log.
 */
#pragma once
// The social network libraries against the stand-in's networks over HTTPS:
// a window whose root controller presents a login page (the libraries lay
// their login views over it and dismiss it), the applications' settings as
// the stand-in knows them, a delegate that notes every report, the
// libraries' log, and the gestures of a person at a login page.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/UserDefaults.h"
#include "sdk/QQLogin.h"
#include "sdk/RenrenClient.h"
#include "sdk/SinaWeiboEngine.h"
#include "sdk/SocialLog.h"
#include "sdk/TencentWeiboApi.h"
#include "sdk/TencentWeiboAuth.h"
#include "service/SocialNetworks.h"
#include "support/CredentialReader.h"
#include "support/Harness.h"
#include "uikit/Button.h"
#include "uikit/Finger.h"
#include "uikit/Keyboard.h"
#include "uikit/ScreenReader.h"
#include "uikit/TextField.h"
#include "uikit/ViewController.h"
#include "uikit/WebView.h"
#include "uikit/Window.h"

namespace sdktest {

using service::Network;

// Notes every report of every library, in order.
struct Reports : sdk::SinaWeiboEngineDelegate,
                 sdk::QQLoginDelegate,
                 sdk::TencentWeiboPublishDelegate,
                 sdk::RenrenDelegate,
                 sdk::RenrenRequestDelegate {
    // Report names in arrival order; waitForReports counts its size and joined renders it, so a
    // test can check both that a report came and that no extra one followed.
    std::vector<std::string> events;
    // Only the latest payload, overwritten by each success report from Sina or Renren; publish
    // reports leave it untouched.
    base::Value result;
    // The latest error from any failing Sina or Renren callback; earlier errors are overwritten.
    sdk::SocialError error;
    // Set only by QQ share responses, alongside the "share <code>" event.
    int retCode = 0;

    // Every network reports with the same words ("login", "success", "failure"), so one expected
    // string works for each library.
    void engineDidLogIn(sdk::SinaWeiboEngine&) override { events.push_back("login"); }
    void engineDidFailToLogIn(sdk::SinaWeiboEngine&, const sdk::SocialError& e) override {
        error = e;
        events.push_back("login failed");
    }
    void engineDidLogOut(sdk::SinaWeiboEngine&) override { events.push_back("logout"); }
    void engineRequestDidSucceed(sdk::SinaWeiboEngine&, const base::Value& r) override {
        result = r;
        events.push_back("success");
    }
    void engineRequestDidFail(sdk::SinaWeiboEngine&, const sdk::SocialError& e) override {
        error = e;
        events.push_back("failure");
    }

    void qqDidLogin(sdk::QQLogin&) override { events.push_back("login"); }
    // The cancelled flag picks between two distinct event strings, so a test can tell a user's
    // cancel from another refusal.
    void qqDidNotLogin(sdk::QQLogin&, bool cancelled) override {
        events.push_back(cancelled ? "not logged in, cancelled" : "not logged in");
    }
    void qqDidNotNetWork(sdk::QQLogin&) override { events.push_back("no network"); }
    void qqDidLogout(sdk::QQLogin&) override { events.push_back("logout"); }
    void qqAddShareResponse(sdk::QQLogin&, const sdk::QQApiResponse& r) override {
        retCode = r.retCode;
        // A response with retCode 0 is noted as "share 0".
        events.push_back("share " + std::to_string(r.retCode));
    }

    // Tencent's publish callbacks carry no payload, so only the event word is recorded and result
    // and error keep their earlier values.
    void publishSuccess() override { events.push_back("success"); }
    void publishError() override { events.push_back("failure"); }

    void renrenDidLogin(sdk::RenrenClient&) override { events.push_back("login"); }
    void renrenLoginFailed(sdk::RenrenClient&, const sdk::SocialError& e) override {
        error = e;
        events.push_back("login failed");
    }
    void renrenDialogCancelled(sdk::RenrenClient&) override { events.push_back("cancelled"); }
    void renrenDidLogout(sdk::RenrenClient&) override { events.push_back("logout"); }
    void renrenRequestDidReturnResponse(sdk::RenrenClient&, const base::Value& r) override {
        result = r;
        events.push_back("success");
    }
    void renrenRequestFailWithError(sdk::RenrenClient&, const sdk::SocialError& e) override {
        error = e;
        events.push_back("failure");
    }

    // Joins with ", ", so events {"login", "success"} give "login, success" and no events give an
    // empty string.
    std::string joined() const {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : ", ") + e;
        return s;
    }
};

// Renren's share request as an application builds it.
class ShareParam : public sdk::RenrenRequestParam {
public:
    // The method defaults to "share.share", and the type and url are moved into the object.
    ShareParam(std::string type, std::string url, std::string method = "share.share")
        : RenrenRequestParam(std::move(method)), type_(std::move(type)), url_(std::move(url)) {}
    // Appends type, then url, after whatever fields the caller already put in params; nothing
    // already there is removed.
    void addParams(net::FormFields& params) const override {
        params.emplace_back("type", type_);
        params.emplace_back("url", url_);
    }

private:
    std::string type_, url_;
};

class SocialTest : public krmtest::HarnessTest {
protected:
    // The window takes host as its root before it becomes key and visible, and page is presented
    // only after host is in the window; pageShown then compares against this page.
    void SetUp() override {
        window = std::make_shared<uikit::Window>();
        host = std::make_shared<uikit::ViewController>();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        page = std::make_shared<uikit::ViewController>();
        host->presentViewController(page, false);
        reports = std::make_shared<Reports>();
        // The sink captures this, so each log line lands in this fixture's logLines, which
        // defaultsAndLog later searches for secrets.
        sdk::SocialLog::install([this](const std::string& line) { logLines.push_back(line); });
    }

    service::SocialNetworks& social() { return harness.service().social(); }
    // Picks the config factory for the network from the settings the service holds; an enum value
    // not listed falls through to a default-constructed config.
    sdk::SocialAppConfig config(Network n) {
        const base::Value s = social().settings().app(n).settings;
        switch (n) {
            case Network::Sina: return sdk::SocialAppConfig::sina(s);
            case Network::QQ: return sdk::SocialAppConfig::qq(s);
            case Network::Tencent: return sdk::SocialAppConfig::tencent(s);
            case Network::Renren: return sdk::SocialAppConfig::renren(s);
        }
        return {};
    }
    // The index selects among the harness's accounts for that network, and the default is the
    // first.
    base::Value account(Network n, size_t index = 0) { return harness.socialAccount(service::networkName(n), index); }
    double now() { return harness.loop().wallNow(); }
    // True only while page is what host presents; once it is dismissed or replaced, this turns
    // false.
    bool pageShown() { return host->presentedViewController() == page; }

    // Waits for the reports to reach the count.
    bool waitForReports(size_t count) {
        // Uses >= so that extra reports do not fail the wait; tests catch extras afterwards
        // through joined.
        return harness.runUntil([&] { return reports->events.size() >= count; });
    }
    // Waits until the web view shows a page.
    bool waitForPage(const std::shared_ptr<uikit::WebView>& web) {
        // A null view fails at once; otherwise it waits for loading to stop with a positive
        // status, so a view that has not yet shown a page keeps the wait going.
        return web && harness.runUntil([&] { return !web->isLoading() && web->pageStatus() > 0; });
    }
    // A person at the login page: the account's name and password, then "授权".
    bool grant(const std::shared_ptr<uikit::WebView>& web, Network n, size_t index = 0) {
        if (!waitForPage(web)) return false;
        const base::Value a = account(n, index);
        // Short-circuits: if the name field is not found, neither the password is typed nor the
        // button tapped.
        return type("用户名", a.stringValue("user")) && type("密码", a.stringValue("password")) && tap("授权");
    }
    // Taps the first text field among the views showing the placeholder, so it has focus before
    // the keyboard types; views with that text that are not text fields are skipped, and false
    // means none matched.
    static bool type(const std::string& placeholder, const std::string& text) {
        for (auto& v : uikit::ScreenReader::viewsWithText(placeholder))
            if (auto field = std::dynamic_pointer_cast<uikit::TextField>(v))
                return uikit::Finger::tap(field) && uikit::Keyboard::type(text);
        return false;
    }
    // Walks up from each view carrying the title to its nearest Button ancestor, so a label inside
    // a button counts; the first button found is tapped.
    static bool tap(const std::string& title) {
        for (auto& v : uikit::ScreenReader::viewsWithText(title))
            for (auto p = v; p; p = p->superview())
                if (auto b = std::dynamic_pointer_cast<uikit::Button>(p)) return uikit::Finger::tap(b);
        return false;
    }

    // The number of requests the service has recorded for that path.
    size_t served(const std::string& path) { return harness.service().requests(path).size(); }
    // The last post, share or follow the network received.
    service::SocialEvent lastAction(Network n) {
        // Scans a reversed copy of the service log so the newest matching entry wins; other steps
        // are skipped, and a default-constructed event means none was found.
        for (const auto& e : [&] { auto l = social().log(); return std::vector(l.rbegin(), l.rend()); }())
            if (e.network == n && (e.step == "post" || e.step == "share" || e.step == "follow")) return e;
        return {};
    }
    // The text of everything the user defaults and the libraries' log hold.
    std::string defaultsAndLog() {
        // Synchronises first so pending defaults are on file before the file is read.
        base::UserDefaults::standard().synchronize();
        std::string s = krmtest::readFile(base::UserDefaults::standard().filePath());
        for (const auto& l : logLines) s += l + "\n";
        return s;
    }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::ViewController> host, page;
    std::shared_ptr<Reports> reports;
    std::vector<std::string> logLines;
};

// Returns the first value for the key, or the "(absent)" marker, so a field sent empty (like
// "jing") is told apart from one never sent.
inline std::string fieldOf(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& key) {
    for (const auto& [k, v] : fields)
        if (k == key) return v;
    return "(absent)";
}

}  // namespace sdktest
