// The region strip over its carousel: the callbacks of swipes, taps and scrolls.

#include "WidgetFixture.h"
#include "ui/KRMTextFlowView.h"

namespace {

// Records each delegate callback as one "kind text index" string, so a test can compare the exact
// order of begin, select and end calls with a single vector equality.
struct StripLog : KRMTextFlowViewDelegate {
    std::vector<std::string> calls;
    void textFlowViewDidSelectItemText(KRMTextFlowView&, const std::string& text, int i) override {
        calls.push_back("select " + text + " " + std::to_string(i));
    }
    void textFlowViewDidScrollingBeginText(KRMTextFlowView&, const std::string& text, int i) override {
        calls.push_back("begin " + text + " " + std::to_string(i));
    }
    void textFlowViewDidScrollingEndText(KRMTextFlowView&, const std::string& text, int i) override {
        calls.push_back("end " + text + " " + std::to_string(i));
    }
};

// Builds an array of dicts that hold only a "name" key, in the given order; the index a callback
// reports is the item's position in this list.
base::Value regions(std::initializer_list<const char*> names) {
    auto a = base::Value::array();
    for (auto n : names) a.append(base::Value::dict({{"name", n}}));
    return a;
}

}  // namespace

class TextFlowTest : public WidgetTest {
protected:
    // The strip is 320 wide, so its centre is x = 160, which middle() relies on. Items are set
    // before the delegate is attached, and settle() runs queued work and a layout pass before the
    // first assertion.
    void make(base::Value items) {
        strip = std::make_shared<KRMTextFlowView>(uikit::Rect{0, 0, 320, 50});
        strip->setItems(items);
        strip->setTextFlowDelegate(log);
        root->addSubview(strip);
        settle();
    }
    // The word in the middle of the strip and whether it alone is green.
    std::string middle() {
        // Settles first so item positions and label colours reflect any work still queued on the
        // run loop.
        settle();
        std::string word;
        int green = 0;
        auto carousel = strip->currentiCarouse();
        for (auto& v : carousel->visibleItemViews()) {
            auto label = std::dynamic_pointer_cast<uikit::Label>(v->subviews().back());
            if (label->textColor() == KRMTextFlowView::greenColor()) ++green;
            // An item counts as the middle one when its centre lies within half a point of x =
            // 160.
            if (std::abs(v->center().x - 160) < 0.5) word = label->text();
        }
        // With exactly one green label this returns the bare word; otherwise the count is
        // appended, as in "内地 (2 green)", so a failure shows both facts in one string.
        return green == 1 ? word : word + " (" + std::to_string(green) + " green)";
    }
    // A drag over the given time; released at rest (no momentum) unless flicked.
    void swipe(double fromX, double toX, double seconds) {
        // Six evenly spaced moves: for swipe(250, 100, 0.3) each step advances 0.05 s and moves 25
        // points left, ending at x 100.
        const int steps = 6;
        uikit::Finger::press({fromX, 25});
        for (int i = 1; i <= steps; ++i) {
            advance(seconds / steps);
            uikit::Finger::moveTo({fromX + (toX - fromX) * i / steps, 25});
        }
        // Holding still for 0.2 s before lifting is what leaves no speed at release; the flick in
        // the swipe test lifts straight after its last move.
        advance(0.2);
        uikit::Finger::release();
    }

    std::shared_ptr<KRMTextFlowView> strip;
    std::shared_ptr<StripLog> log = std::make_shared<StripLog>();
};

TEST_F(TextFlowTest, TapsOnSideAndMiddleWords) {
    make(regions({"全部", "内地", "港台", "欧美", "韩国", "日本"}));
    EXPECT_EQ(middle(), "全部");
    // Items are 80 points apart, so x 240 is the next item. The begin call names the old word and
    // the select call the tapped one at once; the end call waits for the scroll animation.
    uikit::Finger::tap(uikit::Point{240, 25});  // one item to the right
    EXPECT_EQ(log->calls, (std::vector<std::string>{"begin 全部 0", "select 内地 1"}));
    advance(1);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"begin 全部 0", "select 内地 1", "end 内地 1"}));
    EXPECT_EQ(middle(), "内地");

    log->calls.clear();
    // Tapping the centred item selects it with no begin or end, because nothing scrolls.
    uikit::Finger::tap(uikit::Point{160, 25});
    advance(1);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"select 内地 1"}));

    log->calls.clear();
    uikit::Finger::tap(uikit::Point{20, 25});  // two to the left wraps back past the first word
    advance(1);
    // From index 1, two steps left give 1 - 2 = -1, which wraps to 5 in a list of six.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"begin 内地 1", "select 日本 5", "end 日本 5"}));
    EXPECT_EQ(middle(), "日本");
}

