// The push settings screen against the stand-in: what the rows show from the
// stored settings, the finish and cancel buttons as the user changes things,
// the periods chosen in the picker, what reaches the service and what is
// stored only once it accepted, the failures, and the push handler obeying
// what was saved.

#include "AccountScreenFixture.h"

#include "account/PushControl.h"
#include "account/PushSetViewController.h"
#include "base/Device.h"
#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "net/NetError.h"
#include "net/Request.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUISwitch.h"
#include "uikit/ActionSheet.h"
#include "uikit/PickerView.h"
#include "uikit/Screen.h"

namespace {

using base::Value;
using service::Fault;

constexpr const char* kPath = "apns/setting.json";
constexpr const char* kDeviceToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
enum Row { AllDay = 0, Night = 1, Day = 2 };

class PushSetViewControllerTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        defaults().setString(PushControl::kDeviceTokenKey, kDeviceToken);
    }
    static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

    std::shared_ptr<PushSetViewController> open() { return pushOverRoot(std::make_shared<PushSetViewController>()); }
    static std::shared_ptr<KRMUISwitch> switchOf(const std::shared_ptr<PushSetViewController>& screen, int tag) {
        return screen->pushSetUITableView()->switchWithTag(tag);
    }
    void flip(const std::shared_ptr<PushSetViewController>& screen, int tag) {
        ASSERT_TRUE(uikit::Finger::tap(switchOf(screen, tag)));
        harness.drain();
    }
    static std::string periodLabel(const std::shared_ptr<PushSetViewController>& screen) {
        return screen->pushSetUITableView()->timeLabel()->text();
    }
    static std::string leftButton(const std::shared_ptr<PushSetViewController>& screen) {
        return screen->backButton()->imageForState(uikit::ControlState::Normal)->name();
    }
    // The period button opens the sheet; the wheel is turned to the row and "确定" tapped.
    // Answers the row the wheel showed when the sheet opened.
    int choose(const std::shared_ptr<PushSetViewController>& screen, int row) {
        EXPECT_TRUE(uikit::Finger::tap(screen->pushSetUITableView()->timeButton()));
        harness.drain();
        auto picker = screen->pushSetUITableView()->pickerView();
        EXPECT_TRUE(picker);
        if (!picker) return -1;
        const int first = picker->selectedRowInComponent(0);
        picker->userSelectRow(row, 0);
        EXPECT_TRUE(uikit::Finger::tap(uikit::ScreenReader::viewWithText("确定")));
        harness.advance(1);
        return first;
    }
    void save(const std::shared_ptr<PushSetViewController>& screen) {
        uikit::Finger::tap(screen->finishButton());
        settle();
        harness.advance(0.1);
    }
    // Closes the error alert of a long message with its button.
    void closeAlert() {
        ASSERT_TRUE(uikit::Finger::tap(uikit::ScreenReader::viewWithImage("Alert_Sure_Green"))) << shown();
        harness.advance(1);
    }
    static void storeRecord(const Value& record) {
        defaults().setObject(PushControl::kPushInfoKey, Value::data(base::KeyedArchive::archive(record)));
    }
    static Value record(bool home, bool chart, bool mv, bool list, const char* begin, const char* end) {
        return Value::dict({{PushControl::kHomePageAllowKey, home},
                            {PushControl::kQChartAllowKey, chart},
                            {PushControl::kMvAllowKey, mv},
                            {PushControl::kMvListAllowKey, list},
                            {PushControl::kBeginTimeKey, begin},
                            {PushControl::kEndTimeKey, end}});
    }
    // The four switches as shown, home first: "1011".
    static std::string switches(const std::shared_ptr<PushSetViewController>& screen) {
        std::string out;
        for (int tag = 1; tag <= 4; ++tag) out += switchOf(screen, tag)->isOn() ? '1' : '0';
        return out;
    }
    static std::string sentForm(const service::LoggedRequest& r) {
        return r.field("start_hour") + "-" + r.field("end_hour") + " " + r.field("allow_frontpage") + " " +
               r.field("allow_qchart") + " " + r.field("allow_video") + " " + r.field("allow_playlist");
    }
};

