// The search page against the stand-in over real HTTP, on the manual clock:
// the keyword day cache, the keyword panel, opening the results, the keyword
// request's resends and the editing layout.

#include "catalogue/SearchTestFixture.h"

#include "base/KeyedArchive.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "uikit/Application.h"
#include "uikit/Keyboard.h"
#include "uikit/Label.h"

using namespace uikit;
using base::Value;
using service::Fault;

namespace {

// The keyword request's path, used both to count requests and to inject faults.
constexpr const char* kKeywords = "search/top_keyword.json";

class SearchPageTest : public SearchTest {
public:
    // Writes an archived dictionary under the same defaults key that the page reads its keyword
    // day cache from and writes it back to.
    void storeKeywords(const Value& archive) {
        base::UserDefaults::standard().setObject("SEARCH_KEYWORDS",
                                                 Value::data(base::KeyedArchive::archive(archive)));
    }
    // Wall time of the main run loop; cache timestamps are set relative to it so their age is
    // exact.
    double now() { return base::RunLoop::main().wallNow(); }
    // The keyword labels, row by row in the panel's order.
    std::vector<std::shared_ptr<Label>> labels() {
        std::vector<std::shared_ptr<Label>> out;
        // Before the panel exists there are no labels; only Label subviews are collected, any
        // other subview is skipped.
        if (!search->hotSearchView) return out;
        for (const auto& v : search->hotSearchView->subviews())
            if (auto l = std::dynamic_pointer_cast<Label>(v)) out.push_back(l);
        return out;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& l : labels()) out.push_back(l->text());
        return out;
    }
    // The cache is removed so that the page must ask, and the one-shot fault makes that single
    // reply carry `json`. The wait needs both the request to finish and the count to pass its
    // earlier value, so an answer from a previous open is not taken for this one.
    void openWithKeywords(const std::string& json) {
        base::UserDefaults::standard().removeObjectForKey("SEARCH_KEYWORDS");
        const size_t asked = harness.service().requestCount(kKeywords);
        harness.service().setFault(kKeywords, Fault::withBody(json).once());
        openSearch();
        ASSERT_TRUE(waitFor([&] { return !requestUnderWay(search->dataRequest.get()) && harness.service().requestCount(kKeywords) > asked; }));
    }
    // The editing layout moves the whole window, so its centre shows whether that layout is on.
    double windowCenterY() { return Application::sharedApplication().windows().front()->center().y; }
};

TEST_F(SearchPageTest, TheKeywordsAreKeptForADay) {
    // 86399 seconds is one second short of a day, so the stored keywords are shown and nothing is
    // requested.
    storeKeywords(Value::dict({{"searchTexts", Value::array({"甲", "乙"})}, {"time", Value::date(now() - 86399)}}));
    openSearch();
    harness.advance(1);
    EXPECT_EQ(harness.service().requestCount(kKeywords), 0u);
    EXPECT_EQ(texts(), (std::vector<std::string>{"甲", "乙"}));

    storeKeywords(Value::dict({{"searchTexts", Value::array({"甲", "乙"})}, {"time", Value::date(now() - 86400)}}));
    openSearch();
    ASSERT_TRUE(waitFor([&] { return texts().size() == 12; }));
    EXPECT_EQ(harness.service().requestCount(kKeywords), 1u);
    EXPECT_EQ(texts().front(), "雨天");
    auto stored = base::KeyedArchive::unarchive(base::UserDefaults::standard().objectForKey("SEARCH_KEYWORDS").dataValue());
    EXPECT_EQ(stored["searchTexts"].size(), 12u);
    EXPECT_NEAR(stored["time"].dateValue(), now(), 1);

    // A stored day without keywords is an empty panel; an unreadable one counts as absent.
    storeKeywords(Value::dict({{"time", Value::date(now())}}));
    openSearch();
    harness.advance(1);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(harness.service().requestCount(kKeywords), 1u);
    // Bytes that are no archive are treated like no cache, so a second request goes out.
    base::UserDefaults::standard().setObject("SEARCH_KEYWORDS", Value::data("broken"));
    openSearch();
    ASSERT_TRUE(waitFor([&] { return texts().size() == 12; }));
    EXPECT_EQ(harness.service().requestCount(kKeywords), 2u);
}

