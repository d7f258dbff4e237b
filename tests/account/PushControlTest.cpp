// The push handler as the application delegate drives it: the reception hours
// and channel switches, the data left for the tabs, the badge decided by the
// selected tab's stack, the delegate's navigation, the bounds on pushed values
// and the badge reset against the stand-in.

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "Logging/TraceLog.h"
#include "account/BadgeUtil.h"
#include "account/PushControl.h"
#include "base/Device.h"
#include "base/Files.h"
#include "base/KeyedArchive.h"
#include "base/NotificationCenter.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "net/Request.h"
#include "support/Harness.h"
#include "uikit/Application.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

using base::Value;

namespace {

using Op = PushDelegate::Operation;

// Delegate that answers only the operations in answered. It records each call as one line of text,
// for example "video 0 active" for data id 0, no text, active.
class RecordingDelegate : public PushDelegate {
public:
    // By default all four operations are answered. Tests narrow this set to see what the handler
    // skips.
    std::set<Op> answered = {Op::PushQchart, Op::PushVideo, Op::PushMVList, Op::PushHomePage};
    std::vector<std::string> calls;
    std::shared_ptr<uikit::TabBarController> tabs;

    bool respondsToPushOperation(Op op) const override { return answered.count(op) > 0; }
    void pushQchart() override { calls.push_back("qchart"); }
    void pushHomePage() override { calls.push_back("homePage"); }
    void pushVideo(const Value& data, const std::string& text, bool isActive) override {
        calls.push_back("video " + data.stringValue("id") + (text.empty() ? "" : " " + text) + (isActive ? " active" : ""));
    }
    void pushMVList(const Value& data, const std::string& text, bool isActive) override {
        calls.push_back("mvList " + data.stringValue("id") + (text.empty() ? "" : " " + text) + (isActive ? " active" : ""));
    }
    // Null in the NoTabs stack, so the handler finds no tab controller.
    std::shared_ptr<uikit::TabBarController> rootTabBarController() const override { return tabs; }
};

// The selected tab's navigation stack.
enum class Stack { NoTabs, LibraryPage, TabScreen, DetailOnTop, ModalOverTabScreen };

// The five defaults keys the handler leaves pushed data under, one per data type.
const char* const kDataKeys[] = {"PUSH_DATA_HOMEPAGE", "PUSH_DATA_QCHART", "PUSH_DATA_VIDEO", "PUSH_DATA_MVLIST",
                                 "PUSH_DATA_SUBMESSAGE"};
// Badge text keys in slot order 0 to 3, indexed by slot in the tests.
const char* const kBadgeKeys[] = {BadgeUtil::kHomeKey, BadgeUtil::kQChartKey, BadgeUtil::kVideoKey,
                                  BadgeUtil::kMvListKey};

class PushHandlingTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        // Noon local time lies inside the default reception hours.
        base::Device::current().setLocalTime(12);
        window = std::make_shared<uikit::Window>();
        window->makeKeyAndVisible();
        delegate = std::make_shared<RecordingDelegate>();
        push = PushControl::initWithDelegate(delegate);
        useStack(Stack::TabScreen);
    }
    void TearDown() override { window->setHidden(true); }

    // Builds one tab holding one navigation stack. LibraryPage keeps just the root, TabScreen adds
    // one screen, and DetailOnTop adds two. ModalOverTabScreen is TabScreen with a modal presented
    // over it. NoTabs only clears the delegate's tab controller.
    void useStack(Stack stack) {
        if (stack == Stack::NoTabs) {
            delegate->tabs = nullptr;
            return;
        }
        auto nav = std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>());
        if (stack != Stack::LibraryPage) nav->pushViewController(std::make_shared<uikit::ViewController>(), false);
        if (stack == Stack::DetailOnTop) nav->pushViewController(std::make_shared<uikit::ViewController>(), false);
        delegate->tabs = std::make_shared<uikit::TabBarController>();
        delegate->tabs->setViewControllers({nav});
        window->setRootViewController(delegate->tabs);
        if (stack == Stack::ModalOverTabScreen) nav->presentModalViewController(std::make_shared<uikit::ViewController>(), false);
        // Half a second for the window and any modal to settle.
        harness.advance(0.5);
    }

    // Forgets what earlier pushes left: data, cached texts and drawn badges.
    void clearTraces() {
        // Remove data and cached badge texts left by earlier pushes, so anyTrace and exists() see
        // only this push.
        for (const char* key : kDataKeys) defaults().removeObjectForKey(key);
        for (const char* key : kBadgeKeys) defaults().removeObjectForKey(key);
        // Badge views are found in the window by BadgeUtil's tag for each slot 0 to 3.
        for (int slot = 0; slot <= 3; ++slot)
            if (auto view = window->viewWithTag(BadgeUtil::imageTag(slot))) view->removeFromSuperview();
        delegate->calls.clear();
        BadgeUtil::showBarBadge();  // as a tab screen left it
    }

    // The active flag is set on every send, so the previous send's state never carries over.
    void send(const Value& notification, bool active = false) {
        push->setIsActive(active);
        push->pushWithDictionary(notification);
    }
    // "aps" is added only when given, so the null default means no "aps" key at all.
    static Value note(const char* type, const Value& data, const Value& aps = Value()) {
        Value n = Value::dict({{"dataType", type}, {"data", data}});
        if (!aps.isNull()) n.set("aps", aps);
        return n;
    }
    static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
    static Value stored(const char* key) {
        // Stored values are archived data, so they are unarchived before comparing.
        return base::KeyedArchive::unarchive(defaults().objectForKey(key).dataValue());
    }
    static void storePushInfo(const Value& info) {
        // The record is archived as data under kPushInfoKey.
        defaults().setObject(PushControl::kPushInfoKey, Value::data(base::KeyedArchive::archive(info)));
    }
    // True when any data key or badge key is left in the defaults.
    static bool anyTrace() {
        for (const char* key : kDataKeys)
            if (defaults().exists(key)) return true;
        for (const char* key : kBadgeKeys)
            if (defaults().exists(key)) return true;
        return false;
    }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<PushControl> push;
};

