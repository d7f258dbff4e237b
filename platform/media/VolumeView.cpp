#include "media/VolumeView.h"

#include <algorithm>

#include "media/AirPlayRoute.h"

namespace media {

namespace {
constexpr double kRouteButtonSize = 40;
}

VolumeView::VolumeView() : VolumeView(uikit::Rect{}) {}

VolumeView::VolumeView(const uikit::Rect& frame) : uikit::View(frame) {
    slider_ = std::make_shared<uikit::Slider>();
    slider_->setValue(1);
    routeButton_ = std::make_shared<uikit::Button>(
        uikit::Rect{0, 0, kRouteButtonSize, kRouteButtonSize});
    routeButton_->addAction([](uikit::Control&) { AirPlayRoute::toggle(); }, uikit::ControlEvent::TouchUpInside);
}

void VolumeView::didMoveToSuperview() { update(); }

void VolumeView::setShowsVolumeSlider(bool shows) {
    showsVolumeSlider_ = shows;
    update();
}

void VolumeView::setShowsRouteButton(bool shows) {
    showsRouteButton_ = shows;
    update();
}

void VolumeView::update() {
    // Subviews need this view to be shared already; until then they wait.
    if (weak_from_this().expired()) return;
    auto place = [this](const uikit::ViewPtr& v, bool shown) {
        bool in = containsSubview(v.get());
        if (shown && !in) addSubview(v);
        if (!shown && in) v->removeFromSuperview();
    };
    place(slider_, showsVolumeSlider_);
    place(routeButton_, showsRouteButton_);
    setNeedsLayout();
}

// The route button keeps its size (its owner may set one) and sits at the
// right end, centred; the slider takes the rest of the width.
void VolumeView::layoutSubviews() {
    uikit::Rect b = bounds();
    double buttonWidth = 0;
    if (showsRouteButton_) {
        buttonWidth = routeButton_->bounds().size.width;
        routeButton_->setCenter({b.size.width - buttonWidth / 2, b.size.height / 2});
    }
    if (showsVolumeSlider_) slider_->setFrame({0, 0, std::max(0.0, b.size.width - buttonWidth), b.size.height});
}

}  // namespace media
