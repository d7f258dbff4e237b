#pragma once
// The download engine: fetches MVs into files so that they play without a
// network. Finished MVs are "Documents/DownLoad/KRM_<id>.mp4", partial ones
// "Documents/DownLoad/temp/KRM_<id>.tmp". Each download is a DownVideo row;
// the engine moves it through its states (0 waiting, 1 running, 2 paused,
// 3 finished), saves the store after each change of state and posts
// "refershDownInterface" for the downloads screen. Transfers run two at a
// time on the engine's download queue and resume from their partial files.
// Main run loop only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/Value.h"
#include "net/Request.h"

namespace net {
class DownloadQueue;
}
class DownVideo;
class DownLoadProgress;

class ShareDownFileObj {
public:
    static constexpr const char* kRefreshNotification = "refershDownInterface";

    // The engine, created on first use with its folders made.
    static ShareDownFileObj& shareDownFileObj();
    static void resetForTests();

    // Folders of the current and the older layout, below the sandbox home.
    static std::filesystem::path downloadDirectory();      // Documents/DownLoad
    static std::filesystem::path downloadTempDirectory();  // Documents/DownLoad/temp
    static std::filesystem::path oldDownloadDirectory();   // Library/Caches
    static std::filesystem::path oldTempDirectory();       // Library/Caches/temp
    static std::string fileName(std::int64_t videoId);     // KRM_<id>.mp4
    static std::string tempFileName(std::int64_t videoId); // KRM_<id>.tmp

    // An MV id as the engine accepts it: a positive whole number, given as an
    // integer or as plain decimal digits; anything else is none.
    static std::optional<std::int64_t> videoIdFrom(const base::Value& id);

    // Moves the MV's partial file (or else its finished file) from the older
    // layout to the current one. Answers true when there was nothing to move or
    // the move succeeded; false when it failed, in which case the old file is
    // left where it was, so that a later launch can try again.
    bool moveOldPathToNewPath(std::int64_t videoId);
    // The finished file of the MV (Documents/DownLoad/KRM_<id>.mp4), and
    // whether it is there as a regular file.
    static std::string downFilePath(std::int64_t videoId);
    static bool isExistDownFile(std::int64_t videoId);
    // Size in bytes of the finished file; 0 when absent or unreadable.
    std::int64_t downFileVolume(std::int64_t videoId);
    // The partial file's path (its folder is made when missing), and whether it exists.
    std::string tempFilePath(std::int64_t videoId);
    bool isExistTempFile(std::int64_t videoId);
    // Size in bytes of the MV's partial file; 0 when absent or unreadable.
    std::int64_t downedFileSize(std::int64_t videoId);

    // The MV's download row, newest downDate first; null when there is none.
    static std::shared_ptr<DownVideo> downVideoForId(std::int64_t videoId);
    // The definition the MV's download was fetched in (0 standard, 1 high);
    // -1 when no download records it.
    static int downFileDefinition(std::int64_t videoId);

    // The engine's download queue (two at once); each operation carries
    // {"videoId": id} in its user information.
    net::DownloadQueue& downQueue() { return *downQueue_; }
    // MV id as text ("%lld") -> that MV's progress object, from its first
    // start until it finishes or the downloads screen deletes it.
    std::map<std::string, std::shared_ptr<DownLoadProgress>>& downProgressDict() { return downProgressDict_; }

    // Starts the row's transfer, or starts it again resuming from the partial
    // file. The source is the address the partial file was begun from; else
    // the address of the recorded definition; else (none recorded, or that
    // definition has no address any more: the partial file is dropped) the
    // device's preferred definition. An emptied address starts nothing: the
    // row is paused at once. A row without its MV does nothing.
    void downfileWithVideoInfo(const std::shared_ptr<DownVideo>& row);
    // Stops the MV's queued transfer without any report; nothing more is
    // written to its partial file once this returns.
    void cancelDownload(std::int64_t videoId);
    void cancelAllDownloads();
    // Drops the partial file and the sizes counted so far: the next start
    // fetches the whole file anew (also the downloads screen's re-download).
    void startOver(DownVideo& row, std::int64_t videoId);

    // What the download queue reports for each transfer (main run loop).
    void requestStarted(const net::Request::Ptr& request);
    void request(const net::Request::Ptr& request, const net::Headers& responseHeaders);
    void requestFinished(const net::Request::Ptr& request);
    void requestFailed(const net::Request::Ptr& request);

    ~ShareDownFileObj();

private:
    ShareDownFileObj();
    void makeFolders();
    std::shared_ptr<DownLoadProgress> progressFor(std::int64_t videoId) const;
    // The row a transfer was started for, when the transfer is still the one its MV follows.
    std::shared_ptr<DownVideo> rowOf(const net::Request::Ptr& request) const;
    // Back to waiting and started again from the partial file.
    void restart(const std::shared_ptr<DownVideo>& row);
    void pause(DownVideo& row);
    void retryOrPause(const std::shared_ptr<DownVideo>& row, const net::Request::Ptr& failed);
    static void changed();
    static void save();

    std::unique_ptr<net::DownloadQueue> downQueue_;
    std::map<std::string, std::shared_ptr<DownLoadProgress>> downProgressDict_;
};
