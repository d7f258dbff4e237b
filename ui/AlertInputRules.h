#pragma once
// What the text prompt and the text composer share: lengths counted in UTF-16
// units as the phone counts them, the confirm button's minimum-length rule,
// and reading the keyboard's notifications in the alert window's coordinates.

#include <cstddef>
#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "uikit/TextInput.h"
#include "uikit/View.h"

namespace alert_input {

// The confirm button carries this tag (the second button added).
constexpr int kConfirmTag = 2;

size_t length(const std::string& text);
// The length of the text once the range has been replaced.
size_t lengthAfterChange(const std::string& text, uikit::TextRange range, const std::string& replacement);
// The text cut to at most maxLength units, between user-perceived characters:
// a flag, a toned emoji or a letter with its accents is kept or dropped whole.
std::string cutToLength(const std::string& text, size_t maxLength);

// Enables the panel's confirm button exactly when the length reaches the
// minimum (nothing when the minimum is 0 or less, or the view is no button).
void applyMinLength(uikit::View& panel, int minLength, size_t length);

// The keyboard's height across the interface, from its begin frame (a
// landscape keyboard stands on its side on the portrait screen).
double keyboardHeight(const base::Notification& n);
double keyboardAnimationDuration(const base::Notification& n);
// The height of the interface the alerts lie in.
double screenHeight();
bool systemBelow5();

// Moves the panel to the frame over the duration, taking touches meanwhile.
void animatePanel(const std::shared_ptr<uikit::View>& panel, const uikit::Rect& frame, double duration);

}  // namespace alert_input
