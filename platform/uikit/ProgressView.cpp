/*
 * Keeps a fraction clamped to 0..1 and a tint colour; each setter asks for a redraw, and the
 * description adds the tint only when it is not clear. The animated flag is ignored.
 */
#include "uikit/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "uikit/Geometry.h"

namespace uikit {

ProgressView::ProgressView() : View(Rect{0, 0, 150, 9}) {}
ProgressView::ProgressView(const Rect& frame) : View(frame) {}

void ProgressView::setProgress(double progress, bool) {
    // NaN (0 / 0) reads as nothing done.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressView::setProgressTintColor(const Color& c) {
    tint_ = c;
    setNeedsDisplay();
}

std::string ProgressView::contentDescription() const {
    std::string s = "progress=" + formatNumber(progress_);
    if (!tint_.isClear()) s += " tint=" + tint_.describe();
    return s;
}

}  // namespace uikit
