// The password change against the stand-in: what is sent (as typed, nothing
// checked here), the stand-in's refusal shown, the return to the account page
// after a change with the token still valid, and the resends.

#include "AccountScreenFixture.h"

#include "base/Analytics.h"

namespace {

using service::Fault;

// Adds openChange and confirm on top of the account fixture, and keeps the account page in page so
// later checks can confirm the screen returns to it.
class ChangePWDViewControllerTest : public AccountScreenTest {
protected:
    // Logged in as the tester, the change pushed over the account page.
    std::shared_ptr<ChangePWDViewController> openChange() {
        // Logging in first gives the session a token, which the change request must carry.
        EXPECT_TRUE(logIn("13012345678", "secret123"));
        page = pushOverRoot(std::make_shared<LogoutViewController>());
        tap(page->changePWDButton);
        // One second lets the push animation finish before the top controller is read.
        harness.advance(1);
        auto change = std::dynamic_pointer_cast<ChangePWDViewController>(nav->topViewController());
        EXPECT_TRUE(change);
        return change;
    }
    void confirm(const std::shared_ptr<ChangePWDViewController>& change) {
        tap(change->confirmButton());
        // settle lets the reply come back, and the extra 0.1 s lets the resulting message appear.
        settle();
        harness.advance(0.1);
    }
    std::shared_ptr<LogoutViewController> page;
};

TEST_F(ChangePWDViewControllerTest, TypingLimitsAndTheConfirmButton) {
    auto change = openChange();
    ASSERT_TRUE(change);
    EXPECT_FALSE(change->confirmButton()->isEnabled());
    // 21 characters are typed and 20 kept, so 20 is the current-password limit.
    type(change->oldPWDField(), std::string(21, 'a'));
    EXPECT_EQ(change->oldPWDField()->textField()->text(), std::string(20, 'a')) << "a 21st character is refused";
    // Even at 20 characters the current password alone does not enable the button; the
    // new-password length is what matters.
    EXPECT_FALSE(change->confirmButton()->isEnabled()) << "the current password does not enable it";
    uikit::Keyboard::pressReturn();  // on to the new password
    harness.advance(0.5);
    uikit::Keyboard::type("abc");
    EXPECT_FALSE(change->confirmButton()->isEnabled());
    uikit::Keyboard::type("d");
    // Three new-password characters leave the button off and the fourth turns it on, so the
    // threshold is four.
    EXPECT_TRUE(change->confirmButton()->isEnabled()) << "the fourth character of the new password";
    uikit::Keyboard::type(std::string(17, 'x'));
    // 4 + 17 = 21 characters typed and 20 kept: the new password has the same 20 limit.
    EXPECT_EQ(change->newPWDField()->textField()->text(), "abcd" + std::string(16, 'x'));
    dismissKeyboard();
    tap(change->oldPWDField()->clearButton());
    // Clearing the current password disables the button even though the new one still holds 20
    // characters.
    EXPECT_FALSE(change->confirmButton()->isEnabled()) << "any clear button disables it";
    EXPECT_EQ(change->newPWDField()->textField()->text().size(), 20u) << "the other field is kept";
}

TEST_F(ChangePWDViewControllerTest, ThePasswordsGoAsTypedAndTheStandInsMessageIsShown) {
    auto change = openChange();
    ASSERT_TRUE(change);
    struct Case {
        const char* current;
        const char* next;
    } cases[] = {
        {"", "newpass1"},
        {" secret123 ", "newpass1"},
    };
    // The fields are set directly and the button is forced on, because typing would not enable it
    // for an empty current password.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.current + "]");
        change->oldPWDField()->textField()->setText(c.current);
        change->newPWDField()->textField()->setText(c.next);
        change->confirmButton()->setEnabled(true);
        confirm(change);
        auto request = last("account/change/password.json");
        EXPECT_TRUE(request.hasField("password"));
        // The current password goes out exactly as entered, present even when empty and with its
        // spaces kept.
        EXPECT_EQ(request.field("password"), c.current);
        EXPECT_EQ(request.field("newPassword"), c.next);
        EXPECT_EQ(request.field("access_token"), token());
        EXPECT_EQ(request.scheme, "https");
        // Neither value equals the real password, so the service refuses both. The screen stays,
        // keeps its fields and re-enables the button.
        EXPECT_TRUE(showing("原密码错误,请重新输入")) << shown();
        EXPECT_TRUE(change->confirmButton()->isEnabled());
        EXPECT_EQ(change->oldPWDField()->textField()->text(), c.current) << "the fields are kept";
        EXPECT_EQ(nav->topViewController(), change);
        // Three seconds pass before the next case so the previous message is gone when the next
        // one is checked.
        harness.advance(3);
    }
    EXPECT_EQ(sent("account/change/password.json"), 2u);
}

