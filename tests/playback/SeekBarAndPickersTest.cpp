// The seek bar under a finger (what it draws, what its delegate and its
// value-changed targets hear) and the two pickers under a press, slide and lift.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "playback/DefinitionModeView.h"
#include "playback/KRMProgressView.h"
#include "playback/PlayModeView.h"
#include "support/Harness.h"
#include "uikit/Finger.h"
#include "uikit/View.h"
#include "uikit/Window.h"

namespace {

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<uikit::Window>(uikit::Rect{0, 0, 480, 320});
        window->makeKeyAndVisible();
    }
    void TearDown() override { window->setHidden(true); }

    krmtest::Harness harness{krmtest::HarnessOptions::withoutService()};
    std::shared_ptr<uikit::Window> window;
};

// ---------------------------------------------------------------------------
// The seek bar

// A delegate that answers what it is built to answer, and counts what it hears.
class Tracker : public TrackingDelegate {
public:
    Tracker(bool continues, bool cancels) : continues_(continues), cancels_(cancels) {}
    bool answersBeginTracking() const override { return true; }
    void beginTrackingWithTouch(const uikit::Touch&) override { ++begun; }
    bool answersContinueTracking() const override { return continues_; }
    void continueTrackingWithTouch(const uikit::Touch&) override { ++moved; }
    bool answersCancelTracking() const override { return cancels_; }
    void cancelTrackingWithEvent() override { ++cancelled; }
    int begun = 0, moved = 0, cancelled = 0;

private:
    bool continues_, cancels_;
};

// The value-changed target: the progress it read each time.
struct Seeks {
    std::vector<double> read;
    void changed(uikit::Control& c) { read.push_back(static_cast<KRMProgressView&>(c).progress()); }
};

class SeekBarTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        bar = KRMProgressView::initWithFrame({37, 17, 220, 30});
        window->addSubview(bar);
        bar->addTarget(seeks, &Seeks::changed, uikit::ControlEvent::ValueChanged);
    }
    // A point of the bar on the screen.
    static uikit::Point at(double x) { return {37 + x, 32}; }
    // The widths the bar drew last, by part: the whole track, then the cut parts with their pixel rectangles.
    std::vector<std::string> drawn() {
        uikit::View::runLayoutPass();
        std::vector<std::string> out;
        for (const auto& op : bar->drawing()) {
            if (op.kind != uikit::DrawOp::ImageOp) continue;
            std::string line = op.image->name() + " " + uikit::toString(op.rect);
            if (op.image->isCut()) line += " cut " + uikit::toString(op.image->cutRect());
            out.push_back(line);
        }
        return out;
    }

    std::shared_ptr<KRMProgressView> bar;
    std::shared_ptr<Seeks> seeks = std::make_shared<Seeks>();
};

TEST_F(SeekBarTest, FractionsAreClampedAndThePartsAreCutNotStretched) {
    struct Case {
        double given, kept;
    };
    for (const Case c : {Case{-0.5, 0}, Case{1.7, 1}, Case{0.35, 0.35}}) {
        bar->setProgress(c.given);
        bar->setBufferProgress(c.given);
        EXPECT_EQ(bar->progress(), c.kept) << c.given;
        EXPECT_EQ(bar->bufferProgress(), c.kept) << c.given;
    }
    // Only the track at 0 / 0; the thumb at the left end.
    bar->setProgress(0, 0);
    EXPECT_EQ(bar->trackImage->center(), (uikit::Point{2, 15}));
    EXPECT_EQ(drawn(), std::vector<std::string>{"maximumtrackImage (0,8.5,220,13)"});
    // The buffered part under the played one, each cut from the left at two pixels per point.
    bar->setProgress(0.35, 0.5);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"maximumtrackImage (0,8.5,220,13)",
                                                 "progressBuffer (0,8.5,110,13) cut (0,0,220,26)",
                                                 "minimumtrackImage (0,8.5,77,13) cut (0,0,154,26)"}));
    // Shown at half size, the thumb still runs along the bar's own width.
    bar->setTransform(uikit::Transform::makeScale(0.5, 0.5));
    bar->setProgress(0.5);
    EXPECT_EQ(bar->trackImage->center().x, 112);
}

