// The home tab in the device shell, run as a person runs it: the krm program
// over a script, launched again on the same home for the rating prompt.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ShellProgram.h"
#include "FirstLaunchGuide.h"

namespace {

using krmtest::KrmRun;
using krmtest::ShellProgramTest;

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
    return n;
}

TEST_F(ShellProgramTest, TheHomeTabTurnsSwipesOpensAndReloads) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "swipe right\n"
        "swipe left\n"
        "wait 6\n"
        "tap #201\n"
        "wait 1\n"
        "back\n"
        "wait 1\n"
        "tab 首页\n"
        "requests\n"
        "swipe left\n"
        "swipe left\n"
        "tap #202\n"
        "opened\n"
        "swipe across\n"
        "help\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    // The first pick after the launch, the last one through the repeated first page, then the first again.
    EXPECT_NE(after(r.out, "wait 1.5").find("遥远的旅行\n  海风少年"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "swipe right").find("闪亮的星空\n  孙一鸣"), std::string::npos) << r.out;
    // The first two swipes to the left passed the guide.
    EXPECT_NE(after(r.out, "swipe left", 3).find("遥远的旅行"), std::string::npos) << r.out;
    // The timer turns to the second pick, a playlist; its poster opens the playlist page.
    EXPECT_NE(after(r.out, "wait 6").find("午后咖啡\n  精选11首MV"), std::string::npos) << r.out;
    const std::string opened = after(r.out, "tap #201");
    EXPECT_NE(opened.find("DetailMusicListViewController"), std::string::npos) << r.out;
    EXPECT_NE(opened.find("午后咖啡"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "back").find("FirstViewController"), std::string::npos) << r.out;
    // Re-selecting the tab over the home page asks for the picks again and starts from the first.
    EXPECT_NE(after(r.out, "tab 首页").find("遥远的旅行"), std::string::npos) << r.out;
    EXPECT_EQ(count(after(r.out, "requests"), "suggestions/front_page.json  offset=0&size=10"), 2u) << r.out;
    // The third pick, an advertisement, hands its address to the system.
    EXPECT_NE(after(r.out, "opened").find("opened http://ad.krm.test/summer-festival\n"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "swipe across").find("! usage: swipe left|right|up|down"), std::string::npos) << r.out;
    const std::string help = after(r.out, "help");
    EXPECT_NE(help.find("swipe left|right|up|down"), std::string::npos) << help;
    EXPECT_NE(help.find("opened "), std::string::npos) << help;
}

TEST_F(ShellProgramTest, NothingOpenedAndNothingToSwipeSaySo) {
    KrmRun r = krm("opened\n" KRM_PASS_GUIDE "wait 1.5\ntab 更多\nswipe right\nquit\n", "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(after(r.out, "opened").find("(the client has handed no address to the system)"), std::string::npos) << r.out;
    // The More tab has nothing that scrolls sideways: the swipe says so and changes nothing.
    EXPECT_NE(after(r.out, "swipe right").find("! nothing under the middle of the screen scrolls sideways"),
              std::string::npos)
        << r.out;
}

// The start-up counts runs in "APP_INFO"; the home page asks once, at the
// first list it shows with "run_times" 4, and never again.
TEST_F(ShellProgramTest, TheRatingPromptComesOnceAcrossLaunches) {
    const std::string prompt = "喜欢就去评价一下吧！";
    std::vector<long long> runTimesAtEnd;
    std::vector<bool> prompted;
    for (int run = 1; run <= 6; ++run) {
        SCOPED_TRACE(run);
        KrmRun r = krm(std::string(run == 1 ? KRM_PASS_GUIDE : "") + "wait 1.5\ndefaults APP_INFO\nquit\n",
                       run == 1 ? "--fresh" : "");
        ASSERT_EQ(r.status, 0) << r.out;
        prompted.push_back(r.out.find(prompt) != std::string::npos);
        std::smatch m;
        const std::string info = after(r.out, "defaults APP_INFO");
        ASSERT_TRUE(std::regex_search(info, m, std::regex(R"re("run_times":(\d+))re"))) << r.out;
        runTimesAtEnd.push_back(std::stoll(m[1]));
        EXPECT_EQ(info.find("\"isGrade\":true") != std::string::npos, std::count(prompted.begin(), prompted.end(), true) == 1)
            << info;
    }
    ASSERT_EQ(std::count(prompted.begin(), prompted.end(), true), 1);
    const size_t at = static_cast<size_t>(std::find(prompted.begin(), prompted.end(), true) - prompted.begin());
    ASSERT_GT(at, 0u);
    EXPECT_EQ(runTimesAtEnd[at - 1], 4) << "the run that began with run_times 4";
    EXPECT_EQ(runTimesAtEnd.back(), 4) << "counting stops once asked";
}

}  // namespace
