// The password reset by SMS against the stand-in: the phone and code checks,
// the code button's countdown, the reset itself and the way back, and the
// retry counter that both requests share.

#include "AccountScreenFixture.h"

#include "uikit/Image.h"

namespace {

using service::Fault;

constexpr const char* kPhone = "13012345678";

// The login screen is kept so tests can reach its navigation controller and log in with the new
// password once the reset pops back to it.
class MobileGetBackPWDViewControllerTest : public AccountScreenTest {
protected:
    // The login screen as the root of a modal navigation controller, and the
    // reset screen pushed by its forgotten-password button.
    std::shared_ptr<MobileGetBackPWDViewController> openReset() {
        login = openLogin(2, true);
        tap(login->forgetButton());
        harness.advance(1);
        // The reset screen is looked up on the login screen's own navigation controller, not the
        // fixture's, because the login is shown in a modal one.
        auto reset = std::dynamic_pointer_cast<MobileGetBackPWDViewController>(login->navigationController()->topViewController());
        EXPECT_TRUE(reset);
        return reset;
    }
    // Taps the code button and waits for the answer and the loading view to go.
    void askForCode(const std::shared_ptr<MobileGetBackPWDViewController>& reset) {
        // The code button reads the phone field, so the phone has to be set before this is called.
        tap(reset->orderMessageButton);
        settle();
        // Settling waits for the reply; the extra half second lets the loading view fade out
        // before the next check.
        harness.advance(0.5);
    }
    void finish(const std::shared_ptr<MobileGetBackPWDViewController>& reset) {
        tap(reset->finishLoginButton());
        settle();
        harness.advance(0.5);
    }
    std::string lastCode() {
        auto outbox = harness.service().accounts().outbox();
        return outbox.empty() ? std::string() : outbox.back().code;
    }
    // Returns an empty name when the normal state has no image, so comparing against an image name
    // never dereferences null.
    static std::string buttonImage(const std::shared_ptr<KRMUIButton>& b) {
        auto image = b->imageForState(uikit::ControlState::Normal);
        return image ? image->name() : std::string();
    }

    std::shared_ptr<LoginViewController> login;
};

TEST_F(MobileGetBackPWDViewControllerTest, APhoneOutsideTheOperatorsElevenDigitsIsRefusedBeforeSending) {
    struct Case {
        const char* phone;
        const char* message;
    } cases[] = {
        {"1301234567", "请输入11位手机号码!"},
        {" 1301234567 ", "请输入11位手机号码!"},
        {"13812345678", "输入的不是澄讯手机号!"},
        {"1301234567a", "输入的不是澄讯手机号!"},
    };
    // Each case restarts so that fields, the countdown and the button states start afresh.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        restart();
        auto reset = openReset();
        EXPECT_FALSE(reset->orderMessageButton->isEnabled()) << "nothing typed yet";
        EXPECT_FALSE(reset->valiNumField()->textField()->isEnabled());
        EXPECT_FALSE(reset->newPWDField()->textField()->isEnabled());
        EXPECT_FALSE(reset->finishLoginButton()->isEnabled());
        // Setting the text directly skips the typing limits and the rules that enable the button,
        // so the button is enabled by hand to reach the phone check.
        reset->mobileField()->textField()->setText(c.phone);
        reset->valiNumField()->textField()->setText("123");
        reset->orderMessageButton->setEnabled(true);
        askForCode(reset);
        EXPECT_TRUE(showing(c.message)) << shown();
        EXPECT_EQ(sent("product/send_code.json"), 0u);
        EXPECT_EQ(reset->valiNumField()->textField()->text(), "") << "asking empties the code field first";
    }
}

