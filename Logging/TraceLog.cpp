/*
 * Implements the process-wide logger. log() creates one TraceLog on first use, and logWithFormat
 * or logOption on any thread formats a timestamped entry, cuts it to kMaxEntryBytes and queues it
 * in pendingEntries_ under lock_. The first entry of a batch posts a flush to the main run loop,
 * which moves the batch into logEntries_ (trimmed to kMaxEntries), reports the change to the
 * observer and appends it to the log file. setupFromPreferences opens or closes that file to
 * follow enabled_, and isSecretKey and loggableValue are stateless filters for request parameters.
 */
#include "Logging/TraceLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/SharedState.h"

namespace {

// The atomic lets log() return without locking once the instance exists; gCreateLock serialises
// only creation and resetForTesting.
std::atomic<TraceLog*> gInstance{nullptr};
std::mutex gCreateLock;

// The caller's va_list is copied for each vsnprintf, because a va_list cannot be walked twice.
// Short output fits the 512-byte buffer; longer output is measured first and then formatted into a
// string of that size.
std::string vformat(const char* format, va_list args) {
    if (!format) return {};
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    // The extra byte holds vsnprintf's terminating NUL, and the resize below drops it. For
    // example, n = 600 gives a 601-byte buffer trimmed to 600.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    va_copy(copy, args);
    std::vsnprintf(out.data(), out.size(), format, copy);
    va_end(copy);
    out.resize(static_cast<size_t>(n));
    return out;
}

// The start of the UTF-8 character at byte `at` of text (at < text.size()),
// so that a cut there leaves no broken character.
size_t characterStart(std::string_view text, size_t at) {
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

std::string timeStamp() {
    double now = base::RunLoop::main().wallNow();
    std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    char buf[32];
    // "?" stands in for the time when the local-time conversion or the formatting fails, so an
    // entry is still written.
    if (!localtime_r(&t, &local) || std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local) == 0) return "?";
    return buf;
}

}  // namespace

TraceLog& TraceLog::log() {
    TraceLog* p = gInstance.load(std::memory_order_acquire);
    if (p) return *p;
    std::lock_guard<std::mutex> g(gCreateLock);
    p = gInstance.load(std::memory_order_relaxed);
    if (!p) {
        p = new TraceLog();
        gInstance.store(p, std::memory_order_release);
    }
    return *p;
}

void TraceLog::resetForTesting() {
    std::lock_guard<std::mutex> g(gCreateLock);
    // Swapping in null under the same lock keeps a concurrent log() from creating an instance
    // while this one is being deleted.
    delete gInstance.exchange(nullptr);
}

TraceLog::TraceLog() { setupFromPreferences(); }

TraceLog::~TraceLog() {
    if (logFile_ >= 0) ::close(logFile_);
}

std::string TraceLog::pathToLogFile() const {
    std::string caches = base::Sandbox::caches();
    if (caches.empty()) return {};
    return caches + "/TraceLog.log";
}

void TraceLog::setupFromPreferences() {
    if (enabled_ && logFile_ < 0) {
        std::string path = pathToLogFile();
        if (path.empty()) return;
        // open with O_CREAT makes only the file, so the Caches directory must exist first.
        base::Sandbox::createDirectory(base::Sandbox::caches());
        // Only this user may read the log: it can hold account details.
        logFile_ = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        // open applies the 0600 mode only when it creates the file; fchmod narrows a file left
        // behind with wider permissions.
        if (logFile_ >= 0) ::fchmod(logFile_, 0600);
    } else if (!enabled_ && logFile_ >= 0) {
        ::close(logFile_);
        logFile_ = -1;
    }
}

void TraceLog::setEnabled(bool enabled) {
    enabled_ = enabled;
    setupFromPreferences();
}

void TraceLog::logWithFormat(const char* format, ...) {
    if (!enabled_) return;
    va_list args;
    va_start(args, format);
    logWithFormat(format, args);
    va_end(args);
}

void TraceLog::logWithFormat(const char* format, va_list args) {
    if (!enabled_) return;
    append(timeStamp() + " " + vformat(format, args));
}

void TraceLog::logOption(unsigned option, const char* format, ...) {
    // Options above 31 are dropped before the shift, because shifting a 32-bit value by 32 or more
    // is undefined.
    if (!enabled_ || option > 31 || !(optionsMask_ & (1u << option))) return;
    va_list args;
    va_start(args, format);
    logWithFormat(format, args);
    va_end(args);
}

void TraceLog::logOption(unsigned option, const char* format, va_list args) {
    if (!enabled_ || option > 31 || !(optionsMask_ & (1u << option))) return;
    logWithFormat(format, args);
}

void TraceLog::append(std::string entry) {
    if (entry.size() > kMaxEntryBytes) {
        entry.resize(characterStart(entry, kMaxEntryBytes));
    }
    bool schedule = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        pendingEntries_.push_back(entry);
        // Only the entry that makes the queue non-empty posts a flush. Entries added before that
        // flush runs ride along in the same batch, so three quick calls post one flush.
        schedule = pendingEntries_.size() == 1;
    }
    if (schedule) base::RunLoop::main().postFromAnyThread([] { TraceLog::log().flush(); });
    if (loggingToStdErr_) {
        entry += "\n";
        std::fwrite(entry.data(), 1, entry.size(), stderr);
    }
}