TEST_F(PushHandlingTest, ReceptionHoursFromTheSettingsOrEightToTwentyTwo) {
    struct Case {
        const char* period;  // "" no record, "broken" an unreadable one
        int hour, minute;
        bool handled;
    };
    // With no record, 8:00 to 22:59 is allowed, so the end hour counts through :59. "22-8" wraps
    // past midnight and allows 22:00 to 8:59. An unreadable record behaves like none: 7:00 is out,
    // 12:00 is in.
    const Case cases[] = {
        {"", 7, 59, false},      {"", 8, 0, true},         {"", 22, 59, true},      {"", 23, 0, false},
        {"", 0, 30, false},      {"22-8", 23, 30, true},   {"22-8", 8, 30, true},   {"22-8", 12, 0, false},
        {"22-8", 21, 59, false}, {"22-8", 22, 0, true},    {"22-8", 9, 0, false},   {"broken", 7, 0, false},
        {"broken", 12, 0, true}, {"8-22", 8, 0, true},     {"8-22", 23, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " at " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
        clearTraces();
        defaults().removeObjectForKey(PushControl::kPushInfoKey);
        const std::string period = c.period;
        // Bytes that cannot be unarchived.
        if (period == "broken") defaults().setObject(PushControl::kPushInfoKey, Value::data("not an archive"));
        // Splits "22-8" at the dash into a begin of "22" and an end of "8".
        if (period.find('-') != std::string::npos) {
            const auto dash = period.find('-');
            storePushInfo(Value::dict({{PushControl::kBeginTimeKey, period.substr(0, dash)},
                                       {PushControl::kEndTimeKey, period.substr(dash + 1)}}));
        }
        ASSERT_TRUE(base::Device::current().setLocalTime(c.hour, c.minute));
        // The hour check and whether a qchart push is stored must agree.
        EXPECT_EQ(push->isAllowPush(), c.handled);
        send(note("qchart", Value::dict({{"area", "ML"}})));
        EXPECT_EQ(defaults().exists("PUSH_DATA_QCHART"), c.handled);
    }
    // All day: every hour.
    storePushInfo(Value::dict({{PushControl::kBeginTimeKey, "0"}, {PushControl::kEndTimeKey, "24"}}));
    for (int hour = 0; hour < 24; ++hour) {
        base::Device::current().setLocalTime(hour, 59);
        EXPECT_TRUE(push->isAllowPush()) << hour;
    }
    // The hour is the device zone's: noon in Shanghai is 04:00 in UTC.
    base::Device::current().setLocalTime(12);
    base::Device::current().timeZone = "UTC";
    storePushInfo(Value::dict());
    // The same instant reads 4:00 in UTC, outside the default 8 to 22 hours of the empty record.
    EXPECT_FALSE(push->isAllowPush());
}

TEST_F(PushHandlingTest, ChannelSwitchesSilenceOnlyTheirOwnType) {
    // An id of 0 with an area makes video and playlist leave data too. Without it, the video and
    // playlist types would have nothing here to check.
    const Value data = Value::dict({{"id", 0}, {"area", "HT"}});
    struct Case {
        const char* switchKey;
        const char* type;
        const char* dataKey;
    };
    const Case cases[] = {
        {PushControl::kHomePageAllowKey, "frontpage", "PUSH_DATA_HOMEPAGE"},
        {PushControl::kQChartAllowKey, "qchart", "PUSH_DATA_QCHART"},
        {PushControl::kMvAllowKey, "video", "PUSH_DATA_VIDEO"},
        {PushControl::kMvListAllowKey, "playlist", "PUSH_DATA_MVLIST"},
    };
    // Turns off one switch at a time and leaves the other three on.
    for (const Case& off : cases) {
        SCOPED_TRACE(off.switchKey);
        Value info = Value::dict({{PushControl::kBeginTimeKey, "8"}, {PushControl::kEndTimeKey, "22"}});
        for (const Case& c : cases) info.set(c.switchKey, c.switchKey != off.switchKey);
        storePushInfo(info);
        for (const Case& c : cases) {
            clearTraces();
            send(note(c.type, data));
            EXPECT_EQ(defaults().exists(c.dataKey), c.switchKey != off.switchKey) << c.type;
            if (c.switchKey == off.switchKey) {
                // A type whose switch is off leaves no data or badge and calls nothing.
                EXPECT_FALSE(anyTrace()) << c.type;
                EXPECT_TRUE(delegate->calls.empty()) << c.type;
            }
        }
    }
    // "subscribe" has no switch; a record that stores no switch leaves them on.
    storePushInfo(Value::dict({{PushControl::kBeginTimeKey, "0"}, {PushControl::kEndTimeKey, "24"}}));
    clearTraces();
    send(note("qchart", data));
    EXPECT_TRUE(defaults().exists("PUSH_DATA_QCHART"));
}

TEST_F(PushHandlingTest, TheSelectedTabsStackDecidesTheBadgeAndTheNavigation) {
    struct Case {
        const char* type;
        Value data;
        bool active;
        Stack stack;
        int slot;
        const char* cached;   // the slot's text afterwards, nullptr none
        bool shown;
        const char* call;     // nullptr: no delegate call
        const char* dataKey;  // the data left for the tab, nullptr none
        Value dataValue;
    };
    const Value chart = Value::dict({{"area", "ML"}, {"datecode", "201243"}});
    const Value home = Value::dict({{"id", 3}});
    const Value mv = Value::dict({{"id", 100001}});
    const Value area = Value::dict({{"id", 0}, {"area", "HT"}});
    const Value list = Value::dict({{"id", 9003}});
    const Value reload = Value::dict({{"id", 0}});
    // Patterns in this table: on the library page badges are cached but not drawn and nothing
    // navigates. On a tab screen an inactive push draws the badge and calls the delegate. Deeper
    // stacks and modals cache without drawing. A nonzero video or playlist id goes straight to the
    // delegate and leaves no data.
    const Case cases[] = {
        {"qchart", chart, false, Stack::LibraryPage, 1, "new", false, nullptr, "PUSH_DATA_QCHART", chart},
        {"qchart", chart, false, Stack::TabScreen, 1, "new", true, "qchart", "PUSH_DATA_QCHART", chart},
        {"qchart", chart, true, Stack::TabScreen, 1, "new", true, nullptr, "PUSH_DATA_QCHART", chart},
        {"qchart", chart, false, Stack::DetailOnTop, 1, "new", false, "qchart", "PUSH_DATA_QCHART", chart},
        {"qchart", chart, false, Stack::ModalOverTabScreen, 1, "new", false, "qchart", "PUSH_DATA_QCHART", chart},
        {"qchart", chart, false, Stack::NoTabs, 1, nullptr, false, "qchart", "PUSH_DATA_QCHART", chart},
        {"frontpage", home, false, Stack::LibraryPage, 0, "1", false, nullptr, "PUSH_DATA_HOMEPAGE", home},
        {"frontpage", home, false, Stack::TabScreen, 0, "1", true, "homePage", "PUSH_DATA_HOMEPAGE", home},
        {"frontpage", home, true, Stack::DetailOnTop, 0, "1", false, nullptr, "PUSH_DATA_HOMEPAGE", home},
        // An MV with an id has no badge to cache: the delegate opens it even from a library page.
        {"video", mv, false, Stack::LibraryPage, 2, nullptr, false, "video 100001", nullptr, Value()},
        {"video", area, false, Stack::LibraryPage, 2, "new", false, nullptr, "PUSH_DATA_VIDEO", Value("HT")},
        {"video", area, true, Stack::DetailOnTop, 2, "new", false, "video 0 active", "PUSH_DATA_VIDEO", Value("HT")},
        {"video", area, false, Stack::TabScreen, 2, "new", true, "video 0", "PUSH_DATA_VIDEO", Value("HT")},
        {"playlist", list, true, Stack::TabScreen, 3, nullptr, false, "mvList 9003 active", nullptr, Value()},
        {"playlist", reload, false, Stack::TabScreen, 3, "new", true, "mvList 0", "PUSH_DATA_MVLIST",
         Value("PUSH_DATA_MVLIST")},
        {"playlist", reload, false, Stack::LibraryPage, 3, "new", false, nullptr, "PUSH_DATA_MVLIST",
         Value("PUSH_DATA_MVLIST")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.data.toJSON() + (c.active ? " active" : "") + " stack " +
                     std::to_string(static_cast<int>(c.stack)));
        // Set the stack first. clearTraces then removes badge views from the new window content
        // and shows the bar badge on the new tabs.
        useStack(c.stack);
        clearTraces();
        send(note(c.type, c.data), c.active);
        const char* badgeKey = kBadgeKeys[c.slot];
        // The slot's badge key exists exactly when a cached text is expected.
        EXPECT_EQ(defaults().exists(badgeKey), c.cached != nullptr);
        if (c.cached) {
            EXPECT_EQ(defaults().stringForKey(badgeKey), c.cached);
        }
        // visibleText is empty unless the badge is drawn on screen.
        EXPECT_EQ(BadgeUtil::visibleText(c.slot).has_value(), c.shown);
        if (c.shown) {
            EXPECT_EQ(BadgeUtil::visibleText(c.slot), c.cached);
        }
        EXPECT_EQ(delegate->calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        for (const char* key : kDataKeys) {
            // At most one data key may exist: the expected one.
            const bool expected = c.dataKey && std::string(key) == c.dataKey;
            EXPECT_EQ(defaults().exists(key), expected) << key;
            if (expected) {
                // Compares the unarchived value as JSON. The video area is stored as its string,
                // "HT".
                EXPECT_EQ(stored(key).toJSON(), c.dataValue.toJSON()) << key;
            }
        }
    }
}

TEST_F(PushHandlingTest, ADelegateThatDoesNotAnswerLeavesMvAndPlaylistPushesAlone) {
    // Only qchart is answered now.
    delegate->answered = {Op::PushQchart};
    for (const char* type : {"video", "playlist"}) {
        clearTraces();
        // With no answer for these operations, even their data and badges are left out.
        send(note(type, Value::dict({{"id", 0}, {"area", "HT"}})));
        EXPECT_FALSE(anyTrace()) << type;
        EXPECT_TRUE(delegate->calls.empty()) << type;
    }
    // The home page's data and badge do not wait for the delegate; only its call does.
    clearTraces();
    // The home page's data and its badge "1" are written although PushHomePage is not answered.
    send(note("frontpage", Value::dict({{"id", 1}})));
    EXPECT_TRUE(defaults().exists("PUSH_DATA_HOMEPAGE"));
    EXPECT_EQ(BadgeUtil::visibleText(0), "1");
    EXPECT_TRUE(delegate->calls.empty());
    send(note("qchart", Value::dict({{"area", "ML"}})));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"qchart"});

    // A delegate that went away is asked nothing.
    clearTraces();
    // After the fixture drops its pointer, a video push leaves no trace.
    delegate.reset();
    push->pushWithDictionary(note("video", Value::dict({{"id", 0}})));
    EXPECT_FALSE(anyTrace());
}

