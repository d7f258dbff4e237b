// The device shell's network switch as a person uses it: with `net none` the
// client's requests fail as on a phone without a network, each screen telling
// it in its own words, and nothing reaches the stand-in; `net wifi` brings
// them back.

#include <gtest/gtest.h>

#include <string>

#include "service/Service.h"

#include "InProcessShell.h"

namespace {

class OfflineDeviceShellTest : public krmtest::InProcessShellTest {
protected:
    size_t sent(const char* path) { return sh->service()->requestCount(path); }
};

TEST_F(OfflineDeviceShellTest, WithoutANetworkAPullAPasswordChangeAndAFavouriteFailAsOfflineUntilWiFiIsBack) {
    startShell();
    passGuide();
    script({"wait 1.5", "login 13012345678 secret123", "tab MV", "wait 1"});

    // The MV list, its second page shown: a pull says the list's own words and
    // asks nothing; on Wi-Fi it reloads.
    script({"more", "wait 1.5"});
    const size_t lists = sent("video/list.json");
    ASSERT_EQ(lists, 2u);
    std::string pulled = script({"net none", "pull", "wait 0.5"});
    EXPECT_TRUE(shows(pulled, "网络无连接,请刷新重试!")) << pulled;
    EXPECT_EQ(sent("video/list.json"), lists);
    script({"wait 3", "net wifi", "pull", "wait 1"});
    EXPECT_EQ(sent("video/list.json"), lists + 1);

    // A favourite from the MV's page.
    script({"wait 3", "row 1", "wait 1"});
    std::string favourite = script({"net none", "tap DetailBottomBar_Fav", "wait 0.5"});
    EXPECT_TRUE(shows(favourite, "网络无连接,请稍后重试")) << favourite;
    EXPECT_EQ(sent("video/favorites/create.json"), 0u);
    favourite = script({"wait 3", "net wifi", "tap DetailBottomBar_Fav", "idle"});
    EXPECT_TRUE(shows(favourite, "您已经收藏成功")) << favourite;
    EXPECT_EQ(sent("video/favorites/create.json"), 1u);

    // The password change sends without asking first: its resends fail at once, then its message.
    script({"wait 3", "tab 更多", "tap 账号管理", "wait 1", "tap changePWD", "wait 1", "tap #1001", "type secret123",
            "tap #1002", "type changed99", "net none"});
    std::string change = script({"tap Confirm", "wait 1"});
    EXPECT_TRUE(shows(change, "网络无连接,请稍后重试!")) << change;
    EXPECT_EQ(sent("account/change/password.json"), 0u);
    change = script({"wait 3", "net wifi", "tap Confirm", "wait 1"});
    EXPECT_TRUE(shows(change, "修改密码成功！")) << change;
    EXPECT_EQ(sent("account/change/password.json"), 1u);
}

}  // namespace
