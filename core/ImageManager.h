#pragma once
// The one place that owns the shared image cache: an object manager with a
// loading buffer of 6 and a memory cache of 30 images, and a file cache in
// Library/Caches/imgcache/MVVideo/ limited to 500 files younger than three
// days, trimmed on a background thread when it is set up. Every list, detail
// page, the player's strip and the library screens take managerObj() once and
// keep it. The home page's carousel keeps a manager of its own.

#include <memory>
#include <mutex>
#include <string>

#include "core/ImageObjectManager.h"

class ImageManager {
public:
    static constexpr size_t kLoadingBufferSize = 6;
    static constexpr size_t kMemCacheSize = 30;
    static constexpr size_t kFileCountLimit = 500;
    static constexpr double kFileAgeLimit = 259200;  // three days
    static constexpr const char* kCacheFolder = "/Library/Caches/imgcache/";
    static constexpr const char* kFileCacheName = "MVVideo";

    // Created on first use; lives for the whole process (a new sandbox home,
    // as tests make, gets a new one).
    static ImageManager& getInstance();
    // Tests: forget the instance, as a restart does.
    static void resetForTests();

    const std::shared_ptr<ImageObjectManager>& managerObj() const { return managerObj_; }
    void setManagerObj(std::shared_ptr<ImageObjectManager> manager) { managerObj_ = std::move(manager); }

    // Gives the manager a new file cache in Library/Caches/imgcache/<name>/
    // with the limits above and starts its trimming.
    void setFileCacheFileName(const std::string& name);

    // Sets up an object manager with its file cache at home + kCacheFolder +
    // name + "/" and starts trimming; the home page builds its own with this.
    static std::shared_ptr<ImageObjectManager> makeManager(size_t loadingBufferSize, size_t memCacheSize,
                                                           const std::string& folderName, size_t fileCountLimit,
                                                           double fileAgeLimit);

private:
    ImageManager();
    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;

    std::shared_ptr<ImageObjectManager> managerObj_;
};
