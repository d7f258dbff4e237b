#pragma once
// The download engine. Finished MVs are "Documents/DownLoad/KRM_<id>.mp4",
// partial ones "Documents/DownLoad/temp/KRM_<id>.tmp". This is the part the
// application start-up uses (moving files of the older layout, measuring
// partial files and (re)starting a download) and the finished files the
// player plays.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace net {
class DownloadQueue;
}

class ShareDownFileObj {
public:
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

    // Moves the MV's partial file (or else its finished file) from the older
    // layout to the current one. Answers true when there was nothing to move or
    // the move succeeded; false when it failed, in which case the old file is
    // left where it was, so that a later launch can try again.
    bool moveOldPathToNewPath(std::int64_t videoId);
    // The finished file of the MV (Documents/DownLoad/KRM_<id>.mp4), and
    // whether it is there as a regular file.
    static std::string downFilePath(std::int64_t videoId);
    static bool isExistDownFile(std::int64_t videoId);
    // Size in bytes of the MV's partial file; 0 when absent or unreadable.
    std::int64_t downedFileSize(std::int64_t videoId);

    // The engine's download queue (two at once); each operation carries
    // {"videoId": id} in its user information.
    net::DownloadQueue& downQueue() { return *downQueue_; }
    // Starts or resumes the MV's download from the stream address into its
    // partial file; the finished file becomes KRM_<id>.mp4.
    void downfileWithVideoInfo(std::int64_t videoId, const std::string& url);
    // Stops the first queued download of that MV without any report.
    void cancelDownload(std::int64_t videoId);
    void cancelAllDownloads();

    ~ShareDownFileObj();

private:
    ShareDownFileObj();
    void makeFolders();
    std::unique_ptr<net::DownloadQueue> downQueue_;
};
