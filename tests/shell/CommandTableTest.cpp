// The shell's command table, run in this process without a client: help lists
// every entry, and a bad argument to a device-service command says why and
// changes nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/Device.h"
#include "base/RunLoop.h"
#include "sdk/MailComposer.h"
#include "sdk/MessageComposer.h"
#include "sdk/PushService.h"
#include "sdk/WeChatClient.h"
#include "sharing/ShareUtil.h"
#include "shell/Shell.h"
#include "support/Harness.h"
#include "uikit/Application.h"
#include "uikit/Finger.h"
#include "uikit/View.h"
#include "uikit/Window.h"

namespace {

// Each test builds its own shell over the shared uikit, push, WeChat and device singletons; the
// harness here has no service.
class CommandTableTest : public ::testing::Test {
protected:
    CommandTableTest() : harness(krmtest::HarnessOptions::withoutService()) {}
    // uikit is reset both before and after each test, so windows or application state one test
    // leaves do not reach the next.
    void SetUp() override { uikit::resetForTests(); }
    void TearDown() override { uikit::resetForTests(); }

    // What the device-service commands can change.
    static std::string state() {
        auto& app = uikit::Application::sharedApplication();
        auto& push = sdk::PushService::shared();
        auto& wx = sdk::WeChatClient::shared();
        std::ostringstream s;
        s << app.applicationIconBadgeNumber() << int(app.applicationState()) << push.log().size()
          << push.waitingCount() << sdk::MailComposer::canSendMail() << sdk::MessageComposer::canSendText() << "|"
          << base::Device::current().carrierName << "|" << wx.isInstalled() << wx.isApiSupported() << wx.sent().size()
          << wx.hasPendingRequest() << "|" << static_cast<long long>(base::RunLoop::main().wallNow());
        return s.str();
    }

    krmtest::Harness harness;
    std::ostringstream out;
};

TEST_F(CommandTableTest, HelpListsEveryCommandOfTheTable) {
    // A shell with default options writes everything, echo included, into the fixture's stream.
    shell::Shell sh({}, out);
    ASSERT_TRUE(sh.execute("help"));
    const std::string help = out.str();
    for (const auto& c : sh.commands()) {
        // The usage must be preceded by two spaces and followed by one, so a usage found only
        // inside a longer one does not count.
        EXPECT_NE(help.find("  " + c.usage + " "), std::string::npos) << c.name;
        EXPECT_NE(help.find(c.help), std::string::npos) << c.name;
    }
    // These device-service names are checked on their own as well, so a table that lost one of
    // them would fail here even though the loop above passes.
    for (const char* name : {"push", "badge", "token", "device", "wechat", "sns"})
        EXPECT_NE(help.find(std::string("  ") + name), std::string::npos) << name;
}

TEST_F(CommandTableTest, ABadArgumentToADeviceServiceCommandSaysWhyAndChangesNothing) {
    shell::Shell sh({}, out);
    auto& app = uikit::Application::sharedApplication();
    // The application is launched and sent to the background before the cases; every refused
    // command must leave that state as it found it.
    app.launch();
    app.enterBackground();
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"push", "usage: push JSON | push tap"},
        {"push [1,2]", "push wants a JSON object"},
        {"push \"text\"", "push wants a JSON object"},
        {"push {\"aps\":", "push wants a JSON object"},
        {"push tap", "no notification waits to be tapped"},
        {"push tap now", "push wants a JSON object"},
        {"badge 3", "badge takes no argument"},
        {"token x", "token takes no argument"},
        {"device mail", "usage: device mail yes|no"},
        {"device mail maybe", "usage: device mail yes|no"},
        {"device sms YES", "usage: device sms yes|no"},
        {"device carrier", "usage: device carrier NAME|none"},
        {"device battery low", "usage: device [mail yes|no | sms yes|no | carrier NAME|none | hour H]"},
        {"device hour", "usage: device hour H (0 to 23)"},
        {"device hour 24", "usage: device hour H (0 to 23)"},
        {"device hour -1", "usage: device hour H (0 to 23)"},
        {"device hour 7.5", "usage: device hour H (0 to 23)"},
        {"device hour noon", "usage: device hour H (0 to 23)"},
        {"device hour 123", "usage: device hour H (0 to 23)"},
        {"wechat installed", "usage: wechat installed yes|no"},
        {"wechat installed 1", "usage: wechat installed yes|no"},
        {"wechat api nope", "usage: wechat api yes|no"},
        {"wechat request now", "usage: wechat [installed yes|no | api yes|no | request]"},
        {"wechat send", "usage: wechat [installed yes|no | api yes|no | request]"},
        {"wechat request", "the client has not registered with WeChat"},
    };
    // Each case takes a snapshot, clears the output, then expects a false result, the "! " message
    // and an unchanged snapshot.
    for (const auto& c : cases) {
        const std::string before = state();
        out.str("");
        EXPECT_FALSE(sh.execute(c.line)) << c.line;
        EXPECT_NE(out.str().find(std::string("! ") + c.says), std::string::npos) << c.line << ": " << out.str();
        EXPECT_EQ(state(), before) << c.line;
    }
    // With WeChat marked not installed, "wechat request" reports that instead of the missing
    // registration, so the install check comes first.
    sdk::WeChatClient::shared().setInstalled(false);
    const std::string before = state();
    out.str("");
    EXPECT_FALSE(sh.execute("wechat request"));
    EXPECT_NE(out.str().find("WeChat is not installed"), std::string::npos) << out.str();
    EXPECT_EQ(state(), before);
}

