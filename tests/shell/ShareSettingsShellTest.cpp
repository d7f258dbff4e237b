// The share settings in the device shell: the More menu's row, the switches
// that the toggle command flips as a finger would, and what it says of a row
// it cannot flip.

#include <gtest/gtest.h>

#include <string>

#include "FirstLaunchGuide.h"
#include "ShellProgram.h"

namespace {

using krmtest::KrmRun;
using krmtest::ShellProgramTest;

TEST_F(ShellProgramTest, TheShareSettingsSwitchesOpenTheLoginPageOrUnlink) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "tab 更多\n"
        "toggle 流量服务\n"
        "toggle 没有这行\n"
        "sns qzone linked yes\n"
        "tap 绑定分享\n"
        "wait 1\n"
        "toggle 新浪微博\n"
        "wait 1\n"
        "tap close_btn_src_normal\n"
        "wait 1\n"
        "toggle QQ空间\n"
        "wait 1\n"
        "tap Alert_Sure_Red\n"
        "wait 1\n"
        "sns\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(after(r.out, "toggle 流量服务").find("! the row '流量服务' has no switch"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "toggle 没有这行").find("! no row on screen shows '没有这行'"), std::string::npos) << r.out;
    const std::string settings = after(r.out, "tap 绑定分享");
    EXPECT_NE(settings.find("ShareSetViewController"), std::string::npos) << r.out;
    EXPECT_NE(settings.find("QQ空间\n  ON"), std::string::npos) << "the stored link shows\n" << r.out;
    EXPECT_NE(settings.find("新浪微博\n  OFF"), std::string::npos) << r.out;
    // On: the network's login page over the settings; its close button brings them back, still off.
    EXPECT_NE(after(r.out, "toggle 新浪微博").find("ShareLoginViewController"), std::string::npos) << r.out;
    const std::string closed = after(r.out, "wait 1", 3);
    EXPECT_NE(closed.find("ShareSetViewController"), std::string::npos) << r.out;
    EXPECT_NE(closed.find("新浪微博\n  OFF"), std::string::npos) << r.out;
    // Off: the question, then the unlink.
    EXPECT_NE(after(r.out, "toggle QQ空间").find("您确定要注销授权的账户吗?"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "tap Alert_Sure_Red").find("QQ空间\n  OFF"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "sns").find("qzone linked no"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// A person links Sina Weibo from the settings, follows the official account,
// then unlinks it: the stand-in's page, the question, and the stored login gone.
TEST_F(ShellProgramTest, LinkingSinaWeiboFollowsTheOfficialAccountAndUnlinkingForgetsIt) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "tab 更多\n"
        "tap 绑定分享\n"
        "wait 1\n"
        "toggle 新浪微博\n"
        "wait 2\n"
        "tap 用户名\n"
        "type weibo_tester\n"
        "tap 密码\n"
        "type sina1234\n"
        "tap 授权\n"
        "wait 1\n"
        "tap Alert_Sure_Green\n"
        "wait 0.6\n"
        "wait 2\n"
        "sns\n"
        "toggle 新浪微博\n"
        "wait 1\n"
        "tap Alert_Sure_Red\n"
        "wait 1\n"
        "credentials\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    // What the screens showed, in order.
    size_t at = 0;
    for (const char* step : {"> toggle 新浪微博", "ShareLoginViewController", "用户名", "> tap 授权",
                             "授权成功，即刻关注澜声坊官方微博?", "> tap Alert_Sure_Green", "关注成功", "> sns",
                             "sina linked yes", "sina follow weibo_tester", "screen_name=澜声坊", "> toggle 新浪微博",
                             "您确定要注销授权的账户吗?", "> tap Alert_Sure_Red", "新浪微博\n  OFF", "> credentials"}) {
        const size_t found = r.out.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << r.out;
        at = found;
    }
    EXPECT_NE(after(r.out, "wait 2", 2).find("新浪微博\n  ON"), std::string::npos) << "linked\n" << r.out;
    EXPECT_NE(after(r.out, "credentials").find("(the protected store is empty)"), std::string::npos) << r.out;
}

// The follow after a link goes unanswered: the page closes all the same. Then
// a post the network holds: the share's time-out, the shell idle while the
// stand-in holds the answer, and the late answer printed as it arrives.
TEST_F(ShellProgramTest, ADroppedFollowClosesTheLoginPageAndAHeldPostTimesOutThenTips) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "tab 更多\n"
        "tap 绑定分享\n"
        "wait 1\n"
        "sns sina next follow drop\n"
        "toggle 新浪微博\n"
        "wait 2\n"
        "tap 用户名\n"
        "type weibo_tester\n"
        "tap 密码\n"
        "type sina1234\n"
        "tap 授权\n"
        "wait 1\n"
        "tap Alert_Sure_Green\n"
        "wait 1\n"  // the question fades, the follow goes and is dropped
        "wait 1\n"  // the page closes half a second later
        "sns sina next post hold\n"
        "tab MV\n"
        "row 1\n"
        "wait 1\n"
        "tap #1004\n"
        "tap 新浪微博\n"
        "wait 1\n"
        "tap Alert_Sure_Green\n"
        "wait 1\n"
        "wait 30\n"
        "idle\n"
        "sns release\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    size_t at = 0;
    for (const char* step : {"> tap Alert_Sure_Green", "> wait 1", "ShareSetViewController", "新浪微博\n  ON",
                             "> tap Alert_Sure_Green", "分享中", "> wait 30", "网络连接超时, 分享失败!", "> idle",
                             "> sns release", "held answers go on", "分享成功"}) {
        const size_t found = r.out.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << r.out;
        at = found;
    }
    EXPECT_EQ(r.out.find("! network work still pending"), std::string::npos) << r.out;
    EXPECT_EQ(after(r.out, "wait 30").find("分享成功"), std::string::npos) << "only once released\n" << r.out;
}

}  // namespace