TEST_F(SeekBarTest, ADragMustBeginOnTheThumb) {
    auto tracker = std::make_shared<Tracker>(true, true);
    bar->setTrackDelegate(tracker);
    // The thumb (20 wide) at 0.5 stands from 102 to 122; a drag may begin 10 points around it.
    struct Case {
        double from;
        bool moves;
    };
    for (const Case c : {Case{93, true}, Case{91, false}, Case{131, true}, Case{133, false}}) {
        SCOPED_TRACE(c.from);
        bar->setProgress(0.5);
        seeks->read.clear();
        uikit::Finger::drag(at(c.from), at(165), 0.2, 4);
        EXPECT_EQ(bar->progress(), c.moves ? 0.75 : 0.5);
        EXPECT_EQ(seeks->read, c.moves ? std::vector<double>{0.75} : std::vector<double>{});
        EXPECT_FALSE(bar->isTouch);
    }
    EXPECT_EQ(tracker->begun, 2);
    EXPECT_EQ(tracker->cancelled, 0);
}

TEST_F(SeekBarTest, DraggingPastAnEndPinsTheValueTheTargetsRead) {
    auto tracker = std::make_shared<Tracker>(true, false);
    bar->setTrackDelegate(tracker);
    bar->setProgress(0.5);
    uikit::Finger::drag(at(112), at(-80));
    EXPECT_EQ(seeks->read, std::vector<double>{0});
    uikit::Finger::drag(at(2), at(400));
    EXPECT_EQ(seeks->read, (std::vector<double>{0, 1}));
    EXPECT_EQ(bar->trackImage->center().x, 222);
    EXPECT_GT(tracker->moved, 0);
}

TEST_F(SeekBarTest, TheThumbFollowsOnlyADelegateThatAnswersTheMoves) {
    auto tracker = std::make_shared<Tracker>(false, false);
    bar->setTrackDelegate(tracker);
    bar->setProgress(0.5);
    uikit::Finger::press(at(112));
    uikit::Finger::moveTo(at(60));
    EXPECT_EQ(bar->progress(), 0.5);
    uikit::Finger::release();  // the release still seeks to where the finger lifts
    EXPECT_NEAR(bar->progress(), 60.0 / 220, 1e-12);
    EXPECT_EQ(seeks->read.size(), 1u);
}

TEST_F(SeekBarTest, ACancelledDragSeeksOnlyForADelegateThatAnswersTheCancel) {
    struct Case {
        const char* name;
        bool answers;
        double from;
        size_t seeks;
    };
    for (const Case c : {Case{"answers", true, 112, 1}, Case{"does not answer", false, 112, 0},
                         Case{"away from the thumb", true, 180, 0}}) {
        SCOPED_TRACE(c.name);
        auto tracker = std::make_shared<Tracker>(true, c.answers);
        bar->setTrackDelegate(tracker);
        bar->setProgress(0.5);
        seeks->read.clear();
        uikit::Finger::press(at(c.from));
        uikit::Finger::moveTo(at(55));
        uikit::Finger::cancel();
        EXPECT_EQ(seeks->read.size(), c.seeks);
        if (c.seeks) {
            EXPECT_EQ(seeks->read[0], 0.25);  // the thumb's last place
        }
        EXPECT_EQ(tracker->cancelled, 0);  // its own operation is not sent
        EXPECT_FALSE(bar->isTouch);
    }
}

// ---------------------------------------------------------------------------
// The pickers

// The delegate of a picker: the rows chosen.
class Chooser : public ModeViewdelegate {
public:
    explicit Chooser(bool answers) : answers_(answers) {}
    bool answersTouchView() const override { return answers_; }
    void touchView(ModeView&, int index) override { chosen.push_back(index); }
    std::vector<int> chosen;

private:
    bool answers_;
};

class PickerTest : public ViewsTest {
protected:
    template <class T>
    std::shared_ptr<T> place(uikit::Point origin) {
        auto picker = ModeView::create<T>();
        picker->setFrame({origin.x, origin.y, picker->frame().size.width, picker->frame().size.height});
        picker->setAlpha(0);
        picker->setDelegate(chooser);
        window->addSubview(picker);
        return picker;
    }
    // The lit rows: those whose highlight is in the picker.
    static std::vector<int> lit(const ModeView& picker) {
        std::vector<int> out;
        for (int i = 0; i < picker.rowCount(); ++i)
            if (picker.selectImageViewAry[static_cast<size_t>(i)]->superview()) out.push_back(i);
        return out;
    }
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>(true);
};

