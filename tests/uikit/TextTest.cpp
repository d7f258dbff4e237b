/*
 * Exercises text input on a shown key window. Fields and text views take taps and simulated
 * keyboard input, and consult their delegates with ranges counted in UTF-16 units. Will-show and
 * will-hide keyboard notifications carry frames that follow the status bar orientation. The
 * fixture turns each such notification into one line, so a test compares whole keyboard histories
 * as string lists. Later tests cover the automatic return key and character sets that match whole
 * code points.
 */
#include "UikitFixture.h"

using namespace uikit;

namespace {
// Logs each delegate callback into calls in call order, so a test checks the whole sequence at
// once; allowBegin and maxLength steer its answers.
struct FieldDelegate : TextFieldDelegate {
    std::vector<std::string> calls;
    size_t maxLength = 100;  // in UTF-16 units, like the product's length limits
    bool allowBegin = true;
    bool textFieldShouldBeginEditing(TextField&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
    bool shouldChangeCharactersInRange(TextField& f, TextRange r, const std::string& s) override {
        calls.push_back("change(" + std::to_string(r.location) + "," + std::to_string(r.length) + ",\"" + s + "\")");
        // Accepts a change only if current units minus replaced units plus inserted units fit.
        // With "a中😀" (4 units) and maxLength 4, "b" at (4,0) gives 5 and is refused, while
        // deleting the emoji as (2,2) gives 2.
        return utf16Length(f.text()) - r.length + utf16Length(s) <= maxLength;
    }
    bool textFieldShouldReturn(TextField& f) override {
        calls.push_back("return");
        // Resigning here is what ends editing, so a return press logs "return" and then "didEnd".
        f.resignFirstResponder();
        return true;
    }
};
}  // namespace

class TextTest : public UikitTest {
protected:
    std::shared_ptr<Window> window;
    std::vector<std::string> keyboard;
    std::vector<base::NotificationCenter::ObserverToken> tokens;
    void SetUp() override {
        UikitTest::SetUp();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        auto& nc = base::NotificationCenter::defaultCenter();
        for (auto name : {kKeyboardWillShowNotification, kKeyboardWillHideNotification}) {
            // Each line holds the notification name, elements 1 and 3 of the end frame (printed as
            // y and h) and the animation duration.
            tokens.push_back(nc.addObserver(name, [this](const base::Notification& n) {
                auto end = n.userInfo[kKeyboardFrameEndUserInfoKey];
                keyboard.push_back(n.name + " y=" + end[1].stringValue() + " h=" + end[3].stringValue() +
                                   " d=" + n.userInfo[kKeyboardAnimationDurationUserInfoKey].stringValue());
            }));
        }
    }
};

TEST_F(TextTest, TypingGoesThroughTheDelegateWithUtf16Ranges) {
    auto field = std::make_shared<TextField>(Rect{10, 10, 200, 31});
    field->setPlaceholder("请输入澜单名称");
    auto d = std::make_shared<FieldDelegate>();
    d->maxLength = 4;
    field->setDelegate(d);
    window->addSubview(field);
    EXPECT_EQ(ScreenReader::viewWithText("请输入澜单名称"), field);

    Finger::tap(field);
    EXPECT_TRUE(field->isFirstResponder());
    // The tap posts exactly one will-show; in portrait the 216-point keyboard ends at y = 480 -
    // 216 = 264.
    EXPECT_EQ(keyboard, std::vector<std::string>{"UIKeyboardWillShowNotification y=264 h=216 d=0.25"});
    Keyboard::type("a中");
    Keyboard::paste("😀");  // one character, two UTF-16 units
    Keyboard::type("b");    // refused: 5 units
    EXPECT_EQ(field->text(), "a中😀");
    Keyboard::deleteBackward();
    EXPECT_EQ(field->text(), "a中");
    // The emoji starts at 2, after "a" and "中"; the refused "b" would go at 4; one backward delete
    // removes both emoji units as (2,2).
    EXPECT_EQ(d->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "change(0,0,\"a\")",
                                                  "change(1,0,\"中\")", "change(2,0,\"😀\")", "change(4,0,\"b\")",
                                                  "change(2,2,\"\")"}));
    d->calls.clear();
    Keyboard::pressReturn();
    EXPECT_EQ(d->calls, (std::vector<std::string>{"return", "didEnd"}));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(keyboard.back(), "UIKeyboardWillHideNotification y=480 h=216 d=0.25");
    EXPECT_FALSE(Keyboard::type("x"));  // nobody to type into

    // With shouldBegin answering false, a tap leaves the field without first responder status.
    d->allowBegin = false;
    Finger::tap(field);
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TextTest, KeyboardStaysUpBetweenFieldsAndTextViewReportsChanges) {
    auto a = std::make_shared<TextField>(Rect{10, 10, 200, 31});
    auto b = std::make_shared<TextField>(Rect{10, 50, 200, 31});
    auto tv = std::make_shared<TextView>(Rect{10, 100, 300, 100});
    window->addSubview(a);
    window->addSubview(b);
    window->addSubview(tv);
    // Moving first responder straight from one field to another keeps the keyboard up, so only one
    // will-show is recorded.
    a->becomeFirstResponder();
    b->becomeFirstResponder();
    EXPECT_EQ(keyboard.size(), 1u);

    struct ViewDelegate : TextViewDelegate {
        std::vector<std::string> seen;
        int changes = 0;
        bool shouldChangeTextInRange(TextView&, TextRange, const std::string& s) override {
            seen.push_back(s);
            // Refusing the newline keeps the text at "hi"; textViewDidChange counts only accepted
            // changes.
            return s != "\n";  // the product sends on return instead of breaking the line
        }
        void textViewDidChange(TextView&) override { ++changes; }
    };
    auto vd = std::make_shared<ViewDelegate>();
    tv->setDelegate(vd);
    int notified = 0;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        kTextViewTextDidChangeNotification, [&](const base::Notification&) { ++notified; }, tv.get());
    Finger::tap(tv);
    EXPECT_TRUE(tv->isFirstResponder());
    Keyboard::type("hi\n");
    EXPECT_EQ(tv->text(), "hi");
    EXPECT_EQ(vd->seen, (std::vector<std::string>{"h", "i", "\n"}));
    // The callback and the notification each fire once per accepted character: two for "h" and
    // "i", none for the newline.
    EXPECT_EQ(vd->changes, 2);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(keyboard.size(), 1u);

    // Removing the editing view from the window ends editing and hides the keyboard.
    tv->removeFromSuperview();
    // Removal leaves no first responder and adds a will-hide as the second keyboard entry.
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
    EXPECT_EQ(keyboard.size(), 2u);
}

