// The device shell, run as a person runs it: the krm program over a script.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "ShellProgram.h"
#include "FirstLaunchGuide.h"
#include "support/EndedProcess.h"

namespace fs = std::filesystem;

namespace {

using krmtest::KrmRun;
using krmtest::ShellProgramTest;

TEST_F(ShellProgramTest, FirstLaunchGoesThroughTheGuideToTheTabs) {
    KrmRun r = krm(
        "# the guide first, then the main view once the welcome image has faded\n"
        "tree\n"
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "tab MV\n"
        "more\n"
        "wait 2\n"  // the list takes taps again a second after a pull
        "tab 首页\n"
        "tab MV\n"
        "wait 1\n"
        "row 1\n"
        "wait 1\n"
        "back\n"
        "wait 1\n"
        "back\n"
        "requests\n"
        "tab 1\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(after(r.out, "tree").find("image=OrderGuide_1"), std::string::npos) << r.out;
    // The tabs come only once the welcome image has faded.
    EXPECT_EQ(after(r.out, "tap Guide_Go_btn").find("tabs:"), std::string::npos) << r.out;
    std::string main = after(r.out, "wait 1.5");
    EXPECT_NE(main.find("tabs: [首页] MV Q榜 澜单 更多"), std::string::npos) << r.out;
    std::string mv = after(r.out, "tab MV");
    EXPECT_NE(mv.find("tabs: 首页 [MV] Q榜 澜单 更多"), std::string::npos) << r.out;
    EXPECT_NE(mv.find("MVViewController"), std::string::npos) << r.out;
    // The region strip, then the first page's rows.
    EXPECT_NE(mv.find("内地"), std::string::npos) << r.out;
    // Back on the tab after another, the list starts again with the first page's first MV.
    EXPECT_NE(after(r.out, "wait 1").find("透明的约定 (Live)"), std::string::npos) << r.out;
    // The detail page of the tapped row, then back to the list and to the library page.
    EXPECT_NE(after(r.out, "row 1").find("DetailMVViewController"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "back").find("MVViewController"), std::string::npos) << r.out;
    std::string library = r.out.substr(r.out.rfind("> back\n"));
    EXPECT_NE(library.find("MyMusicViewController"), std::string::npos) << r.out;
    EXPECT_NE(library.find("我的订阅"), std::string::npos) << r.out;
    // The pull-up asked the stand-in for the second page of the same area.
    std::string reqs = after(r.out, "requests");
    EXPECT_NE(reqs.find("video/list.json  area=ML&offset=0&size=20"), std::string::npos) << r.out;
    EXPECT_NE(reqs.find("video/list.json  area=ML&offset=20&size=20"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "tab 1").find("tabs: [首页] MV"), std::string::npos) << r.out;
}

TEST_F(ShellProgramTest, MVRowsShowTheirAddButtonAndThumbnailFrameAtSize) {
    KrmRun r = krm(KRM_PASS_GUIDE "wait 1.5\ntab MV\ntree\ntap addVideo\nquit\n", "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    std::string tree = after(r.out, "tree");
    EXPECT_NE(tree.find("UIButton (280,140,30,30) image=addVideo"), std::string::npos) << tree;
    EXPECT_NE(tree.find("UIImageView (5,121,121,68) image=mvImage"), std::string::npos) << tree;
    // The add button took the tap: logged out, adding opens the login screen.
    std::string tapped = after(r.out, "tap addVideo");
    EXPECT_NE(tapped.find("LoginViewController"), std::string::npos) << r.out;
    EXPECT_EQ(tapped.find("nothing"), std::string::npos) << r.out;
}

TEST_F(ShellProgramTest, TheMvDetailPageFoldsSharesAndGoesBack) {
    KrmRun r = krm(
        KRM_PASS_GUIDE "wait 1.5\ntab MV\nrow 1\nwait 1\n"
        "tap 展开全部\ntree\ntap 收起\n"
        "sns sina linked no\ntap #1004\ntap 新浪微博\nwait 1\ntap Alert_Cancel\nwait 1\n"
        "sns sina linked yes\ntap #1004\ntap 新浪微博\nwait 1\ntap Alert_Sure_Green\nwait 1\nsns\n"
        "back\nwait 1\nrow 1\nwait 1\nthumb 1\nwait 1\nquit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    // The page with title, artist and the description folded to three lines under its fold button.
    std::string page = after(r.out, "row 1");
    EXPECT_NE(page.find("DetailMVViewController"), std::string::npos) << r.out;
    EXPECT_NE(page.find("透明的约定 (Live)\n  星光乐队\n  MV描述:"), std::string::npos) << page;
    EXPECT_NE(page.find("展开全部"), std::string::npos) << page;
    EXPECT_NE(page.find("相关MV:"), std::string::npos) << page;
    // Unfolded: the label takes the whole text's six lines, the button says how to fold it.
    std::string tree = after(r.out, "tree");
    EXPECT_NE(tree.find("UILabel (8,177,304,90) \"               星光乐队"), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"收起\""), std::string::npos) << tree;
    EXPECT_NE(after(r.out, "tap 收起").find("展开全部"), std::string::npos) << r.out;
    // Not linked: the prompt; linked: the composer, whose confirm posts.
    EXPECT_NE(r.out.find("您还未设置该分享账号，要现在设置吗?"), std::string::npos) << r.out;
    std::string sns = after(r.out, "sns");
    EXPECT_NE(sns.find("sina linked yes"), std::string::npos) << sns;
    // The post as the stand-in's network received it: the composed text, a blank and the link.
    EXPECT_NE(sns.find(". sina post "), std::string::npos) << sns;
    EXPECT_NE(sns.find("status=我正在使用#汐·澜声坊 免流量客户端# 观看星光乐队 的《透明的约定 (Live)》"), std::string::npos)
        << sns;
    EXPECT_NE(sns.find("好音乐好应用，推荐给大家！ http://www.krm.test/video/100001"), std::string::npos) << sns;
    EXPECT_NE(after(r.out, "back").find("MVViewController"), std::string::npos) << r.out;
    // A related MV's thumbnail opens the player.
    EXPECT_NE(after(r.out, "thumb 1").find("KRMMoviePlayerViewController"), std::string::npos) << r.out;
}

// On the real clock a command's screen is the one at rest: a tap on a word of
// the MV tab's strip has loaded that area's list when the screen is printed.
TEST_F(ShellProgramTest, AStripTapLoadsItsAreaAndAThumbnailPlays) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "tab MV\n"
        "tap 港台\n"
        "requests\n"
        "thumb 1\n"
        "quit\n",
        "--fresh", false);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(after(r.out, "requests").find("video/list.json  area=HT&offset=0&size=20"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "thumb 1").find("KRMMoviePlayerViewController"), std::string::npos) << r.out;
}

TEST_F(ShellProgramTest, BadCommandsSayWhyAndStrictStops) {
    KrmRun lenient = krm("frobnicate\ntap nothing-here-at-all\nwait -1\nnet moon\nrow 0\nscreen\n", "--fresh");
    EXPECT_EQ(lenient.status, 0) << lenient.out;
    EXPECT_NE(lenient.out.find("unknown command 'frobnicate'"), std::string::npos) << lenient.out;
    EXPECT_NE(lenient.out.find("nothing on screen shows 'nothing-here-at-all'"), std::string::npos);
    EXPECT_NE(lenient.out.find("usage: wait SECONDS"), std::string::npos);
    EXPECT_NE(lenient.out.find("the network is wifi, cellular or none"), std::string::npos);
    EXPECT_NE(lenient.out.find("rows are counted from 1"), std::string::npos);
    // The last command still ran.
    EXPECT_NE(after(lenient.out, "screen").find("----"), std::string::npos);

    KrmRun strict = krm("frobnicate\nscreen\n", "--fresh --strict");
    EXPECT_NE(strict.status, 0);
    EXPECT_EQ(strict.out.find("> screen"), std::string::npos) << strict.out;
}

// The downloads list and the free space the client sees: bad values say why
// and change nothing.
TEST_F(ShellProgramTest, DownloadsAreListedAndTheFreeSpaceIsSetOrRefused) {
    KrmRun r = krm("downloads\nfreespace -1\nfreespace -2\nfreespace 1e9\nfreespace 99999999999999999999\n"
                   "freespace\nfreespace 1000000000\nquit\n",
                   "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(after(r.out, "downloads").find("(no downloads)"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "freespace -1").find("free space unreadable"), std::string::npos) << r.out;
    for (const char* bad : {"freespace -2", "freespace 1e9", "freespace 99999999999999999999"})
        EXPECT_NE(after(r.out, bad).find("! freespace wants a number of bytes"), std::string::npos) << bad << "\n" << r.out;
    EXPECT_NE(after(r.out, "freespace").find("usage: freespace BYTES|-1"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "freespace 1000000000").find("free space 1000000000 bytes"), std::string::npos) << r.out;
}

TEST_F(ShellProgramTest, ASecondLaunchSkipsTheGuideAndShowsStoredDefaultsAndRequests) {
    ASSERT_EQ(krm(KRM_PASS_GUIDE "wait 1.5\nquit\n", "--fresh").status, 0);
    KrmRun r = krm("wait 1.5\ndefaults everLaunched\nrequests\nquit\n", "");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("GuideViewController"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "defaults everLaunched").find("everLaunched = true"), std::string::npos) << r.out;
    // The launch's own requests reached the stand-in through the routed hosts.
    EXPECT_NE(after(r.out, "requests").find("operators/network.json"), std::string::npos) << r.out;
}

TEST_F(ShellProgramTest, PushWeChatAndTheTokenAsAPersonUsesThem) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "token\n"
        "wechat installed no\n"
        "wechat\n"
        "wechat installed yes\n"
        "wechat request\n"
        "background\n"
        "push {\"aps\":{\"badge\":3},\"dataType\":\"frontpage\",\"data\":{\"id\":1}}\n"
        "badge\n"
        "push tap\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    std::smatch token;
    std::string tokenOut = after(r.out, "token");
    ASSERT_TRUE(std::regex_search(tokenOut, token, std::regex("token ([0-9a-f]{64})\n"))) << r.out;
    EXPECT_NE(after(r.out, "wechat").find("WeChat installed no, messaging yes"), std::string::npos) << r.out;
    // WeChat's request makes the library page, in WeChat mode, the window's root.
    EXPECT_EQ(after(r.out, "wechat request").find("---- MyMusicViewController  [left: image=return]"), 0u) << r.out;
    EXPECT_NE(r.out.find("(waiting for a tap; badge 3)"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "badge").find("badge 3\n"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "push tap").find("(tapped; the application is active)"), std::string::npos) << r.out;

