// The text prompt and the text composer (portrait and landscape).

#include <algorithm>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "base/Device.h"
#include "ui/CueTextPromptAlertView.h"
#include "ui/CueTextViewAlertView.h"
#include "ui/CueTextViewAlertViewLandscape.h"

namespace {

using uikit::Keyboard;

std::shared_ptr<uikit::Button> buttonOf(const std::shared_ptr<CueAlertView>& alert, int tag) {
    return std::dynamic_pointer_cast<uikit::Button>(alert->view()->viewWithTag(tag));
}

// Valid UTF-8 that survives a round trip through code points.
bool isWholeText(const std::string& s) { return uikit::utf32ToUtf8(uikit::utf8ToUtf32(s)) == s; }

struct Log : CueTextViewDelegate {
    std::vector<std::string> entries;
    void dismissWithClickedButtonIndex(int index) override { entries.push_back("delegate " + std::to_string(index)); }
};

}  // namespace

class TextAlertTest : public WidgetTest {
protected:
    void TearDown() override {
        base::Device::reset();
        WidgetTest::TearDown();
    }

    // The new-playlist prompt of the add-to-playlist action.
    std::shared_ptr<CueTextPromptAlertView> newPlaylistPrompt() {
        auto prompt = CueTextPromptAlertView::promptWithTitle(std::string("新建澜单"), std::string(""),
                                                              std::string(""), "请输入澜单名称...", &field, [this] {
                                                                  log->entries.push_back("return");
                                                                  return true;
                                                              });
        prompt->setMaxLength(50);
        prompt->setMinLength(2);
        prompt->setCancelButtonWithBlock([this] { log->entries.push_back("cancel"); });
        prompt->setSureButtonWithColor("green", [this] { log->entries.push_back("green"); });
        return prompt;
    }

