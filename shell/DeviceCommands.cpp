// The device around the client: network, push notifications, URLs, the
// application going to the background and back, and what the device can do
// (mail, text messages, carrier).

#include <cmath>
#include <cstdio>
#include <ostream>

#include "base/Crypto.h"
#include "base/Device.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "sdk/MailComposer.h"
#include "sdk/MessageComposer.h"
#include "sdk/PushService.h"
#include "shell/Commands.h"
#include "shell/Shell.h"
#include "shell/ShellSupport.h"
#include "uikit/Application.h"

namespace shell {

namespace {

bool push(Shell& sh, const std::string& arg) {
    auto& service = sdk::PushService::shared();
    auto& app = uikit::Application::sharedApplication();
    if (arg == "tap") {
        if (!service.tap()) return sh.fail("no notification waits to be tapped");
        const bool active = app.applicationState() == uikit::ApplicationState::Active;
        sh.out() << "(tapped; the application is " << (active ? "active" : "not active") << ")\n";
        return true;
    }
    base::Value payload = base::Value::parseJSON(arg);
    if (!payload.isDict() || !service.deliver(payload))
        return sh.fail("push wants a JSON object, e.g. push {\"dataType\":\"video\",\"data\":{\"id\":1}}, or push tap");
    // After an accepted delivery, the latest logged event tells whether the notification was
    // handled at once or is waiting for a tap.
    if (service.log().back().kind == sdk::PushService::Event::Kind::Waiting)
        sh.out() << "(waiting for a tap; badge " << app.applicationIconBadgeNumber() << ")\n";
    return true;
}

// A delivered token takes precedence. Otherwise the push service's answer explains why there is
// none, and an answer of Token with an empty token reads as not registered yet. The command
// succeeds in every case.
bool printToken(Shell& sh) {
    auto& service = sdk::PushService::shared();
    if (!service.deliveredToken().empty()) {
        sh.out() << "token " << base::crypto::hex(service.deliveredToken()) << "\n";
        return true;
    }
    switch (service.answer()) {
    case sdk::PushService::Answer::Failure:
        sh.out() << "token none (registration failed: " << service.failureError() << ")\n";
        break;
    case sdk::PushService::Answer::None: sh.out() << "token none (the push service gave no answer)\n"; break;
    case sdk::PushService::Answer::Token: sh.out() << "token none (not registered yet)\n"; break;
    }
    return true;
}

// Shared by the table entry and the fallback failure at the end of device().
constexpr const char* kDeviceUsage = "device [mail yes|no | sms yes|no | carrier NAME|none | hour H]";

// The device clock's local time, "HH:MM".
std::string localClock(const base::Device& profile) {
    // Works in wall-clock seconds shifted by the profile's offset at that moment, then in whole
    // minutes. For example, local 45296 s is 754 minutes, printed as 12:34. A value of 1500
    // minutes wraps to 01:00. The +24 and +60 keep a negative remainder out of the fields.
    const double wall = base::RunLoop::main().wallNow();
    const double local = wall + profile.utcOffsetAt(wall);
    const long long minutes = static_cast<long long>(std::floor(local / 60));
    char text[8];
    // "HH:MM" is five characters plus the terminator, which fits in 8 bytes.
    std::snprintf(text, sizeof text, "%02lld:%02lld", (minutes / 60 % 24 + 24) % 24, (minutes % 60 + 60) % 60);
    return text;
}

bool device(Shell& sh, const std::string& arg) {
    auto& profile = base::Device::current();
    std::string what, value;
    // The first word picks the setting and the rest is its value. An empty argument only prints
    // the current profile.
    splitWord(arg, what, value);
    bool yes = false;
    if (what.empty()) {
        auto yn = [](bool b) { return b ? "yes" : "no"; };
        sh.out() << "mail " << yn(sdk::MailComposer::canSendMail()) << ", sms "
                 << yn(sdk::MessageComposer::canSendText()) << ", carrier "
                 << (profile.carrierName.empty() ? std::string("none") : profile.carrierName) << ", clock "
                 << localClock(profile) << " " << profile.timeZone << "\n";
        return true;
    }
    if (what == "hour") {
        // A whole hour, so that a script does not depend on the time of day it runs.
        const bool digits = !value.empty() && value.size() <= 2 && value.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || !profile.setLocalTime(std::stoi(value), 0)) return sh.fail("usage: device hour H (0 to 23)");
        sh.out() << "(the device's clock shows " << localClock(profile) << ")\n";
        return true;
    }
    if (what == "mail" || what == "sms") {
        // Any value that parseYesNo rejects fails without changing either composer flag.
        if (!parseYesNo(value, yes)) return sh.fail("usage: device " + what + " yes|no");
        if (what == "mail") sdk::MailComposer::setCanSendMail(yes);
        else sdk::MessageComposer::setCanSendText(yes);
        return true;
    }
    if (what == "carrier") {
        if (value.empty()) return sh.fail("usage: device carrier NAME|none");
        // "none" stores an empty carrier name, which the report above prints back as none.
        profile.carrierName = value == "none" ? std::string() : value;
        return true;
    }
    return sh.fail(std::string("usage: ") + kDeviceUsage);
}

// What the client handed to the system to open (outside addresses, the store), oldest first.
bool printOpened(Shell& sh) {
    // An empty list still succeeds, with a note instead of lines.
    const auto& urls = uikit::Application::sharedApplication().openedURLs();
    for (const auto& url : urls) sh.out() << "opened " << url << "\n";
    if (urls.empty()) sh.out() << "(the client has handed no address to the system)\n";
    return true;
}

}  // namespace