TEST_F(CommandTableTest, DeviceHourSetsTheLocalClockWhichRunsOnFromThere) {
    shell::Shell sh({}, out);
    auto& device = base::Device::current();
    // The list ends on 12, so the clock checks below start from noon.
    for (int hour : {0, 7, 23, 12}) {
        out.str("");
        ASSERT_TRUE(sh.execute("device hour " + std::to_string(hour)));
        EXPECT_EQ(device.localHour(), hour);
        char shows[8];
        // "%02d" pads the hour to two digits, so 7 prints as "07:00".
        std::snprintf(shows, sizeof shows, "%02d:00", hour);
        EXPECT_NE(out.str().find(std::string("(the device's clock shows ") + shows + ")"), std::string::npos) << out.str();
    }
    // 3599 seconds later it is still 12 and one more second makes 13, so "device hour" sets the
    // clock to the very start of that hour and the run loop's time moves it on.
    base::RunLoop::main().advance(3599);
    EXPECT_EQ(device.localHour(), 12);
    base::RunLoop::main().advance(1);
    EXPECT_EQ(device.localHour(), 13);
    out.str("");
    ASSERT_TRUE(sh.execute("device"));
    EXPECT_NE(out.str().find("clock 13:00 Asia/Shanghai"), std::string::npos) << out.str();
    // The zone decides the hour the same wall clock shows.
    device.timeZone = "UTC";
    // The same instant that shows 13:00 in Asia/Shanghai, eight hours ahead of UTC, shows 5 in
    // UTC.
    EXPECT_EQ(device.localHour(), 5);
}

TEST_F(CommandTableTest, SnsLinksAndUnlinksANetworkAndABadArgumentChangesNothing) {
    shell::Shell sh({}, out);
    // One character per network from kSina to kRenren, '1' when authorized; the listing below
    // gives their order, so "0100" means only qzone is linked.
    auto linked = [] {
        std::string s;
        for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type)
            s += ShareUtil::initWithDelegate(nullptr, type)->isAuthorize() ? '1' : '0';
        return s;
    };
    ASSERT_TRUE(sh.execute("sns qzone linked yes"));
    EXPECT_EQ(linked(), "0100");
    for (const char* bad : {"sns weibo linked yes", "sns qzone linked", "sns qzone linked maybe", "sns qzone",
                            "sns qzone unlinked no", "sns linked yes"}) {
        out.str("");
        EXPECT_FALSE(sh.execute(bad)) << bad;
        EXPECT_NE(out.str().find("! usage: sns [NETWORK linked yes|no | NETWORK next STEP OUTCOME [ARG...] | release]"),
                  std::string::npos)
            << bad << out.str();
        EXPECT_EQ(linked(), "0100") << bad;
    }
    out.str("");
    ASSERT_TRUE(sh.execute("sns"));
    EXPECT_NE(out.str().find("sina linked no\nqzone linked yes\ntencent linked no\nrenren linked no\n"),
              std::string::npos)
        << out.str();
    // Without the embedded stand-in there is no social log to show.
    EXPECT_EQ(out.str().find("social log:"), std::string::npos) << out.str();
    ASSERT_TRUE(sh.execute("sns qzone linked no"));
    EXPECT_EQ(linked(), "0000");
}

