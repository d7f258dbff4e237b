// Push notifications and tab badges in the device shell, run as a person runs
// them: the krm program over a script, with the device clock set to noon so
// the script does not depend on the time of day it runs.

#include <gtest/gtest.h>

#include <string>

#include "ShellProgram.h"
#include "FirstLaunchGuide.h"

namespace {

using krmtest::KrmRun;
using krmtest::ShellProgramTest;

TEST_F(ShellProgramTest, PushedBadgesWaitForATabScreenAndATappedPushResetsTheIconBadge) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "device hour 12\n"
        "tab MV\n"
        "back\n"
        "wait 1\n"
        "push {\"dataType\":\"qchart\",\"aps\":{\"alert\":\"新一期Q榜\"},\"data\":{\"area\":\"ML\"}}\n"
        "defaults PUSH_BADGE_QCHART\n"
        "tap Navigation_Back\n"
        "wait 1\n"
        "background\n"
        "push {\"dataType\":\"frontpage\",\"aps\":{\"badge\":2,\"alert\":\"首页更新\"},\"data\":{\"id\":1}}\n"
        "badge\n"
        "push tap\n"
        "badge\n"
        "requests\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(after(r.out, "device hour 12").find("(the device's clock shows 12:00)"), std::string::npos) << r.out;
    // On the library page the chart's badge is only kept.
    const std::string onLibrary = after(r.out, "push {\"dataType\":\"qchart\",\"aps\":{\"alert\":\"新一期Q榜\"},\"data\":{\"area\":\"ML\"}}");
    EXPECT_EQ(onLibrary.rfind("---- MyMusicViewController", 0), 0u) << r.out;
    EXPECT_EQ(onLibrary.find("{new}"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "defaults PUSH_BADGE_QCHART").find("\"new\""), std::string::npos) << r.out;
    // The MV tab's screen shows it over the chart tab half a second after it appears.
    const std::string onTabScreen = after(r.out, "wait 1", 2);
    EXPECT_EQ(onTabScreen.rfind("---- MVViewController", 0), 0u) << r.out;
    EXPECT_NE(onTabScreen.find("tabs: 首页 [MV] Q榜{new} 澜单 更多"), std::string::npos) << r.out;
    // A home-page push waits in the background with its number on the icon; its tap shows the home tab.
    EXPECT_NE(after(r.out, "badge").find("badge 2\n"), std::string::npos) << r.out;
    const std::string tapped = after(r.out, "push tap");
    EXPECT_NE(tapped.find("---- FirstViewController"), std::string::npos) << r.out;
    EXPECT_NE(tapped.find("tabs: [首页]"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "badge", 2).find("badge 0\n"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "requests").find("apns/badge/setting.json  number=0"), std::string::npos) << r.out;
}

TEST_F(ShellProgramTest, OutsideTheReceptionHoursAPushChangesNothing) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "device hour 23\n"
        "tab MV\n"
        "wait 1\n"
        "push {\"dataType\":\"qchart\",\"data\":{\"area\":\"ML\"}}\n"
        "wait 1\n"
        "defaults PUSH_DATA_QCHART\n"
        "device hour 22\n"
        "push {\"dataType\":\"qchart\",\"data\":{\"area\":\"ML\"}}\n"
        "wait 1\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(after(r.out, "wait 1", 2).find("{new}"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "defaults PUSH_DATA_QCHART").find("no value for PUSH_DATA_QCHART"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "wait 1", 3).find("Q榜{new}"), std::string::npos) << r.out;
}

}  // namespace
