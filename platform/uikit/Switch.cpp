#include "uikit/Switch.h"

namespace uikit {

Switch::Switch() : Control(Rect{0, 0, 79, 27}) {}
// The switch keeps its own size wherever it is put.
Switch::Switch(const Rect& frame) : Control(Rect{frame.x(), frame.y(), 79, 27}) {}

void Switch::setOn(bool on, bool) {
    on_ = on;
    setNeedsDisplay();
}

void Switch::touchesEnded(const Touch& t) {
    bool wasTracking = tracking();
    bool inside = inTrackingArea(t);
    if (wasTracking && inside) {
        on_ = !on_;
        setNeedsDisplay();
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
    Control::touchesEnded(t);
}

}  // namespace uikit