TEST_F(PushSetViewControllerTest, AFirstVisitShowsTheDefaultsWithinTheScreen) {
    auto screen = open();
    EXPECT_EQ(switches(screen), "1111");
    EXPECT_EQ(periodLabel(screen), "8:00 : 22:00");
    EXPECT_FALSE(screen->finishButton()->isEnabled());
    EXPECT_EQ(leftButton(screen), "return");
    for (const char* text : {"通知接收时段", "首页通知", "Q榜通知", "MV通知", "澜单通知"})
        EXPECT_TRUE(showing(text)) << text << "\n" << shown();

    // Every control a finger must reach lies on the screen, in rows 45 points apart.
    const uikit::Rect bounds = uikit::Screen::mainScreen().bounds();
    std::vector<std::shared_ptr<uikit::View>> controls = {screen->pushSetUITableView()->timeButton()};
    for (int tag = 1; tag <= 4; ++tag) controls.push_back(switchOf(screen, tag));
    double lastY = -1;
    for (const auto& control : controls) {
        const uikit::Rect r = control->convertRectTo(control->bounds(), nullptr);
        EXPECT_TRUE(bounds.contains(r)) << control->className() << " at " << r.x() << "," << r.y();
        EXPECT_EQ(uikit::Finger::viewAt(uikit::Finger::screenCenterOf(control)), control);
        if (lastY >= 0) {
            EXPECT_DOUBLE_EQ(r.center().y - lastY, 45);
        }
        lastY = r.center().y;
    }
    // The period's label sinks while a finger holds the button and comes back when it slides off.
    auto timeButton = screen->pushSetUITableView()->timeButton();
    const uikit::Point centre = uikit::Finger::screenCenterOf(timeButton);
    ASSERT_TRUE(uikit::Finger::press(centre));
    EXPECT_EQ(screen->pushSetUITableView()->timeLabel()->frame().y(), 9);
    uikit::Finger::moveTo({centre.x - 200, centre.y + 150});
    uikit::Finger::release();
    EXPECT_EQ(screen->pushSetUITableView()->timeLabel()->frame().y(), 7);
    EXPECT_FALSE(screen->pushSetUITableView()->pickerView()) << "no sheet for a release outside";
}

TEST_F(PushSetViewControllerTest, ASwitchTurnedBackWithoutARecordKeepsFinishAndSavesTheDefaults) {
    auto screen = open();
    flip(screen, 3);
    EXPECT_EQ(leftButton(screen), "CancelBtn");
    EXPECT_TRUE(screen->finishButton()->isEnabled());
    flip(screen, 3);
    EXPECT_EQ(leftButton(screen), "return");
    EXPECT_TRUE(screen->finishButton()->isEnabled()) << "no record: the form counts as changed";

    save(screen);
    ASSERT_EQ(sent(kPath), 1u);
    const auto request = last(kPath);
    EXPECT_EQ(sentForm(request), "8-22 true true true true");
    EXPECT_EQ(request.field("device_token"), kDeviceToken);
    EXPECT_FALSE(request.hasField("access_token")) << "nobody is logged in";
    EXPECT_TRUE(showing(PushSetViewController::kSavedText)) << shown();
    EXPECT_TRUE(PushControl::storedPushInfo().isEqual(record(true, true, true, true, "8", "22")));
    EXPECT_FALSE(screen->finishButton()->isEnabled());
    ASSERT_TRUE(harness.service().userStore().pushSettings(kDeviceToken));
    EXPECT_EQ(harness.service().userStore().pushSettings(kDeviceToken)->stringValue("allow_video"), "true");
}

