#pragma once
// Runs the krm program as a person does: a script file, a sandbox home of the
// test's own (kept between runs of one test, so a test can launch again), and
// the output read back command by command.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "uikit/Image.h"
#include "krm_paths.h"

namespace krmtest {

namespace fs = std::filesystem;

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
        // Whatever the script showed named no image that the manifest lacks.
        EXPECT_EQ(r.out.find(uikit::Image::kUnknownNameWarning), std::string::npos) << r.out;
        return r;
    }

    // The output printed after the echo of `command` (up to the next command);
    // nth: after its nth echo, counted from 1.
    static std::string after(const std::string& out, const std::string& command, int nth = 1) {
        auto p = out.find("> " + command + "\n");
        for (int i = 1; i < nth && p != std::string::npos; ++i) p = out.find("> " + command + "\n", p + 1);
        if (p == std::string::npos) return {};
        auto start = p + command.size() + 3;
        auto next = out.find("\n> ", start);
        return out.substr(start, next == std::string::npos ? std::string::npos : next - start + 1);
    }

    fs::path dir_;
};

}  // namespace krmtest