// The badge, token, opened and device entries pass false, so the screen is not printed after them.
// The other entries keep the default true.
CommandTable deviceCommands() {
    using A = Command::Arg;
    return {
        {"net", "net wifi|cellular|none",
         "changes the device's network; with none every request fails at once as not connected", A::Required,
         [](Shell& sh, const std::string& a) { return sh.setNetwork(a); }},
        {"push", "push JSON | push tap",
         "a remote notification arrives (at once while active, else it sets the badge and waits); "
         "tap taps the latest waiting one",
         A::Required, push},
        {"badge", "badge", "prints the application's icon badge number", A::None,
         [](Shell& sh, const std::string&) {
             sh.out() << "badge " << uikit::Application::sharedApplication().applicationIconBadgeNumber() << "\n";
             return true;
         },
         false},
        {"token", "token", "prints the device token the push service gave the client", A::None,
         [](Shell& sh, const std::string&) { return printToken(sh); }, false},
        {"open", "open URL", "hands the client a URL to open", A::Required,
         [](Shell& sh, const std::string& a) {
             // The scheme check is only for "://". Whatever follows is left to deliverOpenURL.
             if (a.find("://") == std::string::npos) return sh.fail("open wants a URL with a scheme");
             // A URL the application does not handle is reported, but the command still counts as
             // a success.
             if (!uikit::Application::sharedApplication().deliverOpenURL(a))
                 sh.out() << kURLNotHandled << "\n";
             return true;
         }},
        {"opened", "opened", "prints the addresses the client handed to the system to open, oldest first", A::None,
         [](Shell& sh, const std::string&) { return printOpened(sh); }, false},
        {"background", "background", "sends the application to the background", A::None,
         [](Shell&, const std::string&) {
             // Always succeeds. Whether the state actually changes is up to the Application.
             uikit::Application::sharedApplication().enterBackground();
             return true;
         }},
        {"foreground", "foreground", "brings the application back", A::None,
         [](Shell&, const std::string&) {
             uikit::Application::sharedApplication().enterForeground();
             return true;
         }},
        {"device", kDeviceUsage,
         "prints or sets whether the device can send mail and text messages, its carrier, and its clock "
         "(hour H sets it to H:00 local time; it runs on from there)",
         A::Optional,
         device, false},
    };
}

}  // namespace shell
