/*
 * Builds the list button from a picture view and an arrow view at a fixed spot. Only initWithFrame
 * adds both views as subviews, so a button made with the plain constructor shows neither.
 */
#include "playback/KRMMvListBtn.h"

#include <numbers>

KRMMvListBtn::KRMMvListBtn(const uikit::Rect& frame) : uikit::Button(frame) {
    buttonImageView = std::make_shared<uikit::ImageView>(uikit::Image::named("MvListBtn.png"));
    arrowImageView = std::make_shared<uikit::ImageView>(uikit::Rect{55, 12, 19, 19});
    arrowImageView->setImage(uikit::Image::named("ListArrows.png"));
}

std::shared_ptr<KRMMvListBtn> KRMMvListBtn::initWithFrame(const uikit::Rect& frame) {
    auto button = std::make_shared<KRMMvListBtn>(frame);
    button->addSubview(button->buttonImageView);
    button->addSubview(button->arrowImageView);
    return button;
}

void KRMMvListBtn::rotateArrowsBtn() {
    btnState_ = btnState_ == 0 ? 1 : 0;
    // The half turn is applied to the arrow's current transform, so two calls bring it back to
    // where it started, just as the state returns to its earlier value.
    arrowImageView->setTransform(arrowImageView->transform().rotated(std::numbers::pi));
}
