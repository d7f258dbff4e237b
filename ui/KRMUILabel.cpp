/*
 * Switches a label's text colour only when its selected state actually changes.
 */
#include "ui/KRMUILabel.h"

void KRMUILabel::setSelected(bool selected) {
    // The early return keeps oldColor_ from saving the selected colour on a repeated select.
    if (selected == selected_) return;
    selected_ = selected;
    if (selected) {
        oldColor_ = textColor();
        setTextColor(textSelectedColor_);
    } else {
        setTextColor(oldColor_);
    }
}