TEST_F(TextTest, TheKeyboardRisesFromTheBottomOfTheInterfaceInEveryOrientation) {
    struct Case {
        DeviceOrientation orientation;
        Rect hidden, shown;
    };
    // Hidden frames lie just past the interface's bottom edge and shown frames sit flush with it.
    // Portrait y goes from 480 to 264, LandscapeLeft x from 320 to 320 - 162 = 158, and the other
    // two cases mirror these from the opposite edges.
    const Case cases[] = {
        {DeviceOrientation::Portrait, {0, 480, 320, 216}, {0, 264, 320, 216}},
        {DeviceOrientation::PortraitUpsideDown, {0, -216, 320, 216}, {0, 0, 320, 216}},
        // Home button on the right: the interface's bottom is the portrait screen's left edge.
        {DeviceOrientation::LandscapeRight, {-162, 0, 162, 480}, {0, 0, 162, 480}},
        {DeviceOrientation::LandscapeLeft, {320, 0, 162, 480}, {158, 0, 162, 480}},
    };
    auto rectOf = [](const base::Value& v) {
        return Rect{v[0].doubleValue(), v[1].doubleValue(), v[2].doubleValue(), v[3].doubleValue()};
    };
    std::vector<Rect> begins, ends;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        kKeyboardWillShowNotification, [&](const base::Notification& n) {
            begins.push_back(rectOf(n.userInfo[kKeyboardFrameBeginUserInfoKey]));
            ends.push_back(rectOf(n.userInfo[kKeyboardFrameEndUserInfoKey]));
        });
    auto field = std::make_shared<TextField>(Rect{10, 10, 200, 31});
    window->addSubview(field);
    for (const auto& c : cases) {
        // The orientation is set before editing starts, so the will-show carries frames for it.
        Application::sharedApplication().setStatusBarOrientation(c.orientation);
        begins.clear();
        ends.clear();
        field->becomeFirstResponder();
        ASSERT_EQ(begins.size(), 1u);
        EXPECT_EQ(begins[0], c.hidden) << static_cast<int>(c.orientation);
        EXPECT_EQ(ends[0], c.shown) << static_cast<int>(c.orientation);
        EXPECT_EQ(Keyboard::shownFrame(), c.shown);
        // Resigning hides the keyboard, so the next case's becomeFirstResponder posts a fresh
        // will-show.
        field->resignFirstResponder();
    }
}

