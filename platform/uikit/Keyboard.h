#pragma once
// The on-screen keyboard: shown while a text input is first responder.
// Becoming first responder posts "UIKeyboardWillShowNotification" (then
// "UIKeyboardDidShowNotification"), resigning posts
// "UIKeyboardWillHideNotification" (then "...DidHide..."), with userInfo
// {"UIKeyboardFrameBeginUserInfoKey": [x, y, w, h], "UIKeyboardFrameEndUserInfoKey": [x, y, w, h],
//  "UIKeyboardAnimationDurationUserInfoKey": 0.25, "UIKeyboardAnimationCurveUserInfoKey": 0}
// in screen coordinates (the portrait screen, whatever the interface's
// orientation). The keyboard rises from the bottom of the interface, which
// the status bar's orientation sets: 216 points high in portrait, 162 in
// landscape, where its frame on the portrait screen stands on its side
// (162 wide, the screen's height high) at the left edge with the home button
// on the right, at the right edge with it on the left.
//
// A text input whose enablesReturnKeyAutomatically is set has the return key
// disabled while it holds no text: the key then does nothing.

#include <string>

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
    static constexpr double kLandscapeHeight = 162;
    static constexpr double kAnimationDuration = 0.25;
    static bool isVisible();
    // The keyboard's frame on screen when shown (for the status bar's orientation now).
    static Rect shownFrame();
    // Whether the return key can be pressed on the first responder now.
    static bool returnKeyEnabled();
    // The keyboard follows the first responder: up while it is a text input.
    static void show();
    static void hide();

    // Typing on the first responder (false when no text input is first responder).
    // type() sends one key per user-perceived character (a grapheme cluster:
    // a flag or a toned emoji is one key; "\n" is the return key, skipped while
    // disabled); paste() sends the whole text as one change. pressReturn() is
    // false as well when the return key is disabled.
    static bool type(const std::string& text);
    static bool paste(const std::string& text);
    static bool deleteBackward(int count = 1);
    static bool pressReturn();
};


}  // namespace uikit
