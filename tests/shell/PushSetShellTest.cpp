// The push settings and the guide in the device shell, run as a person runs
// them: the krm program over a script that passes the first-launch guide,
// saves the night period from the More tab, and pages through the guide the
// More tab opens until a drag past its end closes it.

#include <gtest/gtest.h>

#include <string>

#include "FirstLaunchGuide.h"
#include "ShellProgram.h"

namespace {

using krmtest::KrmRun;
using krmtest::ShellProgramTest;

TEST_F(ShellProgramTest, TheNightPeriodIsSavedAndTheGuideOpensAgainFromTheMoreTab) {
    KrmRun r = krm(
        "tree\n"
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "token\n"
        "tab 更多\n"
        "tap 推送通知\n"
        "wait 1\n"
        "tap 8:00 : 22:00\n"
        "pick 0 1\n"
        "tap 确定\n"
        "wait 1\n"
        "edit\n"
        "requests\n"
        "wait 2\n"
        "back\n"
        "wait 1\n"
        "tap 新手引导\n"
        "wait 1\n"
        "swipe left\n"
        "swipe left\n"
        "swipe left\n"
        "wait 1\n"
        "screen\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(after(r.out, "tree").find("image=OrderGuide_1"), std::string::npos) << r.out;
    EXPECT_EQ(after(r.out, "tap Guide_Go_btn").find("! "), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "wait 1.5").find("tabs: [首页]"), std::string::npos) << r.out;

    const std::string settings = after(r.out, "tap 推送通知");
    for (const char* shown : {"PushSetViewController", "通知接收时段", "8:00 : 22:00", "首页通知", "澜单通知"})
        EXPECT_NE(settings.find(shown), std::string::npos) << shown << "\n" << r.out;
    EXPECT_NE(after(r.out, "pick 0 1").find("picked: 夜间"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "wait 1", 2).find("夜间"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "edit").find("设置成功!"), std::string::npos) << r.out;

    // The client was given a device token to send the settings with.
    EXPECT_EQ(after(r.out, "token").rfind("token ", 0), 0u) << r.out;
    const std::string requests = after(r.out, "requests");
    const auto sent = requests.find("/apns/setting.json");
    ASSERT_NE(sent, std::string::npos) << requests;
    const std::string line = requests.substr(sent, requests.find('\n', sent) - sent);
    for (const char* field : {"start_hour=22", "end_hour=8", "allow_video=true"})
        EXPECT_NE(line.find(field), std::string::npos) << field << "\n" << line;

    // The guide from the menu: the third swipe drags past its last page, and it closes.
    EXPECT_NE(after(r.out, "tap 新手引导").find("GuideViewController"), std::string::npos) << r.out;
    const std::string closed = after(r.out, "screen");
    EXPECT_NE(closed.find("MoreViewController"), std::string::npos) << r.out;
    EXPECT_EQ(closed.find("GuideViewController"), std::string::npos) << r.out;
}

}  // namespace