std::vector<std::string> TraceLog::logEntries() const {
    std::lock_guard<std::mutex> g(lock_);
    return logEntries_;
}

void TraceLog::flush() {
    std::vector<std::string> batch;
    {
        std::lock_guard<std::mutex> g(lock_);
        batch.swap(pendingEntries_);
        if (batch.empty()) return;
        logEntries_.insert(logEntries_.end(), batch.begin(), batch.end());
    }
    // The observer is called outside lock_, so it may call logEntries() without deadlocking.
    // Insertions are reported before the trim, as two separate events.
    if (observer_) observer_(true, batch.size());
    size_t removed = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        // For example, 95 kept entries plus a batch of 10 gives 105, so the 5 oldest are erased
        // and reported as removed.
        if (logEntries_.size() > kMaxEntries) {
            removed = logEntries_.size() - kMaxEntries;
            logEntries_.erase(logEntries_.begin(), logEntries_.begin() + static_cast<std::ptrdiff_t>(removed));
        }
    }
    if (removed && observer_) observer_(false, removed);
    if (logFile_ >= 0) writeToFile(batch);
}

void TraceLog::writeToFile(const std::vector<std::string>& entries) {
    std::string bytes = dataForLogEntries(entries);
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(logFile_, p, left);
        if (n < 0) {
            // A write interrupted by a signal is retried. A partial write advances p and resends
            // only the rest.
            if (errno == EINTR) continue;
            break;  // a failing log must not disturb the rest of the program
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    struct stat st {};
    // The length is read back from the file rather than added up, so it stays right when other
    // writes or a truncation happened.
    if (::fstat(logFile_, &st) == 0) logFileLength_ = static_cast<std::int64_t>(st.st_size);
}

void TraceLog::clear() {
    // The descriptor is opened with O_APPEND, so after truncation the next write starts at offset
    // 0 again.
    if (logFile_ >= 0 && ::ftruncate(logFile_, 0) == 0) logFileLength_ = 0;
    size_t removed = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        removed = logEntries_.size();
        logEntries_.clear();
    }
    if (removed && observer_) observer_(false, removed);
}

std::string TraceLog::dataForLogEntries(const std::vector<std::string>& entries) {
    std::string out;
    for (const auto& e : entries) {
        out += e;
        out += '\n';
    }
    return out;
}

std::unique_ptr<std::istream> TraceLog::streamForLogValidToLength(std::int64_t* length) {
    flush();
    if (logFile_ >= 0) {
        auto in = std::make_unique<std::ifstream>(pathToLogFile(), std::ios::binary);
        if (*in) {
            // logFileLength_ is still -1 when nothing has been written since the file was opened,
            // so the length is reported as 0.
            if (length) *length = logFileLength_ < 0 ? 0 : logFileLength_;
            return in;
        }
    }
    // When there is no file, or it cannot be reopened for reading, the stream falls back to the
    // in-memory entries, with their exact byte length.
    std::string data = dataForLogEntries(logEntries());
    if (length) *length = static_cast<std::int64_t>(data.size());
    return std::make_unique<std::istringstream>(std::move(data));
}

bool TraceLog::isSecretKey(std::string_view key) {
    static constexpr std::string_view kSecretWords[] = {"token", "pass", "pwd", "secret", "authorization", "openkey",
                                                        "openid"};
    static constexpr std::string_view kSecretNames[] = {"code"};
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // Whole-name matches are checked first: "Code" matches because only the key is lowercased,
    // while "error_code" differs in length and contains none of the words.
    for (std::string_view name : kSecretNames) {
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [&](char a, char b) { return lower(a) == b; }))
            return true;
    }
    for (std::string_view word : kSecretWords) {
        if (key.size() < word.size()) continue;
        // The scan tries every offset where the word still fits, so "access_token" matches "token"
        // at offset 7 and "Passwd" matches "pass" at 0.
        for (size_t at = 0; at + word.size() <= key.size(); ++at) {
            size_t i = 0;
            while (i < word.size() && lower(key[at + i]) == word[i]) ++i;
            if (i == word.size()) return true;
        }
    }
    return false;
}

std::string TraceLog::loggableValue(std::string_view key, std::string_view value) {
    if (isSecretKey(key)) return "***";
    if (value.size() <= kMaxValueBytes) return std::string(value);
    // For example, a 300-byte ASCII value becomes its first 256 bytes followed by "...(300
    // bytes)". A multi-byte character that crosses byte 256 is dropped whole.
    return std::string(value.substr(0, characterStart(value, kMaxValueBytes))) + "...(" + std::to_string(value.size()) + " bytes)";
}

namespace {
// The constant exists only for its initialiser, which registers resetForTesting with the
// shared-state reset at static-initialisation time.
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&TraceLog::resetForTesting);
}  // namespace
