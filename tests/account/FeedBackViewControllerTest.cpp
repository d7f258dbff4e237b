// The feedback form against the stand-in: the typing limits, what reaches the
// service (the comment escaped twice on the wire and read back as typed, the
// contacts as typed, plain HTTP, no token), the refusals, the resends, the
// success that leaves by itself, and the form kept between visits.

#include "AccountScreenFixture.h"

#include "account/FeedBackViewController.h"
#include "base/UserDefaults.h"
#include "net/FormEncoding.h"
#include "ui/UIPlaceHolderTextView.h"
#include "uikit/Screen.h"

namespace {

using service::Fault;

// Adds a helper for each form action and reads back both the saved form in user defaults and the
// feedback the service stored.
class FeedBackViewControllerTest : public AccountScreenTest {
protected:
    std::shared_ptr<FeedBackViewController> openFeedback() {
        return pushOverRoot(std::make_shared<FeedBackViewController>());
    }
    // A fresh visit pushed over the same root, as the More menu does.
    std::shared_ptr<FeedBackViewController> visitAgain() {
        // Pushes without animation, drains, then runs a layout pass so the restored form is on
        // screen before it is read.
        auto screen = std::make_shared<FeedBackViewController>();
        nav->pushViewController(screen, false);
        harness.drain();
        uikit::View::runLayoutPass();
        return screen;
    }
    void typeComment(const std::shared_ptr<FeedBackViewController>& screen, const std::string& text) {
        uikit::Finger::tap(screen->textView());
        uikit::Keyboard::type(text);
    }
    void typeInto(const std::shared_ptr<uikit::TextField>& field, const std::string& text) {
        uikit::Finger::tap(field);
        uikit::Keyboard::type(text);
        // Half a second after typing lets the clear-button fades settle, so alpha checks read
        // final values.
        harness.advance(0.5);
    }
    void submit(const std::shared_ptr<FeedBackViewController>& screen) {
        tap(screen->submitBtn());
        settle();
        harness.advance(0.1);
    }
    void goBack(const std::shared_ptr<FeedBackViewController>& screen) {
        tap(screen->backButton());
        harness.advance(1);
    }
    static base::Value savedForm() {
        return base::UserDefaults::standard().objectForKey(FeedBackViewController::kSavedFormKey);
    }
    // The service's stored feedback is the decoded form, so it shows what the service actually
    // received.
    std::vector<service::UserStore::Feedback> kept() { return harness.service().userStore().feedbacks(); }
    static constexpr const char* kPath = "common/feedback.json";
};

TEST_F(FeedBackViewControllerTest, ABlankCommentEnablesSubmitButIsRefusedWithNothingSent) {
    auto screen = openFeedback();
    EXPECT_FALSE(screen->submitBtn()->isEnabled()) << "an empty comment";
    uikit::Finger::tap(screen->textView());
    // A paste of spaces, a newline, a tab and an ideographic space enables submit because the
    // comment is non-empty. Submitting is still refused, with nothing sent and the text left
    // untrimmed.
    uikit::Keyboard::paste("  \n\t\u3000 ");
    EXPECT_TRUE(screen->submitBtn()->isEnabled());
    submit(screen);
    EXPECT_TRUE(showing(FeedBackViewController::kEmptyCommentText)) << shown();
    EXPECT_EQ(sent(kPath), 0u);
    EXPECT_EQ(screen->textView()->text(), "  \n\t\u3000 ") << "the form is left as it was";
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(FeedBackViewControllerTest, TheCommentStopsAt500AndTheContactsAt13And60) {
    auto screen = openFeedback();
    // 501 characters typed and 500 kept: the "c" is refused.
    typeComment(screen, std::string(499, 'a') + "bc");
    EXPECT_EQ(screen->textView()->text(), std::string(499, 'a') + "b") << "a 501st character is refused";
    uikit::Keyboard::deleteBackward(2);
    uikit::Keyboard::paste("xyz");
    // After deleting two characters, 498 are left. A three-character paste would make 501, so it
    // is refused whole, not cut.
    EXPECT_EQ(screen->textView()->text(), std::string(498, 'a')) << "a paste past 500 is refused whole";
    uikit::Keyboard::paste("\xF0\x9F\x98\x80");  // one character of two units: 500 exactly
    // AccountForm::length counts the two units of the pasted character, so 498 + 2 = 500 and the
    // paste fits exactly.
    EXPECT_EQ(AccountForm::length(screen->textView()->text()), 500u);

    // A change that was not asked about (dictation, say) leaves more than 500: cut after it.
    screen->textView()->setText(std::string(520, 'z'));
    // setText goes around the limit check, so calling textViewDidChange by hand is what cuts the
    // text back to 500.
    screen->textViewDidChange(*screen->textView());
    EXPECT_EQ(screen->textView()->text(), std::string(500, 'z'));

    struct Case {
        std::shared_ptr<uikit::TextField> field;
        size_t limit;
    } cases[] = {{screen->qqInput(), FeedBackViewController::kQQMax},
                 {screen->mailInput(), FeedBackViewController::kMailMax}};
    // Each field takes its limit plus one and keeps its limit. After one delete it holds limit -
    // 1, so a two-character paste would go one past the limit and is refused whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->tag());
        typeInto(c.field, std::string(c.limit + 1, '7'));
        EXPECT_EQ(c.field->text(), std::string(c.limit, '7'));
        uikit::Keyboard::deleteBackward();
        uikit::Keyboard::paste("89");
        EXPECT_EQ(c.field->text(), std::string(c.limit - 1, '7')) << "a paste past the limit is refused whole";
    }
}

TEST_F(FeedBackViewControllerTest, ClearButtonsShowOnlyWhileTheirFieldHoldsText) {
    auto screen = openFeedback();
    // An empty field's clear button is not visible. Typing shows only that field's button, and
    // deleting the last character hides it again.
    EXPECT_FALSE(screen->qqClearBtn()->isVisibleOnScreen()) << "hidden on an empty field";
    typeInto(screen->qqInput(), "1");
    EXPECT_EQ(screen->qqClearBtn()->alpha(), 1);
    EXPECT_EQ(screen->mailClearBtn()->alpha(), 0);
    uikit::Keyboard::deleteBackward();
    EXPECT_EQ(screen->qqClearBtn()->alpha(), 0);
    typeInto(screen->mailInput(), "a@b");
    typeInto(screen->qqInput(), "42");
    // Clearing the mail field empties only that field and hides only its button.
    ASSERT_TRUE(uikit::Finger::tap(screen->mailClearBtn()));
    EXPECT_EQ(screen->mailInput()->text(), "");
    EXPECT_EQ(screen->mailClearBtn()->alpha(), 0);
    EXPECT_EQ(screen->qqInput()->text(), "42") << "the other field is kept";
}

TEST_F(FeedBackViewControllerTest, TheCommentGoesEscapedTwiceOverPlainHttpAndTheContactsAsTyped) {
    auto screen = openFeedback();
    // The comment mixes Chinese, form-special characters (&, =, +, %, #) and a newline, so any
    // missing or extra encoding layer changes the bytes.
    const std::string comment = "意见 a&b=c+d 100% #1\n第二行";
    uikit::Finger::tap(screen->textView());
    uikit::Keyboard::paste(comment);
    typeInto(screen->qqInput(), "12ab34");
    typeInto(screen->mailInput(), "not@an address");
    dismissKeyboard();
    submit(screen);

    ASSERT_EQ(sent(kPath), 1u);
    const auto request = last(kPath);
    EXPECT_EQ(request.scheme, "http");
    // The app escapes the comment once itself, and the form encoding escapes it again on the wire.
    // The service undoes both layers and stores the text as typed.
    EXPECT_EQ(request.field("content"), net::addPercentEscapes(comment)) << "escaped once inside the form";
    EXPECT_NE(request.body.find("content=" + net::percentEncode(net::addPercentEscapes(comment))), std::string::npos)
        << request.body;
    // Feedback goes without a token field or Authorization header, over plain http.
    EXPECT_FALSE(request.hasField("access_token"));
    EXPECT_EQ(request.header("Authorization"), "");
    auto feedbacks = kept();
    ASSERT_EQ(feedbacks.size(), 1u);
    EXPECT_EQ(feedbacks[0].content, comment);
    // Letters in the QQ field and a malformed address are sent unchanged; no format check happens
    // before submission.
    EXPECT_EQ(feedbacks[0].qq, "12ab34");
    EXPECT_EQ(feedbacks[0].email, "not@an address");
}

TEST_F(FeedBackViewControllerTest, ReturnMovesFromTheCommentToQQToMailAndThenSubmits) {
    logIn("13012345678", "secret123");
    auto screen = openFeedback();
    typeComment(screen, "hello");
    // Return in the comment moves focus to the QQ field instead of inserting a newline.
    ASSERT_TRUE(uikit::Keyboard::pressReturn());
    EXPECT_TRUE(screen->qqInput()->isFirstResponder());
    EXPECT_EQ(screen->textView()->text(), "hello") << "the return is no line break";
    harness.advance(0.5);
    const double raised = screen->view()->center().y;
    // While the keyboard is up, the view's centre sits above half the application frame's height,
    // i.e. the form has been raised.
    EXPECT_LT(raised, uikit::Screen::mainScreen().applicationFrame().height() / 2) << "the form rose for the keyboard";
    uikit::Keyboard::type("1");
    ASSERT_TRUE(uikit::Keyboard::pressReturn());
    EXPECT_TRUE(screen->mailInput()->isFirstResponder());
    uikit::Keyboard::type("m");
    // Return in the mail field submits, and the request carries no token even with a logged-in
    // session.
    ASSERT_TRUE(uikit::Keyboard::pressReturn());
    settle();
    harness.advance(0.5);
    EXPECT_EQ(sent(kPath), 1u);
    EXPECT_FALSE(last(kPath).hasField("access_token")) << "no token even when logged in";
    EXPECT_GT(screen->view()->center().y, raised) << "back down with the keyboard";
}

TEST_F(FeedBackViewControllerTest, AnUnsentFormIsKeptAndASentCommentIsEmptiedWithTheContactsKept) {
    auto screen = openFeedback();
    typeComment(screen, " draft ");
    typeInto(screen->qqInput(), "10001");
    typeInto(screen->mailInput(), "me@krm.test");
    dismissKeyboard();
    goBack(screen);
    EXPECT_EQ(nav->topViewController(), root);
    // Going back saves all three fields as a dictionary under mail, qq and text, with the comment
    // untrimmed.
    EXPECT_EQ(savedForm().toJSON(), R"({"mail":"me@krm.test","qq":"10001","text":" draft "})");

    screen = visitAgain();
    EXPECT_EQ(screen->textView()->text(), " draft ") << "untrimmed";
    EXPECT_TRUE(screen->submitBtn()->isEnabled());
    EXPECT_EQ(screen->qqInput()->text(), "10001");
    EXPECT_EQ(screen->mailInput()->text(), "me@krm.test");
    EXPECT_EQ(screen->qqClearBtn()->alpha(), 1);

    // A successful send empties the comment and disables submit. The screen leaves by itself at
    // 0.5 s, the extra second covering the pop. The saved form then has an empty text and keeps
    // both contacts.
    submit(screen);
    EXPECT_TRUE(showing(FeedBackViewController::kSentText)) << shown();
    EXPECT_EQ(screen->textView()->text(), "");
    EXPECT_FALSE(screen->submitBtn()->isEnabled());
    harness.advance(0.3);
    EXPECT_EQ(nav->topViewController(), screen) << "still there before half a second";
    harness.advance(0.2);
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), root) << "left by itself";
    EXPECT_EQ(savedForm().toJSON(), R"({"mail":"me@krm.test","qq":"10001","text":""})");

    screen = visitAgain();
    EXPECT_EQ(screen->textView()->text(), "");
    EXPECT_FALSE(screen->submitBtn()->isEnabled());
    EXPECT_EQ(screen->qqInput()->text(), "10001");
    EXPECT_EQ(screen->mailInput()->text(), "me@krm.test");
}

