// The modal panel over a window: its frames, the shown and closed reports on
// the clock, the touches it keeps from what lies behind, and its close button.

#include "UikitFixture.h"

#include <string>
#include <vector>

using namespace uikit;

namespace {

// The delegate calls are recorded as strings, in order, so a test can compare the whole sequence
// of shown and closed reports.
struct Recorder : ModalPanelDelegate {
    std::vector<std::string> heard;
    void didShowModalPanel(ModalPanel&) override { heard.push_back("shown"); }
    void didCloseModalPanel(ModalPanel&) override { heard.push_back("closed"); }
};

// A panel that places its rectangle and content itself, as the product's panels do.
struct CentredPanel : ModalPanel {
    using ModalPanel::ModalPanel;
    // Both overrides return the same rectangle. The test expects these frames to be used as they
    // are, with no margins applied to them.
    Rect roundedRectFrame() const override { return {60, 100, 200, 150}; }
    Rect contentViewFrame() const override { return {60, 100, 200, 150}; }
};

class ModalPanelTest : public UikitTest {
protected:
    // The button behind covers the whole 320 by 480 window and counts its taps, so any touch that
    // gets past the panel shows up in behindTaps.
    void SetUp() override {
        UikitTest::SetUp();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        behind = Button::buttonWithType(ButtonType::Custom);
        behind->setFrame({0, 0, 320, 480});
        behind->addAction([this](Control&) { ++behindTaps; }, ControlEvent::TouchUpInside);
        window->addSubview(behind);
        recorder = std::make_shared<Recorder>();
    }
    template <class Panel = ModalPanel>
    std::shared_ptr<Panel> showPanel() {
        // The panel spans the window's bounds. Its delegate is set before show() so the recorder
        // hears the shown report.
        auto panel = std::make_shared<Panel>(window->bounds());
        panel->setDelegate(recorder);
        window->addSubview(panel);
        panel->show();
        return panel;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Button> behind;
    int behindTaps = 0;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(ModalPanelTest, ShowsAndClosesOnTheClockAndKeepsTouchesFromWhatLiesBehind) {
    auto panel = showPanel();
    EXPECT_TRUE(recorder->heard.empty()) << "shown only once it has appeared";
    EXPECT_FALSE(panel->isShown());
    // The shown report arrives only once the show animation's time has passed on the test clock.
    advance(ModalPanel::kShowDuration);
    EXPECT_EQ(recorder->heard, std::vector<std::string>{"shown"});
    EXPECT_TRUE(panel->isShown());

    // Taps near the top-right corner, the centre and the bottom-left corner show that the panel
    // takes touches over the whole window.
    for (Point p : {Point{315, 5}, Point{160, 240}, Point{5, 475}}) Finger::tap(p);
    EXPECT_EQ(behindTaps, 0) << "the dimmed window takes no touch";

    panel->hide();
    // The second hide is a repeat; the expectation below requires it to add no second close
    // report.
    panel->hide();
    EXPECT_FALSE(panel->isShown());
    advance(ModalPanel::kHideDuration);
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"shown", "closed"})) << "one close for two hides";
    // After closing, the panel has left the window, so the next tap reaches the button behind.
    EXPECT_FALSE(panel->superview());
    Finger::tap(Point{160, 240});
    EXPECT_EQ(behindTaps, 1);
}

TEST_F(ModalPanelTest, AHideDuringTheShowReportsOnlyTheClose) {
    auto panel = showPanel();
    advance(ModalPanel::kShowDuration / 2);
    // A hide halfway through the show cancels the shown report: the recorder hears only "closed".
    panel->hide();
    advance(1);
    EXPECT_EQ(recorder->heard, std::vector<std::string>{"closed"});
    EXPECT_FALSE(panel->superview());
}

TEST_F(ModalPanelTest, FramesComeFromTheTwoAnswersAndTheCloseButtonHides) {
    auto plain = showPanel();
    plain->setOuterMargin(30);
    plain->setInnerMargin(5);
    plain->setBorderWidth(2);
    plain->layoutIfNeeded();
    // The window is 320 by 480. An outer margin of 30 gives {30, 30, 320-60, 480-60} = {30, 30,
    // 260, 420}.
    EXPECT_EQ(plain->roundedRect()->frame(), (Rect{30, 30, 260, 420}));
    // The content is inset by the inner margin plus the border width, 5+2 = 7, giving {37, 37,
    // 260-14, 420-14}.
    EXPECT_EQ(plain->contentView()->frame(), (Rect{37, 37, 246, 406}));
    EXPECT_EQ(plain->roundedRect()->layer().borderWidth, 2);
    // One second lets the show finish, so the shown report comes before the close.
    advance(1);
    ASSERT_TRUE(Finger::tap(Point{30, 30})) << "the close button sits on the rectangle's corner";
    advance(1);
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"shown", "closed"}));

    recorder->heard.clear();
    auto centred = showPanel<CentredPanel>();
    // Hiding the close button means the tap on the rectangle's corner at (60, 100) must leave the
    // panel shown.
    centred->setCloseButtonHidden(true);
    centred->layoutIfNeeded();
    EXPECT_EQ(centred->roundedRect()->frame(), (Rect{60, 100, 200, 150}));
    EXPECT_EQ(centred->contentView()->frame(), (Rect{60, 100, 200, 150}));
    advance(1);
    Finger::tap(Point{60, 100});
    advance(1);
    EXPECT_EQ(recorder->heard, std::vector<std::string>{"shown"}) << "a hidden close button closes nothing";
    EXPECT_TRUE(centred->isShown());
}

}  // namespace