TEST_F(PushHandlingTest, TheHomeCountAddsEachNotificationsBadge) {
    clearTraces();
    struct Step {
        Value aps;  // null: no "aps"
        const char* count;
    };
    // Each badge is added to the home count and counts at least 1. So 3 gives 3, no "aps" repeats
    // 3 for 6, 0 adds 1 for 7, "5" adds 5 for 14, and "five" adds 1 for 15. The sum stops at
    // 2147483647.
    const Step steps[] = {
        {Value::dict({{"badge", 3}, {"alert", "首页更新"}}), "3"},
        {Value(), "6"},                                     // the last "aps" badge, 3, again
        {Value::dict({{"badge", 0}}), "7"},                 // 0 counts 1
        {Value(), "8"},                                     // ... and so does its repeat
        {Value::dict({{"alert", "no badge"}}), "9"},        // an "aps" without "badge" counts 0
        {Value::dict({{"badge", "5"}}), "14"},              // text read as a number
        {Value::dict({{"badge", "five"}}), "15"},           // no number: 0
        {Value::dict({{"badge", 1e15}}), "2147483647"},     // held at the 32-bit end
        {Value::dict({{"badge", 2147483647LL}}), "2147483647"},
        {Value("not a dictionary"), "2147483647"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.aps.toJSON());
        Value n = note("frontpage", Value::dict({{"id", 1}}));
        if (!s.aps.isNull()) n.set("aps", s.aps);
        // Active, so the delegate is never asked to navigate.
        send(n, true);
        EXPECT_EQ(defaults().stringForKey(BadgeUtil::kHomeKey), s.count);
        EXPECT_EQ(BadgeUtil::visibleText(0), s.count);
    }
    EXPECT_TRUE(delegate->calls.empty()) << "active: no navigation";
}

