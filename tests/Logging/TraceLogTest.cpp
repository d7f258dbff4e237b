/*
 * Tests a logger singleton and an uncaught-exception handler. Each test runs in a temporary home,
 * with the main run loop on a manual clock and the logger reset, so queued entries reach the entry
 * list only when the test drives the loop or calls flush. The tests cover these cases: a disabled
 * logger keeps nothing; an enabled one keeps a capped in-memory list and appends every entry to a
 * private file; an option mask filters entries; secrets are masked by field name; long text is cut
 * on character boundaries; and a crash report is written from a forked child that really
 * terminates.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "Logging/NdUncaughtExceptionHandler.h"
#include "Logging/TraceLog.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so byte counts and newlines compare exactly with what the
// logger wrote.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Thrower for the fork test; noreturn, so the child never falls through into the rest of the loop.
[[noreturn]] void boom() { throw std::runtime_error("boom"); }

class TraceLogTest : public ::testing::Test {
protected:
    // The manual clock means a flush the logger schedules runs only when the test runs the loop,
    // which lets tests count scheduled work.
    void SetUp() override {
        base::Sandbox::useTemporaryHome();
        base::RunLoop::main().useManualClock();
        TraceLog::resetForTesting();
    }
    // Resets shared state and deletes the temporary home, so no log file carries over to the next
    // test.
    void TearDown() override {
        TraceLog::resetForTesting();
        base::RunLoop::main().reset();
        fs::remove_all(base::Sandbox::home());
    }
    TraceLog& log() { return TraceLog::log(); }
};

TEST_F(TraceLogTest, DisabledLoggerKeepsNothingAndMakesNoFile) {
    EXPECT_FALSE(log().isEnabled());
    testing::internal::CaptureStderr();
    log().setLoggingToStdErr(true);
    log().logWithFormat("secret %d", 1);
    // runUntilIdle reports how many tasks ran; zero means even a disabled logger with stderr
    // output turned on queued no flush.
    EXPECT_EQ(base::RunLoop::main().runUntilIdle(), 0u);  // no flush scheduled either
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log().logEntries().empty());
    EXPECT_FALSE(fs::exists(log().pathToLogFile()));
    // The path is known even while disabled: the caches directory plus "/TraceLog.log".
    EXPECT_EQ(log().pathToLogFile(), base::Sandbox::caches() + "/TraceLog.log");
}

TEST_F(TraceLogTest, EnabledLoggerKeepsTheLastHundredAndWritesEveryEntry) {
    log().setEnabled(true);
    ASSERT_TRUE(log().isLoggingToFile());
    struct stat st {};
    ASSERT_EQ(stat(log().pathToLogFile().c_str(), &st), 0);
    // Enabling creates the file at once, readable and writable by the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    size_t inserted = 0, removed = 0;
    log().setEntriesObserver([&](bool ins, size_t n) { (ins ? inserted : removed) += n; });
    // 101 messages into a list capped at 100: message 1 is dropped from memory, so the observer
    // sees 101 insertions and 1 removal, while the file keeps all 101 lines.
    for (int i = 1; i <= 101; ++i) log().logWithFormat("message %d", i);
    EXPECT_TRUE(log().logEntries().empty());                // not before the flush on the main loop
    EXPECT_EQ(base::RunLoop::main().runUntilIdle(), 1u);  // one flush for all of them
    auto entries = log().logEntries();
    ASSERT_EQ(entries.size(), 100u);
    EXPECT_NE(entries.front().find(" message 2"), std::string::npos);
    // Each entry is a local date and time to the second, a space, then the formatted message.
    EXPECT_TRUE(std::regex_match(entries.back(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d message 101)")))
        << entries.back();
    EXPECT_EQ(inserted, 101u);
    EXPECT_EQ(removed, 1u);

    std::string file = readFile(log().pathToLogFile());
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 101);
    EXPECT_NE(file.find(" message 1\n"), std::string::npos);
    EXPECT_EQ(log().logFileLength(), static_cast<std::int64_t>(file.size()));

    // Starts at -1 so the check below proves the call set it to the file's length.
    std::int64_t valid = -1;
    auto stream = log().streamForLogValidToLength(&valid);
    std::stringstream ss;
    ss << stream->rdbuf();
    EXPECT_EQ(ss.str(), file);
    EXPECT_EQ(valid, static_cast<std::int64_t>(file.size()));

    // clear empties the in-memory list and truncates the file to zero bytes.
    log().clear();
    EXPECT_TRUE(log().logEntries().empty());
    EXPECT_EQ(fs::file_size(log().pathToLogFile()), 0u);
    EXPECT_EQ(log().logFileLength(), 0);
}

TEST_F(TraceLogTest, OptionsOutsideTextAndSecrets) {
    log().setEnabled(true);
    // Only bit 3 is enabled: option 4 is masked out, and 32 and 35 lie beyond the 32-bit mask and
    // are dropped, so two entries remain.
    log().setOptionsMask(1u << 3);
    log().logOption(3, "option %d", 3);
    log().logOption(4, "option %d", 4);
    log().logOption(32, "option %d", 32);
    log().logOption(35, "option %d", 35);  // 35 would wrap to bit 3 if the shift were unchecked
    // Text from outside is an argument: its percent signs stay as they are.
    log().logWithFormat("reply %s", "%n%s%x");
    log().flush();
    auto entries = log().logEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(entries[0].find("option 3"), std::string::npos);
    EXPECT_NE(entries[1].find("reply %n%s%x"), std::string::npos);

    // Secrets are left out by the name of their field, whatever their value holds.
    struct Case {
        std::string key, value, out;
    };
    // The same value shows or is masked depending on the key. "code" and "Code" are both masked,
    // as are keys ending in openkey or openid, but "error_code" and "codes" are kept. A value such
    // as "token=abc" under a harmless key is never inspected.
    for (const Case& c : std::vector<Case>{
             {"access_token", "abc123", "***"},
             {"oldPassword", "secret&part \"quoted\", more}", "***"},
             {"new_pwd", "two words", "***"},
             {"Authorization", "Basic dXNlcjpwYXNz", "***"},
             {"App_Secret", "s", "***"},
             {"pass", "p", "***"},
             {"code", "123456", "***"},
             {"Code", "abc", "***"},
             {"openkey", "k", "***"},
             {"SNS_SET_QWEIBO_OPENKEY", "k", "***"},
             {"openid", "E6E419FD", "***"},
             {"SNS_SET_QZONE_OPENID", "E6E419FD", "***"},
             {"error_code", "21330", "21330"},
             {"codes", "1,2", "1,2"},
             {"area", "token=abc", "token=abc"},
             {"id", "5", "5"},
         })
        EXPECT_EQ(TraceLog::loggableValue(c.key, c.value), c.out) << c.key;
}

TEST_F(TraceLogTest, LongValuesAndEntriesAreCutAtACharacter) {
    std::string chinese;
    for (int i = 0; i < 200; ++i) chinese += "中";
    // "ab" plus 200 three-byte characters is 2 + 600 = 602 bytes. A 256-byte cut would split the
    // 85th character, which ends at byte 257. So 84 characters are kept (2 + 252 = 254 bytes),
    // followed by the total size.
    const std::string value = "ab" + chinese;  // 602 bytes; byte 256 falls inside a character
    std::string expected = "ab";
    for (int i = 0; i < 84; ++i) expected += "中";
    EXPECT_EQ(TraceLog::loggableValue("title", value), expected + "...(602 bytes)");

    log().setEnabled(true);
    // A 100 KiB argument yields one entry no longer than kMaxEntryBytes and within 32 bytes of it.
    log().logWithFormat("reply %s", std::string(100 * 1024, 'x').c_str());
    log().flush();
    auto entries = log().logEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_LE(entries[0].size(), TraceLog::kMaxEntryBytes);
    EXPECT_GT(entries[0].size(), TraceLog::kMaxEntryBytes - 32);
}

// The second setDefaultHandler must not record itself as the earlier handler, or setOldHander
// would restore the crash handler instead of the original.
TEST_F(TraceLogTest, CrashHandlerIsInstalledAndRestored) {
    std::terminate_handler before = std::get_terminate();
    NdUncaughtExceptionHandler::setDefaultHandler();
    EXPECT_EQ(NdUncaughtExceptionHandler::getHandler(), &HandleUncaughtException);
    NdUncaughtExceptionHandler::setDefaultHandler();  // twice keeps the first earlier handler
    NdUncaughtExceptionHandler::setOldHander();
    EXPECT_EQ(NdUncaughtExceptionHandler::getHandler(), before);
    // The report is the heading, then each label and its value on separate lines, the stack frames
    // last, with no trailing newline.
    EXPECT_EQ(NdUncaughtExceptionHandler::crashReport("N", "R", {"f1", "f2"}),
              "=============异常崩溃报告=============\nname:\nN\nreason:\nR\ncallStackSymbols:\nf1\nf2");
}

// Runs once with the logger disabled and once enabled. The child throws from a noexcept lambda,
// which goes to std::terminate and so to the installed handler. The parent checks that the child
// died of SIGABRT, and reads the file only in the enabled run.
TEST_F(TraceLogTest, AnUncaughtExceptionIsLoggedWhenEnabledAndTheProcessStillEnds) {
    for (bool enabled : {false, true}) {
        std::string path = log().pathToLogFile();
        // Removing the file first means anything found afterwards was written by this run's child.
        fs::remove(path);
        pid_t pid = fork();
        if (pid == 0) {
            TraceLog::log().setEnabled(enabled);
            NdUncaughtExceptionHandler::setDefaultHandler();
            // Escapes to the terminate handler, past the test framework's own catch.
            []() noexcept { boom(); }();
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << enabled;
        EXPECT_EQ(WTERMSIG(status), SIGABRT);
        if (!enabled) {
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        std::string file = readFile(path);
        for (const char* part : {"异常崩溃报告", "\nname:\nstd::runtime_error\n", "\nreason:\nboom\n", "\ncallStackSymbols:\n"})
            EXPECT_NE(file.find(part), std::string::npos) << part << "\n" << file;
    }
}

}  // namespace
