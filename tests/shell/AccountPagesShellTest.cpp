// The account page in the device shell, run as a person runs it: the krm
// program over a script that binds a site account to the mobile-only fixture
// user, changes the password, logs out, and asks twice for a reset mail on the
// screen only `show` opens.

#include <gtest/gtest.h>

#include <string>

#include "ShellProgram.h"
#include "FirstLaunchGuide.h"

namespace {

using krmtest::KrmRun;
using krmtest::ShellProgramTest;

TEST_F(ShellProgramTest, TheAccountPageBindsChangesThePasswordAndLogsOut) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "login 15611112222 mobile1234\n"
        "tab 更多\n"
        "tap 账号管理\n"
        "wait 1\n"
        "tap Account_BindKorami\n"
        "wait 1\n"
        "tap #1001\n"
        "type site@krm.test\n"
        "tap #1002\n"
        "type site5678\n"
        "tap Confirm\n"
        "wait 1\n"
        "tap Alert_Sure_Green\n"
        "wait 1\n"
        "tap changePWD\n"
        "wait 1\n"
        "tap #1001\n"
        "type site5678\n"
        "tap #1002\n"
        "type changed99\n"
        "tap Confirm\n"
        "wait 1\n"
        "tap Alert_Sure_Green\n"
        "wait 1\n"
        "tap Login_Logout\n"
        "wait 1\n"
        "show Nope\n"
        "show GetBackPWDViewController\n"
        "wait 1\n"
        "tap #1001\n"
        "type tester@krm.test\n"
        "tap Login_GetBackPWD\n"
        "wait 1\n"
        "tap Alert_Sure_Green\n"
        "wait 1\n"
        "show GetBackPWDViewController\n"
        "wait 1\n"
        "tap #1001\n"
        "type reader@krm.test\n"
        "tap Login_GetBackPWD\n"
        "requests\n"
        "login 15611112222 changed99\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;

    // The mobile-only account: the phone row and the bind button, no e-mail row.
    const std::string page = after(r.out, "tap 账号管理");
    for (const char* shown : {"LogoutViewController", "欢迎您:", "手机用户", "登陆手机号:", "15611112222"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << r.out;
    EXPECT_EQ(page.find("澜声坊账号:"), std::string::npos) << r.out;

    EXPECT_NE(after(r.out, "tap Account_BindKorami").find("MergeEmailAccountViewController"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "tap Confirm").find("绑定成功！您的登录密码已设置为澜声坊账号的密码"), std::string::npos)
        << r.out;
    // Back on the account page, bound now: the e-mail row and no bind button.
    const std::string bound = after(r.out, "tap Alert_Sure_Green");
    for (const char* shown : {"LogoutViewController", "澜声坊账号:", "site@krm.test", "15611112222"})
        EXPECT_NE(bound.find(shown), std::string::npos) << shown << "\n" << r.out;

    EXPECT_NE(after(r.out, "tap changePWD").find("ChangePWDViewController"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "tap Confirm", 2).find("修改密码成功！"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "tap Alert_Sure_Green", 2).find("LogoutViewController"), std::string::npos) << r.out;

    const std::string out = after(r.out, "tap Login_Logout");
    EXPECT_NE(out.find("退出成功!"), std::string::npos) << r.out;
    EXPECT_NE(out.find("tabs: [首页] MV Q榜 澜单 更多"), std::string::npos) << r.out;

    // An unknown name lists the names it knows and changes nothing.
    EXPECT_NE(after(r.out, "show Nope").find("! no screen named Nope; show knows: GetBackPWDViewController"),
              std::string::npos)
        << r.out;
    const std::string reset = after(r.out, "show GetBackPWDViewController");
    EXPECT_NE(reset.find("GetBackPWDViewController"), std::string::npos) << r.out;
    EXPECT_NE(reset.find("请输入您的注册邮箱:"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "tap Login_GetBackPWD").find("密码重置邮件已发送到您的邮箱。"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "tap Login_GetBackPWD", 2).find("请求过于频繁，请稍后再试."), std::string::npos) << r.out;

    // The traffic shows the change and the binding without a password or a token.
    const std::string requests = after(r.out, "requests");
    EXPECT_NE(requests.find("account/bind_email.json  email=site@krm.test&offset=0&productId=0&"), std::string::npos)
        << requests;
    EXPECT_NE(requests.find("account/change/password.json"), std::string::npos) << requests;
    EXPECT_NE(requests.find("account/logout.json"), std::string::npos) << requests;
    EXPECT_NE(requests.find("account/forgot/password.json  email=tester@krm.test"), std::string::npos) << requests;
    EXPECT_EQ(requests.find("account/forgot/password.json  email=reader@krm.test"), std::string::npos)
        << "the second request is held back on the device\n" << requests;
    for (const char* secret : {"site5678", "changed99", "mobile1234", "password=", "Password=", "access_token"})
        EXPECT_EQ(requests.find(secret), std::string::npos) << secret << "\n" << requests;

    // The new password logs in with the phone.
    EXPECT_NE(after(r.out, "login 15611112222 ***").find("logged in as 手机用户 (uid 1003, phone 15611112222)"),
              std::string::npos)
        << r.out;
}

// A logout answered that the login has already ended completes as a
// confirmed one does: the tip, the home tab, and the More menu logged out.
TEST_F(ShellProgramTest, ALogoutOfALoginTheServiceHasEndedCompletes) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "login 13012345678 secret123\n"
        "tab 更多\n"
        "tap 账号管理\n"
        "wait 1\n"
        "fault account/logout.json error 20314\n"
        "tap Login_Logout\n"
        "wait 1\n"
        "tab 更多\n"
        "tap 账号管理\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string out = after(r.out, "tap Login_Logout");
    EXPECT_NE(out.find("退出成功!"), std::string::npos) << r.out;
    EXPECT_EQ(out.find("登录已失效"), std::string::npos) << r.out;
    EXPECT_NE(out.find("tabs: [首页] MV Q榜 澜单 更多"), std::string::npos) << r.out;
    const std::string menu = after(r.out, "tab 更多", 2);
    EXPECT_NE(menu.find("MoreViewController"), std::string::npos) << r.out;
    EXPECT_EQ(menu.find("测试用户"), std::string::npos) << "the account row logged out\n" << r.out;
    EXPECT_NE(after(r.out, "tap 账号管理", 2).find("LoginViewController"), std::string::npos) << r.out;
}

}  // namespace
