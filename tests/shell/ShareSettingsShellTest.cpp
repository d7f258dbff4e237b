// The share settings in the device shell: the More menu's row, the switches
// that the toggle command flips as a finger would, and what it says of a row
// it cannot flip.

#include <gtest/gtest.h>

#include <initializer_list>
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

// The steps appear in the output in this order.
void expectInOrder(const std::string& out, std::initializer_list<const char*> steps) {
    size_t at = 0;
    for (const char* step : steps) {
        const size_t found = out.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << out;
        at = found;
    }
}

// A first launch's guide passed, then the More tab's share settings.
#define KRM_OPEN_SHARE_SETTINGS KRM_PASS_GUIDE "wait 1.5\ntab 更多\ntap 绑定分享\nwait 1\n"

// On the share settings: Sina Weibo's switch, then its login page filled in
// with the network's first fixture account, up to the follow question.
#define KRM_LINK_SINA_ON_ITS_PAGE \
    "toggle 新浪微博\nwait 2\ntap 用户名\ntype weibo_tester\ntap 密码\ntype sina1234\ntap 授权\nwait 1\n"

// A person links Sina Weibo from the settings, follows the official account,
// then unlinks it: the stand-in's page, the question, and the stored login gone.
TEST_F(ShellProgramTest, LinkingSinaWeiboFollowsTheOfficialAccountAndUnlinkingForgetsIt) {
    KrmRun r = krm(
        KRM_OPEN_SHARE_SETTINGS
        KRM_LINK_SINA_ON_ITS_PAGE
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
    expectInOrder(r.out, {"> toggle 新浪微博", "ShareLoginViewController", "用户名", "> tap 授权",
                          "授权成功，即刻关注澜声坊官方微博?", "> tap Alert_Sure_Green", "关注成功", "> sns",
                          "sina linked yes", "sina follow weibo_tester", "screen_name=澜声坊", "> toggle 新浪微博",
                          "您确定要注销授权的账户吗?", "> tap Alert_Sure_Red", "新浪微博\n  OFF", "> credentials"});
    EXPECT_NE(after(r.out, "wait 2", 2).find("新浪微博\n  ON"), std::string::npos) << "linked\n" << r.out;
    EXPECT_NE(after(r.out, "credentials").find("(the protected store is empty)"), std::string::npos) << r.out;
}

// The follow after a link goes unanswered: the page closes all the same. Then
// a post the network holds: the share's time-out, the shell idle while the
// stand-in holds the answer, and the late answer printed as it arrives.
TEST_F(ShellProgramTest, ADroppedFollowClosesTheLoginPageAndAHeldPostTimesOutThenTips) {
    KrmRun r = krm(
        "sns sina next follow drop\n"
        KRM_OPEN_SHARE_SETTINGS
        KRM_LINK_SINA_ON_ITS_PAGE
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
    expectInOrder(r.out, {"> tap Alert_Sure_Green", "> wait 1", "ShareSetViewController", "新浪微博\n  ON",
                          "> tap Alert_Sure_Green", "分享中", "> wait 30", "网络连接超时, 分享失败!", "> idle",
                          "> sns release", "held answers go on", "分享成功"});
    EXPECT_EQ(r.out.find("! network work still pending"), std::string::npos) << r.out;
    EXPECT_EQ(after(r.out, "wait 30").find("分享成功"), std::string::npos) << "only once released\n" << r.out;
}

}  // namespace
