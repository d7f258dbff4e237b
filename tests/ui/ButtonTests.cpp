// The product's button (bar button, countdown with background credit) and the custom tab bar.

#include <vector>

#include "WidgetFixture.h"
#include "core/ShareConfig.h"
#include "ui/KRMUIButton.h"
#include "ui/RimCustomTabBar.h"
#include "uikit/Application.h"

namespace {

// Records the delegate's calls in order, so a test can check that begin and end each come once.
struct CountdownLog : KRMUIButtonDelegate {
    std::vector<std::string> events;
    void countdownBeginning() override { events.push_back("begin"); }
    void countdownEnding() override { events.push_back("end"); }
};

// True while the key is in the shared countDownArray, which the tests treat as the sign that a
// countdown is running.
bool listed(const std::string& key) {
    for (auto& v : ShareConfig::getInstance().countDownArray.items())
        if (v.stringValue() == key) return true;
    return false;
}

}  // namespace

class CountdownTest : public WidgetTest {
protected:
    // The button writes its countdown tables into the shared ShareConfig. Resetting it keeps
    // entries from an earlier test out of this one.
    void SetUp() override {
        WidgetTest::SetUp();
        ShareConfig::resetForTests();
    }
    // Key "resend" is what listed() and the tables are checked by. The normal and countdown images
    // are later compared by name to see which one is shown.
    std::shared_ptr<KRMUIButton> makeButton(int seconds) {
        auto b = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
        b->setFrame({20, 100, 280, 50});
        b->setImage(uikit::Image::named("Order_GetValidateNum"), uikit::ControlState::Normal);
        b->setCountdownKey("resend");
        b->setCountdownImage(uikit::Image::named("Order_ReGetValidateNum"));
        b->setCountdownImageSel(uikit::Image::named("Order_ReGetValidateNum_Sel"));
        b->setCountdownNum(seconds);
        b->setDelegate(log);
        root->addSubview(b);
        return b;
    }
    // The countdown text is the label tagged 1000. This gives "" when that label is absent or
    // empty, as after the end.
    static std::string label(const std::shared_ptr<KRMUIButton>& b) {
        auto l = std::dynamic_pointer_cast<uikit::Label>(b->viewWithTag(1000));
        return l ? l->text() : "";
    }
    std::shared_ptr<CountdownLog> log = std::make_shared<CountdownLog>();
};

