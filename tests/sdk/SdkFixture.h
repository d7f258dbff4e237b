/*
 * Sets up the device-service tests on shared process-wide objects. SetUp resets the UI kit state,
 * installs the shared push service and attaches the test's NotingDelegate to the shared
 * application, in that order. The harness runs without the network service. NotingDelegate records
 * every callback it receives: its name, the application's state at that moment, and the value
 * passed in. This lets a test check both the order of callbacks and the state each one saw. By
 * default the delegate registers for badge and alert notifications while launching. TearDown
 * resets the UI kit again so that no application or delegate state carries into the next test.
 */
#pragma once
// The device services over a fresh application object, on the manual clock,
// with a small application delegate that notes what reaches it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Value.h"
#include "sdk/PushService.h"
#include "support/Harness.h"
#include "uikit/Application.h"
#include "uikit/View.h"

// Notes every call with the application's state at that moment.
class NotingDelegate : public uikit::ApplicationDelegate {
public:
    // One recorded callback. The value is empty for callbacks that pass nothing.
    struct Call {
        std::string what;
        uikit::ApplicationState state;
        base::Value value;  // launch options, payload or token data
    };
    // Kept in arrival order. Tests clear it to look only at the calls after some point.
    std::vector<Call> calls;
    // When false, launching registers nothing, so the push log holds no Registered event for that
    // launch.
    bool registersAtLaunch = true;

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.what);
        return out;
    }
    // Searches from the end, so it returns the newest call with that name, or nullptr if there is
    // none. The pointer points into calls and is invalid after calls grows or is cleared.
    const Call* last(const std::string& what) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->what == what) return &*it;
        return nullptr;
    }

    // Records the launch before registering. Any token or error from that registration is
    // therefore recorded after "launch", and only when the push service answers.
    bool didFinishLaunchingWithOptions(uikit::Application& app, const base::Value& options) override {
        note(app, "launch", options);
        if (registersAtLaunch)
            app.registerForRemoteNotificationTypes(uikit::RemoteNotificationType::Badge |
                                                   uikit::RemoteNotificationType::Alert);
        return true;
    }
    void applicationWillEnterForeground(uikit::Application& app) override { note(app, "willEnterForeground"); }
    void applicationDidBecomeActive(uikit::Application& app) override { note(app, "didBecomeActive"); }
    void applicationWillResignActive(uikit::Application& app) override { note(app, "willResignActive"); }
    void didRegisterForRemoteNotificationsWithDeviceToken(uikit::Application& app, const std::string& token) override {
        // The raw token bytes are wrapped as a data Value. Tests read them back as bytes and as
        // the platform's description text.
        note(app, "token", base::Value::data(token));
    }
    void didFailToRegisterForRemoteNotificationsWithError(uikit::Application& app, const std::string& error) override {
        note(app, "registrationError", error);
    }
    void didReceiveRemoteNotification(uikit::Application& app, const base::Value& payload) override {
        note(app, "receive", payload);
    }

private:
    // The state is read when the callback arrives, not when the test checks it. This is what lets
    // tests check, for example, that a notification was received while Inactive.
    void note(uikit::Application& app, std::string what, base::Value v = {}) {
        calls.push_back({std::move(what), app.applicationState(), std::move(v)});
    }
};

class SdkTest : public ::testing::Test {
protected:
    // Uses a harness without the network service. The push tests need only the manual clock and
    // its turns.
    SdkTest() : harness(krmtest::HarnessOptions::withoutService()) {}
    // The reset comes first so the push service installs into fresh application state. The
    // delegate is attached last, so it sees the calls made from then on.
    void SetUp() override {
        uikit::resetForTests();
        push().install();
        app().setDelegate(delegate);
    }
    void TearDown() override { uikit::resetForTests(); }

    // Both accessors return process-wide singletons. They are the same objects that
    // uikit::resetForTests clears.
    static uikit::Application& app() { return uikit::Application::sharedApplication(); }
    static sdk::PushService& push() { return sdk::PushService::shared(); }

    krmtest::Harness harness;
    // Shared with the application, which holds it as its delegate, so the test reads the same
    // calls vector.
    std::shared_ptr<NotingDelegate> delegate = std::make_shared<NotingDelegate>();
};