// Each case restarts, plants a saved value and opens the form. Anything that is not a dictionary
// with a non-blank string text restores no comment and no mail. A 600-character text is cut to 500
// and enables submit.
TEST_F(FeedBackViewControllerTest, ASavedFormThatIsNotAFormRestoresNothingAndIsReplaced) {
    auto& defaults = base::UserDefaults::standard();
    struct Case {
        const char* name;
        base::Value saved;
        const char* comment;
        bool submitEnabled;
    } cases[] = {
        {"text", base::Value("just text"), "", false},
        {"array", base::Value::array({base::Value("a")}), "", false},
        {"blank text", base::Value::dict({{"text", " \n "}, {"qq", "5"}}), "", false},
        {"no text values", base::Value::dict({{"text", base::Value::array()}, {"mail", base::Value::dict()}}), "", false},
        {"too long", base::Value::dict({{"text", std::string(600, 'x')}}), nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        defaults.setObject(FeedBackViewController::kSavedFormKey, c.saved);
        auto screen = openFeedback();
        // A null expected comment stands for the 500-character cut of the too-long case.
        EXPECT_EQ(screen->textView()->text(), c.comment ? std::string(c.comment) : std::string(500, 'x'));
        EXPECT_EQ(screen->submitBtn()->isEnabled(), c.submitEnabled);
        EXPECT_EQ(screen->mailInput()->text(), "");
        goBack(screen);
        // Leaving the screen overwrites whatever was saved with a dictionary whose text is a
        // string.
        EXPECT_TRUE(savedForm().isDict());
        EXPECT_TRUE(savedForm()["text"].isString());
    }
}

TEST_F(FeedBackViewControllerTest, AServerErrorKeepsTheFormAndFailuresAreResentThreeTimes) {
    auto screen = openFeedback();
    typeComment(screen, "keep me");
    dismissKeyboard();

    // A one-time error reply shows an alert with its title and the service's message. The form is
    // kept and submit re-enabled. Tapping the alert's confirm image dismisses it.
    harness.service().setFault(kPath, Fault::errorReply(20500, "busy", "服务器繁忙,请稍后再试").once());
    submit(screen);
    EXPECT_TRUE(showing("错误")) << shown();
    EXPECT_TRUE(showing("服务器繁忙,请稍后再试")) << shown();
    EXPECT_EQ(screen->textView()->text(), "keep me");
    EXPECT_TRUE(screen->submitBtn()->isEnabled());
    EXPECT_EQ(nav->topViewController(), screen);
    tap(uikit::ScreenReader::viewWithImage("Alert_Sure_Green"));
    harness.advance(1);

    // Three failures are resent silently; the fourth answer is the stand-in's.
    harness.service().clearRequests();
    // Three dropped replies are resent silently and the fourth attempt succeeds, giving four sends
    // and the success message with no network error.
    harness.service().setFault(kPath, Fault::drop().count(3));
    submit(screen);
    EXPECT_EQ(sent(kPath), 4u) << shown();
    EXPECT_FALSE(showing(FeedBackViewController::kNoNetworkText)) << shown();
    EXPECT_TRUE(showing(FeedBackViewController::kSentText)) << shown();
    // The stand-in read each one before its reply was lost on the way.
    ASSERT_EQ(kept().size(), 4u);
    EXPECT_EQ(kept().back().content, "keep me");
    harness.advance(2);

    screen = visitAgain();
    typeComment(screen, "again");
    dismissKeyboard();
    harness.service().clearRequests();
    harness.service().setFault(kPath, Fault::drop());
    submit(screen);
    // With every reply dropped, four sends precede the no-network message. retryCount is reset to
    // 0, and the comment is kept.
    EXPECT_EQ(sent(kPath), 4u) << "once and three resends";
    EXPECT_TRUE(showing(FeedBackViewController::kNoNetworkText)) << shown();
    EXPECT_EQ(screen->retryCount(), 0);
    EXPECT_EQ(screen->textView()->text(), "again");
    harness.advance(3);

    // A held request is cancelled and its failure reported by hand. The message must appear at
    // once with a single send, as on the password screen.
    harness.service().setFault(kPath, Fault::hold());
    harness.service().clearRequests();
    tap(screen->submitBtn());
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 1));
    auto held = screen->dataRequest()->req();
    held->cancel();
    screen->requestError(held);
    harness.service().releaseHeld();
    settle();
    EXPECT_TRUE(showing(FeedBackViewController::kNoNetworkText)) << shown();
    EXPECT_EQ(sent(kPath), 1u) << "a cancelled transfer is not sent again";
}

}  // namespace
