#include "playback/KRMMoviePlayerViewController.h"

#include "core/ShareConfig.h"

namespace {
constexpr const char* kHideName = "hidThePlayView";
}

std::shared_ptr<KRMMoviePlayerViewController> KRMMoviePlayerViewController::initWithDataDict(
    const base::Value& dataDict, int playType) {
    return std::make_shared<KRMMoviePlayerViewController>(dataDict, playType);
}

KRMMoviePlayerViewController::KRMMoviePlayerViewController(base::Value dataDict, int playType)
    : dataDict_(std::move(dataDict)), playType_(playType) {}

KRMMoviePlayerViewController::~KRMMoviePlayerViewController() {
    auto& board = ShareConfig::getInstance();
    if (board.shareMovieController.expired()) board.shareMovieController.reset();
}

void KRMMoviePlayerViewController::viewDidLoad() {
    uikit::ViewController::viewDidLoad();
    view()->setTag(kViewTag);
    auto self = selfAs<KRMMoviePlayerViewController>();
    ShareConfig::getInstance().setShareMovieController(self);
    std::weak_ptr<KRMMoviePlayerViewController> weak = self;
    closeObserver_ = base::NotificationCenter::defaultCenter().addObserver("closeThisView", [weak](const base::Notification&) {
        if (auto s = weak.lock()) s->close();
    });
}

void KRMMoviePlayerViewController::close() {
    scheduled_.cancelAll();
    dismissViewController(true);
}

void KRMMoviePlayerViewController::hidThePlayView() { overlayShown_ = false; }

void KRMMoviePlayerViewController::showThePlayView(bool) { overlayShown_ = true; }

void KRMMoviePlayerViewController::hideOverlayAfter(double seconds) {
    // Owned by the member: the call dies with the player.
    hideToken_ = scheduled_.after(seconds, [this] { hidThePlayView(); }, kHideName);
}

void KRMMoviePlayerViewController::cancelPendingHide() { scheduled_.cancel(kHideName); }

bool KRMMoviePlayerViewController::isHidePending() const {
    return hideToken_ != 0 && base::RunLoop::main().isScheduled(hideToken_);
}
