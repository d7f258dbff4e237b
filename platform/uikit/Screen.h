#pragma once
// The phone's screen: 320 x 480 points (or 320 x 568 for the tall screen), 2
// pixels per point. Its size is the device profile's (base::Device), so what
// the views lay out and what the product reports of the screen agree.

#include "uikit/Geometry.h"

namespace uikit {

class Screen {
public:
    static Screen& mainScreen();
    Rect bounds() const;
    double scale() const;
    // The current mode's size in pixels (640 x 960 or 640 x 1136); zero when the screen reports no mode.
    Size currentModeSize() const;
    // The bounds less the status bar (20 points) while it is shown.
    Rect applicationFrame() const;
    bool isTall() const;
    void setTall(bool tall);
    // Back to the 320 x 480 screen.
    void reset();
};

}  // namespace uikit
