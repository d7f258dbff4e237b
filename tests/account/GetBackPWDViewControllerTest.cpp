// The password reset by e-mail against the stand-in: the address checks, the
// wait the service names (kept across restarts, for any address, on the run
// loop's clock), stored or answered times that hold no number, and the resends.

#include "AccountScreenFixture.h"

#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"

namespace {

using service::Fault;

class GetBackPWDViewControllerTest : public AccountScreenTest {
protected:
    // The screen as the shell shows it: pushed on a tab's stack over the library page and the menu.
    std::shared_ptr<GetBackPWDViewController> openReset() {
        root = std::make_shared<uikit::ViewController>();
        nav = std::make_shared<uikit::NavigationController>(root);
        window->setRootViewController(nav);
        nav->pushViewController(std::make_shared<uikit::ViewController>(), false);
        auto reset = std::make_shared<GetBackPWDViewController>();
        nav->pushViewController(reset, false);
        harness.drain();
        uikit::View::runLayoutPass();
        return reset;
    }
    // Types the address and sends it with the send button, or with the return key when it is still disabled.
    void send(const std::shared_ptr<GetBackPWDViewController>& reset, const std::string& address) {
        uikit::Finger::tap(reset->mailInput()->textField());
        uikit::Keyboard::type(address);
        if (reset->getBackPWDButton()->isEnabled()) {
            dismissKeyboard();
            tap(reset->getBackPWDButton());
        } else {
            uikit::Keyboard::pressReturn();
        }
        settle();
        harness.advance(0.1);
    }
    static base::Value stored() {
        base::Value v = base::UserDefaults::standard().objectForKey(GetBackPWDViewController::kNextTimeKey);
        return v.isData() ? base::KeyedArchive::unarchive(v.dataValue()) : v;
    }
    static double nowMs() { return base::RunLoop::main().wallNow() * 1000; }
    // The success alert's button closes it.
    void closeAlert() {
        tap(uikit::ScreenReader::viewWithImage("Alert_Sure_Green"));
        harness.advance(1);
    }
};

TEST_F(GetBackPWDViewControllerTest, TheFormAndItsAddressChecks) {
    struct Case {
        const char* what;
        const char* address;
        const char* message;
    } cases[] = {
        {"no text", "", "邮箱不能为空!"},
        {"blanks only", "     ", "邮箱不能为空!"},
        {"no at sign", "tester.krm.test", "您输入的邮箱格式不正确!"},
        {"a one-letter ending", "tester@krm.t", "您输入的邮箱格式不正确!"},
        {"unknown to the service", "unknown@krm.test", "该邮箱尚未注册"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        auto reset = openReset();
        EXPECT_TRUE(showing("请输入您的注册邮箱:")) << shown();
        EXPECT_EQ(reset->getBackPWDButton()->tag(), GetBackPWDViewController::kSendButtonTag);
        EXPECT_FALSE(reset->getBackPWDButton()->isEnabled()) << "disabled when built";
        const size_t before = sent("account/forgot/password.json");
        send(reset, c.address);
        EXPECT_TRUE(showing(c.message)) << shown();
        EXPECT_EQ(reset->mailInput()->textField()->text(), c.address) << "what was typed stays";
        EXPECT_EQ(nav->topViewController(), reset);
        EXPECT_TRUE(stored().isNull());
        const bool reachedService = std::string(c.message) == "该邮箱尚未注册";
        EXPECT_EQ(sent("account/forgot/password.json"), before + (reachedService ? 1 : 0));
        EXPECT_EQ(reset->getBackPWDButton()->isEnabled(), std::string(c.address).size() > 3);
    }

    // The send button follows the length; the clear button disables it.
    restart();
    auto reset = openReset();
    uikit::Finger::tap(reset->mailInput()->textField());
    uikit::Keyboard::type("abc");
    EXPECT_FALSE(reset->getBackPWDButton()->isEnabled());
    uikit::Keyboard::type("d");
    EXPECT_TRUE(reset->getBackPWDButton()->isEnabled());
    tap(reset->mailInput()->clearButton());
    EXPECT_FALSE(reset->getBackPWDButton()->isEnabled());
}

TEST_F(GetBackPWDViewControllerTest, TheServicesNextTimeHoldsBackEveryAddressAcrossARestart) {
    auto reset = openReset();
    send(reset, "  tester@krm.test ");
    ASSERT_EQ(sent("account/forgot/password.json"), 1u);
    auto request = last("account/forgot/password.json");
    EXPECT_EQ(request.field("email"), "tester@krm.test") << "sent trimmed";
    EXPECT_FALSE(request.hasField("access_token"));
    EXPECT_EQ(request.scheme, "https");
    EXPECT_TRUE(showing("密码重置邮件已发送到您的邮箱。")) << shown();
    const base::Value next = stored();
    ASSERT_TRUE(next.isInt()) << next.toJSON();
    EXPECT_NEAR(static_cast<double>(next.longLongValue()), nowMs() + 60'000, 5'000);
    harness.advance(0.35);
    EXPECT_EQ(nav->topViewController(), reset);
    harness.advance(0.1);
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), root) << "popped to the root";
    closeAlert();

