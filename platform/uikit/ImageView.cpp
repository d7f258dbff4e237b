/*
 * Picks which image is on screen and reports that image's size, name and description to the view
 * layer. Every constructor turns user interaction off.
 */
#include "uikit/ImageView.h"

namespace uikit {

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(const std::shared_ptr<Image>& image, const std::shared_ptr<Image>& highlighted)
    : View(Rect{Point{0, 0}, image ? image->size() : Size{}}), image_(image), highlightedImage_(highlighted) {
    setUserInteractionEnabled(false);
}

void ImageView::setImage(const std::shared_ptr<Image>& image) {
    image_ = image;
    setNeedsDisplay();
}

// The highlighted image wins only when one is set. Otherwise the first frame shows while
// animating, and failing that the plain image, which may be null.
std::shared_ptr<Image> ImageView::shownImage() const {
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    if (animating_ && !animationImages_.empty()) return animationImages_.front();
    return image_;
}

Size ImageView::sizeThatFits(Size) const {
    auto img = shownImage();
    return img ? img->size() : Size{};
}

std::string ImageView::contentDescription() const {
    auto img = shownImage();
    std::string base = View::contentDescription();
    if (!img) return base;
    // Images without a name, such as those made from bytes, appear as "<data>".
    std::string s = "image=" + (img->name().empty() ? std::string("<data>") : img->name());
    return base.empty() ? s : s + " " + base;
}

std::vector<std::string> ImageView::imageNames() const {
    std::vector<std::string> out;
    if (auto img = shownImage()) out.push_back(img->name());
    for (auto& n : View::imageNames()) out.push_back(n);
    return out;
}

}  // namespace uikit