// One trailing blank is part of the second case, so a ten-digit phone with blanks still fails on
// its length.
TEST_F(MobileGetBackPWDViewControllerTest, TheCodeButtonCountsDownTheServersIntervalAndEveryPhoneEditSetsIt) {
    auto reset = openReset();
    type(reset->mobileField(), "1");
    EXPECT_TRUE(reset->orderMessageButton->isEnabled()) << "the first digit";
    // "1" plus these eleven characters would be twelve digits; the field keeps only the first
    // eleven, which gives kPhone.
    uikit::Keyboard::type("30123456789");
    EXPECT_EQ(reset->mobileField()->textField()->text(), kPhone) << "a twelfth digit is refused";
    uikit::Keyboard::pressReturn();  // the phone's return key asks for the code
    settle();
    ASSERT_EQ(sent("product/send_code.json"), 1u);
    auto request = last("product/send_code.json");
    EXPECT_EQ(request.field("phone"), kPhone);
    EXPECT_EQ(request.field("type"), "resetPassword");
    // The reset is for a logged-out user, so the code request carries no login token.
    EXPECT_FALSE(request.hasField("access_token"));
    EXPECT_EQ(lastCode().size(), 6u);

    EXPECT_TRUE(reset->valiNumField()->textField()->isEnabled());
    EXPECT_TRUE(reset->newPWDField()->textField()->isEnabled());
    // The countdown starts at once from the reply and first shows 59.
    EXPECT_TRUE(showing("(59)")) << shown();
    EXPECT_FALSE(reset->orderMessageButton->isEnabled());
    EXPECT_EQ(buttonImage(reset->orderMessageButton), "Order_ReGetValidateNum");

    // An edit of the phone sets the button by its length, also while counting.
    harness.advance(0.5);
    tap(reset->mobileField()->textField());
    // Deleting a digit while the countdown runs enables the button again, so a second ask can go
    // out within the interval.
    uikit::Keyboard::deleteBackward();
    EXPECT_TRUE(reset->orderMessageButton->isEnabled());
    uikit::Keyboard::type("8");
    harness.advance(0.5);
    askForCode(reset);
    EXPECT_EQ(sent("product/send_code.json"), 2u);
    EXPECT_TRUE(showing("验证码已发送,请")) << "the stand-in keeps its interval: " << shown();
    EXPECT_TRUE(reset->orderMessageButton->isEnabled()) << "enabled again after a server error";
    EXPECT_TRUE(reset->valiNumField()->textField()->isEnabled()) << "fields open after any reply";

    // With the half-second steps above, 57 more seconds bring the countdown to its last second,
    // and one more ends it and restores the normal image.
    harness.advance(57);
    EXPECT_TRUE(showing("(1)")) << shown();
    harness.advance(1);
    EXPECT_FALSE(showing("(")) << shown();
    EXPECT_TRUE(reset->orderMessageButton->isEnabled());
    EXPECT_EQ(buttonImage(reset->orderMessageButton), "Order_GetValidateNum");
}

