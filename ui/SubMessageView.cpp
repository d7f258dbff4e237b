/*
 * Builds the unread badge. create sizes the view to the image, then build lays the image over the
 * whole view with a small centred count label above it. setMessageTitle writes the count, showing
 * "N" for counts over 49.
 */
#include "ui/SubMessageView.h"

#include "uikit/ImageView.h"

SubMessageView::SubMessageView(uikit::Rect frame) : uikit::View(frame) {}

std::shared_ptr<SubMessageView> SubMessageView::create(std::shared_ptr<uikit::Image> image,
                                                       const base::Value& messageTitle) {
    // A null image gives a 0 by 0 badge.
    const double w = image ? image->size().width : 0, h = image ? image->size().height : 0;
    auto badge = std::make_shared<SubMessageView>(uikit::Rect{0, 0, w, h});
    badge->build(image, messageTitle);
    return badge;
}

void SubMessageView::build(const std::shared_ptr<uikit::Image>& image, const base::Value& messageTitle) {
    const double w = frame().width(), h = frame().height();
    auto imageView = std::make_shared<uikit::ImageView>(image);
    imageView->setFrame({0, 0, w, h});
    addSubview(imageView);
    countLabel_ = std::make_shared<uikit::Label>(uikit::Rect{0, 0, 22, 15});
    countLabel_->setBackgroundColor(uikit::Color::clearColor());
    countLabel_->setTextColor(uikit::Color::whiteColor());
    countLabel_->setShadowColor(uikit::Color::blackColor());
    countLabel_->setShadowOffset({0, 1});
    countLabel_->setTextAlignment(uikit::TextAlignment::Center);
    countLabel_->setFont(uikit::Font::systemFont(10));
    // Centred one point above the middle of the picture. For example, a 30 by 20 picture puts the
    // label centre at (15, 9).
    countLabel_->setCenter({w / 2, h / 2 - 1});
    setMessageTitle(messageTitle);
    addSubview(countLabel_);
}

void SubMessageView::setMessageTitle(const base::Value& value) {
    // Before build has run there is no label, so the call does nothing.
    if (value.isNull() || !countLabel_) return;
    const int n = value.intValue();
    if (n == 0) return;
    // For example, 7 shows "7" and 120 shows "N".
    countLabel_->setText(n <= 49 ? std::to_string(n) : "N");
}