TEST_F(PushSetViewControllerTest, EachPeriodIsSentStoredAndShownAndTheWheelStartsAtTheLabel) {
    ASSERT_TRUE(logIn("13012345678", "secret123"));
    struct Case {
        int row;
        const char* label;
        const char* form;
        int wheelAtOpening;  // on the next visit
    } cases[] = {
        {Night, "夜间", "22-8 true true true true", Night},
        {AllDay, "全天", "0-24 true true true true", AllDay},
        {Day, "8:00 : 22:00", "8-22 true true true true", Day},
    };
    int wheel = Day;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        restart();
        harness.service().clearRequests();
        auto screen = open();
        EXPECT_EQ(choose(screen, c.row), wheel);
        EXPECT_EQ(periodLabel(screen), c.label) << "shown once chosen";
        EXPECT_EQ(leftButton(screen), "CancelBtn");
        save(screen);
        ASSERT_EQ(sent(kPath), 1u);
        EXPECT_EQ(sentForm(last(kPath)), c.form);
        EXPECT_EQ(last(kPath).field("access_token"), token()) << "a logged-in save carries the login";
        const Value stored = PushControl::storedPushInfo();
        EXPECT_EQ(stored.stringValue(PushControl::kBeginTimeKey) + "-" + stored.stringValue(PushControl::kEndTimeKey),
                  std::string(c.form).substr(0, std::string(c.form).find(' ')));
        EXPECT_EQ(periodLabel(screen), c.label);
        EXPECT_EQ(leftButton(screen), "return");
        wheel = c.wheelAtOpening;
    }
    // The period the wheel offers as its third row reads differently from the label.
    restart();
    auto screen = open();
    EXPECT_EQ(screen->pushSetUITableView()->pickerStore(),
              (std::vector<std::string>{"全天", "夜间", "8:00 - 22:00"}));
}

TEST_F(PushSetViewControllerTest, CancelShowsTheStoredStateAndDisablesFinishAFifthOfASecondLater) {
    storeRecord(record(true, false, true, true, "22", "8"));
    auto screen = open();
    EXPECT_EQ(switches(screen), "1011");
    EXPECT_EQ(periodLabel(screen), "夜间");
    flip(screen, 1);
    flip(screen, 4);
    choose(screen, AllDay);
    EXPECT_EQ(switches(screen), "0010");
    EXPECT_EQ(leftButton(screen), "CancelBtn");

    ASSERT_TRUE(uikit::Finger::tap(screen->backButton()));  // the cancel button
    uikit::View::runLayoutPass();
    EXPECT_EQ(nav->topViewController(), screen) << "cancel stays on the screen";
    EXPECT_EQ(switches(screen), "1011");
    EXPECT_EQ(periodLabel(screen), "夜间");
    EXPECT_EQ(leftButton(screen), "return");
    harness.advance(0.1);
    EXPECT_TRUE(screen->finishButton()->isEnabled());
    harness.advance(0.15);
    EXPECT_FALSE(screen->finishButton()->isEnabled());

    // A switch turned and back with a record: nothing differs, the back button returns.
    flip(screen, 2);
    EXPECT_EQ(leftButton(screen), "CancelBtn");
    flip(screen, 2);
    EXPECT_EQ(leftButton(screen), "return");
    save(screen);
    EXPECT_EQ(sent(kPath), 0u) << "an unchanged form is not sent";

    ASSERT_TRUE(uikit::Finger::tap(screen->backButton()));
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), root) << "back leaves";
}

