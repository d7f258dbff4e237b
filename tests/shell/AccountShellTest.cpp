// Logging in, resetting the password by SMS and logging out as a person does
// in the device shell: the shell runs here with its embedded stand-in and the
// client, line by line, so that the code read with `sms` can be typed.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "InProcessShell.h"

namespace {

class AccountShellTest : public krmtest::InProcessShellTest {
protected:
    // Runs one line; answers what it printed (the echo included).
    std::string run(const std::string& line) {
        out.str("");
        const bool ok = sh->execute(line);
        EXPECT_TRUE(ok || line.rfind("login", 0) == 0) << line << "\n" << out.str();
        return out.str();
    }
    std::string script(std::initializer_list<const char*> lines) {
        std::string all;
        for (const char* l : lines) all += run(l);
        return all;
    }
};

TEST_F(AccountShellTest, LogInResetThePasswordBySmsAndUseTheShortcuts) {
    startShell();
    passGuide();
    script({"wait 1.5", "tab 更多", "back", "wait 1"});

    // The library page's login-gated row opens the login screen; a login lands back on the page.
    EXPECT_NE(script({"row 4", "wait 1"}).find("LoginViewController"), std::string::npos);
    std::string loggedIn = script({"tap #1001", "type 13012345678", "tap #1002", "wait 0.5", "type secret123",
                                   "tap Login_LoginButton", "wait 1"});
    EXPECT_NE(loggedIn.substr(loggedIn.rfind("> wait 1")).find("MyMusicViewController"), std::string::npos) << loggedIn;
    // What is typed into the password field is echoed masked; the user name is not.
    EXPECT_NE(loggedIn.find("> type 13012345678\n"), std::string::npos) << loggedIn;
    EXPECT_NE(loggedIn.find("> type ***\n"), std::string::npos) << loggedIn;
    EXPECT_EQ(loggedIn.find("secret123"), std::string::npos) << loggedIn;
    EXPECT_EQ(run("defaults").find("NEWACCOUNT_INFO"), std::string::npos) << "the login is not in the user defaults";
    run("logout");

    // The forgotten password: a code by SMS, read with `sms`, and a new password.
    EXPECT_NE(script({"row 4", "wait 1", "tap Login_forgetPwd", "wait 1"}).find("MobileGetBackPWDViewController"),
              std::string::npos);
    EXPECT_NE(script({"tap #1000", "type 13012345678", "return", "wait 0.5"}).find("(59)"), std::string::npos);
    std::smatch code;
    const std::string sms = run("sms");
    ASSERT_TRUE(std::regex_search(sms, code, std::regex("13012345678  ([0-9]{6})\n"))) << sms;
    std::string reset = script({"tap #1001", "wait 0.5"});
    reset += run("type " + code[1].str());
    reset += script({"tap #1002", "wait 0.5", "type newpass1", "tap Confirm"});
    EXPECT_NE(reset.find("密码重置成功！"), std::string::npos) << reset;
    EXPECT_EQ(reset.find("newpass1"), std::string::npos) << reset;
    std::string back = script({"wait 1", "tap Alert_Sure_Green", "wait 1"});
    EXPECT_NE(back.substr(back.rfind("> wait 1")).find("LoginViewController"), std::string::npos) << back;
    std::string again = script({"tap #1001", "type 13012345678", "tap #1002", "wait 0.5", "type newpass1",
                                "tap Login_LoginButton", "wait 1"});
    EXPECT_NE(again.substr(again.rfind("> wait 1")).find("MyMusicViewController"), std::string::npos) << again;
    EXPECT_EQ(again.find("newpass1"), std::string::npos) << again;

    // The shortcuts: the old password is refused with the stand-in's message and stores nothing.
    run("logout");
    std::string refused = run("login 13012345678 secret123");
    EXPECT_NE(refused.find("> login 13012345678 ***\n"), std::string::npos) << "the password is not echoed";
    EXPECT_NE(refused.find("! login refused: 手机号或密码错误"), std::string::npos) << refused;
    EXPECT_FALSE(UserAccountInfo::getInstance()->isLogin());
    EXPECT_NE(run("login 13012345678").find("! usage: login USER PASSWORD"), std::string::npos);
    EXPECT_NE(run("login 13012345678 newpass1").find("logged in as 测试用户 (uid 1001, phone 13012345678)"),
              std::string::npos);
    std::string favourites = script({"row 4", "wait 1"});
    EXPECT_NE(favourites.find("FavMVViewController"), std::string::npos) << "no login screen now: " << favourites;

    // What `requests` prints holds no password, token or SMS code (`sms` shows the code).
    std::string requests = run("requests");
    EXPECT_NE(requests.find("account/login.json  "), std::string::npos) << requests;
    EXPECT_NE(requests.find("account/reset/password.json  "), std::string::npos) << requests;
    for (const char* secret : {"secret123", "newpass1", "password=", "access_token", "code="})
        EXPECT_EQ(requests.find(secret), std::string::npos) << secret << "\n" << requests;
}

TEST_F(AccountShellTest, AnEmptyOutboxAndALogoutWithoutALoginSaySo) {
    startShell();
    EXPECT_NE(run("sms").find("(no SMS sent yet)"), std::string::npos);
    EXPECT_NE(run("logout").find("(nobody was logged in)"), std::string::npos);
}

}  // namespace
