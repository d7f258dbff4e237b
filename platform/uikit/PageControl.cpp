/*
 * Keeps the current page within 0 to pages − 1 (0 when there are none), and turns a finished tap
 * into a step of one page toward the tapped half.
 */
#include "uikit/PageControl.h"

#include <algorithm>

namespace uikit {

PageControl::PageControl() = default;
PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int n) {
    pages_ = std::max(0, n);
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int p) {
    current_ = std::clamp(p, 0, std::max(0, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::touchesEnded(const Touch& t) {
    bool wasTracking = tracking();
    bool inside = inTrackingArea(t);
    Control::touchesEnded(t);
    // Only a touch this control was tracking and that ended inside counts; both are read before
    // the base call runs.
    if (!wasTracking || !inside || pages_ == 0) return;
    bool right = t.locationInView(this).x >= bounds().width() / 2;
    // On the last page a right-half tap clamps back to the same page, so nothing is redrawn or
    // sent.
    int next = std::clamp(current_ + (right ? 1 : -1), 0, pages_ - 1);
    if (next == current_) return;
    current_ = next;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

std::string PageControl::contentDescription() const {
    return "page=" + std::to_string(current_ + 1) + "/" + std::to_string(pages_);
}

}  // namespace uikit
