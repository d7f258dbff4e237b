/*
 * Holds one process-wide ImageManager behind instanceMutex and rebuilds it when the sandbox
 * generation differs from the one recorded at creation. Also builds object managers whose file
 * caches live under the sandbox home's image cache folder, and each file cache gets its limits and
 * starts a background trim as soon as it is made. resetForTests is registered with the
 * shared-state reset.
 */
#include "core/ImageManager.h"

#include "base/Sandbox.h"
#include "base/SharedState.h"

namespace {

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

ImageManager*& instanceSlot() {
    static ImageManager* instance = nullptr;
    return instance;
}

// The sandbox home the instance's file cache lives in.
std::uint64_t& instanceGeneration() {
    static std::uint64_t generation = 0;
    return generation;
}

std::shared_ptr<ImageFileCache> makeFileCache(const std::string& name, size_t countLimit, double ageLimit) {
    // With kFileCacheName the root is the sandbox home followed by
    // /Library/Caches/imgcache/MVVideo/.
    auto cache = std::make_shared<ImageFileCache>(base::Sandbox::home() + ImageManager::kCacheFolder + name + "/");
    cache->setFileCountLimit(countLimit);
    cache->setFileAgeLimit(ageLimit);
    cache->trimInBackground();
    return cache;
}

}  // namespace

ImageManager& ImageManager::getInstance() {
    std::lock_guard lock(instanceMutex());
    auto& slot = instanceSlot();
    // A new sandbox home (tests) gets a cache of its own.
    if (slot && instanceGeneration() != base::Sandbox::generation()) {
        // References taken from getInstance before the generation changed refer to this deleted
        // manager.
        delete slot;
        slot = nullptr;
    }
    if (!slot) {
        instanceGeneration() = base::Sandbox::generation();
        slot = new ImageManager();
    }
    return *slot;
}

void ImageManager::resetForTests() {
    std::lock_guard lock(instanceMutex());
    delete instanceSlot();
    instanceSlot() = nullptr;
}

ImageManager::ImageManager() {
    managerObj_ = std::make_shared<ImageObjectManager>(kLoadingBufferSize, kMemCacheSize);
    setFileCacheFileName(kFileCacheName);
}

void ImageManager::setFileCacheFileName(const std::string& name) {
    managerObj_->setFileCache(makeFileCache(name, kFileCountLimit, kFileAgeLimit));
}

std::shared_ptr<ImageObjectManager> ImageManager::makeManager(size_t loadingBufferSize, size_t memCacheSize,
                                                              const std::string& folderName, size_t fileCountLimit,
                                                              double fileAgeLimit) {
    auto manager = std::make_shared<ImageObjectManager>(loadingBufferSize, memCacheSize);
    manager->setFileCache(makeFileCache(folderName, fileCountLimit, fileAgeLimit));
    return manager;
}

namespace {
// The registration runs during static initialisation; the bool exists only so that the call is
// made.
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&ImageManager::resetForTests);
}  // namespace