    // The share composer: empty title and message, the share text as default text.
    template <class Composer>
    std::shared_ptr<Composer> composer(const std::string& text, int maxLength, int minLength) {
        auto c = Composer::promptWithTitle(std::string(""), std::string(""), text, "", &textView, [] { return true; });
        c->setMaxLength(maxLength);
        c->setMinLength(minLength);
        c->setCancelButtonWithBlock([this] { log->entries.push_back("cancel"); });
        c->setSureButtonWithColor("green", [this] { log->entries.push_back("green"); });
        c->setDelegate(log);
        return c;
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<uikit::TextField> field;
    std::shared_ptr<UIPlaceHolderTextView> textView;
};

TEST_F(TextAlertTest, NewPlaylistPromptFocusesItsFieldAndFollowsTheMinimumLength) {
    auto prompt = newPlaylistPrompt();
    prompt->show();
    auto cancel = buttonOf(prompt, 1), confirm = buttonOf(prompt, 2);
    EXPECT_TRUE(cancel->enabled());
    EXPECT_FALSE(confirm->enabled());
    EXPECT_EQ(field->placeholder(), "请输入澜单名称...");
    EXPECT_EQ(field->frame(), (uikit::Rect{54, 50, 200, 31}));
    EXPECT_EQ(field->returnKeyType(), uikit::ReturnKeyType::Go);
    auto input = uikit::ScreenReader::viewsWithImage("AlertInput").at(0);
    EXPECT_EQ(input->frame(), (uikit::Rect{45, 50, 218, 31}));
    const auto& subs = prompt->view()->subviews();
    EXPECT_GT(std::find(subs.begin(), subs.end(), field), std::find(subs.begin(), subs.end(), input));  // in front

    advance(0.59);
    EXPECT_FALSE(field->isFirstResponder());
    advance(0.02);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(Keyboard::isVisible());

    Keyboard::type("澜");
    EXPECT_FALSE(confirm->enabled());
    Keyboard::type("单");
    EXPECT_TRUE(confirm->enabled());
    Keyboard::deleteBackward();
    EXPECT_EQ(field->text(), "澜");
    EXPECT_FALSE(confirm->enabled());

    // The return key runs the block and leaves the prompt open.
    Keyboard::type("声");
    Keyboard::pressReturn();
    EXPECT_EQ(log->entries, std::vector<std::string>{"return"});
    EXPECT_TRUE(prompt->isShow());

    uikit::Finger::tap(confirm);
    advance(0.5);
    EXPECT_EQ(log->entries, (std::vector<std::string>{"return", "green"}));
    EXPECT_EQ(field->text(), "澜声");
}

TEST_F(TextAlertTest, PromptStopsAtTheMaximumAndARefusedChangeLeavesConfirmAsItWas) {
    auto prompt = newPlaylistPrompt();
    prompt->show();
    advance(0.6);
    auto confirm = buttonOf(prompt, 2);

    Keyboard::paste(std::string(51, 'a'));  // refused whole
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(confirm->enabled());
    Keyboard::type("a");
    Keyboard::paste(std::string(60, 'b'));  // refused: the field still holds one character, confirm stays off
    EXPECT_EQ(field->text(), "a");
    EXPECT_FALSE(confirm->enabled());

    Keyboard::type(std::string(48, 'a'));
    EXPECT_EQ(uikit::utf16Length(field->text()), 49u);
    Keyboard::type("😀");  // two units: 51
    EXPECT_EQ(uikit::utf16Length(field->text()), 49u);
    Keyboard::type("中文");
    EXPECT_EQ(uikit::utf16Length(field->text()), 50u);
    EXPECT_EQ(field->text(), std::string(49, 'a') + "中");
    EXPECT_TRUE(confirm->enabled());

    Keyboard::deleteBackward(2);
    Keyboard::paste("xyz");  // 51: refused whole
    EXPECT_EQ(uikit::utf16Length(field->text()), 48u);
    Keyboard::paste("é😀");  // a combining mark and an emoji: 51, refused
    Keyboard::paste("xy");
    EXPECT_EQ(field->text(), std::string(48, 'a') + "xy");
}

TEST_F(TextAlertTest, PromptRefusesCharactersOutsideTheAllowedSet) {
    auto prompt = newPlaylistPrompt();
    prompt->setAllowableCharacters("abcdefghijklmnopqrstuvwxyz0123456789");
    prompt->show();
    advance(0.6);
    auto confirm = buttonOf(prompt, 2);
    struct Case {
        const char* text;
        bool pasted;
        bool taken;
    };
    const Case cases[] = {
        {"a", false, true},  {"A", false, false}, {"中", false, false}, {"😀", false, false},
        {"!", false, false}, {"e\u0301", true, false}, {"b1", true, true}, {"cd!", true, false},
    };
    std::string expected;
    for (const auto& c : cases) {
        if (c.pasted)
            Keyboard::paste(c.text);
        else
            Keyboard::type(c.text);
        if (c.taken) expected += c.text;
        EXPECT_EQ(field->text(), expected) << c.text;
    }
    // A refused character never turns the confirm button on below the minimum.
    Keyboard::deleteBackward(2);
    EXPECT_EQ(field->text(), "a");
    Keyboard::type("!");
    EXPECT_FALSE(confirm->enabled());
}

TEST_F(TextAlertTest, PromptRisesAboveTheKeyboardAndStaysWhenItHides) {
    struct Case {
        const char* systemVersion;
        const char* message;
        double height, y;
    };
    // The panel: title, message, the field's 36 points, one row of buttons.
    const Case cases[] = {
        {"4.3", "", 158, 480 - 216 - 158},          // bottom on the keyboard
        {"5.0", "", 158, 480 - 216 - 158 - 36},     // 36 points higher
        {"6.1", "名称", 173, 55.5},                 // 480 - 216 - 173 - 36 = 55: never above 55.5
        {"4.3", "名称", 173, 480 - 216 - 173},
    };
    for (const auto& c : cases) {
        base::Device::current().systemVersion = c.systemVersion;
        auto prompt = CueTextPromptAlertView::promptWithTitle(std::string("新建澜单"), std::string(c.message),
                                                              std::string("abc"), "", &field, nullptr);
        prompt->setCancelButtonWithBlock(nullptr);
        prompt->setSureButtonWithColor("green", nullptr);
        prompt->show();
        advance(0.5);
        EXPECT_EQ(prompt->view()->frame().height(), c.height);
        EXPECT_EQ(prompt->view()->frame().y(), 240 - c.height / 2);
        advance(0.1);
        ASSERT_TRUE(field->isFirstResponder());
        advance(0.3);
        EXPECT_EQ(prompt->view()->frame().y(), c.y) << c.systemVersion << " " << c.message;
        field->resignFirstResponder();
        advance(0.3);
        EXPECT_EQ(prompt->view()->frame().y(), c.y);  // not moved back
        prompt->dismissWithClickedButtonIndex(0, true);
        advance(1);
    }
}

TEST_F(TextAlertTest, APromptClosedBeforeItsFocusRaisesNoKeyboardAndHearsNoMore) {
    auto prompt = newPlaylistPrompt();
    prompt->show();
    std::weak_ptr<CueTextPromptAlertView> weak = prompt;
    prompt.reset();
    advance(0.3);
    weak.lock()->dismissWithClickedButtonIndex(0, true);
    advance(1);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(log->entries, std::vector<std::string>{"cancel"});

    // A keyboard for some other field reaches no prompt.
    auto other = std::make_shared<uikit::TextField>(uikit::Rect{10, 10, 200, 31});
    root->addSubview(other);
    other->becomeFirstResponder();
    EXPECT_TRUE(Keyboard::isVisible());
    EXPECT_EQ(field->frame(), (uikit::Rect{54, 50, 200, 31}));
}

TEST_F(TextAlertTest, ComposerCountsWhatIsLeftFromTheDefaultText) {
    struct Case {
        std::string text;
        int maxLength;
        const char* left;
    };
    const Case cases[] = {
        {"我正在看MV", 20, "14"},
        {"😀", 5, "3"},
        {std::string(30, 'x'), 20, "0"},  // never negative
        {"", 0, "0"},
    };
    for (const auto& c : cases) {
        auto portrait = composer<CueTextViewAlertView>(c.text, c.maxLength, 1);
        portrait->show();
        EXPECT_EQ(portrait->textCountLabel()->text(), c.left) << c.text;
        EXPECT_EQ(textView->text(), c.text);
        portrait->dismissWithClickedButtonIndex(0, true);
        auto landscape = composer<CueTextViewAlertViewLandscape>(c.text, c.maxLength, 1);
        landscape->show();
        EXPECT_EQ(landscape->textCountLabel()->text(), c.left) << c.text;
        landscape->dismissWithClickedButtonIndex(0, true);
        advance(1);
    }

    // The portrait panel: the user icon, the text back, the text view and the counter's line.
    auto c = composer<CueTextViewAlertView>("我正在看MV", 20, 1);
    c->show();
    advance(0.5);
    EXPECT_EQ(screen(), "我正在看MV|还可以输入|14|个字");
    EXPECT_EQ(textView->frame(), (uikit::Rect{47, 14, 240, 86}));
    EXPECT_EQ(textView->textColor(), uikit::Color::rgb255(117, 117, 117));
    EXPECT_EQ(textView->keyboardType(), uikit::KeyboardType::EmailAddress);
    EXPECT_EQ(c->textCountLabel()->frame(), (uikit::Rect{240, 108, 26, 12}));
    EXPECT_EQ(uikit::ScreenReader::viewsWithImage("FeedBack_Icon_User").at(0)->frame(), (uikit::Rect{10, 22, 24, 25}));
    EXPECT_EQ(uikit::ScreenReader::viewsWithImage("Alert_TextView_Back").at(0)->frame(), (uikit::Rect{35, 10, 260, 96}));
    // The panel is as high as its background; the buttons sit 5 points lower than an alert's.
    EXPECT_EQ(c->view()->frame().size, (uikit::Size{imageWidth("Alert_Background"), 180}));
    EXPECT_EQ(buttonOf(c, 1)->frame(), (uikit::Rect{18, 130, 126, 35}));
    EXPECT_EQ(buttonOf(c, 2)->frame().y(), 130);
}

TEST_F(TextAlertTest, ComposerReturnKeyClosesThroughTheConfirmButton) {
    auto c = composer<CueTextViewAlertView>("好音乐", 20, 1);
    c->show();
    std::weak_ptr<CueTextViewAlertView> weak = c;
    c.reset();
    advance(0.5);
    uikit::Finger::tap(textView);
    ASSERT_TRUE(textView->isFirstResponder());
    Keyboard::type("好\n");
    EXPECT_EQ(textView->text(), "好音乐好");
    EXPECT_FALSE(weak.lock()->isShow());
    advance(0.49);
    EXPECT_TRUE(log->entries.empty());
    advance(0.02);
    EXPECT_EQ(log->entries, std::vector<std::string>{"green"});
    advance(0.1);
    EXPECT_EQ(log->entries, (std::vector<std::string>{"green", "delegate 1"}));
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_TRUE(weak.expired());
}

TEST_F(TextAlertTest, ComposerCutsAPasteToTheMaximumBetweenWholeCharacters) {
    auto c = composer<CueTextViewAlertView>("ab", 6, 3);
    c->show();
    auto confirm = buttonOf(c, 2);
    EXPECT_FALSE(confirm->enabled());
    EXPECT_EQ(c->textCountLabel()->text(), "4");
    textView->becomeFirstResponder();

    // The sixth unit would be the first half of the second emoji: the cut falls before it.
    Keyboard::paste("c😀😀");
    EXPECT_EQ(textView->text(), "abc😀");
    EXPECT_EQ(c->textCountLabel()->text(), "1");
    EXPECT_TRUE(confirm->enabled());
    Keyboard::type("😀");  // a key beyond the maximum is refused
    EXPECT_EQ(textView->text(), "abc😀");
    Keyboard::type("xy");
    EXPECT_EQ(textView->text(), "abc😀x");
    EXPECT_EQ(c->textCountLabel()->text(), "0");

    // Combining marks and long pastes always leave whole characters: the third
    // accented letter does not fit whole, so none of it is taken.
    Keyboard::deleteBackward(2);
    EXPECT_EQ(textView->text(), "abc");
    Keyboard::paste("e\u0301e\u0301e\u0301😀");
    EXPECT_EQ(textView->text(), "abce\u0301");
    EXPECT_TRUE(isWholeText(textView->text()));
    EXPECT_EQ(c->textCountLabel()->text(), "1");

    // A refused key never turns the confirm button on below the minimum.
    Keyboard::deleteBackward(3);
    EXPECT_EQ(textView->text(), "ab");
    EXPECT_FALSE(confirm->enabled());
    c->setMaxLength(3);
    Keyboard::type("😀");
    EXPECT_EQ(textView->text(), "ab");
    EXPECT_FALSE(confirm->enabled());
}

// A limit never splits a user-perceived character: a flag or a toned emoji
// typed at the limit is refused whole (the keyboard types it as one key), and
// a paste is cut before the first character that does not fit whole.
TEST_F(TextAlertTest, TheLimitNeverSplitsACharacterInThePromptOrTheComposer) {
    struct Case {
        const char* what;
        std::string before;  // what the input holds, 8 units
        std::string input;
        bool pasted;
        std::string composer;  // what the composer (max 10, pastes cut) holds afterwards
        std::string prompt;    // what the prompt (max 10, changes over it refused) holds afterwards
    };
    const std::string eight = "12345678";
    const Case cases[] = {
        {"a flag typed at the limit", eight, "🇨🇳", false, eight, eight},
        {"a toned emoji typed at the limit", eight, "👍🏽", false, eight, eight},
        {"a flag that fits", "123456", "🇨🇳", false, "123456🇨🇳", "123456🇨🇳"},
        {"a flag pasted past the limit", "1234567", "x🇨🇳", true, "1234567x", "1234567"},
        {"accents pasted past the limit", "12345", "e\u0301e\u0301e\u0301", true, "12345e\u0301e\u0301", "12345"},
        {"a toned emoji pasted past the limit", "12345", "ab👍🏽", true, "12345ab", "12345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto composerAlert = composer<CueTextViewAlertView>(c.before, 10, 1);
        composerAlert->show();
        textView->becomeFirstResponder();
        c.pasted ? Keyboard::paste(c.input) : Keyboard::type(c.input);
        EXPECT_EQ(textView->text(), c.composer);
        EXPECT_EQ(composerAlert->textCountLabel()->text(), std::to_string(10 - uikit::utf16Length(c.composer)));
        composerAlert->dismissWithClickedButtonIndex(0, true);
        advance(1);

        auto prompt = newPlaylistPrompt();
        prompt->setMaxLength(10);
        prompt->show();
        advance(0.6);
        field->setText(c.before);
        c.pasted ? Keyboard::paste(c.input) : Keyboard::type(c.input);
        EXPECT_EQ(field->text(), c.prompt);
        prompt->dismissWithClickedButtonIndex(0, true);
        advance(1);
    }
}

TEST_F(TextAlertTest, ComposerStandsAboveTheKeyboardAndGoesBackWhenItHides) {
    auto c = composer<CueTextViewAlertView>("", 20, 1);
    c->setAllowableCharacters("abc");  // kept, not applied
    c->show();
    advance(0.5);
    const uikit::Rect before = c->view()->frame();
    EXPECT_EQ(before.y(), 240 - 90);

    uikit::Finger::tap(textView);
    EXPECT_EQ(c->view()->frame().y(), 480 - 216 - 180 - 35);
    EXPECT_FALSE(Keyboard::pressReturn());  // nothing to send yet
    EXPECT_TRUE(c->isShow());
    Keyboard::type("xyz");
    EXPECT_EQ(textView->text(), "xyz");

    c->tappedMe();
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_EQ(c->view()->frame(), before);
    const auto& moves = uikit::View::animationLog();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().property, "frame");
    EXPECT_EQ(moves.back().duration, Keyboard::kAnimationDuration);
}

TEST_F(TextAlertTest, LandscapeComposerLiesInTheTurnedScreen) {
    uikit::Application::sharedApplication().setStatusBarOrientation(uikit::DeviceOrientation::LandscapeRight);
    auto c = composer<CueTextViewAlertViewLandscape>("我正在看MV", 20, 1);
    EXPECT_EQ(c->view()->frame().size, (uikit::Size{395, 122}));
    EXPECT_EQ(c->view()->center().x, (460 + 20) * 0.5);
    c->show();
    advance(0.5);
    // Title and message empty: the buttons' row comes after the text view's 36 points.
    EXPECT_EQ(c->view()->frame(), (uikit::Rect{240 - 197.5, 160 - 70.5, 395, 141}));
    EXPECT_EQ(buttonOf(c, 1)->frame(), (uikit::Rect{18 + 30, 86 + 10, 126, 35}));
    EXPECT_EQ(buttonOf(c, 2)->frame(), (uikit::Rect{208 + 21, 86 + 10, 126, 35}));
    EXPECT_EQ(textView->frame(), (uikit::Rect{47, 14, 327, 56}));
    EXPECT_EQ(c->textCountLabel()->frame(), (uikit::Rect{366, 70, 26, 12}));
    EXPECT_EQ(c->textCountLabel()->text(), "14");
    EXPECT_TRUE(uikit::ScreenReader::viewsWithText("还可以输入").empty());

    // The landscape keyboard (162 high) leaves no room below the panel: it goes to the top.
    textView->becomeFirstResponder();
    EXPECT_EQ(c->view()->frame().y(), 0);
    textView->resignFirstResponder();
    EXPECT_EQ(c->view()->frame().y(), 89.5);
}
