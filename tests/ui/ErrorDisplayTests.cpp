// The standard error display and the toast.

#include <cmath>
#include <vector>

#include "WidgetFixture.h"
#include "ui/AlertErrorObj.h"
#include "ui/CueAlertView.h"
#include "ui/KRMUIAlertView.h"

// Checks AlertErrorObj's error display and the KRMUIAlertView toast and dialog on the WidgetTest
// clock. alertErrorInfo chooses its form by text. Missing or empty text shows a fallback message
// as a toast. Thirteen characters, Chinese or ASCII, still toast. Fourteen Chinese characters open
// a CueAlertView with the error title and one green button. Toasts are found through AlertView's
// visible list and their parts by tags 1001 to 1005, and they close themselves after a delay.
// Alert panels are found as subviews of the shared CueBackground.
class ErrorDisplayTest : public WidgetTest {};

TEST_F(ErrorDisplayTest, ShortTextsToastLongTextsAlert) {
    struct Case {
        std::optional<std::string> text;
        bool toast;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {std::nullopt, true, "未知错误"},
        {std::string(""), true, "未知错误"},
        {std::string("一二三四五六七八九十一二三"), true, "一二三四五六七八九十一二三"},
        {std::string("abcdefghijklm"), true, "abcdefghijklm"},
        {std::string("一二三四五六七八九十一二三四"), false, "错误|一二三四五六七八九十一二三四"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        AlertErrorObj::alertErrorInfo(c.text);
        advance(1.0);
        EXPECT_EQ(screen(), c.shown);
        if (c.toast) {
            // The error form of the toast.
            auto alerts = uikit::AlertView::visibleAlerts();
            ASSERT_EQ(alerts.size(), 1u);
            auto toast = std::dynamic_pointer_cast<KRMUIAlertView>(alerts.back());
            ASSERT_TRUE(toast);
            EXPECT_EQ(toast->type(), 1);
            auto back = std::dynamic_pointer_cast<uikit::ImageView>(toast->viewWithTag(1001));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->image()->name(), "AlertErrorBackground");
            advance(0.99);  // the error toast closes itself 2.0 s after its layout
            EXPECT_EQ(screen(), c.shown);
            advance(0.02);
            EXPECT_EQ(screen(), "");
        } else {
            // The alert form puts a single panel on the dimming window, with a green button at tag
            // 1 and nothing at tag 2. Tapping the button clears the screen.
            ASSERT_EQ(CueBackground::sharedInstance()->subviews().size(), 1u);
            auto panel = CueBackground::sharedInstance()->subviews().back();
            auto green = std::dynamic_pointer_cast<uikit::Button>(panel->viewWithTag(1));
            ASSERT_TRUE(green);
            EXPECT_FALSE(panel->viewWithTag(2));
            EXPECT_EQ(green->backgroundImageForState(uikit::ControlState::Normal)->name(), "Alert_Sure_Green");
            uikit::Finger::tap(green);
            advance(1.0);
            EXPECT_EQ(screen(), "");
        }
    }
}

TEST_F(ErrorDisplayTest, TipToastPlacementAndDefaultTiming) {
    auto toast = std::make_shared<KRMUIAlertView>();
    toast->setType(0);
    toast->setTitle("订阅成功");
    toast->setTitleX(130);
    toast->show();
    settle();
    settle();  // more layout passes build nothing more
    // The background is at tag 1001, the icon at 1002, and the title label at 1003, centred on the
    // titleX of 130.
    EXPECT_EQ(toast->viewWithTag(1001)->frame(), (uikit::Rect{30, 10, 235, 39}));
    EXPECT_EQ(toast->viewWithTag(1002)->frame(), (uikit::Rect{232, 15, 27, 27}));
    EXPECT_EQ(toast->viewWithTag(1003)->center().x, 130);
    int labels = 0;
    for (auto& v : toast->subviews()) labels += v->tag() == 1003;
    EXPECT_EQ(labels, 1);
    std::weak_ptr<KRMUIAlertView> weak = toast;
    // Dropping the test's pointer does not close the toast early.
    toast.reset();
    advance(0.79);
    EXPECT_EQ(screen(), "订阅成功");
    advance(0.02);  // 0.8 s by default
    EXPECT_EQ(screen(), "");
}

// A toast that was key when an alert came has closed by the time the alert
// goes: the application's window, not the closed toast, is key again.
TEST_F(ErrorDisplayTest, ClosingAnAlertOverAClosedToastGivesTheKeyBackToAShownWindow) {
    // Both calls come at once: the short text toasts and the long one alerts. After 2.5 s only the
    // alert remains.
    AlertErrorObj::alertErrorInfo(std::string("短错误"));
    AlertErrorObj::alertErrorInfo(std::string("一二三四五六七八九十一二三四"));
    advance(2.5);  // the toast has closed
    auto panel = CueBackground::sharedInstance()->subviews().back();
    uikit::Finger::tap(std::dynamic_pointer_cast<uikit::Button>(panel->viewWithTag(1)));
    advance(1.0);
    EXPECT_EQ(screen(), "");
    auto key = uikit::Window::keyWindow();
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->isVisible());
    EXPECT_EQ(key, window);
}


namespace {
struct DialogLog : KRMUIAlertViewDelegate {
    std::vector<std::string> calls;
    // Records the button index and the input text as one string per call.
    void alertViewClickedButtonAtIndex(KRMUIAlertView&, int index, const std::string& input) override {
        calls.push_back(std::to_string(index) + " " + input);
    }
};
}  // namespace

TEST_F(ErrorDisplayTest, DialogFormReportsTheButtonAndTheInput) {
    auto dialog = std::make_shared<KRMUIAlertView>();
    auto log = std::make_shared<DialogLog>();
    dialog->setType(2);
    dialog->setTitle("新建澜单");
    dialog->setOriginalInputText("我的澜单");
    dialog->setAlertViewDelegate(log);
    dialog->show();
    advance(0.5);
    EXPECT_FALSE(dialog->viewWithTag(1005)->isFirstResponder());
    advance(0.4);  // the input line takes the keyboard 0.8 s after show
    EXPECT_TRUE(dialog->viewWithTag(1005)->isFirstResponder());
    // Typed text is appended to the preset input, and the OK button reports index 1 with the whole
    // text.
    uikit::Keyboard::type("2");
    uikit::Finger::tap(dialog->okButton());
    EXPECT_EQ(log->calls, (std::vector<std::string>{"1 我的澜单2"}));
}
