#pragma once
// The phone's screen: 320 x 480 points (or 320 x 568 for the tall screen), 2 pixels per point.

#include "uikit/Geometry.h"

namespace uikit {

class Screen {
public:
    static Screen& mainScreen();
    Rect bounds() const;
    double scale() const { return 2; }
    // The current mode's size in pixels: 640 x 960 or 640 x 1136.
    Size currentModeSize() const;
    // The bounds less the status bar (20 points) while it is shown.
    Rect applicationFrame() const;
    bool isTall() const { return tall_; }
    void setTall(bool tall) { tall_ = tall; }
    void reset() { tall_ = false; }

private:
    bool tall_ = false;
};

}  // namespace uikit
