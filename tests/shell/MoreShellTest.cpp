// The More tab in the device shell, run as a person runs it: the krm program
// over a script through the traffic, help, about and feedback pages, the rating row
// and the account row, scrolling the menu to reach its last rows.

#include <gtest/gtest.h>

#include <string>

#include "ShellProgram.h"
#include "FirstLaunchGuide.h"

namespace {

using krmtest::KrmRun;
using krmtest::ShellProgramTest;

TEST_F(ShellProgramTest, TheMoreTabOpensItsPagesTheStoreAndTheLogin) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "tab 更多\n"
        "tap 流量服务\n"
        "wait 1\n"
        "swipe up\n"
        "back\n"
        "wait 1\n"
        "swipe up\n"
        "tap 帮助指南\n"
        "wait 1\n"
        "tap 如何收藏MV？\n"
        "back\n"
        "wait 1\n"
        "tap 关于汐·澜声坊\n"
        "wait 1\n"
        "back\n"
        "wait 1\n"
        "tap 意见反馈\n"
        "back\n"
        "wait 1\n"
        "tap 去为我好评\n"
        "opened\n"
        "swipe down\n"
        "tap 账号管理\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string menu = after(r.out, "tab 更多");
    for (const char* shown : {"MoreViewController", "账号管理", "流量服务", "绑定分享", "去为我好评", "推送通知",
                              "新手引导", "意见反馈", "tabs: 首页 MV Q榜 澜单 [更多]"})
        EXPECT_NE(menu.find(shown), std::string::npos) << shown << "\n" << r.out;

    const std::string traffic = after(r.out, "tap 流量服务");
    for (const char* shown : {"FreeServcieViewController", "当月累计使用:", "0.0 M", "为您节省:", "0.0 元"})
        EXPECT_NE(traffic.find(shown), std::string::npos) << shown << "\n" << r.out;
    EXPECT_NE(after(r.out, "swipe up").find("! nothing under the middle of the screen scrolls up or down"),
              std::string::npos)
        << r.out;

    // The menu is taller than the screen: its last rows come into view as the finger pushes it up.
    const std::string back = after(r.out, "back");
    EXPECT_NE(back.find("MoreViewController"), std::string::npos) << r.out;
    EXPECT_EQ(back.find("关于汐·澜声坊"), std::string::npos) << r.out;
    const std::string scrolled = after(r.out, "swipe up", 2);
    for (const char* shown : {"意见反馈", "帮助指南", "关于汐·澜声坊"})
        EXPECT_NE(scrolled.find(shown), std::string::npos) << shown << "\n" << r.out;
    EXPECT_EQ(scrolled.find("账号管理"), std::string::npos) << r.out;

    const std::string help = after(r.out, "tap 帮助指南");
    EXPECT_NE(help.find("HelpViewController"), std::string::npos) << r.out;
    EXPECT_NE(help.find("如何查看我的播放记录？"), std::string::npos) << r.out;
    EXPECT_EQ(help.find("加入收藏列表"), std::string::npos) << "all questions start closed\n" << r.out;
    EXPECT_NE(after(r.out, "tap 如何收藏MV？").find("在MV详情视图点击        按钮即可将当前MV加入收藏列表。"),
              std::string::npos)
        << r.out;

    const std::string about = after(r.out, "tap 关于汐·澜声坊");
    for (const char* shown : {"AboutViewController", "汐·澜声坊 For iPhone", "版本号: 1.0", "官方网站: http://www.krm.test/"})
        EXPECT_NE(about.find(shown), std::string::npos) << shown << "\n" << r.out;

    // The feedback row opens the form; the rating row opens the store and leaves the menu as it was.
    EXPECT_NE(after(r.out, "tap 意见反馈").find("FeedBackViewController"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "tap 去为我好评").find("MoreViewController"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "opened")
                  .find("opened itms-apps://store.krm.test/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
                        "?type=Purple+Software&id=600100200\n"),
              std::string::npos)
        << r.out;
    const std::string top = after(r.out, "swipe down");
    EXPECT_NE(top.find("账号管理"), std::string::npos) << r.out;
    EXPECT_EQ(top.find("关于汐·澜声坊"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "tap 账号管理").find("LoginViewController"), std::string::npos) << r.out;
}

}  // namespace
