// The player's overlay as a finger and the player see it: taps on the picture,
// the bars fading in and out, and the 澜单 strip folding under the lower bar.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Device.h"
#include "playback/KRMPlayMvView.h"
#include "playback/KRMPlayVideoListView.h"
#include "playback/PlayMvListCell.h"
#include "support/Harness.h"
#include "ui/PublicTool.h"
#include "uikit/Application.h"
#include "uikit/Finger.h"
#include "uikit/ScreenReader.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"

namespace {

// What reached the player: the taps the overlay reported, in order.
struct Taps {
    std::vector<std::string> seen;
    void single(KRMPlayMvView&) { seen.push_back("single"); }
    void twice(KRMPlayMvView&) { seen.push_back("double"); }
};

// The overlay's superview, where a touch the overlay passes on arrives.
class Behind : public uikit::View {
public:
    using uikit::View::View;
    int ended = 0;
    void touchesEnded(const uikit::Touch&) override { ++ended; }
};

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::Screen::mainScreen().setTall(false);
        window = std::make_shared<uikit::Window>(uikit::Rect{0, 0, 480, 320});
        window->makeKeyAndVisible();
        behind = std::make_shared<Behind>(uikit::Rect{0, 0, 480, 320});
        window->addSubview(behind);
    }
    void TearDown() override {
        window->setHidden(true);
        uikit::Screen::mainScreen().setTall(false);
    }

    template <class T>
    std::shared_ptr<T> load() {
        T::registerNibs();
        auto overlay = PublicTool::cellForNibName<T>(uikit::Screen::mainScreen().isTall() ? T::kTallNibName : T::kNibName);
        behind->addSubview(overlay);
        return overlay;
    }
    void listen(KRMPlayMvView& overlay) {
        overlay.setCallbackOnViewSingleTap(taps, &Taps::single);
        overlay.setCallbackOnViewDoubleTap(taps, &Taps::twice);
    }
    bool barsVisible(const KRMPlayMvView& o) const { return !o.headView->isHidden() && !o.floorView->isHidden(); }

    krmtest::Harness harness{krmtest::HarnessOptions::withoutService()};
    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<Behind> behind;
    std::shared_ptr<Taps> taps = std::make_shared<Taps>();
};