TEST_F(PushSetViewControllerTest, FailuresStoreNothingAndKeepThePendingChoices) {
    ASSERT_TRUE(logIn("13012345678", "secret123"));
    auto screen = open();
    flip(screen, 2);
    harness.service().setFault(kPath, Fault::errorReply(20500, "busy", "服务器繁忙,请稍后再试").once());
    save(screen);
    EXPECT_TRUE(showing("服务器繁忙,请稍后再试")) << shown();
    EXPECT_EQ(leftButton(screen), "CancelBtn");
    EXPECT_EQ(switches(screen), "1011");
    EXPECT_FALSE(screen->finishButton()->isEnabled());
    EXPECT_TRUE(PushControl::storedPushInfo().isNull());
    harness.advance(3);
    flip(screen, 4);
    flip(screen, 4);
    EXPECT_TRUE(screen->finishButton()->isEnabled()) << "a new change enables it again";

    // Three failures are resent silently; the fourth answer is the stand-in's.
    harness.service().clearRequests();
    harness.service().setFault(kPath, Fault::drop().count(3));
    TraceLog::log().setEnabled(true);
    save(screen);
    EXPECT_EQ(sent(kPath), 4u);
    EXPECT_EQ(last(kPath).field("access_token"), token());
    // The failures are logged without the form that carried the login.
    TraceLog::log().flush();
    std::string logged;
    for (const auto& entry : TraceLog::log().logEntries()) logged += entry + "\n";
    EXPECT_NE(logged.find("Failed"), std::string::npos) << logged;
    EXPECT_EQ(logged.find(token()), std::string::npos) << logged;
    EXPECT_EQ(logged.find(kDeviceToken), std::string::npos) << logged;
    TraceLog::log().setEnabled(false);
    EXPECT_FALSE(showing(PushSetViewController::kNoNetworkText)) << shown();
    EXPECT_TRUE(showing(PushSetViewController::kSavedText)) << shown();
    EXPECT_FALSE(PushControl::storedPushInfo().boolValue(PushControl::kQChartAllowKey));
    harness.advance(3);

    flip(screen, 2);  // on again: differs from the record now
    harness.service().clearRequests();
    harness.service().setFault(kPath, Fault::drop());
    save(screen);
    EXPECT_EQ(sent(kPath), 4u) << "once and three resends";
    EXPECT_TRUE(showing(PushSetViewController::kNoNetworkText)) << shown();
    EXPECT_FALSE(screen->finishButton()->isEnabled());
    EXPECT_FALSE(PushControl::storedPushInfo().boolValue(PushControl::kQChartAllowKey));
    closeAlert();

    // Without a device token there is nothing to set.
    defaults().removeObjectForKey(PushControl::kDeviceTokenKey);
    harness.service().clearRequests();
    flip(screen, 4);
    save(screen);
    EXPECT_EQ(sent(kPath), 0u);
    EXPECT_FALSE(screen->loadingView() && screen->loadingView()->isVisibleOnScreen());
    EXPECT_FALSE(screen->finishButton()->isEnabled());
    EXPECT_EQ(switches(screen), "1110") << "the pending choices stay";
}

// Cancel tapped while a save is on its way (the loading view leaves the bar
// tappable) does not part the phone from the service: the save's success
// stores what it sent and shows it, also when the save was resent meanwhile.
TEST_F(PushSetViewControllerTest, ASaveCancelledOnItsWayStoresAndShowsWhatItSent) {
    for (const bool resent : {false, true}) {
        SCOPED_TRACE(resent ? "failed once and resent" : "answered");
        restart();
        harness.service().clearRequests();
        storeRecord(record(true, true, true, true, "8", "22"));
        auto screen = open();
        flip(screen, 3);
        choose(screen, Night);
        ASSERT_EQ(leftButton(screen), "CancelBtn");
        // The first send fails before the service acts on it; the resend is held.
        if (resent) harness.service().setFault(kPath, Fault::redirect("https://elsewhere.krm.test/", 307).once());
        harness.service().setFault(std::string("/") + kPath, Fault::hold());
        ASSERT_TRUE(uikit::Finger::tap(screen->finishButton()));
        ASSERT_TRUE(harness.waitForServiceRequests(kPath, resent ? 2 : 1));
        ASSERT_TRUE(uikit::Finger::tap(screen->backButton()));  // the cancel button
        harness.advance(0.1);
        EXPECT_EQ(switches(screen), "1111") << "cancel shows the stored settings";
        harness.service().clearFaults();
        harness.service().releaseHeld();
        settle();
        harness.advance(0.1);

        EXPECT_EQ(sentForm(last(kPath)), "22-8 true true false true") << "a resend sends what the save sent";
        ASSERT_TRUE(showing(PushSetViewController::kSavedText)) << shown();
        EXPECT_TRUE(PushControl::storedPushInfo().isEqual(record(true, true, false, true, "22", "8")))
            << PushControl::storedPushInfo().toJSON();
        const auto onService = harness.service().userStore().pushSettings(kDeviceToken);
        ASSERT_TRUE(onService);
        EXPECT_EQ(onService->stringValue("allow_video"), "false");
        EXPECT_EQ(onService->stringValue("start_hour"), "22");
        EXPECT_EQ(switches(screen), "1101") << "the screen shows what is stored";
        EXPECT_EQ(periodLabel(screen), "夜间");
        EXPECT_EQ(leftButton(screen), "return");
        EXPECT_FALSE(screen->finishButton()->isEnabled());
        harness.advance(3);
    }
}

