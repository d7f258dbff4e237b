/*
 * Lays out the empty-list view: a background and a picture built at creation, then centred text
 * rows rebuilt from the stored texts. Each setter ignores an unchanged value. Otherwise it stores
 * the value and rebuilds its own part, measuring text with the 14-point row font and centring on
 * the main screen's width.
 */
#include "ui/NoDataView.h"

#include "uikit/Label.h"
#include "uikit/Screen.h"

namespace {
const uikit::Font kRowFont = uikit::Font::systemFont(14);

std::shared_ptr<uikit::Label> rowLabel(const std::string& text, uikit::Rect frame) {
    auto l = std::make_shared<uikit::Label>(frame);
    l->setText(text);
    l->setBackgroundColor(uikit::Color::clearColor());
    l->setFont(kRowFont);
    l->setTextColor(uikit::Color::darkGrayColor());
    l->setShadowColor(uikit::Color::blackColor());
    l->setShadowOffset({0, 1});
    return l;
}

double screenWidth() { return uikit::Screen::mainScreen().bounds().width(); }
}  // namespace

std::shared_ptr<NoDataView> NoDataView::create(uikit::Rect frame) {
    auto v = std::make_shared<NoDataView>(Token{}, frame);
    v->build(frame);
    return v;
}

void NoDataView::build(uikit::Rect frame) {
    auto back = std::make_shared<uikit::ImageView>(uikit::Image::named("backgroundView.png"));
    back->setFrame(frame);
    addSubview(back);
    imageView_ = std::make_shared<uikit::ImageView>(uikit::Image::named("Nodata.png"));
    imageView_->setFrame({115, 75.5, 104, 80});
    addSubview(imageView_);
}

void NoDataView::setImage(std::shared_ptr<uikit::Image> image) {
    if (image == image_) return;
    image_ = std::move(image);
    addTopImage();
}

void NoDataView::addTopImage() {
    // With no image the picture view gets zero size and is placed at the horizontal centre of the
    // screen.
    const uikit::Size s = image_ ? image_->size() : uikit::Size{};
    imageView_->setImage(image_);
    imageView_->setFrame({screenWidth() / 2 - s.width / 2, 75, s.width, s.height});
}

void NoDataView::setFirstText(const std::string& text) {
    if (firstText_ && *firstText_ == text) return;
    firstText_ = text;
    addFirstRowView();
}

void NoDataView::addFirstRowView() {
    // A different text replaces the row rather than stacking a second one on it.
    for (auto& v : firstRow_) v->removeFromSuperview();
    const double w = kRowFont.widthOf(*firstText_);
    firstRow_ = {rowLabel(*firstText_, {screenWidth() / 2 - w / 2, 190, w, 22})};
    addSubview(firstRow_[0]);
}

void NoDataView::setSecondText(const std::string& text) {
    // Each row is filled once; the same text again builds nothing.
    if (secondText_ && *secondText_ == text) return;
    secondText_ = text;
    addSecondRowView();
}

void NoDataView::addSecondRowView() {
    for (auto& v : secondRow_) v->removeFromSuperview();
    secondRow_.clear();
    const std::string tail = " 按钮";
    const double a = kRowFont.widthOf(*secondText_);
    const double b = kRowFont.widthOf(tail);
    // With the icon, the row is the text, a 21-point icon slot, the tail and 10 points more. For
    // example, text 100 wide and a tail 40 wide give 171, so on a 320-point screen the row starts
    // at x = 74.5.
    const double rowWidth = isIcon_ ? a + b + 21 + 10 : a;
    const double x = screenWidth() / 2 - rowWidth / 2;
    secondRow_.push_back(rowLabel(*secondText_, {x, 220, a, 22}));
    if (isIcon_) {
        // A new icon view is made from offImage_ on every rebuild, so setOffImage must come before
        // the text it should appear with.
        iconView_ = std::make_shared<uikit::ImageView>(offImage_);
        iconView_->setFrame({x + a, 212, 21, 20});
        iconView_->sizeToFit();
        secondRow_.push_back(iconView_);
        // The tail starts at the icon's right edge after sizeToFit, so its position follows the
        // image's own width rather than the 21-point slot.
        secondRow_.push_back(rowLabel(tail, {iconView_->frame().maxX(), 220, b, 22}));
    }
    for (auto& v : secondRow_) addSubview(v);
}