TEST_F(TextFlowTest, SwipeReportsTheWordBeforeTheSnapAndTheOneThatSettled) {
    make(regions({"全部", "内地", "港台", "欧美", "韩国", "日本"}));
    swipe(250, 100, 0.3);  // a slow drag of almost two items, released at rest
    ASSERT_EQ(log->calls.size(), 1u);
    // A 150-point drag is 1.875 items of 80 points, so the strip snaps to index 2. The begin call
    // already names that word rather than the one centred when the drag started.
    EXPECT_EQ(log->calls[0], "begin 港台 2");
    advance(1);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"begin 港台 2", "end 港台 2"}));
    EXPECT_EQ(middle(), "港台");

    log->calls.clear();
    // A 80-point drag in 0.04 s that is released without a pause, so the strip keeps moving after
    // the finger lifts.
    uikit::Finger::press({200, 25});  // a flick: momentum carries further, then the snap
    advance(0.02);
    uikit::Finger::moveTo({160, 25});
    advance(0.02);
    uikit::Finger::moveTo({120, 25});
    uikit::Finger::release();
    advance(3);
    ASSERT_EQ(log->calls.size(), 2u);
    // substr(4) drops "end " and leaves "word index", which the check below rebuilds from middle()
    // and currentItemIndex().
    const std::string settled = log->calls[1].substr(4);
    EXPECT_EQ(log->calls[0].substr(0, 6), "begin ");
    EXPECT_EQ(middle() + " " + std::to_string(strip->currentItemIndex()), settled);
    // Momentum must carry the strip past index 2, where the slow drag left it.
    EXPECT_NE(strip->currentItemIndex(), 2);
}

TEST_F(TextFlowTest, AnimatedScrollGivesOneBeginAndOneEnd) {
    make(regions({"全部", "内地", "港台", "欧美", "韩国", "日本"}));
    // An animated scroll reports begin with the starting word (index 0) and end with the target
    // (index 3), and no select, since nothing was tapped.
    strip->scrollToItemAtIndex(3, true);
    advance(1);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"begin 全部 0", "end 欧美 3"}));
    EXPECT_EQ(middle(), "欧美");
    log->calls.clear();
    // A jump without animation moves the strip but makes no callback.
    strip->scrollToItemAtIndex(1, false);
    advance(1);
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(middle(), "内地");
}

TEST_F(TextFlowTest, OneItemWrapsOntoItselfAndNoItemsNeverCallBack) {
    make(regions({"全部"}));
    EXPECT_EQ(middle(), "全部");
    // With a single item the strip wraps onto itself, so a drag still reports a begin and an end,
    // both at index 0.
    swipe(200, 100, 0.3);
    advance(1);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"begin 全部 0", "end 全部 0"}));
    EXPECT_EQ(middle(), "全部");

    log->calls.clear();
    // Once the list is empty, nothing shows on screen, and a tap, a drag and a scroll to an index
    // past the end all make no callback.
    strip->setItems(base::Value::array());
    settle();
    EXPECT_EQ(screen(), "");
    uikit::Finger::tap(uikit::Point{160, 25});
    swipe(200, 100, 0.3);
    strip->scrollToItemAtIndex(2, true);
    advance(1);
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(TextFlowTest, AnItemWithoutANameShowsAnEmptyWord) {
    auto items = regions({"全部"});
    // The second item has an "id" but no "name"; its end call carries an empty word, which leaves
    // two spaces between "end" and index 1.
    items.append(base::Value::dict({{"id", 7}}));
    make(items);
    strip->scrollToItemAtIndex(1, true);
    advance(1);
    EXPECT_EQ(log->calls.back(), "end  1");
}
