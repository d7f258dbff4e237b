// The playlists tab and the routes in from outside in the device shell, run
// as a person runs them.

#include <gtest/gtest.h>

#include <string>

#include "ShellProgram.h"
#include "FirstLaunchGuide.h"

namespace {

using krmtest::KrmRun;
using krmtest::ShellProgramTest;

bool startsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

TEST_F(ShellProgramTest, PlaylistsPushesUrlsAndWeChatAsAPersonUsesThem) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "device hour 12\n"
        "tab 澜单\n"
        "wait 1\n"
        "more\n"
        "wait 1\n"
        "row 1\n"
        "wait 1\n"
        "thumb 1\n"
        "wait 1\n"
        "back\n"
        "wait 1\n"
        "background\n"
        "push {\"dataType\":\"playlist\",\"aps\":{\"alert\":\"新澜单\"},\"data\":{\"id\":9003}}\n"
        "push tap\n"
        "wait 1\n"
        "back\n"
        "wait 1\n"
        "open krmmv://open/video:100005\n"
        "wait 1\n"
        "player\n"
        "back\n"
        "wait 1\n"
        "open krmmv://open/nothing\n"
        "wait 1\n"
        "open http://evil.example/video:100001\n"
        "wait 1\n"
        "wechat request\n"
        "background\n"
        "foreground\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(startsWith(after(r.out, "wait 1"), "---- MusicListViewController")) << r.out;
    EXPECT_NE(after(r.out, "wait 1").find("午后咖啡"), std::string::npos) << r.out;
    const std::string page = after(r.out, "row 1");
    EXPECT_TRUE(startsWith(page, "---- DetailMusicListViewController")) << r.out;
    EXPECT_NE(page.find("收录MV:"), std::string::npos) << r.out;
    // The thumbnail plays the 澜单 (the picture covers the loading panel's lines).
    const std::string playing = after(r.out, "thumb 1");
    EXPECT_TRUE(startsWith(playing, "---- KRMMoviePlayerViewController")) << r.out;
    EXPECT_NE(playing.find("movie: "), std::string::npos) << r.out;
    // The tapped notification presents playlist 9003's page.
    const std::string pushed = after(r.out, "push tap");
    EXPECT_TRUE(startsWith(pushed, "(tapped; the application is active)\n---- DetailMusicListViewController")) << r.out;
    EXPECT_NE(pushed.find("运动必备"), std::string::npos) << r.out;
    // The URL opens the player for the MV.
    EXPECT_NE(after(r.out, "player").find("100005"), std::string::npos) << r.out;
    EXPECT_FALSE(startsWith(after(r.out, "open krmmv://open/nothing"), "---- KRMMoviePlayerViewController")) << r.out;
    // Another scheme opens nothing.
    EXPECT_TRUE(startsWith(after(r.out, "open http://evil.example/video:100001"), "(the client did not handle the URL)"))
        << r.out;
    EXPECT_EQ(after(r.out, "open http://evil.example/video:100001").find("KRMMoviePlayerViewController"), std::string::npos)
        << r.out;
    // WeChat's request shows the library page in WeChat mode; the background brings the tabs back.
    EXPECT_TRUE(startsWith(after(r.out, "wechat request"), "---- MyMusicViewController  [left: image=return]")) << r.out;
    EXPECT_NE(after(r.out, "background").find("tabs:"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "foreground").find("tabs:"), std::string::npos) << r.out;
}

}  // namespace