    // A restart whose registration fails has no token; the next one has the same token as before.
    KrmRun failed = krm("token\nquit\n", "--push-token fail");
    EXPECT_NE(after(failed.out, "token").find("token none (registration failed"), std::string::npos) << failed.out;
    KrmRun again = krm("token\nquit\n", "");
    EXPECT_NE(after(again.out, "token").find("token " + token[1].str()), std::string::npos) << again.out;
    KrmRun chosen = krm("token\nquit\n", "--push-token " + std::string(64, 'a'));
    EXPECT_NE(after(chosen.out, "token").find("token " + std::string(64, 'a')), std::string::npos) << chosen.out;
}

TEST_F(ShellProgramTest, TheLoginShortcutHidesItsPasswordAndOpensTheLoginGatedRows) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "tab 更多\n"
        "back\n"
        "wait 1\n"
        "sms\n"
        "login 13012345678 nope\n"
        "login 13012345678 secret123\n"
        "row 4\n"
        "wait 1\n"
        "requests\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(after(r.out, "sms").find("(no SMS sent yet)"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "login 13012345678 ***").find("! login refused: 手机号或密码错误"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("logged in as 测试用户"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "wait 1").find("MyMusicViewController"), std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(r.out.rfind("> wait 1")).find("FavMVViewController"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("secret123"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("nope"), std::string::npos) << r.out;
}

