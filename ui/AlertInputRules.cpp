/*
 * Helpers for an alert panel with a text field. They count text in UTF-16 units, predict a field's
 * length after an edit, and cut text to a maximum without splitting a user-perceived character.
 * They also enable the confirm button once a minimum length is reached, read the keyboard's height
 * and animation time from its notification, and animate the panel to a new frame.
 */
#include "ui/AlertInputRules.h"

#include <algorithm>
#include <cstdlib>

#include "base/Device.h"
#include "ui/CueBackground.h"
#include "uikit/Button.h"
#include "uikit/Font.h"
#include "uikit/Keyboard.h"

namespace alert_input {

size_t length(const std::string& text) { return uikit::utf16Length(text); }

size_t lengthAfterChange(const std::string& text, uikit::TextRange range, const std::string& replacement) {
    const size_t current = length(text);
    // The edit range is clamped to the text. For a 5-unit text with location 3 and length 10, only
    // 2 units are removed. A location at or past the end removes 0, so the result never
    // underflows.
    const size_t removed = std::min(range.length, current - std::min(range.location, current));
    return current - removed + length(replacement);
}

std::string cutToLength(const std::string& text, size_t maxLength) {
    // At the end of the last whole user-perceived character that fits.
    size_t end = 0, units = 0;
    const std::vector<size_t> bounds = uikit::graphemeBoundaries(text);
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        units += uikit::utf16Length(std::string_view(text).substr(bounds[i], bounds[i + 1] - bounds[i]));
        // Graphemes of 1, 2 and 1 units with maxLength 2 give running totals 1, then 3. The loop
        // stops at the second grapheme and keeps only the first, so a multi-unit character is
        // never cut in half.
        if (units > maxLength) break;
        end = bounds[i + 1];
    }
    return text.substr(0, end);
}

void applyMinLength(uikit::View& panel, int minLength, size_t length) {
    // A minLength of 0 or below leaves the confirm button as it is. A kConfirmTag view that is
    // missing or is not a Button is skipped.
    if (minLength < 1) return;
    if (auto button = std::dynamic_pointer_cast<uikit::Button>(panel.viewWithTag(kConfirmTag)))
        button->setEnabled(length >= static_cast<size_t>(minLength));
}

double keyboardHeight(const base::Notification& n) {
    base::Value frame = n.userInfo[uikit::kKeyboardFrameBeginUserInfoKey];
    const double width = frame[2].doubleValue(), height = frame[3].doubleValue();
    // Takes the shorter side of the begin frame, so the height comes out right whichever way round
    // width and height are reported.
    return height > width ? width : height;
}

double keyboardAnimationDuration(const base::Notification& n) {
    return n.userInfo.doubleValue(uikit::kKeyboardAnimationDurationUserInfoKey);
}

double screenHeight() { return CueBackground::sharedInstance()->bounds().height(); }

// atof reads only the leading number, so "4.3.1" parses as 4.3 and counts as below 5.
bool systemBelow5() { return std::atof(base::Device::current().systemVersion.c_str()) < 5.0; }

void animatePanel(const std::shared_ptr<uikit::View>& panel, const uikit::Rect& frame, double duration) {
    uikit::View::animate(duration, 0, uikit::AnimationOption::AllowUserInteraction,
                         [panel, frame] { panel->setFrame(frame); });
}

}  // namespace alert_input
