#pragma once
// The system's volume view: a volume slider and the AirPlay route button.
// Its subviews are the slider while it is shown and the route button (a
// uikit::Button, the only button among them) while that is shown. A tap on
// the route button switches the AirPlay route (there is no route picker);
// the owner may restyle the button and add its own actions. Create it with
// std::make_shared: the subviews come when it is placed in a superview or
// one of the two settings is set.

#include <memory>

#include "uikit/Button.h"
#include "uikit/Slider.h"
#include "uikit/View.h"

namespace media {

class VolumeView : public uikit::View {
public:
    VolumeView();
    explicit VolumeView(const uikit::Rect& frame);
    std::string className() const override { return "MPVolumeView"; }

    bool showsVolumeSlider() const { return showsVolumeSlider_; }
    void setShowsVolumeSlider(bool shows);
    bool showsRouteButton() const { return showsRouteButton_; }
    void setShowsRouteButton(bool shows);

    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    void update();
    bool showsVolumeSlider_ = true;
    bool showsRouteButton_ = true;
    std::shared_ptr<uikit::Slider> slider_;
    std::shared_ptr<uikit::Button> routeButton_;
};

}  // namespace media