TEST_F(SearchPageTest, KeywordsFillRowsOfFiveSharingTheSpare) {
    // Seven keywords: [0-4] and [5, 6], the second row widened by its own spare.
    openWithKeywords(R"j(["雨天", "星光乐队", "夜航船", "周雨天", "最后的告白 (官方版)", "abcde", "一二三"])j");
    auto ls = labels();
    ASSERT_EQ(ls.size(), 7u);
    // Natural widths are text plus 10: 30 + 10 = 40 and 36 + 10 = 46. The spare is 304 − 40 − 46 =
    // 218, and each label gains a fifth of it, 43.6. The second label starts at 83.6 − 1 = 82.6,
    // overlapping its neighbour by one point, and the row starts at y 29 because rows overlap by
    // one as well.
    const double w5 = 30 + 10, w6 = 36 + 10, spare = 304 - w5 - w6;
    EXPECT_EQ(ls[5]->frame(), (Rect{0, 29, w5 + spare * 0.2, 30}));
    EXPECT_EQ(ls[6]->frame(), (Rect{w5 + spare * 0.2 - 1, 29, w6 + spare * 0.2, 30}));
    // Row 0 overflows: the first four keep their widths, the fifth takes what is left.
    EXPECT_EQ(ls[0]->frame(), (Rect{0, 0, 34, 30}));
    // The first four widths add up to 34 + 58 + 46 + 46 = 184, so the fifth gets 304 − 184 = 120
    // and starts at 184 − 4 = 180 after four one-point overlaps.
    EXPECT_EQ(ls[4]->frame().size.width, 304 - 34 - 58 - 46 - 46);
    EXPECT_EQ(ls[4]->frame().origin.x, 34 + 58 + 46 + 46 - 4);

    // Five of natural width 200 in all each gain 20.8.
    openWithKeywords(R"j(["abcde", "fghij", "klmno", "pqrst", "uvwxy"])j");
    // 304 − 5 × 40 = 104 is spare, and a fifth of it is 20.8 each.
    for (const auto& l : labels()) EXPECT_DOUBLE_EQ(l->frame().size.width, 40 + 20.8);

    // An overflowing fifth with nothing left has width 0; entries that are no text are left out;
    // the fourth row is one point lower.
    openWithKeywords(R"j(["一二三四五六七", "一二三四五六七", "一二三四五六七", "一二三四五六七", "五", 7, null,
                         "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"])j");
    ls = labels();
    // The numbers 7 and null are dropped, leaving 21 of the 23 entries.
    ASSERT_EQ(ls.size(), 21u);
    EXPECT_EQ(ls[4]->frame().size.width, 0);
    // Index 15 opens the fourth row of five: y is 3 × 29 = 87, with height 29 where earlier rows
    // have 30; index 20 opens the fifth row at 4 × 29 = 116.
    EXPECT_EQ(ls[15]->frame().origin.y, 87);
    EXPECT_EQ(ls[15]->frame().size.height, 29);
    EXPECT_EQ(ls[20]->frame().origin.y, 116);

    // A reply that is no array is an empty panel.
    openWithKeywords(R"j({"a": 1})j");
    EXPECT_TRUE(labels().empty());
}

TEST_F(SearchPageTest, ATappedKeywordOpensItsResultsAndChangesColourLater) {
    openSearch();
    ASSERT_TRUE(waitFor([&] { return texts().size() == 12; }));
    harness.advance(0.5);  // touches wait for the panel's fade-in
    auto rain = labels()[0];
    ASSERT_TRUE(Finger::tap(rain));
    harness.drain();
    ASSERT_EQ(search->searchInput()->text(), "雨天");
    // Right after the tap the label shows the selected pattern image with white text; 0.2 seconds
    // later it is back to green text on a clear background.
    ASSERT_TRUE(rain->backgroundColor().patternImage);
    EXPECT_EQ(rain->backgroundColor().patternImage->name(), "SearchLabel_Sel");
    EXPECT_EQ(rain->textColor(), Color::whiteColor());
    EXPECT_EQ(search->searchInput()->text(), "雨天");
    auto pushed = std::dynamic_pointer_cast<SearchResultViewController>(nav->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->searchText(), std::optional<std::string>("雨天"));
    harness.advance(0.2);
    EXPECT_EQ(rain->textColor(), Color::rgb255(112, 144, 31));
    EXPECT_TRUE(rain->backgroundColor().isClear());
}

