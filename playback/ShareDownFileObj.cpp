#include "playback/ShareDownFileObj.h"

#include <mutex>
#include <system_error>

#include "base/Sandbox.h"
#include "base/SharedState.h"
#include "core/ExcludeBackUp.h"
#include "core/ShareConfig.h"
#include "net/Queue.h"

namespace fs = std::filesystem;

namespace {
std::mutex gLock;
ShareDownFileObj* gEngine = nullptr;

// Moves one file; across file systems it copies and removes the source only
// once the copy is complete. On failure the source is untouched.
bool moveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) return false;
    fs::path partial = to;
    partial += ".moving";
    if (!fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec) || ec) {
        fs::remove(partial, ec);
        return false;
    }
    fs::rename(partial, to, ec);
    if (ec) {
        fs::remove(partial, ec);
        return false;
    }
    fs::remove(from, ec);
    return true;
}
}  // namespace

ShareDownFileObj& ShareDownFileObj::shareDownFileObj() {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gEngine) gEngine = new ShareDownFileObj();
    return *gEngine;
}

void ShareDownFileObj::resetForTests() {
    std::lock_guard<std::mutex> lock(gLock);
    delete gEngine;
    gEngine = nullptr;
}

ShareDownFileObj::ShareDownFileObj() : downQueue_(std::make_unique<net::DownloadQueue>()) {
    makeFolders();
    // The settings board stops downloads on a route switch through this.
    ShareConfig::setDownloadCancelHook([](std::optional<long long> id) {
        auto& engine = ShareDownFileObj::shareDownFileObj();
        if (id)
            engine.cancelDownload(*id);
        else
            engine.cancelAllDownloads();
    });
}

ShareDownFileObj::~ShareDownFileObj() { ShareConfig::setDownloadCancelHook(nullptr); }

void ShareDownFileObj::makeFolders() {
    std::error_code ec;
    const bool existed = fs::is_directory(downloadDirectory(), ec);
    base::Sandbox::createDirectory(downloadTempDirectory().string());
    // Downloaded MVs stay on the device but out of its backup.
    if (!existed && fs::is_directory(downloadDirectory(), ec))
        ExcludeBackUp::excludeBackUpAtURL(downloadDirectory().string());
}

fs::path ShareDownFileObj::downloadDirectory() { return fs::path(base::Sandbox::documents()) / "DownLoad"; }
fs::path ShareDownFileObj::downloadTempDirectory() { return downloadDirectory() / "temp"; }
fs::path ShareDownFileObj::oldDownloadDirectory() { return fs::path(base::Sandbox::caches()); }
fs::path ShareDownFileObj::oldTempDirectory() { return oldDownloadDirectory() / "temp"; }
std::string ShareDownFileObj::fileName(std::int64_t id) { return "KRM_" + std::to_string(id) + ".mp4"; }
std::string ShareDownFileObj::tempFileName(std::int64_t id) { return "KRM_" + std::to_string(id) + ".tmp"; }

bool ShareDownFileObj::moveOldPathToNewPath(std::int64_t videoId) {
    std::error_code ec;
    makeFolders();
    const fs::path oldTemp = oldTempDirectory() / tempFileName(videoId);
    if (fs::exists(oldTemp, ec)) return moveFile(oldTemp, downloadTempDirectory() / tempFileName(videoId));
    const fs::path oldFile = oldDownloadDirectory() / fileName(videoId);
    if (fs::exists(oldFile, ec)) return moveFile(oldFile, downloadDirectory() / fileName(videoId));
    return true;
}

std::string ShareDownFileObj::downFilePath(std::int64_t videoId) {
    return (downloadDirectory() / fileName(videoId)).string();
}

bool ShareDownFileObj::isExistDownFile(std::int64_t videoId) {
    std::error_code ec;
    return fs::is_regular_file(downFilePath(videoId), ec);
}

std::int64_t ShareDownFileObj::downedFileSize(std::int64_t videoId) {
    std::error_code ec;
    auto size = fs::file_size(downloadTempDirectory() / tempFileName(videoId), ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

void ShareDownFileObj::downfileWithVideoInfo(std::int64_t videoId, const std::string& url) {
    makeFolders();
    cancelDownload(videoId);  // one transfer per MV
    auto request = net::Request::create(url);
    request->setMethod("GET");
    request->setDownloadDestinationPath((downloadDirectory() / fileName(videoId)).string());
    request->setTemporaryFileDownloadPath((downloadTempDirectory() / tempFileName(videoId)).string());
    request->setAllowResumeForFileDownloads(true);
    request->setTimeout(30);
    request->userInfo = base::Value::dict({{"videoId", static_cast<long long>(videoId)}});
    downQueue_->add(request);
}

void ShareDownFileObj::cancelDownload(std::int64_t videoId) {
    for (const auto& op : downQueue_->operations()) {
        if (op->userInfo.longLongValue("videoId") == videoId) {
            op->clearDelegatesAndCancel();
            return;
        }
    }
}

void ShareDownFileObj::cancelAllDownloads() {
    for (const auto& op : downQueue_->operations()) op->clearDelegatesAndCancel();
}

namespace {
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&ShareDownFileObj::resetForTests);
}  // namespace
