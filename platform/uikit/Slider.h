#pragma once
// A slider: a value between a minimum and a maximum; the finger sets it from
// its x position on the track (touch down and every move while continuous;
// on release otherwise), sending "value changed".

#include <map>

#include "uikit/Control.h"

namespace uikit {

class Slider : public Control {
public:
    Slider();
    explicit Slider(const Rect& frame);
    std::string className() const override { return "UISlider"; }
    double value() const { return value_; }
    void setValue(double v, bool animated = false);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool continuous() const { return continuous_; }
    void setContinuous(bool v) { continuous_ = v; }
    void setThumbImage(const std::shared_ptr<Image>& image, ControlStates state = ControlState::Normal) {
        thumbs_[state] = image;
    }
    std::shared_ptr<Image> thumbImageForState(ControlStates state) const;
    void setMinimumTrackImage(const std::shared_ptr<Image>& i, ControlStates = ControlState::Normal) { minTrack_ = i; }
    void setMaximumTrackImage(const std::shared_ptr<Image>& i, ControlStates = ControlState::Normal) { maxTrack_ = i; }

    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    std::string contentDescription() const override;

private:
    void track(const Touch& t, bool send);
    double value_ = 0, min_ = 0, max_ = 1;
    bool continuous_ = true;
    std::map<ControlStates, std::shared_ptr<Image>> thumbs_;
    std::shared_ptr<Image> minTrack_, maxTrack_;
};

}  // namespace uikit
