// The push service: the registration's answer on a later turn, delivery by the
// application's state, the tap that brings the application forward, and the
// notification that waits for the next launch.

#include <algorithm>

#include "SdkFixture.h"
#include "base/Crypto.h"
#include "base/Device.h"

using base::Value;
using Kind = sdk::PushService::Event::Kind;

namespace {

// Adds helpers to SdkTest for reading the push service's log and for putting the application into
// the background with a clean call record.
class PushServiceTest : public SdkTest {
protected:
    // Copies only the kind of each logged event, in log order. Tests can then compare the
    // service's whole sequence of events in one check.
    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const auto& e : push().log()) out.push_back(e.kind);
        return out;
    }
    // Gives a notification whose "aps" dictionary holds the badge, plus a "dataType" field that
    // tests read back from the payload the delegate receives.
    static Value payload(int badge) {
        return Value::dict({{"aps", Value::dict({{"badge", badge}})}, {"dataType", "frontpage"}});
    }
    // The drain lets the registration made during launch get its answer, which only comes on a
    // later turn. Clearing calls afterwards leaves only what happens after backgrounding.
    void launchInBackground() {
        app().launch();
        harness.drain();
        app().enterBackground();
        delegate->calls.clear();
    }
};

TEST_F(PushServiceTest, TheRegistrationIsAnsweredWithTheChosenTokenOnALaterTurn) {
    // A token of 32 identical bytes. The lambda below builds its expected hex form as 32
    // two-character pairs, which makes 64 characters.
    const std::string chosen(32, '\x5a');
    struct Case {
        const char* name;
        std::string set;       // "" = the default token
        std::string expected;  // hex
    } cases[] = {
        {"default", "", base::crypto::hex(sdk::PushService::defaultDeviceToken())},
        {"chosen", chosen, [] {
             std::string hex;
             for (int i = 0; i < 32; ++i) hex += "5a";
             return hex;
         }()},
    };
    // SetUp ran once for the whole test, so each case resets the UI kit and the push service and
    // reinstalls. The delegate is attached again because the reset drops it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uikit::resetForTests();
        push().reset();
        push().install();
        delegate->calls.clear();
        app().setDelegate(delegate);
        // Set before launch, so the registration the delegate makes while launching is answered
        // with this token.
        push().answerWithToken(c.set);

        app().launch();
        // Launch returns before the answer arrives. The token only appears after the harness
        // drains the pending turns.
        EXPECT_EQ(delegate->last("token"), nullptr) << "no answer within the launch";
        harness.drain();
        const auto* token = delegate->last("token");
        ASSERT_NE(token, nullptr);
        ASSERT_EQ(token->value.dataValue().size(), 32u);
        EXPECT_EQ(base::crypto::hex(token->value.dataValue()), c.expected);
        // The platform's description: eight groups of four bytes between angle brackets.
        std::string text = token->value.description();
        // 73 characters: two angle brackets, 64 hex digits for 32 bytes, and 7 spaces between the
        // eight groups.
        ASSERT_EQ(text.size(), 2u + 64 + 7);
        EXPECT_EQ(text.front(), '<');
        EXPECT_EQ(text.back(), '>');
        EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 7);
        // After the '<', the first group is four bytes, which is 8 hex digits, followed by a
        // space. That takes characters 1 to 9.
        EXPECT_EQ(text.substr(1, 9), c.expected.substr(0, 8) + " ");
        EXPECT_EQ(base::crypto::hex(push().deliveredToken()), c.expected);
        // The first logged event is the launch-time registration, which carries the Badge and
        // Alert types that NotingDelegate asks for.
        EXPECT_EQ(push().log().front().types, unsigned(uikit::RemoteNotificationType::Badge |
                                                       uikit::RemoteNotificationType::Alert));
        EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Registered, Kind::AnsweredToken}));
    }
}