TEST_F(MobileGetBackPWDViewControllerTest, TheCodeAndTheNewPasswordAreCheckedBeforeSending) {
    struct Case {
        const char* what;
        const char* code;
        const char* password;
        bool clearPassword;
        const char* message;
    } cases[] = {
        {"five digits", "12345", "newpass1", false, "请输入6位短信验证码!"},
        {"three characters", "123456", "abc", false, "请输入4——20位密码"},
        {"blanks only", "123456", "      ", false, "请输入4——20位密码"},
        {"emptied by its clear button", "123456", "newpass1", true, "请输入4——20位密码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        harness.service().accounts().passTime(60);
        auto reset = openReset();
        type(reset->mobileField(), kPhone);
        askForCode(reset);
        ASSERT_TRUE(reset->valiNumField()->textField()->isEnabled());
        type(reset->valiNumField(), c.code);
        type(reset->newPWDField(), c.password);
        if (c.clearPassword) {
            tap(reset->newPWDField()->clearButton());
            EXPECT_EQ(reset->newPWDField()->textField()->text(), "");
            EXPECT_TRUE(reset->finishLoginButton()->isEnabled()) << "the code field still holds text";
        }
        // The password's return key sends the reset even when the finish button would be disabled,
        // so every case reaches the checks.
        tap(reset->newPWDField()->textField());
        harness.advance(0.5);
        uikit::Keyboard::pressReturn();  // the password's return key sends the reset
        settle();
        harness.advance(0.5);
        EXPECT_TRUE(showing(c.message)) << shown();
        EXPECT_EQ(sent("account/reset/password.json"), 0u);
    }
}

TEST_F(MobileGetBackPWDViewControllerTest, TypingLimitsAndTheFinishButton) {
    auto reset = openReset();
    type(reset->mobileField(), kPhone);
    askForCode(reset);
    // Seven digits typed; the code field stops at six, and six digits with a too-short password
    // still leave the finish button disabled.
    type(reset->valiNumField(), "1234567");
    EXPECT_EQ(reset->valiNumField()->textField()->text(), "123456") << "a seventh digit is refused";
    EXPECT_FALSE(reset->finishLoginButton()->isEnabled());
    type(reset->newPWDField(), "abc");
    EXPECT_FALSE(reset->finishLoginButton()->isEnabled());
    uikit::Keyboard::type("d");
    EXPECT_TRUE(reset->finishLoginButton()->isEnabled()) << "the fourth character";
    // "abcd" plus 17 characters would be 21, past the limit of 20, so the paste is refused whole
    // rather than cut to fit.
    uikit::Keyboard::paste(std::string(17, 'x'));
    EXPECT_EQ(reset->newPWDField()->textField()->text(), "abcd") << "a paste past 20 is refused whole";
    dismissKeyboard();
    // Emptying the phone with its clear button disables the code button again.
    tap(reset->mobileField()->clearButton());
    EXPECT_EQ(reset->mobileField()->textField()->text(), "");
    EXPECT_FALSE(reset->orderMessageButton->isEnabled());
}

TEST_F(MobileGetBackPWDViewControllerTest, AResetSendsTheTrimmedFieldsEndsTheCountdownAndReturnsToTheLogin) {
    auto reset = openReset();
    type(reset->mobileField(), kPhone);
    askForCode(reset);
    ASSERT_EQ(lastCode().size(), 6u);
    auto& board = ShareConfig::getInstance();
    // An unrelated countdown entry is added so the check below proves that a successful reset
    // empties the whole countdown board, not only its own entry.
    board.countTime.set("otherCountdown", 1);

    // A wrong code first: the stand-in refuses and the finish button comes back.
    type(reset->valiNumField(), lastCode() == "000000" ? "111111" : "000000");
    // The blanks around the password are trimmed before sending, so "newpass1" is what arrives.
    type(reset->newPWDField(), "  newpass1  ");
    finish(reset);
    EXPECT_TRUE(showing("验证码错误")) << shown();
    EXPECT_TRUE(reset->finishLoginButton()->isEnabled());
    harness.advance(3);

    // A leading blank and a trailing newline on the phone and code are trimmed too; the count
    // below is two because the refused reset was the first send.
    reset->mobileField()->textField()->setText(std::string(" ") + kPhone + "\n");
    reset->valiNumField()->textField()->setText(" " + lastCode());
    tap(reset->finishLoginButton());
    settle();
    ASSERT_EQ(sent("account/reset/password.json"), 2u);
    auto request = last("account/reset/password.json");
    EXPECT_EQ(request.field("phone"), kPhone);
    EXPECT_EQ(request.field("code"), lastCode());
    EXPECT_EQ(request.field("password"), "newpass1");
    EXPECT_TRUE(showing("密码重置成功！")) << shown();
    EXPECT_TRUE(reset->orderMessageButton->isEnabled()) << "the countdown ended";
    EXPECT_FALSE(showing("("));
    EXPECT_EQ(board.countTime.size(), 0u);

    auto nav = login->navigationController();
    // The screen stays for a moment after the success message and is popped about half a second
    // later; the message stays over the login until its button is tapped.
    harness.advance(0.45);
    EXPECT_EQ(nav->topViewController(), reset);
    harness.advance(0.1);
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), login) << "popped to the root";
    tap(uikit::ScreenReader::viewWithImage("Alert_Sure_Green"));
    harness.advance(1);
    EXPECT_FALSE(showing("密码重置成功！"));

    // The new password logs in; the old one no longer does.
    type(login->mailInput(), kPhone);
    type(login->pwdInput(), "secret123");
    tap(login->loginButton());
    settle();
    harness.advance(0.5);
    EXPECT_FALSE(DataRequest::isLogin());
    EXPECT_TRUE(showing("手机号或密码错误"));
    harness.advance(3);
    login->pwdInput()->textField()->setText("");
    type(login->pwdInput(), "newpass1");
    tap(login->loginButton());
    settle();
    EXPECT_TRUE(DataRequest::isLogin());
    EXPECT_EQ(UserAccountInfo::getInstance()->userInfo.longLongValue("uid"), 1001);
}