TEST_F(ChangePWDViewControllerTest, AChangeReturnsToTheAccountPageAndTheSameTokenStillWorks) {
    auto change = openChange();
    ASSERT_TRUE(change);
    const std::string before = token();
    type(change->oldPWDField(), "secret123");
    type(change->newPWDField(), "changed99");
    // Return on the new-password field submits, the same as tapping confirm.
    uikit::Keyboard::pressReturn();  // the new password's return key confirms
    settle();
    harness.advance(0.1);
    EXPECT_TRUE(showing("修改密码成功！")) << shown();
    // At 0.45 s after the reply the screen is still on top; the pop begins at 0.5 s and the extra
    // second covers its animation.
    harness.advance(0.35);
    EXPECT_EQ(nav->topViewController(), change) << "still there before half a second";
    harness.advance(0.1);
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), page) << "back on the account page";

    // The change leaves the stored token unchanged and still valid on the service. The old
    // password no longer logs in and the new one does; login returns an empty value on failure.
    EXPECT_EQ(token(), before) << "the login record is not touched";
    EXPECT_TRUE(harness.service().accounts().isValid(before));
    EXPECT_TRUE(harness.service().accounts().login("13012345678", "secret123").empty());
    EXPECT_FALSE(harness.service().accounts().login("13012345678", "changed99").empty());

    // Counts page-view records named after this controller; one visit must log exactly one begin
    // and one end.
    size_t begins = 0, ends = 0;
    for (const auto& r : base::Analytics::shared().recordsOfKind("beginPage")) begins += r.name == "ChangePWDViewController";
    for (const auto& r : base::Analytics::shared().recordsOfKind("endPage")) ends += r.name == "ChangePWDViewController";
    EXPECT_EQ(begins, 1u);
    EXPECT_EQ(ends, 1u);
}

TEST_F(ChangePWDViewControllerTest, ThreeSilentResendsThenTheMessageAndACancelGivesItAtOnce) {
    auto change = openChange();
    ASSERT_TRUE(change);
    type(change->oldPWDField(), "secret123");
    type(change->newPWDField(), "changed99");
    dismissKeyboard();
    // With every reply dropped, one confirm gives four sends: the first and three silent resends.
    // Only then does the no-network message appear. The static retryCount is back to 0 so the next
    // change gets its own three.
    harness.service().setFault("account/change/password.json", Fault::drop());
    confirm(change);
    EXPECT_EQ(sent("account/change/password.json"), 4u);
    EXPECT_TRUE(showing("网络无连接,请稍后重试!")) << shown();
    EXPECT_TRUE(change->confirmButton()->isEnabled());
    EXPECT_EQ(ChangePWDViewController::retryCount, 0);
    harness.advance(3);

    // The request is held pending, cancelled, and its failure reported directly. A cancelled
    // request must show the message at once and be sent only once.
    harness.service().setFault("account/change/password.json", Fault::hold());
    harness.service().clearRequests();
    tap(change->confirmButton());
    ASSERT_TRUE(harness.waitForServiceRequests("account/change/password.json", 1));
    auto held = change->dataRequest()->req();
    held->cancel();
    change->changePasswordError(held);
    // Releasing the held request after the cancel makes sure no late answer triggers another send
    // before the count is read.
    harness.service().releaseHeld();
    settle();
    EXPECT_TRUE(showing("网络无连接,请稍后重试!")) << shown();
    EXPECT_EQ(sent("account/change/password.json"), 1u) << "a cancelled transfer is not sent again";
}

// Each change has its own three resends: a screen left while its change was
// being resent leaves nothing counted for the next one.
TEST_F(ChangePWDViewControllerTest, EachChangeHasItsOwnResendsAlsoAfterAScreenLeftWhileResending) {
    // Each visit opens a new change screen and starts a change. The helper counts the sends of a
    // visit that follows one left during resending; four means the later visit had all three
    // resends.
    const std::function<std::shared_ptr<ChangePWDViewController>()> visit = [this] {
        auto change = openChange();
        if (!change) return change;
        change->oldPWDField()->textField()->setText("secret123");
        change->newPWDField()->textField()->setText("newpass1");
        change->confirmButton()->setEnabled(true);
        tap(change->confirmButton());
        return change;
    };
    EXPECT_EQ(sendsOfAVisitAfterOneLeftWhileResending("account/change/password.json", visit), 4u)
        << "once and three resends";
    EXPECT_TRUE(showing(ChangePWDViewController::kNoNetworkText)) << shown();
}

}  // namespace
