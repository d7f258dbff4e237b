// The device shell, run as a person runs it: the krm program over a script.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct KrmRun {
    int status = -1;
    std::string out;
};

class ShellProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("krm-shell-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    KrmRun krm(const std::string& script, const std::string& args, bool manualClock = true) {
        std::string scriptPath = (dir_ / "script.txt").string();
        std::ofstream(scriptPath) << script;
        std::string cmd = std::string(KRM_BINARY) + " --home " + (dir_ / "home").string() +
                          (manualClock ? " --manual-clock " : " ") + args + " --script " + scriptPath + " 2>&1";
        KrmRun r;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return r;
        std::array<char, 4096> buf{};
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
        int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }

    // The output printed after the echo of `command` (up to the next command).
    static std::string after(const std::string& out, const std::string& command) {
        auto p = out.find("> " + command + "\n");
        if (p == std::string::npos) return {};
        auto start = p + command.size() + 3;
        auto next = out.find("\n> ", start);
        return out.substr(start, next == std::string::npos ? std::string::npos : next - start + 1);
    }

    fs::path dir_;
};

TEST_F(ShellProgramTest, FirstLaunchGoesThroughTheGuideToTheTabs) {
    KrmRun r = krm(
        "# the guide first, then the main view once the welcome image has faded\n"
        "tree\n"
        "tap guide_last\n"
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
    EXPECT_NE(after(r.out, "tree").find("image=guide_last"), std::string::npos) << r.out;
    // The tabs come only once the welcome image has faded.
    EXPECT_EQ(after(r.out, "tap guide_last").find("tabs:"), std::string::npos) << r.out;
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

// On the real clock a command's screen is the one at rest: a tap on a word of
// the MV tab's strip has loaded that area's list when the screen is printed.
TEST_F(ShellProgramTest, AStripTapLoadsItsAreaAndAThumbnailPlays) {
    KrmRun r = krm(
        "tap guide_last\n"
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

TEST_F(ShellProgramTest, ASecondLaunchSkipsTheGuideAndShowsStoredDefaultsAndRequests) {
    ASSERT_EQ(krm("tap guide_last\nwait 1.5\nquit\n", "--fresh").status, 0);
    KrmRun r = krm("wait 1.5\ndefaults everLaunched\nrequests\nquit\n", "");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("GuideViewController"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "defaults everLaunched").find("everLaunched = true"), std::string::npos) << r.out;
    // The launch's own requests reached the stand-in through the routed hosts.
    EXPECT_NE(after(r.out, "requests").find("operators/network.json"), std::string::npos) << r.out;
}

}  // namespace
