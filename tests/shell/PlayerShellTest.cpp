// A 澜单 in shuffle, a late switch of definition off Wi-Fi and a login that
// loses the network on the way, run in the device shell as a person runs them.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ShellProgram.h"
#include "media/MoviePlayerController.h"
#include "FirstLaunchGuide.h"

namespace {

using krmtest::KrmRun;
using krmtest::ShellProgramTest;

TEST_F(ShellProgramTest, AShuffledStripASwitchOffWiFiAndALoginThatLosesTheNetwork) {
    KrmRun r = krm(
        // 1. The first 澜单 plays from its page.
        KRM_PASS_GUIDE "wait 1.5\ntab 澜单\nrow 1\nwait 1\ntap PlayButton\nwait 3\n"
        // 2. The bars back by a tap on the picture; a long press on the repeat
        //    button, lifted on it, leaves the picker a moment to pick shuffle in.
        "press 160 240\nrelease\nwait 0.6\npress 25 60\nwait 0.6\nrelease\nwait 0.3\ntap RandomListMode\nwait 0.3\n"
        "tap MvListBtn\nwait 0.5\ntree\nplayer\ntap Currentplayer\nwait 0.5\nplayer\n"
        // 3. Off Wi-Fi, late in the item, high definition.
        "net cellular\nseek 0.9\ndefaults NETWORK_FLOW\ntap SD\nwait 0.3\ntap HD\nwait 1\nrequests\n"
        "defaults NETWORK_FLOW\n"
        // 4. The library page's login screen; the network goes while the login waits.
        "back\nwait 1\nback\nwait 1\nback\nwait 1\nrow 4\nwait 1\n"
        "tap #1001\ntype 13012345678\ntap #1002\nwait 0.5\ntype secret123\n"
        "fault account/login.json delay 12\ntap Login_LoginButton\nnet none\nidle\n"
        "tap Alert_Sure_Green\nwait 1\nnet wifi\nfault clear account/login.json\ntap Login_LoginButton\nwait 1\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;

    // The strip shows the shuffled order: the MV playing first, the only one marked.
    const std::string strip = after(r.out, "tree");
    EXPECT_NE(strip.find("image=RandomPlay"), std::string::npos) << strip;
    const size_t first = strip.find("PlayMvListCell");
    const size_t second = strip.find("PlayMvListCell", first + 1);
    ASSERT_NE(second, std::string::npos) << strip;
    const size_t mark = strip.find("image=Currentplayer");
    EXPECT_TRUE(mark > first && mark < second) << strip;
    EXPECT_EQ(strip.find("image=Currentplayer", mark + 1), std::string::npos) << strip;
    // A tap on the marked cell changes nothing.
    const std::string playing = after(r.out, "player");
    std::smatch mv;
    ASSERT_TRUE(std::regex_search(playing, mv, std::regex("/mv/([0-9]+)\\.mp4"))) << playing;
    const std::string again = r.out.substr(r.out.find("> tap Currentplayer"));
    EXPECT_NE(after(again, "player").find("/mv/" + mv[1].str() + ".mp4"), std::string::npos) << again;

    // The high-definition stream: its first bytes for the header, then from the
    // saved position on; the traffic grows by what came.
    const std::string requests = after(r.out, "requests");
    const std::regex hd("GET http://media\\.krm\\.test/mv/" + mv[1].str() + "_hd\\.mp4(.*)\n");
    std::vector<std::string> asked;
    for (std::sregex_iterator it(requests.begin(), requests.end(), hd), end; it != end; ++it) asked.push_back((*it)[1]);
    ASSERT_EQ(asked.size(), 2u) << requests;
    EXPECT_EQ(asked[0], "  Range: bytes=0-" + std::to_string(media::MoviePlayerController::kHeaderProbe - 1));
    std::smatch from;
    ASSERT_TRUE(std::regex_match(asked[1], from, std::regex("  Range: bytes=([0-9]+)-"))) << asked[1];
    EXPECT_GT(std::stoll(from[1].str()), 1000000);
    auto flowAfter = [&](const std::string& text) {
        std::smatch m;
        return std::regex_search(text, m, std::regex("NETWORK_FLOW = [a-z ]*([0-9.]+)")) ? std::stod(m[1].str()) : 0.0;
    };
    const double before = flowAfter(after(r.out, "defaults NETWORK_FLOW"));
    const double grown = flowAfter(after(r.out.substr(r.out.find("> requests")), "defaults NETWORK_FLOW"));
    EXPECT_GT(grown, before + 0.1) << r.out.substr(r.out.find("> requests"));

    // The failed login's resend finds no network: the alert, and no "加载中" left under it.
    const std::string waited = after(r.out, "idle");
    EXPECT_NE(waited.find("哎呀,网络无连接,无法操作."), std::string::npos) << waited;
    EXPECT_EQ(waited.find("加载中"), std::string::npos) << waited;
    // A new tap logs in and leaves the login screen.
    const std::string last = r.out.substr(r.out.rfind("> tap Login_LoginButton"));
    EXPECT_NE(after(last, "wait 1").find("MyMusicViewController"), std::string::npos) << last;
}

}  // namespace