TEST_F(CountdownTest, SixtySecondsShowFiftyNineAtOnceAndEnableAfterFiftyNine) {
    auto b = makeButton(60);
    b->countdownBegin();
    // At sixty seconds the label shows 59 at once. Each tick takes one more, so it reads 58 after
    // one second and 1 after fifty-eight.
    EXPECT_EQ(label(b), "(59)");
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->imageForState(uikit::ControlState::Normal)->name(), "Order_ReGetValidateNum");
    EXPECT_TRUE(listed("resend"));
    EXPECT_EQ(log->events, (std::vector<std::string>{"begin"}));

    b->countdownBegin();  // while counting: nothing, the saved image stays the normal one
    advance(1);
    EXPECT_EQ(label(b), "(58)");
    advance(57);
    EXPECT_EQ(label(b), "(1)");
    EXPECT_FALSE(b->isEnabled());
    advance(1);
    // Fifty-nine seconds after the start the button is enabled, its label is cleared and the
    // normal image is back.
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(label(b), "");
    EXPECT_EQ(b->imageForState(uikit::ControlState::Normal)->name(), "Order_GetValidateNum");
    EXPECT_FALSE(listed("resend"));
    EXPECT_EQ(log->events, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(CountdownTest, BackgroundTimeIsCreditedAtTheNextTick) {
    auto& board = ShareConfig::getInstance();
    auto& app = uikit::Application::sharedApplication();
    auto b = makeButton(60);
    b->countdownBegin();
    advance(10);
    // Ten ticks from 59 leave 49.
    EXPECT_EQ(label(b), "(49)");
    // Twenty seconds away: no tick runs there, the first one back catches up.
    app.enterBackground();
    advance(20);
    EXPECT_EQ(label(b), "(49)");
    board.countTimeInBack.set("resend", 20);  // what the delegate leaves on return to the foreground
    app.enterForeground();
    advance(1);
    // The first tick after return takes the 20 seconds away plus its own second: 49 - 20 - 1 = 28.
    // The entry in countTimeInBack is used up.
    EXPECT_EQ(label(b), "(28)");
    EXPECT_FALSE(board.countTimeInBack.has("resend"));

    app.enterBackground();
    // 500 seconds is more than the 28 left, so the first tick back ends the count instead of going
    // below zero.
    advance(500);  // more than is left: the next tick ends it
    board.countTimeInBack.set("resend", 500);
    app.enterForeground();
    advance(1);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(listed("resend"));
}

TEST_F(CountdownTest, EndClearsAllFourTablesAndShortCountsEndAtTheFirstTick) {
    auto& board = ShareConfig::getInstance();
    auto b = makeButton(1);
    b->countdownBegin();
    // A one-second countdown shows (0) at once and ends at the first tick.
    EXPECT_EQ(label(b), "(0)");
    // Entries are planted in countTime and countTimeNumber so the end can be seen to clear them
    // along with countTimeInBack and countDownArray.
    board.countTime.set("resend", 1);
    board.countTimeNumber.set("resend", 30);
    advance(1);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(board.countTime.has("resend"));
    EXPECT_FALSE(board.countTimeNumber.has("resend"));
    EXPECT_FALSE(board.countTimeInBack.has("resend"));
    EXPECT_EQ(board.countDownArray.size(), 0u);
}

TEST_F(CountdownTest, ARunningCountdownOutlivesItsScreenAndLeavesTheBoard) {
    auto b = makeButton(5);
    b->countdownBegin();
    std::weak_ptr<KRMUIButton> weak = b;
    b->removeFromSuperview();
    b.reset();
    advance(2);
    // Removed from its view and released by the test, the button is still alive two seconds in
    // while its count runs.
    EXPECT_FALSE(weak.expired());
    EXPECT_TRUE(listed("resend"));
    advance(3);
    EXPECT_FALSE(listed("resend"));
    advance(1);
    // It leaves the board at five seconds and is freed by the next second.
    EXPECT_TRUE(weak.expired());
}

TEST_F(WidgetTest, BarButtonWidthFollowsImageOrTitle) {
    const double imageW = imageWidth("return");
    ASSERT_GT(imageW, 0);
    auto shortOne = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
    int taps = 0;
    shortOne->configureForBackButtonWithTitle("", [&](uikit::Button&) { ++taps; }, uikit::Image::named("return"),
                                              uikit::Image::named("return_Sel"));
    // With an empty title the button is as wide as its image but at least 20, and 30 high.
    EXPECT_EQ(shortOne->frame(), (uikit::Rect{0, 0, std::max(imageW, 20.0), 30}));
    EXPECT_EQ(shortOne->imageForState(uikit::ControlState::Highlighted)->name(), "return_Sel");
    root->addSubview(shortOne);
    uikit::Finger::tap(shortOne);
    EXPECT_EQ(taps, 1);

    auto longOne = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
    const std::string title = "a long bar button title";
    longOne->configureForBackButtonWithTitle(title, nullptr, uikit::Image::named("return"),
                                             uikit::Image::named("return_Sel"));
    const double titleW = uikit::Font::systemFont(12).widthOf(title);
    // With a title, the width is the title's width in 12-point system font plus 20, and the title
    // label sits at (12, 6).
    EXPECT_EQ(longOne->frame().width(), titleW + 20);
    std::shared_ptr<uikit::Label> label;
    for (auto& v : longOne->subviews())
        if (auto l = std::dynamic_pointer_cast<uikit::Label>(v); l && l->text() == title) label = l;
    ASSERT_TRUE(label);
    EXPECT_EQ(label->frame().origin, (uikit::Point{12, 6}));
}

namespace {
// Records the index selected before the change and the title of the tab asked for. It answers
// false, yet the custom bar selects the tab anyway.
struct TabDelegate : uikit::TabBarControllerDelegate {
    std::vector<std::string> calls;
    bool shouldSelectViewController(uikit::TabBarController& tbc, const uikit::ViewControllerPtr& vc) override {
        calls.push_back("should " + std::to_string(tbc.selectedIndex()) + "->" + vc->title());
        return false;  // the custom bar selects whatever the answer
    }
};
}  // namespace

TEST_F(WidgetTest, CustomTabBarSelectsAndAsksTheDelegateFirst) {
    auto bar = std::make_shared<RimCustomTabBar>();
    std::vector<uikit::ViewControllerPtr> tabs;
    for (const char* t : {"首页", "MV", "Q榜", "澜单", "更多"}) {
        auto vc = std::make_shared<uikit::ViewController>();
        vc->setTitle(t);
        tabs.push_back(vc);
    }
    bar->setViewControllers(tabs);
    auto delegate = std::make_shared<TabDelegate>();
    bar->setDelegate(delegate);
    root->removeFromSuperview();
    window->setRootViewController(bar);
    settle();

    ASSERT_TRUE(bar->btn1() && bar->btn5());
    // Five buttons 64 wide along the bottom: the fourth starts at x = 3 x 64 = 192, and at y = 480
    // - 58 = 422 on the 480-high window.
    EXPECT_EQ(bar->btn4()->frame(), (uikit::Rect{192, 422, 64, 58}));
    EXPECT_TRUE(bar->btn1()->isSelected());

    bar->selectTab(3);
    // The delegate is asked once, before the change, while index 0 is still selected.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should 0->澜单"}));
    EXPECT_EQ(bar->selectedIndex(), 3u);
    EXPECT_EQ(bar->currentIndex(), 3);
    std::vector<bool> selected;
    for (auto& b : {bar->btn1(), bar->btn2(), bar->btn3(), bar->btn4(), bar->btn5()}) selected.push_back(b->isSelected());
    EXPECT_EQ(selected, (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(bar->btn4()->currentBackgroundImage()->name(), "Bottom_MVList_Sel");

    // Tapping the selected tab still asks the delegate, this time from index 3.
    uikit::Finger::tap(bar->btn4());  // the selected tab again: the delegate hears, the tab stays
    EXPECT_EQ(delegate->calls.back(), "should 3->澜单");
    EXPECT_EQ(bar->selectedIndex(), 3u);

    // Hiding and showing the bar toggles the tab bar view itself.
    bar->hideNewTabBar();
    EXPECT_TRUE(bar->isHidden());
    bar->showNewTabBar();
    EXPECT_FALSE(bar->isHidden());
}