    // Another address, after a restart that reads the user defaults again: held back, nothing sent.
    base::UserDefaults::standard().reload();
    harness.advance(40);
    reset = openReset();
    send(reset, "reader@krm.test");
    EXPECT_TRUE(showing("请求过于频繁，请稍后再试.")) << shown();
    EXPECT_EQ(sent("account/forgot/password.json"), 1u);
    EXPECT_EQ(reset->mailInput()->textField()->text(), "reader@krm.test");

    // Past the stored time the request goes out again (the stand-in's own wait over too).
    const double left = (static_cast<double>(next.longLongValue()) - nowMs()) / 1000;
    harness.advance(left + 0.5);
    harness.service().accounts().passTime(left + 0.5 + 40);
    harness.advance(3);
    tap(reset->getBackPWDButton());
    settle();
    harness.advance(0.1);
    EXPECT_EQ(sent("account/forgot/password.json"), 2u);
    EXPECT_TRUE(showing("密码重置邮件已发送到您的邮箱。")) << shown();
    EXPECT_GT(stored().longLongValue(), next.longLongValue()) << "the new time replaces the old";
}

// What holds no number blocks nothing: the next request goes out.
TEST_F(GetBackPWDViewControllerTest, ATimeThatIsNoNumberHoldsNothingBack) {
    struct Case {
        const char* what;
        base::Value stored;       // put under the key before the send (null: nothing)
        const char* replyBody;    // a scripted reply of the first send ("" for the stand-in's own)
    } cases[] = {
        {"unreadable bytes", base::Value::data("not an archive"), ""},
        {"an archive of text", base::Value::data(base::KeyedArchive::archive(base::Value("9999999999999"))), ""},
        {"an archive of a dictionary", base::Value::data(base::KeyedArchive::archive(base::Value::dict({{"t", 1}}))), ""},
        {"a number, not an archive", base::Value(9'999'999'999'999LL), ""},
        {"a reply with text", base::Value(), R"({"nextActionTime":"9999999999999"})"},
        {"a reply without it", base::Value(), R"({})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        base::UserDefaults::standard().removeObjectForKey(GetBackPWDViewController::kNextTimeKey);
        if (!c.stored.isNull()) base::UserDefaults::standard().setObject(GetBackPWDViewController::kNextTimeKey, c.stored);
        harness.service().clearFaults();
        harness.service().accounts().reset();
        harness.service().clearRequests();
        if (*c.replyBody) harness.service().setFault("account/forgot/password.json", Fault::withBody(c.replyBody).once());
        auto reset = openReset();
        send(reset, "tester@krm.test");
        EXPECT_TRUE(showing("密码重置邮件已发送到您的邮箱。")) << shown();
        closeAlert();
        harness.service().accounts().reset();  // the stand-in's own wait is not under test here
        if (*c.replyBody) {
            EXPECT_TRUE(stored().isNull());
            reset = openReset();
            send(reset, "reader@krm.test");
            EXPECT_TRUE(showing("密码重置邮件已发送到您的邮箱。")) << shown();
            EXPECT_EQ(sent("account/forgot/password.json"), 2u);
        } else {
            EXPECT_EQ(sent("account/forgot/password.json"), 1u);
        }
        harness.advance(2);
    }
}

TEST_F(GetBackPWDViewControllerTest, ThreeSilentResendsThenTheMessageAndACancelGivesItAtOnce) {
    auto reset = openReset();
    harness.service().setFault("account/forgot/password.json", Fault::drop());
    send(reset, "tester@krm.test");
    EXPECT_EQ(sent("account/forgot/password.json"), 4u);
    EXPECT_TRUE(showing("你的网络好像不给力!")) << shown();
    EXPECT_TRUE(reset->getBackPWDButton()->isEnabled());
    EXPECT_TRUE(stored().isNull());
    EXPECT_EQ(GetBackPWDViewController::retryCount, 0u);
    harness.advance(3);

    harness.service().setFault("account/forgot/password.json", Fault::hold());
    harness.service().clearRequests();
    tap(reset->getBackPWDButton());
    ASSERT_TRUE(harness.waitForServiceRequests("account/forgot/password.json", 1));
    auto held = reset->dataRequest()->req();
    held->cancel();
    reset->requestError(held);
    harness.service().releaseHeld();
    settle();
    EXPECT_TRUE(showing("你的网络好像不给力!")) << shown();
    EXPECT_EQ(sent("account/forgot/password.json"), 1u);
    EXPECT_TRUE(stored().isNull());
}

// Each reset mail asked has its own three resends: a screen left while its
// request was being resent leaves nothing counted for the next one.
TEST_F(GetBackPWDViewControllerTest, EachRequestHasItsOwnResendsAlsoAfterAScreenLeftWhileResending) {
    const std::function<std::shared_ptr<GetBackPWDViewController>()> visit = [this] {
        auto reset = openReset();
        reset->mailInput()->textField()->setText("tester@krm.test");
        reset->getBackPWDButton()->setEnabled(true);
        tap(reset->getBackPWDButton());
        return reset;
    };
    EXPECT_EQ(sendsOfAVisitAfterOneLeftWhileResending("account/forgot/password.json", visit), 4u)
        << "once and three resends";
    EXPECT_TRUE(showing(GetBackPWDViewController::kNoNetworkText)) << shown();
    EXPECT_TRUE(stored().isNull());
}

}  // namespace