TEST_F(PushHandlingTest, OnlyTheLoggedInUsersSubscriptionMessageIsKept) {
    std::vector<Value> posted;
    // Collects the userInfo of every "subNewMessage" notification.
    auto observer = base::NotificationCenter::defaultCenter().addObserver(
        "subNewMessage", [&](const base::Notification& n) { posted.push_back(n.userInfo); });
    auto message = [](const Value& userId) { return Value::dict({{"userId", userId}, {"unreadCount", 4}}); };

    // Nobody is logged in, so the message is not kept.
    send(note("subscribe", message(1001)));  // nobody logged in
    EXPECT_FALSE(defaults().exists("PUSH_DATA_SUBMESSAGE"));

    // Logs in user 1001. Another user's id and a null id are both ignored.
    UserAccountInfo::getInstance()->storeDataWithLoginDict(
        Value::dict({{"user", Value::dict({{"uid", 1001}})}, {"access_token", "tok"}}));
    send(note("subscribe", message(1002)));
    send(note("subscribe", message(Value())));
    EXPECT_FALSE(defaults().exists("PUSH_DATA_SUBMESSAGE"));
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(ShareConfig::getInstance().messageData.isNull());

    // Compared as numbers, whatever the switches say.
    storePushInfo(Value::dict({{PushControl::kHomePageAllowKey, false}, {PushControl::kQChartAllowKey, false},
                               {PushControl::kMvAllowKey, false}, {PushControl::kMvListAllowKey, false}}));
    // The id as text "1001" matches the numeric uid, even with every switch off.
    send(note("subscribe", message("1001")));
    ASSERT_TRUE(defaults().exists("PUSH_DATA_SUBMESSAGE"));
    EXPECT_EQ(stored("PUSH_DATA_SUBMESSAGE").intValue("unreadCount"), 4);
    EXPECT_EQ(ShareConfig::getInstance().messageData.intValue("unreadCount"), 4);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].intValue("unreadCount"), 4);
    // A kept subscription message draws no tab badge.
    for (int slot = 0; slot <= 3; ++slot) EXPECT_FALSE(BadgeUtil::visibleText(slot)) << "no tab badge";
}

