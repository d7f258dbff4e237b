/*
 * Declares a view holding a plain image, an optional highlighted image and a list of animation
 * frames, with flags that choose among them through shownImage(). Size fitting, descriptions and
 * image-name queries all report the image shownImage() picks.
 */
#pragma once
// An image view: shows its image (its highlighted image while highlighted).

#include <vector>

#include "uikit/View.h"

namespace uikit {

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the image.
    explicit ImageView(const std::shared_ptr<Image>& image, const std::shared_ptr<Image>& highlighted = nullptr);
    std::string className() const override { return "UIImageView"; }

    std::shared_ptr<Image> image() const { return image_; }
    virtual void setImage(const std::shared_ptr<Image>& image);
    std::shared_ptr<Image> highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const std::shared_ptr<Image>& image) { highlightedImage_ = image; }
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool v) { highlighted_ = v; }
    // The image on screen now.
    std::shared_ptr<Image> shownImage() const;

    // Frame animation (a sequence of images).
    void setAnimationImages(std::vector<std::shared_ptr<Image>> images) { animationImages_ = std::move(images); }
    const std::vector<std::shared_ptr<Image>>& animationImages() const { return animationImages_; }
    // Duration and repeat count are only stored and returned; while animating, shownImage() shows
    // just the first frame.
    void setAnimationDuration(double d) { animationDuration_ = d; }
    double animationDuration() const { return animationDuration_; }
    void setAnimationRepeatCount(int n) { animationRepeatCount_ = n; }
    // Animation starts only when frames exist. With no frames the view keeps showing its plain
    // image.
    void startAnimating() { animating_ = !animationImages_.empty(); }
    void stopAnimating() { animating_ = false; }
    bool isAnimatingImages() const { return animating_; }

    // Ignores the size offered and returns the shown image's size, or zero when there is none.
    Size sizeThatFits(Size size) const override;
    std::string contentDescription() const override;
    std::vector<std::string> imageNames() const override;

private:
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> highlightedImage_;
    bool highlighted_ = false;
    std::vector<std::shared_ptr<Image>> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false;
};

}  // namespace uikit
