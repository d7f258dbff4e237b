#pragma once
// The on-screen keyboard: shown while a text input is first responder.
// Becoming first responder posts "UIKeyboardWillShowNotification" (then
// "UIKeyboardDidShowNotification"), resigning posts
// "UIKeyboardWillHideNotification" (then "...DidHide..."), with userInfo
// {"UIKeyboardFrameBeginUserInfoKey": [x, y, w, h], "UIKeyboardFrameEndUserInfoKey": [x, y, w, h],
//  "UIKeyboardAnimationDurationUserInfoKey": 0.25, "UIKeyboardAnimationCurveUserInfoKey": 0}
// in screen coordinates; the keyboard is 216 points high.

#include "uikit/Geometry.h"

namespace uikit {

extern const char* const kKeyboardWillShowNotification;
extern const char* const kKeyboardDidShowNotification;
extern const char* const kKeyboardWillHideNotification;
extern const char* const kKeyboardDidHideNotification;
extern const char* const kKeyboardFrameBeginUserInfoKey;
extern const char* const kKeyboardFrameEndUserInfoKey;
extern const char* const kKeyboardAnimationDurationUserInfoKey;
extern const char* const kKeyboardAnimationCurveUserInfoKey;

class Keyboard {
public:
    static constexpr double kHeight = 216;
    static constexpr double kAnimationDuration = 0.25;
    static bool isVisible();
    // The keyboard's frame on screen when shown.
    static Rect shownFrame();
    // Called by text inputs when they gain or lose the first-responder status.
    static void show();
    static void hide();
};


}  // namespace uikit
