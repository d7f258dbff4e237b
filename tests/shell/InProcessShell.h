#pragma once
// The shell run inside the test process, as a person drives it: its own
// stand-in service, a fresh home, the manual clock and echoed lines. The
// client's shared state is reset before and after each test.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "FirstLaunchGuide.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "shell/Shell.h"
#include "support/Harness.h"
#include "uikit/View.h"

namespace krmtest {

class InProcessShellTest : public ::testing::Test {
protected:
    InProcessShellTest() : harness(HarnessOptions::withoutService()) {}  // the shell starts its own
    void SetUp() override { resetClient(); }
    void TearDown() override {
        sh.reset();
        resetClient();
    }

    // Starts the shell on a fresh home of the test's own (legacyStore: `--legacy-store`).
    void startShell(bool legacyStore = false) {
        shell::Options options;
        options.home = harness.homePath("krm");
        options.fresh = true;
        options.legacyStore = legacyStore;
        options.manualClock = true;
        options.echo = true;
        sh = std::make_unique<shell::Shell>(options, out);
        ASSERT_TRUE(sh->start()) << out.str();
    }
    // Runs the lines; answers what the last one printed. Each must succeed.
    std::string script(std::initializer_list<const char*> lines) {
        for (const char* line : lines) {
            out.str("");
            EXPECT_TRUE(sh->execute(line)) << line << "\n" << out.str();
        }
        return out.str();
    }
    // Passes the first-launch guide of the fresh start, as the scripts do.
    void passGuide() {
        std::istringstream lines(KRM_PASS_GUIDE);
        for (std::string line; std::getline(lines, line);) {
            out.str("");
            EXPECT_TRUE(sh->execute(line)) << line << "\n" << out.str();
        }
    }
    // A line that must fail; answers what it said.
    std::string refused(const char* line) {
        out.str("");
        EXPECT_FALSE(sh->execute(line)) << line;
        return out.str();
    }
    static bool shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

    Harness harness;
    std::ostringstream out;
    std::unique_ptr<shell::Shell> sh;

private:
    static void resetClient() {
        uikit::resetForTests();
        ShareConfig::resetForTests();
        UserAccountInfo::resetForTests();
        ShareMemCache::resetForTests();
    }
};

}  // namespace krmtest
