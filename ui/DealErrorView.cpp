/*
 * Builds the error page once, right after creation: a background, an empty image view and two
 * labels in the same style. setErrorViewWithType then fills the text, picture and frames for type
 * 0 or 1. When a touch ends inside the view, the registered callback runs.
 */
#include "ui/DealErrorView.h"

#include "uikit/Screen.h"

namespace {
// Both text lines share this style. The zero frame stays until setErrorViewWithType places them.
std::shared_ptr<uikit::Label> makeLine() {
    auto l = std::make_shared<uikit::Label>(uikit::Rect{0, 0, 0, 0});
    l->setBackgroundColor(uikit::Color::clearColor());
    l->setFont(uikit::Font::systemFont(14));
    l->setTextColor(uikit::Color::darkGrayColor());
    l->setTextAlignment(uikit::TextAlignment::Center);
    l->setShadowColor(uikit::Color::blackColor());
    l->setShadowOffset({0, 1});
    return l;
}
}  // namespace

std::shared_ptr<DealErrorView> DealErrorView::create(uikit::Rect frame) {
    auto v = std::make_shared<DealErrorView>(Token{}, frame);
    v->build();
    return v;
}

void DealErrorView::build() {
    const uikit::Rect screen = uikit::Screen::mainScreen().bounds();
    auto back = std::make_shared<uikit::ImageView>(uikit::Image::named("backgroundView.png"));
    // Sized from the main screen, not from this view's frame: the full width and the screen height
    // minus 44.
    back->setFrame({0, 0, screen.width(), screen.height() - 44});
    addSubview(back);
    // Has no image and a zero frame until a type is set, so nothing shows.
    errorImageView_ = std::make_shared<uikit::ImageView>(nullptr);
    errorImageView_->setFrame({0, 0, 0, 0});
    addSubview(errorImageView_);
    label_ = makeLine();
    addSubview(label_);
    offLabel_ = makeLine();
    addSubview(offLabel_);
}

void DealErrorView::setErrorViewWithType(int type, const std::optional<std::string>& errorInfo) {
    // An absent or empty errorInfo falls back to the type's default first line; the second line is
    // always fixed text.
    const bool hasText = errorInfo && !errorInfo->empty();
    if (type == 0) {
        label_->setText(hasText ? *errorInfo : "网络无连接");
        offLabel_->setText("请检查网络后点击屏幕重试");
        errorImageView_->setImage(uikit::Image::named("nosignal.png"));
        // The frames assume a 320-wide view. The picture ends at 86+80=166, so the first line
        // starts just below at 173 and the second at 197.
        label_->setFrame({0, 173, 320, 21});
        offLabel_->setFrame({0, 197, 320, 21});
        errorImageView_->setFrame({108, 86, 104, 80});
    } else if (type == 1) {
        label_->setText(hasText ? *errorInfo : "远程服务器维护中");
        offLabel_->setText("请稍后点击屏幕重试");
        errorImageView_->setImage(uikit::Image::named("noServer.png"));
        label_->setFrame({0, 158, 320, 21});
        offLabel_->setFrame({0, 178, 320, 21});
        // This picture is shorter (86+63=149), so the lines sit higher, at 158 and 178.
        errorImageView_->setFrame({108, 86, 99, 63});
    }
}

void DealErrorView::setCallbackOnClick(Callback callback) {
    onViewSingleTap_ = std::move(callback);
    // Touches are turned on only once a callback is registered.
    setUserInteractionEnabled(true);
}

void DealErrorView::touchesEnded(const uikit::Touch& touch) {
    if (onViewSingleTap_ && pointInside(touch.locationInView(this))) {
        // keep holds the view alive and cb is a copy, so the callback can re-register or drop its
        // owner's reference while it is still running.
        auto keep = selfAs<DealErrorView>();
        auto cb = onViewSingleTap_;
        cb(*this);
    }
    // The base receives the touch whether or not the callback ran.
    uikit::View::touchesEnded(touch);
}