TEST_F(SearchPageTest, OpeningResultsKeepsTheTextAsTypedAndTakesTheChosenKind) {
    // Each case gives the typed text, the page's artists flag, whether the MV button is tapped,
    // whether a results page should be pushed, and the flag that page should carry.
    struct Case {
        const char* text;
        bool isArtists;
        bool chooseMv;
        bool pushes;
        bool isFlag;
    } cases[] = {
        {" \n　", false, false, false, false},
        {" 雨天 ", false, false, true, false},
        {"星光", true, false, true, true},
        {"星光", true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        openSearch(c.isArtists);
        ASSERT_TRUE(waitFor([&] { return texts().size() == 12; }));  // the loading view takes touches until then
        harness.advance(0.5);
        if (c.chooseMv) {
            ASSERT_TRUE(Finger::tap(search->controls.mvButton));
        }
        harness.drain();
        // Sets the text directly and starts the search without the keyboard, so only the page's
        // own checks decide the outcome.
        search->searchInput()->setText(c.text);
        search->searchResults();
        auto pushed = std::dynamic_pointer_cast<SearchResultViewController>(nav->topViewController());
        EXPECT_EQ(static_cast<bool>(pushed), c.pushes);
        if (!pushed) {
            EXPECT_TRUE(showing("搜索内容不能为空!"));
            continue;
        }
        EXPECT_EQ(pushed->searchText(), std::optional<std::string>(c.text));
        EXPECT_EQ(pushed->isFlag(), c.isFlag);
    }
}

TEST_F(SearchPageTest, FourFailedKeywordTransfersShowOneErrorView) {
    // Four drops cover the first request and three resends. After the last one the error view
    // shows, the retry count is back at 0, and five more seconds bring no fifth request.
    harness.service().setFault(kKeywords, Fault::drop().count(4));
    openSearch();
    ASSERT_TRUE(waitFor([&] { return showing("你的网络好像不给力"); }));
    EXPECT_EQ(harness.service().requestCount(kKeywords), 4u);
    EXPECT_EQ(search->retryCount(), 0);
    harness.advance(5);
    EXPECT_EQ(harness.service().requestCount(kKeywords), 4u);

    // A success after one resend leaves the count as it is.
    harness.service().clearFaults();
    // One drop followed by a success ends with the count at one resend.
    harness.service().setFault(kKeywords, Fault::drop().once());
    openSearch();
    ASSERT_TRUE(waitFor([&] { return texts().size() == 12; }));
    EXPECT_EQ(search->retryCount(), 1);
}

TEST_F(SearchPageTest, TheEditingLayoutMovesOnceAndIsLeftByEveryRoad) {
    openSearch();
    ASSERT_TRUE(waitFor([&] { return texts().size() == 12; }));
    harness.advance(0.5);
    const double top = windowCenterY();
    auto& c = search->controls;
    ASSERT_TRUE(Finger::tap(c.inputBackground));
    // Called directly because tapping the background alone does not start the editing layout here.
    search->textFieldDidBeginEditing(*search->searchInput());
    // Editing lifts the window by 44 points, moves the input background's centre from 160 to 134,
    // hides the panel and shows the cancel button.
    EXPECT_EQ(windowCenterY(), top - 44);
    EXPECT_EQ(c.inputBackground->center().x, 134);
    EXPECT_EQ(search->hotSearchView->alpha(), 0);
    EXPECT_EQ(c.cancelButton->alpha(), 1);

    // Offline, touches on the page keep the layout; online they leave it.
    harness.advance(0.5);
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    Finger::tap(Point{160, 400});
    EXPECT_EQ(windowCenterY(), top - 44);
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    Finger::tap(Point{160, 400});
    EXPECT_EQ(windowCenterY(), top);
    EXPECT_EQ(c.inputBackground->center().x, 160);
    EXPECT_EQ(search->hotSearchView->alpha(), 1);
    harness.advance(0.5);

    // Back while editing: the window first, then the pop.
    ASSERT_TRUE(Finger::tap(c.inputBackground));
    ASSERT_EQ(windowCenterY(), top - 44);
    harness.advance(0.5);
    // Back while editing restores the window first and then pops to the tab screen.
    ASSERT_TRUE(Finger::tap(search->backButton()));
    harness.advance(1);
    EXPECT_EQ(windowCenterY(), top);
    EXPECT_EQ(nav->topViewController(), tabScreen);

    // Leaving by a pushed page puts the layout back too.
    openSearch();
    harness.advance(1);
    ASSERT_TRUE(Finger::tap(search->controls.inputBackground));
    ASSERT_EQ(windowCenterY(), top - 44);
    // Covering the search page with another page also restores the window and the input
    // background.
    nav->pushViewController(std::make_shared<ViewController>(), false);
    EXPECT_EQ(windowCenterY(), top);
    EXPECT_EQ(search->controls.inputBackground->center().x, 160);
}

TEST_F(SearchPageTest, TheClearButtonFollowsTheFieldAndReturnNeedsText) {
    openSearch();
    ASSERT_TRUE(waitFor([&] { return texts().size() == 12; }));
    harness.advance(0.5);
    auto& c = search->controls;
    ASSERT_TRUE(Finger::tap(c.inputBackground));
    harness.advance(0.5);
    ASSERT_TRUE(search->searchInput()->isFirstResponder());
    // With the field empty the return key stays disabled.
    EXPECT_FALSE(Keyboard::returnKeyEnabled());
    Keyboard::type("雨");
    // The clear button is visible only while the field holds text: one character shows it, and
    // deleting that character hides it again.
    EXPECT_EQ(c.clearButton->alpha(), 1);
    Keyboard::deleteBackward();
    EXPECT_EQ(c.clearButton->alpha(), 0);
    Keyboard::type("雨天");
    // The cancel button covers the clear button while editing: leave the editing layout first.
    ASSERT_TRUE(Finger::tap(c.cancelButton));
    harness.advance(0.5);
    // The clear tap empties the field and hides the button again.
    ASSERT_TRUE(Finger::tap(c.clearButton));
    harness.drain();
    EXPECT_EQ(search->searchInput()->text(), "");
    EXPECT_EQ(c.clearButton->alpha(), 0);
    ASSERT_TRUE(Finger::tap(c.inputBackground));
    harness.advance(0.5);
    Keyboard::type("夜航船");
    // Return with text pushes a results page for exactly what was typed.
    ASSERT_TRUE(Keyboard::pressReturn());
    auto pushed = std::dynamic_pointer_cast<SearchResultViewController>(nav->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->searchText(), std::optional<std::string>("夜航船"));
}

}  // namespace
