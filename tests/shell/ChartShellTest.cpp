// The chart tab in the device shell, run as a person runs it: the krm
// program over a script.

#include <gtest/gtest.h>

#include <string>

#include "ShellProgram.h"
#include "FirstLaunchGuide.h"

namespace {

using krmtest::KrmRun;
using krmtest::ShellProgramTest;

// The chart tab as a person uses it: a step back, the period picker turned
// wheel by wheel, then a row.
TEST_F(ShellProgramTest, TheChartStepsBackPicksAPeriodAndOpensARow) {
    // The script mixes good steps with refused ones: "pick 0 0" comes before any picker is open,
    // and "pick 1 12", "pick 2 0" and "pick 1" are each refused, so the output after each of these
    // must hold its own "!" line.
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "pick 0 0\n"
        "tab Q榜\n"
        "tap QList_Left\n"
        "tap 2013年 11期 (03.12 - 03.18)\n"
        "pick 0 1\n"
        "pick 1 2\n"
        "pick 1 12\n"
        "pick 2 0\n"
        "pick 1\n"
        "tap 确定\n"
        "row 1\n"
        "requests\n"
        "quit\n",
        "--fresh");
    // Refused commands do not end the run; the program must still exit with status 0 after the
    // whole script.
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(after(r.out, "pick 0 0").find("! no picker is on screen"), std::string::npos) << r.out;
    const std::string chart = after(r.out, "tab Q榜");
    for (const char* shown : {"tabs: 首页 MV [Q榜] 澜单 更多", "内地", "2013年 12期 (03.19 - 03.25)", "\n  1\n", "\n  4\n"})
        EXPECT_NE(chart.find(shown), std::string::npos) << shown << "\n" << r.out;
    EXPECT_NE(after(r.out, "tap QList_Left").find("2013年 11期 (03.12 - 03.18)"), std::string::npos) << r.out;
    const std::string sheet = after(r.out, "tap 2013年 11期 (03.12 - 03.18)");
    for (const char* shown : {"第11期 (03.12 - 03.18)", "2012", "取消", "确定"})
        EXPECT_NE(sheet.find(shown), std::string::npos) << shown << "\n" << r.out;
    // Each accepted pick prints the whole selection, year then period, so a change of year also
    // shows which period the second wheel now holds.
    EXPECT_NE(after(r.out, "pick 0 1").find("picked: 2012 | 第51期 (12.16 - 12.22)"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "pick 1 2").find("picked: 2012 | 第50期 (12.09 - 12.15)"), std::string::npos) << r.out;
    // Column 1 has twelve rows, 0 to 11, so row 12 is one past its end.
    EXPECT_NE(after(r.out, "pick 1 12").find("! column 1 has rows 0 to 11"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "pick 2 0").find("! the picker has columns 0 to 1"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "pick 1").find("! usage: pick COLUMN ROW"), std::string::npos) << r.out;
    // Confirming closes the sheet (no "取消" after it) and shows the chosen period in the chart's
    // own form, "2012年 50期".
    const std::string picked = after(r.out, "tap 确定");
    EXPECT_NE(picked.find("2012年 50期 (12.09 - 12.15)"), std::string::npos) << r.out;
    EXPECT_EQ(picked.find("取消"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "row 1").find("DetailMVViewController"), std::string::npos) << r.out;
    const std::string requests = after(r.out, "requests");
    // Each datecode is the year followed by the two-digit period: 201311 for 2013's 11th period
    // from the step back, 201250 for 2012's 50th from the confirmed pick.
    EXPECT_NE(requests.find("qchart/show.json  area=ML&datecode=201311"), std::string::npos) << requests;
    EXPECT_NE(requests.find("qchart/period.json  area=ML"), std::string::npos) << requests;
    EXPECT_NE(requests.find("qchart/show.json  area=ML&datecode=201250"), std::string::npos) << requests;
}

}  // namespace