TEST_F(OverlayTest, TapsInsideTheShownBarsAreNotTapsOnThePicture) {
    auto mv = load<KRMPlayMvView>();
    listen(*mv);
    struct Case {
        const char* where;
        uikit::Point at;
        bool shown;
        bool counts;
    };
    const std::vector<Case> cases = {
        {"picture", {240, 150}, true, true},
        {"upper bar", {240, 20}, true, false},
        {"lower bar", {150, 300}, true, false},
        {"upper bar, hidden", {240, 20}, false, true},
        {"lower bar, hidden", {150, 300}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        taps->seen.clear();
        if (c.shown) mv->showView(false);
        else mv->hidenView(false);
        uikit::Finger::tap(c.at);
        harness.advance(0.24);
        EXPECT_TRUE(taps->seen.empty());  // a single tap waits 0.25 s for a second one
        harness.advance(0.02);
        EXPECT_EQ(taps->seen, c.counts ? std::vector<std::string>{"single"} : std::vector<std::string>{});
    }
}

TEST_F(OverlayTest, TheStripItsBackgroundAndTheListButtonWidenTheDeadZone) {
    auto list = load<KRMPlayVideoListView>();
    listen(*list);
    // Shown strip: the button at y 112, the strip from 141, the bar's background from 228.
    const std::vector<std::pair<const char*, uikit::Point>> dead = {
        {"list button", {400, 125}}, {"strip", {100, 180}}, {"bar background", {120, 300}}, {"upper bar", {240, 20}}};
    // The touch as it ends on the overlay (the strip's own table would keep a finger's).
    auto endTouchAt = [&](uikit::Point at) {
        uikit::Touch t;
        t.phase = uikit::TouchPhase::Ended;
        t.locationInWindow = t.previousLocationInWindow = at;
        t.window = window;
        t.view = list;
        list->touchesEnded(t);
    };
    for (const auto& [where, at] : dead) {
        SCOPED_TRACE(where);
        taps->seen.clear();
        list->showView(false);
        endTouchAt(at);
        harness.advance(0.3);
        EXPECT_TRUE(taps->seen.empty());
        list->hidenView(false);
        endTouchAt(at);
        harness.advance(0.3);
        EXPECT_EQ(taps->seen, std::vector<std::string>{"single"});
    }
    // The clear part of the lower bar above the strip is picture.
    taps->seen.clear();
    list->showView(false);
    uikit::Finger::tap({240, 100});
    harness.advance(0.3);
    EXPECT_EQ(taps->seen, std::vector<std::string>{"single"});
}

TEST_F(OverlayTest, TapCountsDecideTheAction) {
    auto mv = load<KRMPlayMvView>();
    listen(*mv);
    mv->hidenView(false);
    const uikit::Point picture{240, 150};
    // A double tap: the second 0.1 s after the first; only the double action, 0.25 s after it.
    uikit::Finger::tap(picture, 1);
    harness.advance(0.1);
    uikit::Finger::tap(picture, 2);
    harness.advance(0.24);
    EXPECT_TRUE(taps->seen.empty());
    harness.advance(0.02);
    EXPECT_EQ(taps->seen, std::vector<std::string>{"double"});
    harness.advance(1);
    EXPECT_EQ(taps->seen, std::vector<std::string>{"double"});
    // The third tap of a triple does nothing of its own.
    taps->seen.clear();
    uikit::Finger::tap(picture, 3);
    harness.advance(1);
    EXPECT_TRUE(taps->seen.empty());
    // A new callback replaces the old; a gone target is not called.
    auto other = std::make_shared<Taps>();
    mv->setCallbackOnViewSingleTap(other, &Taps::twice);
    uikit::Finger::tap(picture);
    harness.advance(0.3);
    EXPECT_EQ(other->seen, std::vector<std::string>{"double"});
    EXPECT_TRUE(taps->seen.empty());
    other.reset();
    uikit::Finger::tap(picture);
    harness.advance(0.3);
    EXPECT_TRUE(taps->seen.empty());
}

TEST_F(OverlayTest, WithoutCallbacksATouchReachesTheViewBehind) {
    auto mv = load<KRMPlayMvView>();
    mv->hidenView(false);
    uikit::Finger::tap({240, 150});
    EXPECT_EQ(behind->ended, 1);
    listen(*mv);
    uikit::Finger::tap({240, 150});
    EXPECT_EQ(behind->ended, 1);
}

TEST_F(OverlayTest, BarsFadeWithTheStatusBarAndEndInTheStateAskedLast) {
    auto mv = load<KRMPlayMvView>();
    auto& app = uikit::Application::sharedApplication();
    ASSERT_TRUE(barsVisible(*mv));
    // Shown already: nothing changes, not even the status bar.
    app.setStatusBarHidden(true);
    mv->showView(true);
    EXPECT_TRUE(app.statusBarHidden());
    app.setStatusBarHidden(false);

    mv->hidenView(true);
    EXPECT_FALSE(mv->isShow());
    EXPECT_TRUE(app.statusBarHidden());
    harness.advance(0.11);
    EXPECT_TRUE(mv->headView->isHidden() && mv->floorView->isHidden());
    app.setStatusBarHidden(false);
    mv->hidenView(true);  // hidden already
    EXPECT_FALSE(app.statusBarHidden());
    app.setStatusBarHidden(true);

    // Shown only once the 0.25 s fade has finished.
    mv->showView(true);
    EXPECT_TRUE(mv->isShow());
    EXPECT_FALSE(app.statusBarHidden());
    harness.advance(0.24);
    EXPECT_FALSE(barsVisible(*mv));
    harness.advance(0.02);
    EXPECT_TRUE(barsVisible(*mv));

    // A show during a running hide ends shown; a hide during a running show ends hidden.
    mv->hidenView(true);
    harness.advance(0.05);
    mv->showView(true);
    EXPECT_TRUE(mv->isShow());
    harness.advance(0.5);
    EXPECT_TRUE(barsVisible(*mv));
    EXPECT_EQ(mv->headView->alpha(), 1);

    mv->hidenView(false);
    mv->showView(true);
    harness.advance(0.1);
    mv->hidenView(true);
    EXPECT_FALSE(mv->isShow());
    EXPECT_TRUE(app.statusBarHidden());
    harness.advance(0.5);
    EXPECT_TRUE(mv->headView->isHidden() && mv->floorView->isHidden());
    EXPECT_EQ(mv->floorView->alpha(), 0);
}

TEST_F(OverlayTest, TheBufferingIndicatorCoversTheViewAndFades) {
    auto mv = load<KRMPlayMvView>();
    const auto& hud = mv->loadingView();
    EXPECT_EQ(hud->frame(), (uikit::Rect{0, 100, 480, 80}));  // the landscape width with the status bar's 20
    EXPECT_FALSE(mv->isLoadingViewShown());
    mv->showLoadingView();
    EXPECT_TRUE(mv->isLoadingViewShown());
    EXPECT_NE(uikit::ScreenReader::screenTextJoined().find("缓冲中"), std::string::npos);
    mv->hideLoadingView();
    harness.advance(1);
    EXPECT_FALSE(mv->isLoadingViewShown());
    EXPECT_EQ(uikit::ScreenReader::screenTextJoined().find("缓冲中"), std::string::npos);
}

// The strip's frames: the table, its background and the list button, with the alpha.
struct StripState {
    uikit::Rect table, background, button;
    double tableAlpha, backgroundAlpha;
    int btnState;
    bool operator==(const StripState&) const = default;
};

StripState stripOf(const KRMPlayVideoListView& v) {
    return {v.columTableView->frame(), v.listBackImageView->frame(), v.videoListBtn->frame(),
            v.columTableView->alpha(), v.listBackImageView->alpha(), v.videoListBtn->btnState()};
}

TEST_F(OverlayTest, TheStripFoldsAndUnfoldsAcrossTheScreen) {
    struct Case {
        bool tall;
        double w;  // the application frame's height: the landscape width less the status bar
        double airplayX;
    };
    for (const Case c : {Case{false, 460, 302}, Case{true, 548, 370}}) {
        SCOPED_TRACE(c.tall ? "640 x 1136" : "640 x 960");
        uikit::Screen::mainScreen().setTall(c.tall);
        auto list = load<KRMPlayVideoListView>();
        // As laid out: the strip shown across the width with the status bar's 20.
        const double h = c.w + 20;
        EXPECT_EQ(stripOf(*list), (StripState{{4, 51, h - 8, 98}, {0, 46, h, 128}, {h - 112, 22, 76, 32}, 1, 1, 0}));
        EXPECT_EQ(list->airplayView->frame(), (uikit::Rect{c.airplayX, 185, 40, 40}));
        EXPECT_EQ(list->timerProgress->frame(), (uikit::Rect{c.tall ? 47.0 : 37.0, 155, c.tall ? 300.0 : 220.0, 30}));
        const std::vector<uikit::View*> floorOrder{list->floorView->subviews()[0].get(),
                                                   list->floorView->subviews()[1].get(),
                                                   list->floorView->subviews()[2].get()};
        EXPECT_EQ(floorOrder, (std::vector<uikit::View*>{list->videoListBtn.get(), list->listBackImageView.get(),
                                                         list->columTableView.get()}));

        const StripState folded40{{4, 138, c.w - 8, 98}, {0, 138, c.w, 128}, {c.w - 112, 114, 76, 40}, 0, 0, 1};
        const StripState folded{{4, 138, c.w - 8, 98}, {0, 138, c.w, 128}, {c.w - 112, 114, 76, 32}, 0, 0, 1};
        const StripState shown{{4, 51, c.w - 8, 98}, {0, 46, c.w, 128}, {c.w - 112, 22, 76, 32}, 1, 1, 0};
        list->flodListBtn();
        EXPECT_EQ(stripOf(*list), folded40);
        list->flodListBtnAnimation();  // folded already: nothing
        harness.advance(0.5);
        EXPECT_EQ(stripOf(*list), folded40);

        const auto arrow = list->videoListBtn->arrowImageView->transform();
        list->rotateListBtn();
        harness.advance(0.3);
        EXPECT_EQ(stripOf(*list), shown);
        EXPECT_NEAR(list->videoListBtn->arrowImageView->transform().a, -arrow.a, 1e-9);
        list->rotateListBtn();
        harness.advance(0.3);
        EXPECT_EQ(stripOf(*list), folded);
        list->rotateListBtn();
        harness.advance(0.3);
        list->flodListBtnAnimation();
        harness.advance(0.3);
        EXPECT_EQ(stripOf(*list), folded);
        const auto back = list->videoListBtn->arrowImageView->transform();
        EXPECT_NEAR(back.a, arrow.a, 1e-9);
        EXPECT_NEAR(back.b, arrow.b, 1e-9);
        // A state other than shown or folded turns nothing.
        list->videoListBtn->setBtnState(2);
        list->rotateListBtn();
        harness.advance(0.3);
        EXPECT_EQ(list->videoListBtn->frame(), folded.button);
        EXPECT_EQ(list->videoListBtn->btnState(), 2);
        list->removeFromSuperview();
    }
}

TEST_F(OverlayTest, AStripCellMarksNothingUntilToldAndRoundsItsPictureWhenItComes) {
    for (const char* system : {"4.3", "6.1"}) {
        SCOPED_TRACE(system);
        base::Device::current().systemVersion = system;
        auto cell = PlayMvListCell::initWithFrame({0, 0, 120, 98});
        EXPECT_TRUE(cell->currentPlayImageView->isHidden());
        EXPECT_EQ(cell->currentPlayImageView->image()->name(), "Currentplayer");
        EXPECT_EQ(cell->viewWithTag(999), cell->videoImage);
        EXPECT_EQ(cell->videoImage->frame(), (uikit::Rect{8, 11, 102, 57}));
        auto& layer = cell->videoImage->imageView()->layer();
        cell->managedImageCancelled(*cell->videoImage);
        EXPECT_EQ(layer.cornerRadius, 0);
        cell->managedImageSet(*cell->videoImage);
        EXPECT_EQ(layer.cornerRadius, 2.5);
        EXPECT_TRUE(layer.masksToBounds);
        // The fade-in starts from nothing on the newer system only.
        EXPECT_EQ(cell->videoImage->imageView()->presentationAlpha(), std::string(system) == "6.1" ? 0 : 1);
    }
}

}  // namespace
