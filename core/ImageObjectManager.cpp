#include "core/ImageObjectManager.h"

#include <algorithm>

#include "core/CachedImageView.h"
#include "core/NetworkFlowUtil.h"
#include "net/Queue.h"
#include "net/Request.h"

struct ImageObjectManager::Handler {
    std::string url;
    net::Request::Ptr request;
    std::vector<std::weak_ptr<CachedImageView>> views;
    bool done = false;

    // Views still waiting for this address (a reused view may have moved on).
    std::vector<std::shared_ptr<CachedImageView>> waitingViews() const {
        std::vector<std::shared_ptr<CachedImageView>> out;
        for (const auto& weak : views)
            if (auto view = weak.lock(); view && view->url() == url) out.push_back(view);
        return out;
    }
};

namespace {

bool isSuccess(int status) { return status == 200 || status == 304; }

// The managers alive (main run loop only). Never destroyed: a manager that
// outlives static destruction (a singleton's) still takes itself out.
std::vector<const ImageObjectManager*>& liveManagers() {
    static auto* managers = new std::vector<const ImageObjectManager*>();
    return *managers;
}

}  // namespace

ImageObjectManager::ImageObjectManager(size_t loadingBufferSize, size_t memCacheSize)
    : loadingBufferSize_(std::max<size_t>(loadingBufferSize, 1)),
      memory_(memCacheSize),
      queue_(std::make_unique<net::Queue>(static_cast<int>(loadingBufferSize_))) {
    liveManagers().push_back(this);
}

ImageObjectManager::~ImageObjectManager() {
    std::erase(liveManagers(), this);
    for (auto& handler : loading_)
        if (handler->request) handler->request->cancel();
    loading_.clear();
}

size_t ImageObjectManager::loadingEverywhere() {
    size_t n = 0;
    for (const auto* manager : liveManagers()) n += manager->loadingCount();
    return n;
}

ImageObjectManager::HandlerPtr ImageObjectManager::handlerFor(const std::string& url) const {
    for (const auto& handler : loading_)
        if (handler->url == url) return handler;
    return nullptr;
}

std::vector<std::string> ImageObjectManager::loadingUrls() const {
    std::vector<std::string> urls;
    for (const auto& handler : loading_) urls.push_back(handler->url);
    return urls;
}

uikit::ImagePtr ImageObjectManager::readFromFile(const std::string& url) {
    if (!fileCache_) return nullptr;
    auto bytes = fileCache_->readReady(url);
    if (!bytes) return nullptr;  // absent, or trimmed meanwhile
    uikit::ImagePtr image;
    if (static_cast<std::int64_t>(bytes->size()) <= kMaxImageBytes) image = uikit::Image::fromData(*bytes);
    if (!image) {
        // Not an image any more (damaged on disk): forget it and load it again.
        std::error_code ec;
        std::filesystem::remove(fileCache_->readyPathForUrl(url), ec);
    }
    return image;
}

bool ImageObjectManager::manage(const std::shared_ptr<CachedImageView>& view) {
    if (!view) return false;
    const std::string url = view->url();
    if (url.empty()) {
        view->clear();
        return false;
    }
    uikit::ImagePtr image = memory_.get(url);
    if (!image) {
        image = readFromFile(url);
        if (image) memory_.put(url, image);
    }
    if (image) {
        view->imageLoaded(image);
        return true;
    }
    if (auto handler = handlerFor(url)) {
        const bool waiting = std::any_of(handler->views.begin(), handler->views.end(),
                                         [&](const auto& weak) { return weak.lock() == view; });
        if (!waiting) handler->views.push_back(view);
        return false;
    }
    auto handler = std::make_shared<Handler>();
    handler->url = url;
    handler->views.push_back(view);
    // The buffer is full: the oldest download gives way.
    while (loading_.size() >= loadingBufferSize_) {
        auto oldest = loading_.front();
        finish(oldest);
        fail(oldest);
    }
    loading_.push_back(handler);
    startDownload(handler);
    return false;
}

void ImageObjectManager::startDownload(const HandlerPtr& handler) {
    auto request = net::Request::create(handler->url);
    request->setMethod("GET");
    request->setTimeout(30);
    // Bounded while the body arrives; uncompressed, so that what is counted is what is kept.
    request->setMaxReplyBytes(kMaxImageBytes);
    request->setAcceptCompressed(false);
    handler->request = request;
    std::weak_ptr<ImageObjectManager> weakSelf = weak_from_this();
    std::weak_ptr<Handler> weakHandler = handler;
    auto bind = [weakSelf, weakHandler](void (ImageObjectManager::*step)(const HandlerPtr&)) {
        return [weakSelf, weakHandler, step](const net::Request::Ptr&) {
            auto self = weakSelf.lock();
            auto h = weakHandler.lock();
            if (self && h && !h->done) ((*self).*step)(h);
        };
    };
    request->onResponseHeaders = bind(&ImageObjectManager::onResponse);
    request->onFinished = bind(&ImageObjectManager::onFinished);
    request->onFailed = bind(&ImageObjectManager::onFailed);
    queue_->add(request);
}

void ImageObjectManager::onResponse(const HandlerPtr& handler) {
    const auto& request = handler->request;
    if (isSuccess(request->responseStatusCode())) return;
    auto views = handler->waitingViews();
    if (views.empty() || !views.front()->isFirstView()) return;  // the body stays in memory
    // A first view shows the built-in picture in place of the failed address;
    // it is not cached, so the address is asked again next time, and no
    // traffic is counted for it.
    finish(handler);
    deliver(handler, uikit::Image::named(kFallbackImageName));
}

void ImageObjectManager::onFinished(const HandlerPtr& handler) {
    auto request = handler->request;
    finish(handler);
    const std::string& body = request->responseData();
    uikit::ImagePtr image;
    if (static_cast<std::int64_t>(body.size()) <= kMaxImageBytes) image = uikit::Image::fromData(body);
    if (!image) {
        fail(handler);
        return;
    }
    double counted = static_cast<double>(body.size());
    if (isSuccess(request->responseStatusCode()) && fileCache_) {
        if (!fileCache_->writeLoading(handler->url, body) || !fileCache_->finishLoading(handler->url)) {
            fail(handler);
            return;
        }
        counted = static_cast<double>(fileCache_->fileSize());
    }
    memory_.put(handler->url, image);
    NetworkFlowUtil::getInstance().setNetworkFlow(counted);
    deliver(handler, image);
}

void ImageObjectManager::onFailed(const HandlerPtr& handler) {
    finish(handler);
    fail(handler);
}

void ImageObjectManager::finish(const HandlerPtr& handler) {
    handler->done = true;
    loading_.erase(std::remove(loading_.begin(), loading_.end(), handler), loading_.end());
    // Detaches the transfer; its callbacks hold only weak links, so they are
    // left in place (this may run inside one of them).
    if (handler->request && !handler->request->isFinished()) handler->request->cancel();
    if (fileCache_) fileCache_->dropLoading(handler->url);
}

void ImageObjectManager::deliver(const HandlerPtr& handler, const uikit::ImagePtr& image) {
    for (const auto& view : handler->waitingViews()) view->imageLoaded(image);
}

void ImageObjectManager::fail(const HandlerPtr& handler) {
    for (const auto& view : handler->waitingViews()) view->imageLoadCancelled();
}

void ImageObjectManager::cancelAll() {
    auto handlers = loading_;
    for (const auto& handler : handlers) {
        finish(handler);
        fail(handler);
    }
}