TEST_F(ShellProgramTest, TheNewStartOptionsAreListedCheckedAndCarried) {
    KrmRun help = krm("", "--help");
    EXPECT_NE(help.out.find("--push-token HEX|fail|none"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--launch-push JSON"), std::string::npos) << help.out;

    for (const char* bad : {"--push-token 1234", "--push-token", "--launch-push '[1]'", "--launch-push 'nojson'",
                            "--legacy-store"}) {
        KrmRun r = krm("screen\n", bad);
        EXPECT_EQ(r.status, 2) << bad << "\n" << r.out;
        EXPECT_EQ(r.out.find("> screen"), std::string::npos) << bad;
    }

    // Started by a notification: the launch asks for no unread counts.
    KrmRun pushed = krm("wait 1.5\nrequests\nquit\n", "--fresh --launch-push '{\"dataType\":\"qchart\"}'");
    ASSERT_EQ(pushed.status, 0) << pushed.out;
    EXPECT_EQ(after(pushed.out, "requests").find("message_notify.json"), std::string::npos) << pushed.out;
    KrmRun plain = krm("wait 1.5\nrequests\nquit\n", "");
    EXPECT_NE(after(plain.out, "requests").find("message_notify.json"), std::string::npos) << plain.out;
}

TEST_F(ShellProgramTest, PlayerAirPlayAndTheMediaHostCanBeScripted) {
    KrmRun r = krm(
        "player\n"
        "media /mv/100001.mp4 rate 20000\n"
        "media /mv/100001.mp4 clear\n"
        "media /mv/100001.mp4 fast\n"
        "media /mv/100001.mp4 hold -5\n"
        "media /mv/100001.mp4 status 700\n"
        "media /mv/100001.mp4 hold\n"
        "media /mv/100001.mp4 longer 0\n"
        "media /mv/100001.mp4 endless 5\n"
        "media /mv/100002.mp4 longer 1000000\n"
        "media /mv/100001.mp4 endless\n"
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "open krmmv://open/video:100001\n"
        "wait 3\n"
        "back\n"
        "airplay\n"
        "airplay maybe\n"
        "airplay on\n"
        "airplay off\n"
        "help\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(after(r.out, "player").find("no player is open"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "media /mv/100001.mp4 rate 20000").find("/mv/100001.mp4: 20000 bytes per second"),
              std::string::npos)
        << r.out;
    EXPECT_NE(after(r.out, "media /mv/100001.mp4 clear").find("/mv/100001.mp4: served normally"), std::string::npos)
        << r.out;
    const std::string usage =
        "usage: media PATH hold N|release|drop N|status CODE|norange|rate BPS|endless|longer BYTES|clear";
    for (const char* bad : {"media /mv/100001.mp4 fast", "media /mv/100001.mp4 hold -5",
                            "media /mv/100001.mp4 status 700", "media /mv/100001.mp4 hold",
                            "media /mv/100001.mp4 longer 0", "media /mv/100001.mp4 endless 5"}) {
        EXPECT_NE(after(r.out, bad).find(usage), std::string::npos) << bad << "\n" << r.out;
    }
    EXPECT_NE(after(r.out, "media /mv/100002.mp4 longer 1000000").find("1000000 bytes longer than listed"),
              std::string::npos)
        << r.out;
    // A host that sends for ever: the player stops at the MV's listed size and says so.
    EXPECT_NE(after(r.out, "media /mv/100001.mp4 endless").find("its bytes, then more for ever"), std::string::npos)
        << r.out;
    EXPECT_NE(after(r.out, "wait 3").find("视频数据超出应有的大小,已停止播放"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "airplay").find("usage: airplay on|off"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "airplay maybe").find("usage: airplay on|off"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "airplay on").find("AirPlay route on"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "airplay off").find("AirPlay route off"), std::string::npos) << r.out;
    std::string help = after(r.out, "help");
    for (const char* command : {"  player ", "  airplay on|off ", "  media PATH "}) {
        EXPECT_NE(help.find(command), std::string::npos) << command << "\n" << help;
    }
}

TEST_F(ShellProgramTest, TheMvTabPlaysInThePlayerWhichTheMediaCommandsReach) {
    // The first rows' thumbnails carry the tags 1000 and 1001.
    KrmRun r = krm(
        KRM_PASS_GUIDE "wait 1.5\ntab MV\n"
        "tap #1000\n"
        "wait 5\n"
        "player\n"
        "back\nwait 1\n"
        "media /mv/100001.mp4 hold 20000\n"
        "tap #1000\n"
        "wait 10\n"
        "media /mv/100001.mp4 release\n"
        "wait 1\n"
        "media /mv/100001.mp4 clear\n"
        "back\nwait 1\n"
        "net none\n"
        "tap #1001\n"
        "wait 1\n"
        "back\nwait 1\n"
        "net wifi\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    // The overlay's and the movie's state line; the picture covers the loading panel's lines.
    std::string opened = after(r.out, "tap #1000");
    for (const char* part : {"KRMMoviePlayerViewController", "02:33", "movie: 100001.mp4 load=playable", "time=0.1/153.0"})
        EXPECT_NE(opened.find(part), std::string::npos) << part << "\n" << opened;
    for (const char* part : {"即将播放MV:", "星光乐队"}) EXPECT_EQ(opened.find(part), std::string::npos) << part << "\n" << opened;
    EXPECT_NE(after(r.out, "wait 5").find("time=5.1/153.0"), std::string::npos) << r.out;
    std::string player = after(r.out, "player");
    EXPECT_NE(player.find("http://media.krm.test/mv/100001.mp4"), std::string::npos) << player;
    EXPECT_NE(player.find("time=5.1/153.0"), std::string::npos) << player;
    // Held at 20000 bytes: the overlay shows the buffering indicator until the bytes come.
    std::string held = after(r.out, "wait 10");
    EXPECT_NE(held.find("缓冲中"), std::string::npos) << held;
    EXPECT_NE(held.find("stalled"), std::string::npos) << held;
    std::string released = r.out.substr(r.out.find("> media /mv/100001.mp4 release"));
    released = after(released, "wait 1");
    EXPECT_EQ(released.find("缓冲中"), std::string::npos) << released;
    EXPECT_EQ(released.find("stalled"), std::string::npos) << released;
    // Without a network the next MV cannot play; back closes the player.
    std::string offline = after(r.out, "tap #1001");
    EXPECT_NE(offline.find("网络无连接,请返回重试!"), std::string::npos) << offline;
    std::string closed = r.out.substr(r.out.rfind("> back\n"));
    closed = after(closed, "wait 1");
    EXPECT_NE(closed.find("MVViewController"), std::string::npos) << closed;
    EXPECT_EQ(closed.find("KRMMoviePlayerViewController"), std::string::npos) << closed;
}

TEST_F(ShellProgramTest, ThePlayersOverlayShowsItsBarsAndSeekBarAndTakesAHeldFinger) {
    KrmRun r = krm(
        KRM_PASS_GUIDE "wait 1.5\ntab MV\nthumb 1\ntree\nwait 1\ntree\nwait 0.5\ntree\nwait 5\ntree\n"
        "doubletap 160 240\npress 160 240\ndrag 170 250\nrelease\ndrag 10 10\nquit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    // The output of the nth tree (from 1).
    auto tree = [&](int n) {
        size_t at = 0;
        for (int i = 0; i < n && at != std::string::npos; ++i) at = r.out.find("> tree\n", at + 1);
        return at == std::string::npos ? std::string() : after(r.out.substr(at), "tree");
    };
    // The bars, the times and the seek bar's drawn parts, which grow as the movie plays.
    const std::string first = tree(1);
    for (const char* part : {"KRMPlayMvView", "\"02:33\"", "buffered 0% | track 220\n", "image=thumbImage",
                             "image=PlayReturn", "MPVolumeView"})
        EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
    EXPECT_EQ(first.find("缓冲中"), std::string::npos) << first;
    const std::string second = tree(2);
    EXPECT_NE(second.find("\"00:00\""), std::string::npos) << second;
    EXPECT_NE(second.find("| track 220 buffer 220 played 0.3\n"), std::string::npos) << second;
    const std::string third = tree(3);
    EXPECT_NE(third.find("| track 220 buffer 220 played 1.7\n"), std::string::npos) << third;
    // The overlay's timer has hidden the bars.
    const std::string hidden = tree(4);
    EXPECT_NE(hidden.find("KRMPlayMvView"), std::string::npos) << hidden;
    EXPECT_EQ(hidden.find("KRMProgressView"), std::string::npos) << hidden;
    EXPECT_EQ(hidden.find("MPVolumeView"), std::string::npos) << hidden;
    for (const char* command : {"doubletap 160 240", "press 160 240", "drag 170 250", "release"})
        EXPECT_EQ(after(r.out, command).find("! "), std::string::npos) << command << after(r.out, command);
    EXPECT_NE(after(r.out, "drag 10 10").find("! no finger is held; press X Y first"), std::string::npos) << r.out;
}

TEST_F(ShellProgramTest, AHostileAreaListCrashesNothingAndTheHomeIsTheUsersAlone) {
    // A home an earlier run left open to everyone.
    fs::create_directories(dir_ / "home");
    fs::permissions(dir_ / "home", fs::perms(0755));
    const std::string forged = R"([{"code":"token=)" + std::string(40 * 1024, 'a') +
                               R"(","name":"x"},{"code":"ML","name":"内地"}])";
    KrmRun r = krm("fault video/get_mv_areas.json body " + forged +
                       "\n"
                       KRM_PASS_GUIDE
                       "wait 1.5\n"
                       "tab MV\n"
                       "wait 1\n"
                       "requests\n"
                       "quit\n",
                   "");
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
    EXPECT_NE(after(r.out, "requests").find("video/list.json  area=ML&offset=0&size=20"), std::string::npos);
    EXPECT_EQ(after(r.out, "requests").find("area=token"), std::string::npos);

    // Nothing in the home is open to other users: folders 0700, files 0600 at most.
    size_t files = 0;
    EXPECT_EQ(fs::status(dir_ / "home").permissions() & fs::perms(077), fs::perms::none);
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home")) {
        if (entry.is_symlink()) continue;
        EXPECT_EQ(entry.status().permissions() & fs::perms(077), fs::perms::none) << entry.path();
        if (entry.is_regular_file()) ++files;
    }
    EXPECT_GE(files, 3u);  // the defaults, the store and the device identifier at least
}

