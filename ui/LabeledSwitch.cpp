/*
 * Implements the switch's drawing from the knob offset, the toggle on a tap that ends inside it,
 * and the text it reports for the side left uncovered.
 */
#include "ui/LabeledSwitch.h"

LabeledSwitch::LabeledSwitch(uikit::Rect frame) : uikit::Control(frame) {}

// The animated flag is ignored; an unchanged value skips the redraw.
void LabeledSwitch::setOn(bool on, bool) {
    if (on == on_) return;
    on_ = on;
    setNeedsDisplay();
}

// An 80 by 30 switch slides by 50; a frame taller than it is wide gives 0, not a negative track.
double LabeledSwitch::trackWidth() const { return std::max(0.0, bounds().width() - bounds().height()); }

const uikit::Font& LabeledSwitch::sideFont() {
    static const uikit::Font f = uikit::Font::boldSystemFont(14);
    return f;
}

void LabeledSwitch::drawRect(uikit::DrawContext& ctx, const uikit::Rect& rect) {
    drawUnderlayersInRect(ctx, bounds(), knobOffset(), trackWidth());
    (void)rect;
}

void LabeledSwitch::drawUnderlayersInRect(uikit::DrawContext& ctx, const uikit::Rect& rect, double offset,
                                          double track) {
    const double x = rect.x(), y = rect.y();
    if (imageMode()) {
        if (onImage_) ctx.drawImage(onImage_, uikit::Point{x + offset - track, y});
        // With a track of 50 and a height of 30, on (offset 50) draws the on image at x and the
        // off image at x + 80; off draws them at x − 50 and x + 30.
        if (offImage_) ctx.drawImage(offImage_, uikit::Point{x + offset + rect.height(), y});
        return;
    }
    ctx.drawText(onText_, uikit::Rect{x + offset - track, y, rect.width(), rect.height()}, sideFont());
    ctx.drawText(offText_, uikit::Rect{x + offset + rect.height(), y, rect.width(), rect.height()}, sideFont());
}

void LabeledSwitch::touchesEnded(const uikit::Touch& touch) {
    // Decided before the base handler runs; keep holds the switch alive through that handler and
    // the actions sent.
    const bool inside = isEnabled() && pointInside(touch.locationInView(this));
    auto keep = selfAs<LabeledSwitch>();
    uikit::Control::touchesEnded(touch);
    if (!inside) return;
    setOn(!on_, true);
    sendActionsForControlEvents(uikit::ControlEvent::ValueChanged);
}

std::string LabeledSwitch::contentDescription() const { return on_ ? "on" : "off"; }

std::vector<std::string> LabeledSwitch::visibleTexts() const {
    if (imageMode()) return {};
    const std::string& side = on_ ? onText_ : offText_;
    if (side.empty()) return {};
    return {side};
}