TEST_F(TextTest, TheReturnKeyWaitsForTextWhenTheInputAsksForIt) {
    auto tv = std::make_shared<TextView>(Rect{10, 100, 300, 100});
    std::vector<std::string> seen;
    struct ViewDelegate : TextViewDelegate {
        std::vector<std::string>* seen;
        bool shouldChangeTextInRange(TextView&, TextRange, const std::string& s) override {
            seen->push_back(s);
            return true;
        }
    };
    auto vd = std::make_shared<ViewDelegate>();
    // seen points to the test's local vector, which outlives every use of the delegate here.
    vd->seen = &seen;
    tv->setDelegate(vd);
    tv->setEnablesReturnKeyAutomatically(true);
    window->addSubview(tv);
    tv->becomeFirstResponder();
    // With the automatic return key on and the text empty, the key reads disabled and pressing it
    // returns false.
    EXPECT_FALSE(Keyboard::returnKeyEnabled());
    EXPECT_FALSE(Keyboard::pressReturn());
    EXPECT_TRUE(Keyboard::type("\n"));  // the key is there, but does nothing
    EXPECT_TRUE(seen.empty());
    Keyboard::type("a\n");
    // Once "a" is in, the key is enabled and the newline that follows reaches the delegate;
    // pressReturn then offers a third string.
    EXPECT_TRUE(Keyboard::returnKeyEnabled());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "\n"}));
    EXPECT_TRUE(Keyboard::pressReturn());
    EXPECT_EQ(seen.size(), 3u);

    // A field without the trait takes the return key while empty.
    auto field = std::make_shared<TextField>(Rect{10, 10, 200, 31});
    window->addSubview(field);
    field->becomeFirstResponder();
    EXPECT_TRUE(Keyboard::pressReturn());
}

TEST_F(TextTest, CharacterSetsTestWholeCharacters) {
    // The emoji enters the set as one code point, so its lone surrogate half is no member.
    auto allowed = CharacterSet::characterSetWithCharactersInString("ab中😀");
    auto refused = allowed.invertedSet();
    EXPECT_TRUE(allowed.characterIsMember(U'中'));
    EXPECT_TRUE(allowed.characterIsMember(U'😀'));
    EXPECT_FALSE(allowed.characterIsMember(0xD83D));  // half of the emoji is no character of the set
    EXPECT_FALSE(refused.intersectsText("ba中😀"));
    EXPECT_TRUE(refused.intersectsText("abc"));
    // A different emoji is outside the set, so the inverted set meets it; empty text holds no
    // character and meets nothing.
    EXPECT_TRUE(refused.intersectsText("😁"));
    EXPECT_TRUE(refused.intersectsText("e\u0301"));
    EXPECT_FALSE(refused.intersectsText(""));
    EXPECT_TRUE(refused.invertedSet().characterIsMember(U'a'));
}
