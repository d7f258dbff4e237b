#pragma once
// The phone's push service as the application meets it.
//
// Registration: uikit::Application::registerForRemoteNotificationTypes reaches
// the service once it is installed; the answer chosen here (a device token, a
// failure with an error, or nothing at all) reaches the application delegate on
// a later turn of the main run loop.
//
// Delivery of a payload (a dictionary) follows the application's state:
//  - active: the delegate's receive callback at once;
//  - inactive or in the background: a numeric "aps" "badge" becomes the icon
//    badge number and the notification waits for the user's tap, which brings
//    the application to the foreground (will-enter-foreground, the receive
//    callback while inactive, did-become-active);
//  - not running: it waits for the next launch, whose options carry it.
//
// Tests and the shell choose the answer and tap; every step is logged.

#include <string>
#include <vector>

#include "base/Value.h"

namespace sdk {

class PushService {
public:
    enum class Answer { Token, Failure, None };
    static constexpr const char* kDefaultError = "the push service could not be reached";

    struct Event {
        enum class Kind {
            Registered,       // types: the kinds asked
            AnsweredToken,    // detail: the token as hex digits
            AnsweredFailure,  // detail: the error
            Unanswered,       // the registration gets no answer
            Delivered,        // reached the delegate at once (active)
            Waiting,          // waits for a tap (inactive or background)
            WaitingForLaunch, // waits for the next launch (not running)
            Tapped,           // a waiting notification was tapped
            Launched,         // a launch took the notification kept for it
        };
        Kind kind;
        unsigned types = 0;
        std::string detail;
        base::Value payload;
    };
    static const char* kindName(Event::Kind kind);

    static PushService& shared();
    // Back to the defaults: the default token answers, nothing waits, an empty
    // log, no pending answer. Leaves the installation as it is.
    void reset();
    // Hooks the service into uikit::Application (again after the application
    // object was reset).
    void install();

    // ---- The registration answer ----
    Answer answer() const { return answer_; }
    // Answer with these 32 bytes; empty bytes go back to the default token.
    void answerWithToken(const std::string& tokenBytes = {});
    // Answer with a failure; an empty error is the default one.
    void answerWithFailure(const std::string& error = {});
    void answerWithNothing();
    // The bytes a token answer hands over.
    std::string deviceToken() const;
    // 32 bytes derived from base::Device::identifier(), so stable across launches.
    static std::string defaultDeviceToken();
    // The token the application was last handed ("" after a failure or no
    // answer, or before any answer).
    const std::string& deliveredToken() const { return deliveredToken_; }
    const std::string& failureError() const { return error_; }

    // ---- Delivery ----
    // False (nothing delivered, nothing logged) when the payload is not a dictionary.
    bool deliver(const base::Value& payload);
    // Taps the latest waiting notification. False when none waits.
    bool tap();
    size_t waitingCount() const { return waiting_.size(); }
    bool waitsForLaunch() const { return !launchPayload_.isNull(); }

    // What happened, oldest first (the newest 500 at least, 1,000 at most).
    static constexpr size_t kEventsKept = 500;
    const std::vector<Event>& log() const { return log_; }

private:
    PushService() = default;
    void registered(unsigned types);
    base::Value takeLaunchNotification();
    void note(Event::Kind kind, std::string detail = {}, base::Value payload = {}, unsigned types = 0);

    Answer answer_ = Answer::Token;
    std::string token_;  // "" = the default token
    std::string error_ = kDefaultError;
    std::string deliveredToken_;
    std::vector<base::Value> waiting_;
    base::Value launchPayload_;
    std::vector<Event> log_;
};

}  // namespace sdk
