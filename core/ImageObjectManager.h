#pragma once
// The image cache's object manager: serves the address of a cached image view
// from its memory cache, else from its file cache, else downloads it.
//
// Downloads run on the manager's own connections; at most loadingBufferSize()
// run at once, and starting one more cancels the oldest still loading (so a
// fast scroll does not queue up images that have left the screen). Views that
// wait for the same address share one download. A body larger than
// kMaxImageBytes (stopped as it arrives), or one that is not a PNG, JPEG or GIF
// image, is dropped and never cached. Each image file downloaded is counted as traffic.
//
// Main run loop only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/ImageFileCache.h"
#include "core/ImageMemoryCache.h"

class CachedImageView;
namespace net {
class Queue;
class Request;
}

class ImageObjectManager : public std::enable_shared_from_this<ImageObjectManager> {
public:
    static constexpr std::int64_t kMaxImageBytes = 5 * 1024 * 1024;
    // Shown by a first view whose address answers anything but success.
    static constexpr const char* kFallbackImageName = "HomePageOverdue";

    ImageObjectManager(size_t loadingBufferSize, size_t memCacheSize);
    ~ImageObjectManager();  // cancels the downloads
    ImageObjectManager(const ImageObjectManager&) = delete;
    ImageObjectManager& operator=(const ImageObjectManager&) = delete;

    void setFileCache(std::shared_ptr<ImageFileCache> cache) { fileCache_ = std::move(cache); }
    const std::shared_ptr<ImageFileCache>& fileCache() const { return fileCache_; }
    size_t loadingBufferSize() const { return loadingBufferSize_; }
    ImageMemoryCache& memoryCache() { return memory_; }

    // Shows the view's image for its address. Answers true when it was served
    // at once (memory or disk); otherwise the view gets it when the download
    // ends. A view without an address shows no image.
    bool manage(const std::shared_ptr<CachedImageView>& view);

    // Downloads now running, oldest first.
    std::vector<std::string> loadingUrls() const;
    size_t loadingCount() const { return loading_.size(); }
    // Downloads running in every manager alive: the image cache's share of
    // the client's network work, which runs on the transfers' real time.
    static size_t loadingEverywhere();
    // Cancels every download; waiting views are told the load was cancelled.
    void cancelAll();

private:
    struct Handler;
    using HandlerPtr = std::shared_ptr<Handler>;

    HandlerPtr handlerFor(const std::string& url) const;
    void startDownload(const HandlerPtr& handler);
    void onResponse(const HandlerPtr& handler);
    void onFinished(const HandlerPtr& handler);
    void onFailed(const HandlerPtr& handler);
    // Removes the handler from the loading list and cancels its transfer.
    void finish(const HandlerPtr& handler);
    void deliver(const HandlerPtr& handler, const uikit::ImagePtr& image);
    void fail(const HandlerPtr& handler);
    uikit::ImagePtr readFromFile(const std::string& url);

    size_t loadingBufferSize_;
    ImageMemoryCache memory_;
    std::shared_ptr<ImageFileCache> fileCache_;
    std::unique_ptr<net::Queue> queue_;
    std::deque<HandlerPtr> loading_;  // oldest first
};
