#include "ui/TrendsBackgroundView.h"

namespace {
std::shared_ptr<uikit::ImageView> slice(const char* name) {
    auto image = uikit::Image::named(std::string(name) + ".png");
    if (image) image = image->stretchableImage(0, 0);
    auto v = std::make_shared<uikit::ImageView>(image);
    v->setFrame({0, 0, 0, 0});
    return v;
}
}  // namespace

std::shared_ptr<TrendsBackgroundView> TrendsBackgroundView::create(uikit::Rect frame) {
    auto v = std::make_shared<TrendsBackgroundView>(Token{}, frame);
    v->build();
    return v;
}

void TrendsBackgroundView::build() {
    customBackground1_ = slice("customBackground1");
    customBackground3_ = slice("customBackground3");
    customBackground2_ = slice("customBackground2");
    addSubview(customBackground1_);
    addSubview(customBackground3_);
    addSubview(customBackground2_);
    // At creation the top slice appears from a height of 159.
    layoutSlices(frame().width(), frame().height(), 159);
}

// Heights up to 37 (at creation) or below 37 (on a change) show only the bottom slice.
void TrendsBackgroundView::layoutSlices(double w, double h, double topFrom) {
    const uikit::Rect empty{0, 0, 0, 0};
    if (h < 37 || (topFrom == 159 && h <= 37)) {
        customBackground1_->setFrame(empty);
        customBackground2_->setFrame(empty);
        customBackground3_->setFrame({0, 0, w, h});
    } else if (h < topFrom) {
        customBackground1_->setFrame(empty);
        customBackground2_->setFrame({0, 0, w, h - 37});
        customBackground3_->setFrame({0, h - 37, w, 37});
    } else {
        customBackground1_->setFrame({0, 0, w, 114});
        customBackground2_->setFrame({0, 114, w, h - 151});
        customBackground3_->setFrame({0, h - 37, w, 37});
    }
}

void TrendsBackgroundView::setViewHeight(double height) {
    uikit::Rect f = frame();
    if (height == f.height()) return;
    // The top slice appears from 169 when the height changes. Below 37 the view
    // keeps its own height and only the bottom slice follows.
    layoutSlices(f.width(), height, 169);
    if (height >= 37) setFrame({f.x(), f.y(), f.width(), height});
}