TEST_F(PushServiceTest, TheDefaultTokenFollowsTheDeviceAndSurvivesARestart) {
    const std::string first = sdk::PushService::defaultDeviceToken();
    EXPECT_EQ(first.size(), 32u);
    base::Device::reset();  // a new process reads the identifier kept in the sandbox
    EXPECT_EQ(sdk::PushService::defaultDeviceToken(), first);
    // The default token depends on the device identifier, so changing the identifier changes the
    // token.
    base::Device::current().setIdentifier("0123456789abcdef0123456789abcdef");
    EXPECT_NE(sdk::PushService::defaultDeviceToken(), first);
}

TEST_F(PushServiceTest, AFailureReachesTheDelegateAndNoAnswerReachesNothing) {
    push().answerWithFailure("no connection to the push service");
    app().launch();
    harness.drain();
    ASSERT_NE(delegate->last("registrationError"), nullptr);
    EXPECT_EQ(delegate->last("registrationError")->value.stringValue(), "no connection to the push service");
    EXPECT_EQ(delegate->last("token"), nullptr);
    // A failed registration leaves no delivered token behind.
    EXPECT_TRUE(push().deliveredToken().empty());

    delegate->calls.clear();
    push().answerWithNothing();
    app().registerForRemoteNotificationTypes(uikit::RemoteNotificationType::Badge);
    // An hour on the manual clock passes with no answer at all. Neither delegate callback may
    // appear.
    harness.advance(3600);
    EXPECT_EQ(delegate->last("token"), nullptr);
    EXPECT_EQ(delegate->last("registrationError"), nullptr);
    // Both registrations are logged. The launch-time one ends in AnsweredFailure, and the explicit
    // one ends in Unanswered.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Registered, Kind::AnsweredFailure, Kind::Registered,
                                          Kind::Unanswered}));
}

TEST_F(PushServiceTest, WhileActiveANotificationReachesTheDelegateAtOnce) {
    app().launch();
    harness.drain();
    delegate->calls.clear();
    // A dictionary payload is accepted. While the application is active it goes straight to the
    // delegate and is never queued.
    ASSERT_TRUE(push().deliver(payload(7)));
    ASSERT_EQ(delegate->names(), std::vector<std::string>{"receive"});
    EXPECT_EQ(delegate->calls[0].state, uikit::ApplicationState::Active);
    EXPECT_EQ(delegate->calls[0].value.stringValue("dataType"), "frontpage");
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0) << "the application sets its own badge while active";
    EXPECT_EQ(push().waitingCount(), 0u);
}

TEST_F(PushServiceTest, InTheBackgroundTheBadgeIsSetAndTheTapBringsTheApplicationForward) {
    launchInBackground();
    // In the background the badge comes from aps.badge, here 3. The delegate hears nothing and the
    // state stays Background until the tap.
    ASSERT_TRUE(push().deliver(payload(3)));
    EXPECT_EQ(app().applicationIconBadgeNumber(), 3);
    EXPECT_TRUE(delegate->calls.empty()) << "nothing reaches the delegate before the tap";
    EXPECT_EQ(app().applicationState(), uikit::ApplicationState::Background);

    // The tap moves the application forward. The payload arrives between willEnterForeground and
    // didBecomeActive, while the application is Inactive.
    ASSERT_TRUE(push().tap());
    EXPECT_EQ(delegate->names(), (std::vector<std::string>{"willEnterForeground", "receive", "didBecomeActive"}));
    EXPECT_EQ(delegate->last("receive")->state, uikit::ApplicationState::Inactive);
    EXPECT_EQ(delegate->last("receive")->value.dictValue("aps").intValue("badge"), 3);
    EXPECT_EQ(app().applicationState(), uikit::ApplicationState::Active);
    // The single waiting notification was consumed by the first tap.
    EXPECT_FALSE(push().tap()) << "nothing waits any more";
}

