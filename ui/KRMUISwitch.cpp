/*
 * Draws the switch's side images or texts, placed from the knob offset and the track width.
 */
#include "ui/KRMUISwitch.h"

void KRMUISwitch::drawUnderlayersInRect(uikit::DrawContext& ctx, const uikit::Rect& rect, double offset,
                                        double trackWidth) {
    const double x = rect.x(), y = rect.y();
    // In image mode the on image stays at a fixed spot and the off image moves with the offset;
    // texts sit about one track width to either side of the offset.
    if (imageMode()) {
        if (onImage()) ctx.drawImage(onImage(), uikit::Point{x + 20, y + 6});
        if (offImage()) ctx.drawImage(offImage(), uikit::Point{x + offset + trackWidth - 8, y + 6});
        return;
    }
    ctx.drawText(onText(), uikit::Rect{x + offset - trackWidth + 14, y, rect.width(), rect.height()}, sideFont());
    ctx.drawText(offText(), uikit::Rect{x + offset + trackWidth - 14, y, rect.width(), rect.height()}, sideFont());
}
