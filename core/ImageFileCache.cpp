/*
 * Keeps downloaded image bytes on disk under a root folder. writeLoading puts a body into
 * loading/, finishLoading renames it into ready/ under readyMutex_, and readReady or hasReady
 * serve it from there. trim lists ready/ and removes files older than the age limit, then the
 * oldest files beyond the count limit. Before each removal it rechecks the file's write time under
 * the same mutex. trimInBackground runs trim on trimThread_, guarded by the trimming_ flag, and
 * ensureFolders runs before each write or move because the folders can vanish between calls.
 */
#include "core/ImageFileCache.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/Crypto.h"
#include "base/Files.h"
#include "base/Sandbox.h"
#include "base/RunLoop.h"
#include "Logging/TraceLog.h"

namespace fs = std::filesystem;

ImageFileCache::ImageFileCache(fs::path root)
    : root_(std::move(root)), ready_(root_ / "ready"), loading_(root_ / "loading") {
    // A listing error leaves ec set and yields an empty range, so a missing or unreadable loading/
    // simply means nothing is cleared.
    ensureFolders();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(loading_, ec)) {
        std::error_code rm;
        fs::remove_all(entry.path(), rm);
    }
}

ImageFileCache::~ImageFileCache() { joinTrim(); }

void ImageFileCache::joinTrim() {
    // A joinable thread must be joined before a new std::thread is assigned over it, or
    // std::terminate is called.
    if (trimThread_.joinable()) trimThread_.join();
}

void ImageFileCache::ensureFolders() const {
    // The platform may empty the Caches folder at any time.
    base::Sandbox::createDirectory(ready_.string());
    base::Sandbox::createDirectory(loading_.string());
}

std::string ImageFileCache::fileNameForUrl(const std::string& url) { return base::crypto::md5Hex(url); }

fs::path ImageFileCache::readyPathForUrl(const std::string& url) const { return ready_ / fileNameForUrl(url); }

fs::path ImageFileCache::loadingPathForUrl(const std::string& url) const { return loading_ / fileNameForUrl(url); }

std::optional<std::string> ImageFileCache::readReady(const std::string& url) const {
    std::ifstream in(readyPathForUrl(url), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    // A read error partway through the copy becomes a miss rather than a truncated body.
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

bool ImageFileCache::hasReady(const std::string& url) const {
    std::error_code ec;
    return fs::is_regular_file(readyPathForUrl(url), ec);
}

bool ImageFileCache::writeLoading(const std::string& url, const std::string& bytes) {
    ensureFolders();
    const fs::path path = loadingPathForUrl(url);
    if (!base::files::write(path.string(), bytes)) {
        dropLoading(url);
        return false;
    }
    return true;
}

void ImageFileCache::dropLoading(const std::string& url) {
    std::error_code ec;
    fs::remove(loadingPathForUrl(url), ec);
}

std::optional<fs::path> ImageFileCache::finishLoading(const std::string& url) {
    ensureFolders();
    const fs::path from = loadingPathForUrl(url);
    const fs::path to = readyPathForUrl(url);
    std::error_code ec;
    {
        std::lock_guard lock(readyMutex_);
        // The rename replaces any ready file for the same address. Holding readyMutex_ means
        // trim's write-time recheck runs either before the swap or after it, never during.
        fs::rename(from, to, ec);
    }
    if (ec) {
        TraceLog::log().logWithFormat("image cache: moving %s to %s failed: %s", from.string().c_str(),
                                      to.string().c_str(), ec.message().c_str());
        dropLoading(url);
        return std::nullopt;
    }
    std::error_code sizeError;
    const auto size = fs::file_size(to, sizeError);
    // If the size lookup fails, 0 is recorded rather than the size of the previous file; a
    // 2048-byte body records 2048.
    fileSize_ = sizeError ? 0 : static_cast<std::int64_t>(size);
    return to;
}

size_t ImageFileCache::readyFileCount() const {
    size_t n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ready_, ec)) {
        std::error_code typeError;
        if (entry.is_regular_file(typeError)) ++n;
    }
    return n;
}

void ImageFileCache::removeAll() {
    std::lock_guard lock(readyMutex_);
    std::error_code ec;
    // Removing ready/ and recreating it empties the folder, and the lock keeps finishLoading from
    // renaming into it while it is gone.
    fs::remove_all(ready_, ec);
    ensureFolders();
}

void ImageFileCache::trim() {
    struct Entry {
        fs::path path;
        fs::file_time_type time;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ready_, ec)) {
        std::error_code e;
        if (!entry.is_regular_file(e)) continue;
        const auto t = entry.last_write_time(e);
        if (!e) entries.push_back({entry.path(), t});
    }
    // Removes one file unless it changed since it was listed (a fresh download
    // replaced it), judged under the same lock that moves files in.
    auto removeIfUnchanged = [this](const Entry& entry) {
        std::lock_guard lock(readyMutex_);
        std::error_code e;
        const auto t = fs::last_write_time(entry.path, e);
        if (e || t != entry.time) return;
        fs::remove(entry.path, e);
    };
    const auto now = fs::file_time_type::clock::now();
    const double ageLimit = ageLimit_;
    std::vector<Entry> kept;
    for (auto& entry : entries) {
        const double age = std::chrono::duration<double>(now - entry.time).count();
        if (ageLimit > 0 && age > ageLimit)
            removeIfUnchanged(entry);
        else
            kept.push_back(std::move(entry));
    }
    const size_t countLimit = countLimit_;
    if (countLimit > 0 && kept.size() > countLimit) {
        // The sort puts the newest first, so every index from countLimit on is older. With a limit
        // of 500 and 520 kept files, the 20 oldest are removed.
        std::sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) { return a.time > b.time; });
        for (size_t i = countLimit; i < kept.size(); ++i) removeIfUnchanged(kept[i]);
    }
}

void ImageFileCache::trimInBackground(std::function<void()> done) {
    // exchange sets the flag and reports its old value, so a call made while a trim runs returns
    // at once, starting no thread and never calling done.
    if (trimming_.exchange(true)) return;
    joinTrim();
    trimThread_ = std::thread([this, done = std::move(done)]() mutable {
        trim();
        trimming_ = false;
        if (done) base::RunLoop::main().postFromAnyThread(std::move(done));
    });
}