TEST_F(CommandTableTest, BadStartOptionsAreRefused) {
    struct Case {
        const char* token;
        const char* launchPush;
        const char* says;  // "" = accepted
    } cases[] = {
        {"", "", ""},
        {"fail", "", ""},
        {"none", "{\"dataType\":\"qchart\"}", ""},
        {"00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF", "", ""},
        {"00112233445566778899aabbccddeeff", "", "--push-token"},  // 16 bytes
        {"00112233445566778899aabbccddeeff00112233445566778899aabbccddeefg", "", "--push-token"},
        {"FAIL", "", "--push-token"},
        {"", "[1]", "--launch-push"},
        {"", "{\"a\":", "--launch-push"},
        {"", "qchart", "--launch-push"},
    };
    // checkOptions answers "" when the options are accepted, otherwise a message starting with the
    // name of the refused option.
    for (const auto& c : cases) {
        shell::Options o;
        o.pushToken = c.token;
        o.launchPush = c.launchPush;
        std::string why = shell::checkOptions(o);
        // rfind at position 0 matches only a message that begins with the option name.
        if (*c.says) EXPECT_EQ(why.rfind(c.says, 0), 0u) << c.token << c.launchPush << ": " << why;
        else EXPECT_EQ(why, "") << c.token << c.launchPush;
    }
}

}  // namespace

// A view that writes down the touches it gets.
class TouchLog : public uikit::View {
public:
    using uikit::View::View;
    // Touches in the order they arrived, as "down X,Y", "move X,Y" or "up X,Y xN" with N the tap
    // count.
    std::vector<std::string> log;
    void touchesBegan(const uikit::Touch& t) override { log.push_back("down " + where(t)); }
    void touchesMoved(const uikit::Touch& t) override { log.push_back("move " + where(t)); }
    void touchesEnded(const uikit::Touch& t) override {
        log.push_back("up " + where(t) + " x" + std::to_string(t.tapCount));
    }

private:
    static std::string where(const uikit::Touch& t) {
        // Window coordinates pass through uikit::formatNumber, which prints 20.5 as "20.5" and 100
        // as "100".
        return uikit::formatNumber(t.locationInWindow.x) + "," + uikit::formatNumber(t.locationInWindow.y);
    }
};

TEST_F(CommandTableTest, AFingerHeldAcrossCommandsAndADoubleTap) {
    shell::Shell sh({}, out);
    auto window = std::make_shared<uikit::Window>(uikit::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto view = std::make_shared<TouchLog>(uikit::Rect{0, 0, 320, 480});
    window->addSubview(view);
    auto fails = [&](const std::string& line, const std::string& says) {
        out.str("");
        EXPECT_FALSE(sh.execute(line)) << line;
        EXPECT_NE(out.str().find("! " + says), std::string::npos) << line << ": " << out.str();
    };
    // All of these are refused before any finger is down, so the view must have logged nothing and
    // no finger may be held afterwards.
    for (const auto& [line, says] : std::vector<std::pair<std::string, std::string>>{
             {"press", "usage: press X Y"},
             {"press 10", "usage: press X Y (X and Y are numbers)"},
             {"press x 20", "usage: press X Y (X and Y are numbers)"},
             {"press 10 20 30", "usage: press X Y (X and Y are numbers)"},
             {"press nan 20", "usage: press X Y (X and Y are numbers)"},
             {"drag 10 20", "no finger is held; press X Y first"},
             {"release", "no finger is held; press X Y first"},
             {"doubletap 1,2", "usage: doubletap X Y (X and Y are numbers)"},
         })
        fails(line, says);
    EXPECT_TRUE(view->log.empty());
    EXPECT_FALSE(uikit::Finger::isDown());

    // The finger stays down between commands: a second press and a double tap are refused until
    // release, drag moves the held finger, and release lifts it where the drag left it.
    ASSERT_TRUE(sh.execute("press 10 20.5"));
    fails("press 30 30", "a finger is held already; release it first");
    fails("doubletap 30 30", "a finger is held; release it first");
    ASSERT_TRUE(sh.execute("drag 40 50"));
    ASSERT_TRUE(sh.execute("release"));
    const double before = harness.loop().now();
    // A double tap advances the loop clock by 0.1 seconds and sends two down/up pairs at one
    // point, the second ending with tap count 2.
    ASSERT_TRUE(sh.execute("doubletap 100 200"));
    EXPECT_NEAR(harness.loop().now() - before, 0.1, 1e-6);
    EXPECT_EQ(view->log, (std::vector<std::string>{"down 10,20.5", "move 40,50", "up 40,50 x1", "down 100,200",
                                                   "up 100,200 x1", "down 100,200", "up 100,200 x2"}));
    window->setHidden(true);
}