TEST_F(ShellProgramTest, ThePlayersControlsScaleSeekStepThroughThe澜单AndPickAModeByALongPress) {
    KrmRun r = krm(
        KRM_PASS_GUIDE "wait 1.5\ntab MV\nthumb 1\nwait 3\ntree\n"
        "doubletap 160 240\nwait 0.5\nplayer\npress 160 240\nrelease\nwait 0.6\ntree\nback\nwait 1\n"
        "media /mv/100001.mp4 rate 20000\nthumb 1\nwait 1\nseek 0.8\nplayer\nseek 1.5\nseek x\n"
        "media /mv/100001.mp4 rate 0\nback\nwait 1\nseek 0.5\n"
        "tab 首页\nswipe left\nwait 1\ntap #401\nwait 3\npress 250 240\nrelease\nwait 0.6\ntap MvListBtn\nwait 0.5\n"
        "tap 闪亮的梦想 (舞蹈版)\nwait 3\nplayer\npress 250 240\nrelease\nwait 0.6\n"
        "press 25 60\nwait 1\ndrag 147 101\nrelease\nwait 0.5\ntree\nquit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    auto nth = [&](const std::string& command, int n) {
        size_t at = std::string::npos;
        for (int i = 0; i < n; ++i) at = r.out.find("> " + command + "\n", at == std::string::npos ? 0 : at + 1);
        return at == std::string::npos ? std::string() : after(r.out.substr(at), command);
    };
    // Hidden after the first picture; a double tap fills the screen; a single tap brings the bars back.
    EXPECT_EQ(nth("tree", 1).find("KRMProgressView"), std::string::npos) << nth("tree", 1);
    EXPECT_NE(nth("player", 1).find("scaling=aspect-fill"), std::string::npos) << r.out;
    EXPECT_NE(nth("tree", 2).find("KRMProgressView"), std::string::npos) << nth("tree", 2);
    // Beyond the bytes that have come: the buffering indicator and the stalled movie.
    const std::string seeked = after(r.out, "seek 0.8");
    EXPECT_NE(seeked.find("缓冲中"), std::string::npos) << seeked;
    EXPECT_NE(nth("player", 2).find("stalled"), std::string::npos) << nth("player", 2);
    EXPECT_NE(nth("player", 2).find("time=122.4/153.0"), std::string::npos) << nth("player", 2);
    for (const char* bad : {"seek 1.5", "seek x"})
        EXPECT_NE(after(r.out, bad).find("! usage: seek FRACTION"), std::string::npos) << bad << r.out;
    EXPECT_NE(after(r.out, "seek 0.5").find("! no item is playing"), std::string::npos) << r.out;
    // The 澜单: a strip cell plays its MV; a long press, a slide and a lift pick "repeat list".
    EXPECT_NE(nth("player", 3).find("100278.mp4"), std::string::npos) << nth("player", 3);
    const std::string last = nth("tree", 3);
    EXPECT_NE(last.find("image=ListRepeat"), std::string::npos) << last;
}

}  // namespace