// Back after cancel while a save is on its way: the save is not dropped with
// the screen. What it sent is stored once the service has it, so the screen
// opened again (which waits for the save meanwhile), the push handler and the
// service agree.
TEST_F(PushSetViewControllerTest, ASaveOutlivesTheScreen) {
    storeRecord(record(true, true, true, true, "8", "22"));
    auto screen = open();
    flip(screen, 3);
    harness.service().setFault(kPath, Fault::hold());
    ASSERT_TRUE(uikit::Finger::tap(screen->finishButton()));
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 1));
    ASSERT_TRUE(harness.waitForHeld());
    ASSERT_TRUE(uikit::Finger::tap(screen->backButton()));  // the cancel button
    harness.advance(0.5);
    ASSERT_EQ(leftButton(screen), "return");
    ASSERT_TRUE(uikit::Finger::tap(screen->backButton()));  // back
    harness.advance(1);
    ASSERT_EQ(nav->topViewController(), root) << "left while the save is on its way";
    std::weak_ptr<PushSetViewController> gone = screen;
    screen.reset();
    ASSERT_TRUE(gone.expired());

    // Opened again meanwhile: it shows what the phone holds, waiting for the save.
    auto again = open();
    EXPECT_TRUE(again->loadingView() && again->loadingView()->isVisibleOnScreen());
    flip(again, 1);
    EXPECT_FALSE(again->finishButton()->isEnabled()) << "no second save while one is on its way";
    harness.service().clearFaults();
    harness.service().releaseHeld();
    settle();
    harness.advance(0.5);

    const auto onService = harness.service().userStore().pushSettings(kDeviceToken);
    ASSERT_TRUE(onService);
    EXPECT_EQ(onService->stringValue("allow_video"), "false");
    EXPECT_TRUE(PushControl::storedPushInfo().isEqual(record(true, true, false, true, "8", "22")))
        << PushControl::storedPushInfo().toJSON();
    EXPECT_FALSE(again->loadingView()->isVisibleOnScreen());
    EXPECT_EQ(switches(again), "1101") << "the screen opened again shows what is stored";
    EXPECT_EQ(leftButton(again), "return");
    EXPECT_FALSE(again->finishButton()->isEnabled());
}

// Each save has its own three resends: a visit left while a save was being
// resent leaves nothing counted for the next visit's save. The save left
// behind goes on with its own resends, then says it failed.
TEST_F(PushSetViewControllerTest, EachSaveHasItsOwnResendsAlsoAfterAVisitLeftWhileResending) {
    harness.service().setFault(kPath, Fault::drop());
    auto screen = open();
    flip(screen, 3);
    flip(screen, 3);  // back as it was: no record, so the back button and a save of the defaults
    ASSERT_EQ(leftButton(screen), "return");
    ASSERT_TRUE(uikit::Finger::tap(screen->finishButton()));
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 2)) << "the save and its first resend";
    ASSERT_LT(sent(kPath), 4u);
    ASSERT_TRUE(uikit::Finger::tap(screen->backButton()));
    harness.advance(1);
    ASSERT_EQ(nav->topViewController(), root) << "left while resending";
    screen.reset();
    settle();
    EXPECT_EQ(sent(kPath), 4u) << "the save left behind: once and three resends";
    EXPECT_TRUE(showing(PushSetViewController::kNoNetworkText)) << shown();
    closeAlert();
    harness.service().clearRequests();

    auto again = open();
    flip(again, 3);
    save(again);
    EXPECT_EQ(sent(kPath), 4u) << "once and three resends";
    EXPECT_TRUE(showing(PushSetViewController::kNoNetworkText)) << shown();
    EXPECT_TRUE(PushControl::storedPushInfo().isNull());
}