// Both requests share one count of resends, but each tap starts it again:
// what a screen left while resending had counted does not shorten the next.
TEST_F(MobileGetBackPWDViewControllerTest, RetriesAreCountedAcrossBothRequestsAndEachTapStartsAgain) {
    auto reset = openReset();
    type(reset->mobileField(), kPhone);
    askForCode(reset);
    type(reset->valiNumField(), lastCode());
    type(reset->newPWDField(), "newpass1");

    // The reset is dropped twice and its third send hangs; the user leaves.
    harness.service().setFault("account/reset/password.json", Fault::drop().count(2));
    harness.service().setFault("/account/reset/password.json", Fault::hold());
    tap(reset->finishLoginButton());
    ASSERT_TRUE(harness.waitForServiceRequests("account/reset/password.json", 3));
    tap(reset->backButton());
    harness.service().clearFault("/account/reset/password.json");
    harness.service().releaseHeld();
    settle();
    harness.advance(1);
    reset.reset();
    // The screen that was left shows no network message once its held request ends.
    EXPECT_FALSE(showing("网络无连接,请稍后重试!"));

    // A new reset screen's code request has all its three resends, then the message.
    harness.service().setFault("product/send_code.json", Fault::drop().count(4));
    auto again = openReset();
    harness.service().clearRequests();
    type(again->mobileField(), kPhone);
    askForCode(again);
    EXPECT_EQ(sent("product/send_code.json"), 4u);
    EXPECT_TRUE(showing("网络无连接,请稍后重试!")) << shown();
    EXPECT_TRUE(again->orderMessageButton->isEnabled());

    // The next ask has all three resends too, and the fourth send's reply arrives.
    harness.advance(3);
    // Three drops this time: the fourth send gets through, so the count goes from 4 to 8 and no
    // message is shown.
    harness.service().setFault("product/send_code.json", Fault::drop().count(3));
    askForCode(again);
    EXPECT_EQ(sent("product/send_code.json"), 8u);
    EXPECT_FALSE(showing("网络无连接,请稍后重试!")) << shown();
}

// A reset screen left while its reset was being resent leaves nothing counted
// for the next screen's reset.
TEST_F(MobileGetBackPWDViewControllerTest, EachResetHasItsOwnResendsAlsoAfterAScreenLeftWhileResending) {
    // The fields are filled and the finish button enabled by hand, with no code request, so the
    // reset is the only request each visit makes.
    const std::function<std::shared_ptr<MobileGetBackPWDViewController>()> visit = [this] {
        auto reset = openReset();
        if (!reset) return reset;
        reset->mobileField()->textField()->setText(kPhone);
        reset->valiNumField()->textField()->setText("123456");
        reset->newPWDField()->textField()->setText("newpass1");
        reset->finishLoginButton()->setEnabled(true);
        tap(reset->finishLoginButton());
        return reset;
    };
    // The shared helper runs one visit that is left while resending, then counts the sends of the
    // next visit's reset.
    EXPECT_EQ(sendsOfAVisitAfterOneLeftWhileResending("account/reset/password.json", visit), 4u)
        << "once and three resends";
    EXPECT_TRUE(showing(MobileGetBackPWDViewController::kNoNetworkText)) << shown();
}

}  // namespace