TEST_F(PushServiceTest, TheBadgeTakesOnlyANumberAndTheLatestWaitingIsTapped) {
    launchInBackground();
    struct Case {
        Value aps;
        int badge;
    } cases[] = {
        {Value::dict({{"badge", 4}}), 4},
        {Value::dict({{"badge", "9"}}), 4},       // text is no number
        {Value::dict({{"alert", "hi"}}), 4},      // no badge
        {Value("badge"), 4},                      // "aps" not a dictionary
        {Value::dict({{"badge", 0}}), 0},
        {Value::dict({{"badge", 2.0}}), 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each payload carries its index as "n", so the test can tell which one a tap delivers.
        // The expected badge shows that only integer or floating numbers change it. Text, a
        // missing badge, or an "aps" that is not a dictionary leave the previous 4 in place. 0
        // sets the badge to 0, and 2.0 sets it to 2.
        ASSERT_TRUE(push().deliver(Value::dict({{"aps", cases[i].aps}, {"n", static_cast<int>(i)}})));
        EXPECT_EQ(app().applicationIconBadgeNumber(), cases[i].badge) << i;
    }
    // All six payloads wait, including those whose badge was ignored.
    EXPECT_EQ(push().waitingCount(), std::size(cases));
    ASSERT_TRUE(push().tap());
    // n is 5, the last index, so the tap delivers the newest waiting notification.
    EXPECT_EQ(delegate->last("receive")->value.intValue("n"), 5);
    // Only the tapped notification leaves the queue: 6 become 5.
    EXPECT_EQ(push().waitingCount(), std::size(cases) - 1);

    // While merely inactive the tap delivers and activates.
    app().resignActive();
    // Calls are cleared after resignActive, so only the tap's calls are compared. The tap gives
    // receive then didBecomeActive, with no willEnterForeground because the application never left
    // the foreground.
    delegate->calls.clear();
    ASSERT_TRUE(push().deliver(payload(1)));
    ASSERT_TRUE(push().tap());
    EXPECT_EQ(delegate->names(), (std::vector<std::string>{"receive", "didBecomeActive"}));
}

TEST_F(PushServiceTest, WhileNotRunningTheNotificationWaitsForTheLaunchOptions) {
    // With no registration at launch, the log holds only the waiting and launch events that the
    // final check expects.
    delegate->registersAtLaunch = false;
    ASSERT_FALSE(app().isRunning());
    ASSERT_TRUE(push().deliver(payload(1)));
    ASSERT_TRUE(push().deliver(payload(2)));  // the launch carries the latest
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(push().waitsForLaunch());

    Value given = Value::dict({{"other", 1}});
    // The caller passes its own options. The service adds the waiting payload to a copy of them.
    app().launch(given);
    const auto* launch = delegate->last("launch");
    ASSERT_NE(launch, nullptr);
    // The remote-notification key holds the second payload, whose badge is 2.
    Value carried = launch->value.dictValue(uikit::kApplicationLaunchOptionsRemoteNotificationKey);
    EXPECT_EQ(carried.dictValue("aps").intValue("badge"), 2);
    EXPECT_EQ(launch->value.intValue("other"), 1);
    EXPECT_FALSE(given.has(uikit::kApplicationLaunchOptionsRemoteNotificationKey)) << "the caller's options unchanged";
    // A notification carried in the launch options is not also delivered as a receive call.
    EXPECT_EQ(delegate->last("receive"), nullptr);
    EXPECT_FALSE(push().waitsForLaunch());

    // Ended and launched again: nothing is carried twice.
    app().terminate();
    delegate->calls.clear();
    // The second launch gets empty options, and the log gains no further event.
    app().launch();
    EXPECT_TRUE(delegate->last("launch")->value.empty());
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::WaitingForLaunch, Kind::WaitingForLaunch, Kind::Launched}));
}

TEST_F(PushServiceTest, APayloadThatIsNoDictionaryIsNeverDelivered) {
    app().launch();
    harness.drain();
    // The log size is taken after launch, so the loop's rejected payloads must add nothing to it.
    const size_t logged = push().log().size();
    delegate->calls.clear();
    // An empty Value, a string, an array and an integer are each refused with false.
    for (const Value& v : {Value(), Value("text"), Value::array({1, 2}), Value(3)}) EXPECT_FALSE(push().deliver(v));
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(push().log().size(), logged);
}

}  // namespace