TEST_F(PickerTest, PointsFindTheRowsByTheirHighlightFrames) {
    auto modes = ModeView::create<PlayModeView>();
    auto definitions = ModeView::create<DefinitionModeView>();
    struct Case {
        const ModeView* picker;
        uikit::Point point;
        int row;
    };
    const std::vector<Case> cases = {
        {modes.get(), {10, 120}, 0},   {modes.get(), {10, 80}, 1},    {modes.get(), {10, 50}, 2},
        {modes.get(), {10, 10}, 3},    {modes.get(), {158, 120}, -1},  // the lowest highlight is narrower
        {modes.get(), {158, 90}, 1},   {modes.get(), {2, 50}, -1},    {modes.get(), {80, 146}, -1},
        {definitions.get(), {10, 50}, 0}, {definitions.get(), {10, 20}, 1},
        {definitions.get(), {10, 37}, 0},  // on the border of both: the first row
        {definitions.get(), {92.5, 20}, 1}, {definitions.get(), {92.5, 50}, -1}, {definitions.get(), {50, 80}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.picker->touchIndex(c.point), c.row)
            << c.picker->className() << " " << c.point.x << "," << c.point.y;
    }
}

TEST_F(PickerTest, PressSlideAndLiftChooseTheLastLitRow) {
    auto modes = place<PlayModeView>({100, 50});
    modes->showViewSelectIndex(2);  // opened with the current mode lit
    EXPECT_EQ(lit(*modes), std::vector<int>{2});
    EXPECT_EQ(modes->imageViewAry[2]->image()->name(), "RepeateListModeHight");
    EXPECT_TRUE(modes->modeViewIsShow());  // as the fade in begins
    EXPECT_LT(modes->presentationAlpha(), 1);
    harness.advance(0.3);

    // Down on the top row, slide over the gap on the left edge, lift outside the picker.
    uikit::Finger::press({110, 60});
    EXPECT_EQ(lit(*modes), std::vector<int>{3});
    EXPECT_EQ(modes->imageViewAry[2]->image()->name(), "RepeateListMode");
    uikit::Finger::moveTo({110, 125});
    EXPECT_EQ(lit(*modes), std::vector<int>{1});
    uikit::Finger::moveTo({102, 125});  // over the gap: the last row stays lit
    EXPECT_EQ(lit(*modes), std::vector<int>{1});
    uikit::Finger::moveTo({300, 300});
    uikit::Finger::release();
    EXPECT_EQ(chooser->chosen, std::vector<int>{1});
    EXPECT_FALSE(modes->modeViewIsShow());  // as the fade out begins
    EXPECT_GT(modes->presentationAlpha(), 0);
}

TEST_F(PickerTest, ADisabledRowIsNeverLitNorChosen) {
    auto definitions = place<DefinitionModeView>({100, 50});
    definitions->setInvalidImage(1);
    definitions->showViewSelectIndex(0);
    harness.advance(0.3);
    uikit::Finger::press({110, 70});  // on the high row
    EXPECT_EQ(definitions->imageViewAry[1]->image()->name(), "HD_Invalid");
    EXPECT_EQ(lit(*definitions), std::vector<int>{0});
    uikit::Finger::release();
    EXPECT_TRUE(chooser->chosen.empty());
    EXPECT_TRUE(definitions->modeViewIsShow());
    // Out of range or disabled: nothing lights.
    for (int row : {-1, 2, 1}) definitions->setImageView(row);
    EXPECT_EQ(lit(*definitions), std::vector<int>{0});
    // Enabled again, the row is chosen.
    definitions->setImageViewImage();
    uikit::Finger::press({110, 70});
    uikit::Finger::release();
    EXPECT_EQ(chooser->chosen, std::vector<int>{1});
}

TEST_F(PickerTest, AnotherDelegateChoosesNothingAndAPressOutsideLightsNothing) {
    auto modes = place<PlayModeView>({100, 50});
    modes->showViewSelectIndex(0);
    modes->toucheBeganPoint({-10, 10});  // outside the background
    EXPECT_EQ(lit(*modes), std::vector<int>{0});
    modes->toucheMovePoint({200, 10});
    EXPECT_EQ(lit(*modes), std::vector<int>{0});
    auto deaf = std::make_shared<Chooser>(false);
    modes->setDelegate(deaf);
    modes->toucheEndedPoint({10, 10});
    EXPECT_TRUE(deaf->chosen.empty());
    EXPECT_TRUE(modes->modeViewIsShow());
}

}  // namespace