TEST_F(ShellProgramTest, AMovieBufferLeftByAKilledRunIsGoneAfterTheNextLaunch) {
    // A run that plays an MV slowly, on the real clock, killed while it buffers.
    const fs::path scriptPath = dir_ / "killed.txt";
    std::ofstream(scriptPath) << KRM_PASS_GUIDE "wait 1.5\nmedia /mv/100001.mp4 rate 20000\n"
                                 "open krmmv://open/video:100001\nwait 600\n";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(KRM_BINARY, KRM_BINARY, "--home", (dir_ / "home").c_str(), "--fresh", "--script", scriptPath.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    const fs::path tmp = dir_ / "home" / "tmp";
    const std::string name = "movie-" + std::to_string(pid) + "-";
    auto buffer = [&]() -> fs::path {
        std::error_code ec;
        for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().rfind(name, 0) == 0 && it->file_size(ec) > 0) return it->path();
        return {};
    };
    // Waits for what the real transfer changes (the buffer on disk), at most 60 s.
    fs::path left;
    for (int i = 0; i < 600 && left.empty(); ++i) {
        left = buffer();
        if (left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    ASSERT_FALSE(left.empty()) << "the killed run buffered nothing";
    ASSERT_TRUE(fs::exists(left));

    KrmRun r = krm("quit\n", "");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(fs::exists(left)) << left;
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(ShellProgramTest, AFileHalfWrittenByAKilledRunIsGoneAfterTheNextLaunch) {
    const pid_t child = krmtest::endedProcessId();
    ASSERT_GT(child, 0);
    const std::string dead = std::to_string(child), alive = std::to_string(::getpid());
    const fs::path library = dir_ / "home" / "Library";
    struct Left {
        fs::path path;
        bool kept;
    };
    const Left left[] = {
        {library / "Preferences" / ("krm.plist.tmp-" + dead + "-1234567"), false},
        {library / "Keychain" / ("51.entry.tmp-" + dead + "-99"), false},
        {library / ("device-identifier.tmp-" + dead + "-7"), false},
        {library / "Preferences" / ("krm.plist.tmp-" + alive + "-1"), true},  // a run still writing it
        {library / "Preferences" / ("notes.tmp-" + dead), true},              // not a write of ours
    };
    for (const auto& l : left) {
        fs::create_directories(l.path.parent_path());
        std::ofstream(l.path) << "half";
    }
    KrmRun r = krm("quit\n", "");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const auto& l : left) EXPECT_EQ(fs::exists(l.path), l.kept) << l.path;
    EXPECT_TRUE(fs::exists(library / "Preferences" / "krm.plist")) << "the defaults themselves stay";
}