TEST_F(PushHandlingTest, BadPayloadsAreIgnoredAndLenientValuesReadAsNumbers) {
    // Each of these lacks a dictionary payload, a usable "data" dictionary, or a dataType that is
    // one of the five known strings.
    const Value ignored[] = {
        Value(),
        Value::array({1, 2}),
        Value("frontpage"),
        Value(42),
        Value::dict(),
        Value::dict({{"dataType", "video"}}),                                       // no "data"
        Value::dict({{"data", Value::dict({{"id", 0}})}}),                          // no "dataType"
        Value::dict({{"dataType", "video"}, {"data", Value::array({1})}}),          // "data" not a dictionary
        Value::dict({{"dataType", "video"}, {"data", "id=0"}}),
        Value::dict({{"dataType", "VIDEO"}, {"data", Value::dict({{"id", 0}})}}),  // not one of the five
        Value::dict({{"dataType", 3}, {"data", Value::dict({{"id", 0}})}}),
        Value::dict({{"dataType", Value::dict()}, {"data", Value::dict({{"id", 0}})}}),
    };
    for (const Value& n : ignored) {
        SCOPED_TRACE(n.toJSON());
        clearTraces();
        send(n);
        EXPECT_FALSE(anyTrace());
        EXPECT_TRUE(delegate->calls.empty());
    }
    struct Case {
        Value data;
        const char* call;
        bool areaStored;
    };
    // Ids are read as numbers: "100001" opens that video, true reads as 1, and "abc" or a
    // dictionary read as 0, which stores the area instead.
    const Case lenient[] = {
        {Value::dict({{"id", "100001"}}), "video 100001", false},
        {Value::dict({{"id", "abc"}, {"area", "HT"}}), nullptr, true},  // no number: 0
        {Value::dict({{"id", true}}), "video 1", false},
        {Value::dict({{"id", Value::dict()}}), nullptr, true},
    };
    // On the library page, id 0 stores the area without navigating. An "aps" given as text is
    // ignored.
    useStack(Stack::LibraryPage);
    for (const Case& c : lenient) {
        SCOPED_TRACE(c.data.toJSON());
        clearTraces();
        send(note("video", c.data, Value("aps as text")));
        EXPECT_EQ(delegate->calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        EXPECT_EQ(defaults().exists("PUSH_DATA_VIDEO"), c.areaStored);
    }
}

TEST_F(PushHandlingTest, PushedValuesOutOfBoundsAreDroppedBeforeAnythingIsStored) {
    TraceLog::log().setEnabled(true);
    struct Case {
        const char* type;
        Value data;
        bool kept;
    };
    // Bounds shown here: an area of 64 characters is kept and 65 is dropped. A datecode must be
    // non-negative digits, given as text or a number. An id must be a non-negative integer within
    // 64 bits. A large unknown field or a negative userId drops the whole push.
    const Case cases[] = {
        {"qchart", Value::dict({{"area", std::string(1 << 20, 'A')}}), false},
        {"qchart", Value::dict({{"area", "ML"}, {"datecode", std::string(5000, '7')}}), false},
        {"video", Value::dict({{"id", 0}, {"area", std::string(1 << 20, 'A')}}), false},
        {"qchart", Value::dict({{"area", "ML"}, {"datecode", "201243"}}), true},
        {"qchart", Value::dict({{"area", "ML"}, {"datecode", 201243}}), true},
        {"qchart", Value::dict({{"area", std::string(64, 'A')}}), true},
        {"qchart", Value::dict({{"area", std::string(65, 'A')}}), false},
        {"qchart", Value::dict({{"area", Value::array({"ML"})}}), false},
        {"qchart", Value::dict({{"area", "ML"}, {"datecode", "2012w3"}}), false},
        {"qchart", Value::dict({{"area", "ML"}, {"datecode", ""}}), false},
        {"qchart", Value::dict({{"area", "ML"}, {"datecode", -201243}}), false},
        {"qchart", Value::dict({{"area", "ML"}, {"note", std::string(8000, 'x')}}), false},
        {"frontpage", Value::dict({{"id", -3}}), false},
        {"frontpage", Value::dict({{"id", "-3"}}), false},
        {"frontpage", Value::dict({{"id", "99999999999999999999"}}), false},
        {"frontpage", Value::dict({{"id", 1e30}}), false},
        {"frontpage", Value::dict({{"id", 2.5}}), false},
        {"frontpage", Value::dict({{"id", LLONG_MAX}}), true},
        {"frontpage", Value::dict({{"id", "9223372036854775807"}}), true},
        {"subscribe", Value::dict({{"userId", -1001}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.data.toJSON().substr(0, 80));
        clearTraces();
        uikit::Application::sharedApplication().setApplicationIconBadgeNumber(0);
        TraceLog::log().clear();
        send(note(c.type, c.data));
        // Subscription pushes are left out of the data check. Whether they were kept or dropped is
        // read from the log.
        EXPECT_EQ(anyTrace(), c.kept && std::string(c.type) != "subscribe");
        TraceLog::log().flush();
        bool logged = false;
        // A dropped push writes a line containing "Dropped a pushed". Kept pushes must write none.
        for (const auto& line : TraceLog::log().logEntries()) logged |= line.find("Dropped a pushed") != std::string::npos;
        EXPECT_EQ(logged, !c.kept);
    }
    // What reaches the disk stays small.
    defaults().synchronize();
    ASSERT_TRUE(base::files::read(defaults().filePath()));
    EXPECT_LT(base::files::read(defaults().filePath())->size(), 16u * 1024);
}

// Each handed notification is recorded with the active flag set at that moment, even with no
// delegate and an incomplete payload.
TEST(PushControlTest, KeepsWhatItIsHandedWithTheActiveState) {
    auto push = PushControl::initWithDelegate({});
    push->setIsActive(true);
    push->pushWithDictionary(base::Value::dict({{"dataType", "video"}}));
    push->setIsActive(false);
    push->pushWithDictionary(base::Value::dict({{"dataType", "qchart"}}));
    ASSERT_EQ(push->handled().size(), 2u);
    EXPECT_TRUE(push->handled()[0].isActive);
    EXPECT_EQ(push->handled()[1].notification.stringValue("dataType"), "qchart");
    EXPECT_FALSE(push->handled()[1].isActive);
}

using PushControlWireTest = krmtest::HarnessTest;

TEST_F(PushControlWireTest, ResetsANumericBadgeWhenATokenIsStored) {
    auto& app = uikit::Application::sharedApplication();
    auto push = PushControl::initWithDelegate({});
    app.setApplicationIconBadgeNumber(3);
    // No device token is stored, so the badge stays 3 and nothing is sent.
    push->changeBadgeNumber();  // no device token: nothing
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3);

    base::UserDefaults::standard().setString("PUSH_DEVICE_TOKEN", "abc123");
    push->changeBadgeNumber();
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    // One request tells the service the badge is now 0 and names the device.
    ASSERT_TRUE(harness.waitForServiceRequests("/apns/badge/setting.json", 1));
    auto r = harness.service().lastRequest("/apns/badge/setting.json");
    EXPECT_EQ(r.field("number"), "0");
    EXPECT_EQ(r.field("device_token"), "abc123");

    push->changeBadgeNumber();  // badge already 0: nothing more
    // The predicate never holds, so this just lets 0.2 s of work run before counting.
    harness.runUntil([] { return false; }, 0.2);
    EXPECT_EQ(harness.service().requestCount("/apns/badge/setting.json"), 1u);
    app.setApplicationIconBadgeNumber(0);
}

// ---- The badge reset, against the stand-in ----

class BadgeResetTest : public PushHandlingTest {
protected:
    static constexpr const char* kPath = "apns/badge/setting.json";
    void SetUp() override {
        PushHandlingTest::SetUp();
        // Every test here starts with a device token stored.
        defaults().setString(PushControl::kDeviceTokenKey, "abc123");
    }
    void TearDown() override {
        // Zero the icon badge so the next test starts from no badge.
        app().setApplicationIconBadgeNumber(0);
        PushHandlingTest::TearDown();
    }
    static uikit::Application& app() { return uikit::Application::sharedApplication(); }
    size_t sent() { return harness.service().requestCount(kPath); }
    // Lets the network work finish (time stands still on the manual clock).
    void settle() { harness.runUntil([] { return false; }, 0.3); }
};

TEST_F(BadgeResetTest, ANumberOnTheIconIsResetAndTheServerTold) {
    app().setApplicationIconBadgeNumber(3);
    push->changeBadgeNumber();
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 1));
    auto r = harness.service().lastRequest(kPath);
    EXPECT_EQ(r.field("number"), "0");
    EXPECT_EQ(r.field("device_token"), "abc123");
    // Logged out, the request carries no access token and no Authorization header.
    EXPECT_FALSE(r.hasField("access_token"));
    EXPECT_EQ(r.header("Authorization"), "");
    // Waits until the service has recorded a badge for this device, which must be 0.
    ASSERT_TRUE(harness.runUntil([&] { return harness.service().userStore().badgeNumber("abc123").has_value(); }));
    EXPECT_EQ(harness.service().userStore().badgeNumber("abc123"), 0);

    // Logged in: the application's credentials and the user's token go along.
    const std::string token = harness.service().accounts().login("13012345678", "secret123");
    UserAccountInfo::getInstance()->storeDataWithLoginDict(
        Value::dict({{"user", Value::dict({{"uid", 1001}})}, {"access_token", token}}));
    app().setApplicationIconBadgeNumber(1);
    push->changeBadgeNumber();
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 2));
    r = harness.service().lastRequest(kPath);
    EXPECT_EQ(r.field("access_token"), token);
    // The header starts with "Basic ".
    EXPECT_EQ(r.header("Authorization").rfind("Basic ", 0), 0u);

    // Nothing to reset, or no token to name the device: nothing is sent.
    push->changeBadgeNumber();
    defaults().removeObjectForKey(PushControl::kDeviceTokenKey);
    app().setApplicationIconBadgeNumber(4);
    push->changeBadgeNumber();
    EXPECT_EQ(app().applicationIconBadgeNumber(), 4);
    settle();
    EXPECT_EQ(sent(), 2u);
}

