/*
 * Keeps a value clamped to the minimum and maximum and maps the touch's x position across the
 * bounds onto that range. Each touch handler calls track, which sends ValueChanged during the
 * touch when continuous; otherwise touchesEnded sends it once on release.
 */
#include "uikit/Slider.h"

#include <algorithm>

namespace uikit {

Slider::Slider() : Control(Rect{0, 0, 118, 23}) {}
Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setValue(double v, bool) {
    value_ = std::clamp(v, min_, max_);
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    min_ = v;
    // Raising the minimum above the maximum drags the maximum along: with max 1, setting min to 5
    // gives 5 to 5 and value 5.
    if (max_ < min_) max_ = min_;
    value_ = std::clamp(value_, min_, max_);
}

void Slider::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    value_ = std::clamp(value_, min_, max_);
}

std::shared_ptr<Image> Slider::thumbImageForState(ControlStates state) const {
    auto it = thumbs_.find(state);
    if (it != thumbs_.end()) return it->second;
    it = thumbs_.find(ControlState::Normal);
    return it == thumbs_.end() ? nullptr : it->second;
}

void Slider::track(const Touch& t, bool send) {
    double w = bounds().width();
    double x = t.locationInView(this).x;
    // The position is clamped to the track. With width 118 and range 0 to 1, x 59 gives 0.5, a
    // touch left of the view gives the minimum, and zero width gives the minimum.
    double f = w > 0 ? std::clamp(x / w, 0.0, 1.0) : 0;
    double v = min_ + (max_ - min_) * f;
    bool changed = v != value_;
    value_ = v;
    setNeedsDisplay();
    if (changed && send) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::touchesBegan(const Touch& t) {
    Control::touchesBegan(t);
    if (tracking()) track(t, continuous_);
}

void Slider::touchesMoved(const Touch& t) {
    if (!tracking()) return Control::touchesMoved(t);
    track(t, continuous_);
    Control::touchesMoved(t);
}

void Slider::touchesEnded(const Touch& t) {
    if (tracking()) {
        track(t, continuous_);
        // Without continuous, this sends once on release even if the value did not change.
        if (!continuous_) sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
    Control::touchesEnded(t);
}

std::string Slider::contentDescription() const { return "value=" + formatNumber(value_); }

}  // namespace uikit
