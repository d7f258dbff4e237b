#pragma once
// The image cache's managed image view: shows the picture at an address once
// the object manager (ImageObjectManager) has it, with a loading wheel in the
// product's green while it loads, rounded corners and a fade-in.
//
// The road of one image: clear() the view, set its address, showLoadingWheel(),
// then hand it to the manager (manage()). When the image arrives the wheel is
// removed and the delegate's managedImageSet() runs; when the load fails or is
// cancelled, managedImageCancelled(), and the view shows no image.
//
// A first view (the home page's carousel, the player's strip) shows its wheel
// at firstViewCenterPoint and, when the server answers its address with
// anything but success, the built-in fallback image.

#include <functional>
#include <memory>
#include <string>

#include "uikit/ActivityIndicatorView.h"
#include "uikit/ImageView.h"
#include "uikit/View.h"

class CachedImageView;

class CachedImageViewDelegate {
public:
    virtual ~CachedImageViewDelegate() = default;
    virtual void managedImageSet(CachedImageView& view) = 0;
    virtual void managedImageCancelled(CachedImageView& view) { (void)view; }
};

class CachedImageView : public uikit::View {
public:
    static constexpr double kCornerRadius = 2.5;

    CachedImageView();
    explicit CachedImageView(const uikit::Rect& frame);
    std::string className() const override { return "CachedImageView"; }

    // The address to show. Setting another one drops the picture shown.
    const std::string& url() const { return url_; }
    void setUrl(const std::string& url);
    // Drops the picture, the address and the loading wheel (a reused cell's view).
    void clear();

    // The inner image view that fills the view.
    const std::shared_ptr<uikit::ImageView>& imageView();
    uikit::ImagePtr image() const { return imageView_->image(); }

    // The delegate told when the image was set or its load was cancelled; not retained.
    void setCallbackOnSetImage(std::weak_ptr<CachedImageViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // Runs when the user taps the view, after the views around have seen the touch end.
    void setCallbackOnImageTap(std::function<void(CachedImageView&)> onTap) { onTap_ = std::move(onTap); }

    const std::shared_ptr<uikit::ActivityIndicatorView>& loadingWheel() const { return loadingWheel_; }
    void setLoadingWheel(std::shared_ptr<uikit::ActivityIndicatorView> wheel) { loadingWheel_ = std::move(wheel); }

    bool isFirstView() const { return isFirstView_; }
    void setIsFirstView(bool v) { isFirstView_ = v; }
    uikit::Point firstViewCenterPoint() const { return firstViewCenterPoint_; }
    void setFirstViewCenterPoint(uikit::Point p) { firstViewCenterPoint_ = p; }

    // Rounds the image's corners (radius 2.5) and clips to them.
    void setImageCorner();
    // Fades the new image in over 1.0 s while a fresh wheel fades out over 0.5 s.
    void showImageAnimation();
    // A new spinning wheel centred at the point (the view's coordinates).
    void showLoadingWheel(uikit::Point center);
    // At firstViewCenterPoint for a first view, otherwise at the middle of a
    // thumbnail placed at (13, 10.5) in its cell.
    void showLoadingWheel();

    // Called by the object manager.
    void imageLoaded(const uikit::ImagePtr& image);
    void imageLoadCancelled();

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void touchesEnded(const uikit::Touch& touch) override;

private:
    void removeLoadingWheel();

    std::string url_;
    std::shared_ptr<uikit::ImageView> imageView_;
    std::shared_ptr<uikit::ActivityIndicatorView> loadingWheel_;
    std::weak_ptr<CachedImageViewDelegate> delegate_;
    std::function<void(CachedImageView&)> onTap_;
    bool isFirstView_ = false;
    uikit::Point firstViewCenterPoint_;
};
