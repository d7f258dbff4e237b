// Favouriting and downloading MVs from the MV detail page's bar as a person
// does in the device shell, with the login the favourite asks for and the
// low-space alert.

#include <gtest/gtest.h>

#include <string>

#include "service/Service.h"

#include "InProcessShell.h"

namespace {

class ItemActionsShellTest : public krmtest::InProcessShellTest {
protected:
    // Runs the lines; answers what they printed (the echoes included).
    std::string script(std::initializer_list<const char*> lines) {
        out.str("");
        for (const char* l : lines) EXPECT_TRUE(sh->execute(l)) << l << "\n" << out.str();
        return out.str();
    }
};

TEST_F(ItemActionsShellTest, FavouriteAfterTheLoginThenDownloadUntilTheSpaceRunsOut) {
    startShell();
    passGuide();
    script({"wait 1.5", "tab MV", "wait 1"});
    ASSERT_NE(script({"row 1", "wait 1"}).find("DetailMVViewController"), std::string::npos) << out.str();

    // Logged out, the favourite opens the login screen and sends nothing.
    std::string loginScreen = script({"tap DetailBottomBar_Fav", "wait 1"});
    EXPECT_NE(loginScreen.find("LoginViewController"), std::string::npos) << loginScreen;
    std::string closed = script({"back", "wait 1"});
    EXPECT_NE(closed.find("DetailMVViewController"), std::string::npos) << closed;
    EXPECT_EQ(sh->service()->requestCount("video/favorites/create.json"), 0u);

    script({"login 13012345678 secret123"});
    // The tip lives about a second from its reply: the reply is let in before time moves.
    std::string favourite = script({"tap DetailBottomBar_Fav", "idle", "wait 0.5"});
    EXPECT_NE(favourite.find("您已经收藏成功"), std::string::npos) << favourite;
    EXPECT_NE(script({"requests"}).find("video/favorites/create.json  id=100001"), std::string::npos) << out.str();
    const auto sent = sh->service()->requests("video/favorites/create.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("access_token"), UserAccountInfo::getInstance()->access_token.value_or("?"));

    std::string queued = script({"wait 3", "tap DownButton", "wait 1"});
    EXPECT_NE(queued.find("添加到下载队列成功"), std::string::npos) << queued;
    EXPECT_NE(script({"downloads"}).find("100001  "), std::string::npos) << out.str();
    std::string again = script({"wait 3", "tap DownButton", "wait 1"});
    EXPECT_NE(again.find("您已经下载过此MV"), std::string::npos) << again;

    // Another MV with exactly 300 MB free: the low-space alert, nothing asked.
    script({"wait 3", "back", "wait 1", "row 2", "wait 1", "freespace 314572800"});
    std::string low = script({"tap DownButton", "wait 1"});
    EXPECT_NE(low.find("你的手机存储空间不多了!"), std::string::npos) << low;
    EXPECT_EQ(sh->service()->requestCount("download/video.json"), 1u);
}

}  // namespace
