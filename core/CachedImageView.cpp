/*
 * Holds one inner image view that follows the view's bounds, plus an optional activity wheel shown
 * while an image loads. setUrl and clear reset the image. imageLoaded and imageLoadCancelled set
 * or clear it, remove the wheel and then tell the weakly held delegate. The inner view is inserted
 * lazily by imageView(), which every method goes through.
 */
#include "core/CachedImageView.h"

#include <cstdlib>

#include "base/Device.h"

namespace {

// atof reads only the leading number: "4.3.5" gives 4.3, which is below 5, and "10.0" gives 10; an
// unparsable string gives 0.
bool systemBelow5() { return std::atof(base::Device::current().systemVersion.c_str()) < 5.0; }

}  // namespace

CachedImageView::CachedImageView() : CachedImageView(uikit::Rect{}) {}

CachedImageView::CachedImageView(const uikit::Rect& frame)
    : uikit::View(frame), imageView_(std::make_shared<uikit::ImageView>(uikit::Rect{0, 0, frame.width(), frame.height()})) {
    imageView_->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
}

const std::shared_ptr<uikit::ImageView>& CachedImageView::imageView() {
    // Subviews can be added only once the view is owned by a shared pointer.
    if (imageView_->superviewRaw() != this) insertSubview(imageView_, 0);
    return imageView_;
}

void CachedImageView::didMoveToSuperview() { imageView(); }

void CachedImageView::layoutSubviews() { imageView()->setFrame(bounds()); }

void CachedImageView::setUrl(const std::string& url) {
    // The same url keeps the current image; a new one clears it until a load sets it.
    if (url == url_) return;
    url_ = url;
    imageView()->setImage(nullptr);
}

void CachedImageView::clear() {
    url_.clear();
    imageView()->setImage(nullptr);
    removeLoadingWheel();
}

void CachedImageView::imageLoaded(const uikit::ImagePtr& image) {
    imageView()->setImage(image);
    removeLoadingWheel();
    // The delegate hears last, once the image and wheel are settled.
    if (auto delegate = delegate_.lock()) delegate->managedImageSet(*this);
}

void CachedImageView::imageLoadCancelled() {
    imageView()->setImage(nullptr);
    removeLoadingWheel();
    if (auto delegate = delegate_.lock()) delegate->managedImageCancelled(*this);
}

void CachedImageView::removeLoadingWheel() {
    if (!loadingWheel_) return;
    loadingWheel_->stopAnimating();
    loadingWheel_->removeFromSuperview();
    loadingWheel_.reset();
}

void CachedImageView::touchesEnded(const uikit::Touch& touch) {
    auto keep = selfAs<CachedImageView>();  // the callback may release the view
    // The views around see the end of every touch that began in them (a row
    // restores its look), then the tap runs.
    uikit::View::touchesEnded(touch);
    // The tap runs after the base class has seen the touch end.
    if (onTap_) onTap_(*this);
}

void CachedImageView::setImageCorner() {
    auto& layer = imageView()->layer();
    // Each layer property is written only when it differs.
    if (layer.cornerRadius != kCornerRadius) layer.cornerRadius = kCornerRadius;
    if (!layer.masksToBounds) layer.masksToBounds = true;
}

void CachedImageView::showImageAnimation() {
    // The wheel fades out over 0.5 s while the image fades from 0 to 1 over 1 s.
    showLoadingWheel();
    auto image = imageView();
    image->setAlpha(0);
    std::weak_ptr<uikit::ActivityIndicatorView> weakWheel = loadingWheel_;
    std::weak_ptr<CachedImageView> weakSelf = selfAs<CachedImageView>();
    uikit::View::animate(
        0.5, [wheel = loadingWheel_] { wheel->setAlpha(0); },
        [weakWheel, weakSelf](bool finished) {
            // An interrupted fade leaves the wheel until the next image or wheel.
            if (!finished) return;
            auto wheel = weakWheel.lock();
            if (!wheel) return;
            wheel->stopAnimating();
            wheel->removeFromSuperview();
            // The member is reset only if it still points to this wheel, so a newer wheel stays.
            if (auto self = weakSelf.lock(); self && self->loadingWheel_ == wheel) self->loadingWheel_.reset();
        });
    uikit::View::animate(1.0, [image] { image->setAlpha(1); });
}

void CachedImageView::showLoadingWheel(uikit::Point center) {
    // Any earlier wheel is removed first, so each call leaves one wheel of its own.
    if (loadingWheel_) loadingWheel_->removeFromSuperview();
    loadingWheel_ = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorViewStyle::Gray);
    loadingWheel_->setCenter(center);
    // The custom colour is set only on system 5 and later.
    if (!systemBelow5()) loadingWheel_->setColor(uikit::Color::rgb255(112, 144, 31));
    loadingWheel_->setHidesWhenStopped(true);
    addSubview(loadingWheel_);
    loadingWheel_->startAnimating();
}

void CachedImageView::showLoadingWheel() {
    if (isFirstView_) {
        showLoadingWheel(firstViewCenterPoint_);
        return;
    }
    const uikit::Point c = center();
    // For example, a center of (160, 100) puts the wheel at (147, 89.5).
    showLoadingWheel(uikit::Point{c.x - 13, c.y - 10.5});
}