TEST_F(BadgeResetTest, EveryNotificationPastTheHoursAndPresenceChecksResetsTheBadge) {
    // Only qchart is switched off. The fixture's noon lies inside the default hours.
    storePushInfo(Value::dict({{PushControl::kQChartAllowKey, false}}));
    struct Case {
        Value notification;
        bool reset;
    };
    // A switched-off type and an unknown type still reset the badge. A push missing data or
    // dataType, or one dropped for an over-long area, does not.
    const Case cases[] = {
        {note("qchart", Value::dict({{"area", "ML"}}), Value::dict({{"badge", 1}})), true},  // switched off
        {note("nonsense", Value::dict()), true},
        {Value::dict({{"dataType", "qchart"}}), false},
        {Value::dict({{"data", Value::dict()}}), false},
        {note("qchart", Value::dict({{"area", std::string(100, 'A')}})), false},  // dropped
    };
    size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notification.toJSON());
        clearTraces();
        app().setApplicationIconBadgeNumber(2);
        send(c.notification);
        EXPECT_EQ(app().applicationIconBadgeNumber(), c.reset ? 0 : 2);
        EXPECT_FALSE(anyTrace());
        EXPECT_TRUE(delegate->calls.empty());
        // Each reset adds one request to the running total.
        if (c.reset) {
            ASSERT_TRUE(harness.waitForServiceRequests(kPath, ++expected));
        }
    }
    // At 23:00, outside the default hours, even the badge reset is skipped.
    base::Device::current().setLocalTime(23);  // outside the hours: nothing at all
    app().setApplicationIconBadgeNumber(2);
    send(note("frontpage", Value::dict({{"id", 1}})));
    EXPECT_EQ(app().applicationIconBadgeNumber(), 2);
    settle();
    EXPECT_EQ(sent(), expected);
}

