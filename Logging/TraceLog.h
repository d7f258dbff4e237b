#pragma once
// The one logging facility. Off unless enabled: a disabled logger drops every
// message at the first step, without formatting it. Enabled, it keeps the last
// 100 entries in memory, appends them to "TraceLog.log" in the Caches folder
// (created 0600) and can echo them to the standard error stream.
//
// Messages are printf-style. The format is always text of the program; text
// from outside (server replies, user input, paths) goes in as an argument
// ("%s"), never as the format. An entry is cut to kMaxEntryBytes. Callers that
// build an argument at some cost ask isEnabled() first, so that a log that is
// off costs nothing. Request parameters go in through loggableValue().
//
// logWithFormat may be called from any thread; the entry is handed over under
// a lock and moved into memory and the file by flush() on the main run loop.

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TraceLog {
public:
    static constexpr size_t kMaxEntries = 100;
    static constexpr size_t kMaxEntryBytes = 8 * 1024;
    static constexpr size_t kMaxValueBytes = 256;

    // The singleton, made on first use.
    static TraceLog& log();
    // Tests: closes the file and forgets the singleton (a fresh disabled one follows).
    static void resetForTesting();

    void logWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logWithFormat(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    // Logged only when option is 0..31 and its bit is set in optionsMask().
    void logOption(unsigned option, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void logOption(unsigned option, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

    // Main run loop only.
    void flush();
    void clear();
    // The log as bytes: each entry's UTF-8 text followed by "\n".
    static std::string dataForLogEntries(const std::vector<std::string>& entries);
    // After a flush: the open file (valid up to *length), else the in-memory entries.
    std::unique_ptr<std::istream> streamForLogValidToLength(std::int64_t* length);

    bool isEnabled() const { return enabled_; }
    bool isLoggingToStdErr() const { return loggingToStdErr_; }
    bool isLoggingToFile() const { return logFile_ >= 0; }
    std::uint32_t optionsMask() const { return optionsMask_; }
    bool showViewer() const { return showViewer_; }
    std::vector<std::string> logEntries() const;
    std::int64_t logFileLength() const { return logFileLength_; }
    std::string pathToLogFile() const;

    // Opens the file when enabled and none is open, closes it when disabled.
    void setupFromPreferences();
    void preferencesChanged() { setupFromPreferences(); }

    // Nothing in the product turns logging on; these exist for diagnostics and tests.
    void setEnabled(bool enabled);
    void setLoggingToStdErr(bool on) { loggingToStdErr_ = on; }
    void setOptionsMask(std::uint32_t mask) { optionsMask_ = mask; }
    // Called with each change of logEntries(): inserted (true) or removed, and how many.
    void setEntriesObserver(std::function<void(bool inserted, size_t count)> fn) { observer_ = std::move(fn); }

    // Whether a parameter or header of that name holds a secret: its name
    // contains, in any case, "token", "pass" (password, passwd), "pwd",
    // "secret", "authorization", "openkey" or "openid" (a network's open id
    // names the user's login as a token does), or it is "code" (an
    // authorisation or SMS code; "error_code" and the like are not secrets).
    // The one rule for the log and for what the shell shows of requests.
    static bool isSecretKey(std::string_view key);
    // A parameter's value as logged: "***" for a secret key's, otherwise the
    // value cut to kMaxValueBytes (at a character boundary) with the full
    // length noted. Linear in the size of what is logged.
    static std::string loggableValue(std::string_view key, std::string_view value);

    ~TraceLog();

private:
    TraceLog();
    void append(std::string entry);
    void writeToFile(const std::vector<std::string>& entries);

    // Read on any thread that logs.
    std::atomic<bool> enabled_{false};
    int logFile_ = -1;
    std::int64_t logFileLength_ = -1;
    std::atomic<bool> loggingToStdErr_{false};
    std::atomic<std::uint32_t> optionsMask_{0};
    bool showViewer_ = false;
    std::vector<std::string> logEntries_;
    std::vector<std::string> pendingEntries_;
    mutable std::mutex lock_;
    std::function<void(bool, size_t)> observer_;
};
