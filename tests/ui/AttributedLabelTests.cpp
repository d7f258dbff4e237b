// The attributed label: a colour and a font per range of its text.

#include "WidgetFixture.h"
#include "ui/AttributedLabel.h"

namespace {

using uikit::Color;
using uikit::Font;
using Range = AttributedLabel::Range;

// Grey is the base colour every label starts in; green is the only range colour the cases set, so
// each expected run names one of the two.
const Color kGrey = Color::rgb255(117, 117, 117);
const Color kGreen = Color::rgb255(112, 144, 31);

// Each label starts as a single run of grey 12-point system font, which is the "System 12" and
// grey seen in every unmarked run below.
std::shared_ptr<AttributedLabel> makeLabel(const std::string& text) {
    auto label = std::make_shared<AttributedLabel>(uikit::Rect{0, 0, 200, 20});
    label->setFont(Font::systemFont(12));
    label->setTextColor(kGrey);
    label->setText(text);
    return label;
}

// The runs as "text:colour:font" joined by "|".
std::string runs(const AttributedLabel& label) {
    // For "ab" in plain grey 12-point, the result is one run: "ab:" followed by grey's description
    // and ":System 12".
    std::string out;
    for (const auto& r : label.runs())
        out += (out.empty() ? "" : "|") + r.text + ":" + r.color.describe() + ":" + r.font.describe();
    return out;
}

}  // namespace

TEST_F(WidgetTest, AttributedLabelRangesCountUtf16UnitsAndTheLastSetWins) {
    const std::string grey = kGrey.describe(), green = kGreen.describe();
    struct Case {
        const char* what;
        std::string text;
        std::vector<Range> greenRanges;
        std::vector<Range> boldRanges;
        std::string expected;
    };
    // Ranges count UTF-16 units. The emoji takes units 0 and 1, so {2, 1} colours only "a". In the
    // overlap case, green {0,3} and bold {2,2} split "abcd" at units 2 and 3, giving three runs.
    const Case cases[] = {
        {"a count in green", "1203个人订阅", {{0, 4}}, {}, "1203:" + green + ":System 12|个人订阅:" + grey + ":System 12"},
        {"a character beyond the basic plane is two units", "😀ab", {{2, 1}}, {},
         "😀:" + grey + ":System 12|a:" + green + ":System 12|b:" + grey + ":System 12"},
        {"a range past the end is cut", "ab", {{1, 10}}, {}, "a:" + grey + ":System 12|b:" + green + ":System 12"},
        {"a range starting at the end does nothing", "ab", {{2, 1}}, {}, "ab:" + grey + ":System 12"},
        {"colour and font overlap", "abcd", {{0, 3}}, {{2, 2}},
         "ab:" + green + ":System 12|c:" + green + ":System-Bold 14|d:" + grey + ":System-Bold 14"},
    };
    // A new label for each case, so no range set in one case reaches the next.
    for (const auto& c : cases) {
        auto label = makeLabel(c.text);
        for (auto r : c.greenRanges) label->setTextColor(kGreen, r);
        for (auto r : c.boldRanges) label->setFont(Font::boldSystemFont(14), r);
        EXPECT_EQ(runs(*label), c.expected) << c.what;
    }
    // Where ranges overlap, the one set last wins.
    auto label = makeLabel("abc");
    label->setTextColor(kGreen, Range{0, 3});
    // White over unit 1 of the green {0,3} splits the green into two runs with white between them.
    label->setTextColor(Color::whiteColor(), Range{1, 1});
    EXPECT_EQ(runs(*label), "a:" + green + ":System 12|b:" + Color::whiteColor().describe() + ":System 12|c:" + green +
                                ":System 12");
}

TEST_F(WidgetTest, AttributedLabelFindsTheFirstOccurrenceAndANewTextStartsPlain) {
    // "星光" is units 0 and 1, two spaces are 2 and 3, "的" is 4, so "MV" starts at 5.
    auto label = makeLabel("星光  的MV 星光");
    auto first = label->rangeOfString("星光");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->location, 0u);
    EXPECT_EQ(first->length, 2u);
    EXPECT_EQ(label->rangeOfString("MV")->location, 5u);
    EXPECT_FALSE(label->rangeOfString("月亮"));
    // Neither a missing string nor an empty one yields a range.
    EXPECT_FALSE(label->rangeOfString(""));

    label->setTextColor(kGreen, *first);
    // Setting the text drops the ranges even when the text is unchanged, leaving one run.
    label->setText("星光  的MV 星光");  // the same text again
    EXPECT_EQ(label->runs().size(), 1u);

    label->setTextColor(kGreen, Range{0, 2});
    // Setting the text through the base label also drops the ranges, so the single run is grey
    // again.
    static_cast<uikit::Label&>(*label).setText("另一个");  // through the plain label
    ASSERT_EQ(label->runs().size(), 1u);
    EXPECT_EQ(label->runs()[0].color, kGrey);
    EXPECT_TRUE(makeLabel("")->runs().empty());
}

TEST_F(WidgetTest, AttributedLabelMeasuresEachRunInItsFontAndDumpsItsRuns) {
    auto label = makeLabel("ab中");
    const uikit::Size plain = label->sizeThatFits({0, 0});
    // A tall run sets the height. After "中" becomes 24-point, the size is 6 + 6 + 24 = 36 wide and
    // ceil(1.2 x 24) = 29 high.
    EXPECT_EQ(plain, (uikit::Size{24, 15}));  // 6 + 6 + 12 wide, ceil(1.2 x 12) high
    label->setFont(Font::systemFont(24), *label->rangeOfString("中"));
    EXPECT_EQ(label->sizeThatFits({0, 0}), (uikit::Size{36, 29}));

    label->setTextColor(kGreen, Range{0, 1});
    root->addSubview(label);
    EXPECT_EQ(screen(), "ab中");
    const std::string dump = uikit::ScreenReader::dumpTree();
    EXPECT_NE(dump.find("AttributedLabel"), std::string::npos) << dump;
    // The expected dump lists the text, then each marked run with only what it sets: "a" in green
    // and "中" in 24-point.
    EXPECT_NE(dump.find("\"ab中\" [\"a\" " + kGreen.describe() + "] [\"中\" System 24]"), std::string::npos) << dump;
}
