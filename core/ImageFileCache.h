#pragma once
// The image cache's files on disk. Downloads are written into loading/ and
// moved into ready/ when complete, so a half-written file is never served.
// File names are a hash of the address, never the address itself, so no
// address can name a path outside the folder.
//
// Trimming (age and count limits) runs on a background thread. Reads on the
// main thread treat a file that vanished meanwhile as a miss.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class ImageFileCache {
public:
    // Creates root/, root/ready/ and root/loading/ when missing and drops
    // leftovers of an interrupted earlier run from loading/.
    explicit ImageFileCache(std::filesystem::path root);
    ~ImageFileCache();  // waits for a running trim
    ImageFileCache(const ImageFileCache&) = delete;
    ImageFileCache& operator=(const ImageFileCache&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // Limits applied by trimming; 0 means no limit.
    void setFileCountLimit(size_t count) { countLimit_ = count; }
    size_t fileCountLimit() const { return countLimit_; }
    void setFileAgeLimit(double seconds) { ageLimit_ = seconds; }
    double fileAgeLimit() const { return ageLimit_; }

    // Starts trimming on a background thread; `done` runs on the main run loop
    // afterwards. A trim already running is not started twice.
    void trimInBackground(std::function<void()> done = {});
    bool isTrimming() const { return trimming_; }
    // The same work on the calling thread.
    void trim();

    static std::string fileNameForUrl(const std::string& url);
    std::filesystem::path readyPathForUrl(const std::string& url) const;
    std::filesystem::path loadingPathForUrl(const std::string& url) const;

    // Bytes of the ready file, or nothing when absent or unreadable.
    std::optional<std::string> readReady(const std::string& url) const;
    bool hasReady(const std::string& url) const;

    // Writes a downloaded body into the loading folder. False on a write failure.
    bool writeLoading(const std::string& url, const std::string& bytes);
    void dropLoading(const std::string& url);
    // Moves the loading file into the ready folder and records its size in
    // fileSize(). Answers the ready path, or nothing when the move failed
    // (then the loading file is gone too).
    std::optional<std::filesystem::path> finishLoading(const std::string& url);

    // Size in bytes of the file most recently moved into the ready folder.
    std::int64_t fileSize() const { return fileSize_; }
    void setFileSize(std::int64_t size) { fileSize_ = size; }

    // Number of files in the ready folder.
    size_t readyFileCount() const;
    void removeAll();

private:
    void ensureFolders() const;
    void joinTrim();

    std::filesystem::path root_;
    std::filesystem::path ready_;
    std::filesystem::path loading_;
    std::atomic<size_t> countLimit_{0};
    std::atomic<double> ageLimit_{0};
    std::atomic<std::int64_t> fileSize_{0};
    std::atomic<bool> trimming_{false};
    // Serialises moves into ready/ against the trimmer's removals, so a file
    // that was just replaced is judged by its new age.
    mutable std::mutex readyMutex_;
    std::thread trimThread_;
};