TEST_F(BadgeResetTest, AFailedResetIsSentAtMostFourTimesAndNeverAfterACancel) {
    // Every badge request fails while this fault is set.
    harness.service().setFault(kPath, service::Fault::drop());
    app().setApplicationIconBadgeNumber(5);
    push->changeBadgeNumber();
    // Exactly four requests in all for one failing reset, none after.
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 4));
    settle();
    EXPECT_EQ(sent(), 4u);
    EXPECT_EQ(harness.service().lastRequest(kPath).field("number"), "0");

    // The count starts again for the next reset; a success ends it.
    harness.service().clearFaults();
    app().setApplicationIconBadgeNumber(1);
    push->changeBadgeNumber();
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 5));
    settle();
    EXPECT_EQ(sent(), 5u);

    // A transfer cancelled elsewhere is not sent again.
    auto cancelled = net::Request::create(krmtest::Harness::url(krmtest::kApiHost, kPath));
    cancelled->cancel();
    ASSERT_EQ(cancelled->errorCode(), net::Cancelled);
    push->requestBadgeError(cancelled);
    settle();
    EXPECT_EQ(sent(), 5u);
}

TEST_F(BadgeResetTest, ItsLogLinesCarryNoToken) {
    TraceLog::log().setEnabled(true);
    const std::string token = harness.service().accounts().login("13012345678", "secret123");
    UserAccountInfo::getInstance()->storeDataWithLoginDict(
        Value::dict({{"user", Value::dict({{"uid", 1001}})}, {"access_token", token}}));
    harness.service().setFault(kPath, service::Fault::drop());
    app().setApplicationIconBadgeNumber(5);
    push->changeBadgeNumber();
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 4));
    settle();
    TraceLog::log().flush();
    const auto lines = TraceLog::log().logEntries();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        // Neither the access token nor the device token may appear in any log line, even after
        // four failed sends.
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find("abc123"), std::string::npos) << line;
    }
}

}  // namespace
