/*
 * Plays the remote notification service's part toward the application through one shared instance.
 * That instance answers registration with a token, a failure or nothing, and it routes each
 * payload, by the application's state, to immediate delivery, the launch slot, or a waiting list
 * that tap drains newest first. install must run before registered and takeLaunchNotification are
 * reached through the application. Every step goes into a bounded log, and reset cancels queued
 * answers and restores the defaults.
 */
#include "sdk/PushService.h"

#include "base/Bounded.h"
#include "base/Crypto.h"
#include "base/Device.h"
#include "base/RunLoop.h"
#include "uikit/Application.h"

namespace sdk {

namespace {

// A badge may be an integer or a floating-point value; both are accepted and read through
// intValue.
bool isNumber(const base::Value& v) { return v.isInt() || v.isDouble(); }

}  // namespace

const char* PushService::kindName(Event::Kind kind) {
    switch (kind) {
    case Event::Kind::Registered: return "registered";
    case Event::Kind::AnsweredToken: return "token";
    case Event::Kind::AnsweredFailure: return "failure";
    case Event::Kind::Unanswered: return "no answer";
    case Event::Kind::Delivered: return "delivered";
    case Event::Kind::Waiting: return "waiting";
    case Event::Kind::WaitingForLaunch: return "waiting for launch";
    case Event::Kind::Tapped: return "tapped";
    case Event::Kind::Launched: return "launched";
    }
    return "";
}

PushService& PushService::shared() {
    static PushService service;
    return service;
}

void PushService::reset() {
    // Cancels registration answers queued with this instance as owner, so none arrives after the
    // reset.
    base::RunLoop::main().cancelAll(this);
    answer_ = Answer::Token;
    token_.clear();
    error_ = kDefaultError;
    deliveredToken_.clear();
    waiting_.clear();
    launchPayload_ = base::Value();
    log_.clear();
}

void PushService::install() {
    uikit::RemoteNotificationService hooks;
    hooks.didRegister = [this](unsigned types) { registered(types); };
    hooks.takeLaunchNotification = [this] { return takeLaunchNotification(); };
    uikit::Application::sharedApplication().setRemoteNotificationService(std::move(hooks));
}

void PushService::answerWithToken(const std::string& tokenBytes) {
    answer_ = Answer::Token;
    token_ = tokenBytes;
}

void PushService::answerWithFailure(const std::string& error) {
    answer_ = Answer::Failure;
    error_ = error.empty() ? kDefaultError : error;
}

void PushService::answerWithNothing() { answer_ = Answer::None; }

// When no token has been chosen, one derived from the device identifier is used instead.
std::string PushService::deviceToken() const { return token_.empty() ? defaultDeviceToken() : token_; }

std::string PushService::defaultDeviceToken() {
    const std::string id = base::Device::current().identifier();
    // Two MD5 digests of the identifier under different prefixes are joined, so the same device
    // always gets the same token.
    return base::crypto::md5("push token 1/" + id) + base::crypto::md5("push token 2/" + id);
}

void PushService::note(Event::Kind kind, std::string detail, base::Value payload, unsigned types) {
    log_.push_back(Event{kind, types, std::move(detail), std::move(payload)});
    // keepNewest bounds the log by kEventsKept after each append.
    base::keepNewest(log_, kEventsKept);
}

void PushService::registered(unsigned types) {
    note(Event::Kind::Registered, {}, {}, types);
    // The answer chosen now arrives on a later turn, as the system's does.
    const Answer answer = answer_;
    const std::string token = deviceToken();
    const std::string error = error_;
    base::RunLoop::main().after(0, [this, answer, token, error] {
        auto& app = uikit::Application::sharedApplication();
        switch (answer) {
        case Answer::Token:
            // deliveredToken_ records what the application last received; a failure or no answer
            // clears it.
            deliveredToken_ = token;
            note(Event::Kind::AnsweredToken, base::crypto::hex(token));
            app.deliverDeviceToken(token);
            break;
        case Answer::Failure:
            deliveredToken_.clear();
            note(Event::Kind::AnsweredFailure, error);
            app.deliverRegistrationError(error);
            break;
        case Answer::None:
            deliveredToken_.clear();
            note(Event::Kind::Unanswered);
            break;
        }
    }, this, "registration");
}

bool PushService::deliver(const base::Value& payload) {
    // Returns false only for a payload that is not a dictionary.
    if (!payload.isDict()) return false;
    auto& app = uikit::Application::sharedApplication();
    if (!app.isRunning()) {
        // The launch carries one notification: the latest.
        launchPayload_ = payload;
        note(Event::Kind::WaitingForLaunch, {}, payload);
        return true;
    }
    if (app.applicationState() == uikit::ApplicationState::Active) {
        note(Event::Kind::Delivered, {}, payload);
        app.deliverRemoteNotification(payload);
        return true;
    }
    // In the background or inactive state the payload waits, and a numeric aps.badge sets the icon
    // badge right away.
    base::Value badge = payload.dictValue("aps")["badge"];
    if (isNumber(badge)) app.setApplicationIconBadgeNumber(badge.intValue());
    waiting_.push_back(payload);
    note(Event::Kind::Waiting, {}, payload);
    return true;
}

bool PushService::tap() {
    // The newest waiting notification, at the back of the list, is the one tapped.
    if (waiting_.empty()) return false;
    base::Value payload = waiting_.back();
    waiting_.pop_back();
    note(Event::Kind::Tapped, {}, payload);
    auto& app = uikit::Application::sharedApplication();
    auto receive = [&app, payload] { app.deliverRemoteNotification(payload); };
    switch (app.applicationState()) {
    // From the background, delivery is handed to enterForeground.
    case uikit::ApplicationState::Background: app.enterForeground(receive); break;
    case uikit::ApplicationState::Active:
        // Opening the notification list resigned the application first.
        app.resignActive();
        receive();
        app.becomeActive();
        break;
    case uikit::ApplicationState::Inactive:
        // An inactive application receives the payload before it becomes active.
        receive();
        app.becomeActive();
        break;
    }
    return true;
}

base::Value PushService::takeLaunchNotification() {
    base::Value payload = launchPayload_;
    // Taking the payload clears the slot, so a second call returns a null value and logs nothing.
    launchPayload_ = base::Value();
    if (!payload.isNull()) note(Event::Kind::Launched, {}, payload);
    return payload;
}

}  // namespace sdk
