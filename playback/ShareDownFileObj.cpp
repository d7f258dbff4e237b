#include "playback/ShareDownFileObj.h"

#include <mutex>
#include <system_error>

#include "Logging/TraceLog.h"
#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/SharedState.h"
#include "core/CoreDataObject.h"
#include "core/DataRequest.h"
#include "core/DownVideo.h"
#include "core/ExcludeBackUp.h"
#include "core/ShareConfig.h"
#include "core/VideoInfo.h"
#include "net/Queue.h"
#include "playback/DownLoadProgress.h"
#include "playback/NSMutabledict_PlayUrl.h"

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

std::int64_t sizeOf(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return 0;
    auto size = fs::file_size(p, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

// The stored address of a definition: none when the record holds no such
// address (the high one is not kept across launches), "" when a route change
// emptied it.
std::optional<std::string> recordedAddress(const VideoInfo& video, std::int64_t definition) {
    const char* field = definition == 1 ? "videoHdUrl" : definition == 0 ? "videoUrl" : nullptr;
    if (!field || !video.hasValue(field)) return std::nullopt;
    return video.stringValue(field);
}

std::int64_t videoIdOf(const net::Request::Ptr& request) { return request->userInfo.longLongValue("videoId"); }
std::string key(std::int64_t videoId) { return std::to_string(videoId); }

// A download that keeps failing without progress is started this many times
// in all (the first start and three restarts), then paused.
constexpr std::int64_t kStarts = 4;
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
    // ... and tells the downloads screen, as the engine does of its own changes.
    ShareConfig::setDownloadsChangedHook(&ShareDownFileObj::changed);
}

ShareDownFileObj::~ShareDownFileObj() {
    ShareConfig::setDownloadCancelHook(nullptr);
    ShareConfig::setDownloadsChangedHook(nullptr);
}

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

std::optional<std::int64_t> ShareDownFileObj::videoIdFrom(const base::Value& id) {
    if (id.isInt()) {
        const long long n = id.longLongValue();
        return n > 0 ? std::optional<std::int64_t>(n) : std::nullopt;
    }
    if (!id.isString()) return std::nullopt;
    const std::string& text = id.stringRef();
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        if (n > (INT64_MAX - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n > 0 ? std::optional<std::int64_t>(n) : std::nullopt;
}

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

std::int64_t ShareDownFileObj::downFileVolume(std::int64_t videoId) { return sizeOf(downFilePath(videoId)); }

std::string ShareDownFileObj::tempFilePath(std::int64_t videoId) {
    std::error_code ec;
    if (!fs::is_directory(downloadTempDirectory(), ec)) base::Sandbox::createDirectory(downloadTempDirectory().string());
    return (downloadTempDirectory() / tempFileName(videoId)).string();
}

bool ShareDownFileObj::isExistTempFile(std::int64_t videoId) {
    std::error_code ec;
    return fs::exists(tempFilePath(videoId), ec);
}

std::int64_t ShareDownFileObj::downedFileSize(std::int64_t videoId) {
    return sizeOf(downloadTempDirectory() / tempFileName(videoId));
}

std::shared_ptr<DownVideo> ShareDownFileObj::downVideoForId(std::int64_t videoId) {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store) return nullptr;
    auto rows = store->queryResultsByEntityName(DownVideo::kEntityName, std::nullopt, "downDate", false);
    for (const auto& object : rows.value_or(std::vector<CoreDataObject::Object>{})) {
        auto row = std::dynamic_pointer_cast<DownVideo>(object);
        auto video = row ? row->downVideo() : nullptr;
        if (video && video->videoId() == videoId) return row;
    }
    return nullptr;
}

int ShareDownFileObj::downFileDefinition(std::int64_t videoId) {
    auto row = downVideoForId(videoId);
    const std::int64_t definition = row ? row->definition() : -1;
    return definition == 0 || definition == 1 ? static_cast<int>(definition) : -1;
}

void ShareDownFileObj::downfileWithVideoInfo(const std::shared_ptr<DownVideo>& row) {
    if (!row || row->isDeleted()) return;
    auto video = row->downVideo();
    const std::int64_t id = video ? video->videoId() : 0;
    if (id <= 0) return;  // files are named only after a real MV id
    makeFolders();
    const std::string destination = downFilePath(id);
    const std::string temporary = tempFilePath(id);
    TraceLog::log().logWithFormat("downPath:%s", destination.c_str());
    cancelDownload(id);  // one transfer per MV: two would write one partial file

    // A partial file continues only from the address it was begun from.
    std::string url = row->sourceUrl();
    std::int64_t definition = row->definition();
    if (url.empty() && definition >= 0) {
        if (auto recorded = recordedAddress(*video, definition)) {
            url = *recorded;
        } else {
            startOver(*row, id);  // its definition is not offered any more
            definition = -1;
        }
    }
    if (url.empty() && definition < 0) {
        int wanted = ShareConfig::isAdvancedDevice() ? 1 : 0;
        url = getUrlForDefinition(video->videoInfoDict(), wanted).value_or("");
        definition = wanted;
    }
    if (url.empty()) {
        // Emptied on a route change: nothing to fetch until the MV is fetched again.
        pause(*row);
        save();
        return;
    }
    if (row->sourceUrl() != url || row->definition() != definition) {
        row->setSourceUrl(url);
        row->setDefinition(definition);
        save();
    }
    ShareConfig::getInstance().downDefinition = static_cast<int>(definition);

    auto transfer = net::Request::create(url);
    transfer->setMethod("GET");
    transfer->setShouldContinueWhenAppEntersBackground(true);
    transfer->setDownloadDestinationPath(destination);
    transfer->setTemporaryFileDownloadPath(temporary);
    transfer->setAllowResumeForFileDownloads(true);
    transfer->userInfo = base::Value::dict({{"videoId", static_cast<long long>(id)}});
    // The queue lives and dies with the engine and cancels what it holds, so
    // no callback reaches a gone engine.
    transfer->onStarted = [this](const net::Request::Ptr& r) { requestStarted(r); };
    transfer->onResponseHeaders = [this](const net::Request::Ptr& r) { request(r, r->responseHeaders()); };
    transfer->onFinished = [this](const net::Request::Ptr& r) { requestFinished(r); };
    transfer->onFailed = [this](const net::Request::Ptr& r) { requestFailed(r); };

    auto& progress = downProgressDict_[key(id)];
    if (!progress) progress = std::make_shared<DownLoadProgress>();
    progress->downVideoInfo = row;
    if (row->fileSize() != 0)
        progress->downPrgress = static_cast<float>(row->downedSize()) / static_cast<float>(row->fileSize());
    progress->progressReq = transfer;
    std::weak_ptr<DownLoadProgress> receiver = progress;
    transfer->onBytesReceived = [receiver](const net::Request::Ptr& r, std::int64_t n) {
        if (auto p = receiver.lock()) p->request(r, n);
    };
    downQueue_->add(transfer);
}

void ShareDownFileObj::cancelDownload(std::int64_t videoId) {
    for (const auto& op : downQueue_->operations())
        if (op->userInfo.longLongValue("videoId") == videoId) op->clearDelegatesAndCancel();
}

void ShareDownFileObj::cancelAllDownloads() {
    for (const auto& op : downQueue_->operations()) op->clearDelegatesAndCancel();
}

std::shared_ptr<DownLoadProgress> ShareDownFileObj::progressFor(std::int64_t videoId) const {
    auto it = downProgressDict_.find(key(videoId));
    return it == downProgressDict_.end() ? nullptr : it->second;
}

// The row the transfer was started for, as the MV's progress object holds it:
// never a store query, which fails when the volume is full, just when a
// transfer's failure must still reach its row.
std::shared_ptr<DownVideo> ShareDownFileObj::rowOf(const net::Request::Ptr& request) const {
    auto progress = progressFor(videoIdOf(request));
    if (!progress || progress->progressReq != request) return nullptr;
    const auto& row = progress->downVideoInfo;
    return row && !row->isDeleted() ? row : nullptr;
}

void ShareDownFileObj::requestStarted(const net::Request::Ptr& request) {
    auto row = rowOf(request);
    if (!row) return;
    row->setDownState(DownVideo::Running);
    changed();
    save();
}

void ShareDownFileObj::request(const net::Request::Ptr& request, const net::Headers&) {
    auto row = rowOf(request);
    if (!row) return;
    const int status = request->responseStatusCode();
    if (status != 200 && status != 206) return;
    const std::int64_t id = videoIdOf(request);
    const std::int64_t known = row->fileSize();
    // A 206 tells the whole file's size in its Content-Range, a 200 in its Content-Length.
    const std::int64_t total = request->contentLength();
    if (status == 206 && known != 0 && total >= 0 && total != known) {
        // The server's file is not the one the partial file began: start over, never splice.
        request->clearDelegatesAndCancel();
        startOver(*row, id);
        restart(row);
        save();
        return;
    }
    // The transfer's first report counts from the start of the file: what it
    // resumed (a 206) or nothing (a 200 writes the file anew).
    row->setDownedSize(request->partialDownloadSize());
    row->setIsAfresh(true);
    if (total > 0 && (known == 0 || (status == 200 && total != known))) row->setFileSize(total);
    save();
}

void ShareDownFileObj::requestFinished(const net::Request::Ptr& request) {
    auto row = rowOf(request);
    if (!row) return;
    const std::int64_t id = videoIdOf(request);
    const std::int64_t size = downFileVolume(id);
    if (row->fileSize() > 0 && size != row->fileSize()) {
        // Not the whole file: it is never kept as finished.
        TraceLog::log().logWithFormat("downVideo:%lld,fileSize:%lld,finished with %lld", static_cast<long long>(id),
                                      static_cast<long long>(row->fileSize()), static_cast<long long>(size));
        std::error_code ec;
        fs::remove(downFilePath(id), ec);
        startOver(*row, id);
        retryOrPause(row, request);
        save();
        return;
    }
    row->setDownState(DownVideo::Finished);
    row->setDownedSize(size);
    row->setFinishDate(base::RunLoop::main().wallNow());
    downProgressDict_.erase(key(id));
    changed();
    save();
}

void ShareDownFileObj::requestFailed(const net::Request::Ptr& request) {
    auto row = rowOf(request);
    if (!row) return;
    const std::int64_t id = videoIdOf(request);
    if (request->responseStatusCode() == 416 && isExistTempFile(id)) {
        // The server will not serve the rest of the partial file: it is not
        // this file's beginning. Once from zero; without a partial file no
        // range is asked again.
        startOver(*row, id);
        restart(row);
        save();
        return;
    }
    retryOrPause(row, request);
    save();
}

void ShareDownFileObj::retryOrPause(const std::shared_ptr<DownVideo>& row, const net::Request::Ptr& failed) {
    // A file that cannot be written (a full volume) fails again at once, and
    // each restart's first report, the bytes already on disk, would clear the
    // count of restarts: it waits, paused, for the user to start it again.
    if (!DataRequest::isReachable() || failed->errorCode() == net::Cancelled ||
        failed->errorCode() == net::FileError) {
        pause(*row);
        return;
    }
    const std::int64_t starts = row->retryCount() + 1;
    if (starts < kStarts) {
        row->setRetryCount(starts);
        failed->clearDelegatesAndCancel();
        restart(row);
        return;
    }
    row->setRetryCount(0);
    pause(*row);
}

void ShareDownFileObj::startOver(DownVideo& row, std::int64_t videoId) {
    std::error_code ec;
    fs::remove(downloadTempDirectory() / tempFileName(videoId), ec);
    row.setDownedSize(0);
    row.setFileSize(0);
    if (auto progress = progressFor(videoId)) progress->downPrgress = 0;
}

void ShareDownFileObj::restart(const std::shared_ptr<DownVideo>& row) {
    row->setDownState(DownVideo::Waiting);
    row->setIsAfresh(true);
    downfileWithVideoInfo(row);
}

void ShareDownFileObj::pause(DownVideo& row) {
    if (auto video = row.downVideo()) cancelDownload(video->videoId());
    row.setDownState(DownVideo::Paused);
    changed();
}

void ShareDownFileObj::changed() { base::NotificationCenter::defaultCenter().post(kRefreshNotification); }

void ShareDownFileObj::save() {
    if (CoreDataObject* store = CoreDataObject::getInstance()) store->saveData();
}

namespace {
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&ShareDownFileObj::resetForTests);
}  // namespace