TEST_F(PushSetViewControllerTest, AStoredRecordThatCannotBeReadOrHoldsOddHoursIsHandledLeniently) {
    struct Case {
        const char* name;
        Value stored;     // the raw default
        bool sends;       // after the MV switch is turned off
        const char* label;
    };
    const Case cases[] = {
        {"unreadable", Value::data("not an archive"), true, "8:00 : 22:00"},
        {"not a dictionary", Value::data(base::KeyedArchive::archive(Value::array())), true, "8:00 : 22:00"},
        {"hour as text", Value::data(base::KeyedArchive::archive(record(true, true, true, true, "eight", "22"))), true,
         "全天"},
        {"no hours", Value::data(base::KeyedArchive::archive(Value::dict({{PushControl::kMvAllowKey, true}}))), true,
         "8:00 : 22:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        harness.service().clearRequests();
        defaults().setObject(PushControl::kPushInfoKey, c.stored);
        auto screen = open();
        EXPECT_EQ(periodLabel(screen), c.label);
        flip(screen, 3);
        EXPECT_EQ(leftButton(screen), "CancelBtn");
        save(screen);
        EXPECT_EQ(sent(kPath), c.sends ? 1u : 0u);
        if (!c.sends) continue;
        EXPECT_TRUE(showing(PushSetViewController::kSavedText)) << shown();
        EXPECT_FALSE(PushControl::storedPushInfo().boolValue(PushControl::kMvAllowKey)) << "saved over";
    }
}

// The screen shows the stored settings as the push handler applies them: a
// switch whose entry is missing or unreadable is on for both, and a period
// without its hours is 8 to 22 for both.
TEST_F(PushSetViewControllerTest, TheScreenShowsWhatThePushHandlerApplies) {
    auto withChart = [](const Value& chart) {
        Value r = record(true, true, true, true, "22", "8");
        if (chart.isNull()) r.remove(PushControl::kQChartAllowKey);
        else r.set(PushControl::kQChartAllowKey, chart);
        return r;
    };
    struct Case {
        const char* what;
        Value stored;
        const char* switches;
        const char* label;
        bool handledAtNoon;
        bool handledAtEleven;  // 23:00
    } cases[] = {
        {"chart entry missing", withChart(Value()), "1111", "夜间", false, true},
        {"chart entry a list", withChart(Value::array()), "1111", "夜间", false, true},
        {"chart entry a dictionary", withChart(Value::dict()), "1111", "夜间", false, true},
        {"chart off as text", withChart(Value("0")), "1011", "夜间", false, false},
        {"chart off", withChart(Value(false)), "1011", "夜间", false, false},
        {"no hours, no chart entry", Value::dict({{PushControl::kMvAllowKey, false}}), "1101", "8:00 : 22:00", true,
         false},
    };
    auto handler = PushControl::initWithDelegate(std::weak_ptr<PushDelegate>());
    const Value notification = Value::dict({{"dataType", "qchart"}, {"data", Value::dict({{"area", "ML"}})}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        storeRecord(c.stored);
        auto screen = open();
        EXPECT_EQ(switches(screen), c.switches);
        EXPECT_EQ(periodLabel(screen), c.label);
        for (const auto& [hour, handled] : {std::pair{12, c.handledAtNoon}, std::pair{23, c.handledAtEleven}}) {
            defaults().removeObjectForKey("PUSH_DATA_QCHART");
            ASSERT_TRUE(base::Device::current().setLocalTime(hour, 0));
            handler->pushWithDictionary(notification);
            EXPECT_EQ(defaults().exists("PUSH_DATA_QCHART"), handled) << hour << ":00";
        }
    }
}

TEST_F(PushSetViewControllerTest, ThePushHandlerKeepsToTheSavedNight) {
    auto screen = open();
    choose(screen, Night);
    save(screen);
    ASSERT_TRUE(showing(PushSetViewController::kSavedText)) << shown();

    auto handler = PushControl::initWithDelegate(std::weak_ptr<PushDelegate>());
    const Value notification = Value::dict({{"dataType", "qchart"}, {"data", Value::dict({{"area", "ML"}})}});
    struct Case {
        int hour, minute;
        bool handled;
    } cases[] = {{12, 0, false}, {23, 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        defaults().removeObjectForKey("PUSH_DATA_QCHART");
        ASSERT_TRUE(base::Device::current().setLocalTime(c.hour, c.minute));
        handler->pushWithDictionary(notification);
        EXPECT_EQ(defaults().exists("PUSH_DATA_QCHART"), c.handled);
    }
}

}  // namespace
