/*
 * Models the on-screen keyboard as one visible flag, frames derived from the screen and the status
 * bar's orientation, and typing sent to whichever text input is first responder.
 * firstResponderChanged() shows or hides the keyboard. show() and hide() post their will and did
 * notifications only when the flag actually changes. The typing methods look up the first
 * responder again before each key.
 */
#include "uikit/Keyboard.h"

#include "base/NotificationCenter.h"
#include "uikit/Application.h"
#include "uikit/Font.h"
#include "uikit/Internal.h"
#include "uikit/Responder.h"
#include "uikit/TextInput.h"
#include "uikit/Screen.h"

namespace uikit {

const char* const kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
const char* const kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
const char* const kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
const char* const kKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

namespace {
// Process-wide; resetKeyboard() clears it without posting anything.
bool& visible() {
    static bool v = false;
    return v;
}
base::Value rectValue(const Rect& r) { return base::Value::array({r.x(), r.y(), r.width(), r.height()}); }
}  // namespace

void internal::resetKeyboard() { visible() = false; }

void internal::firstResponderChanged() {
    // The change is skipped while one responder hands over to another, so moving between two text
    // inputs does not hide and reshow the keyboard.
    if (switchingFirstResponder()) return;
    if (std::dynamic_pointer_cast<TextInput>(Responder::currentFirstResponder()))
        Keyboard::show();
    else
        Keyboard::hide();
}

static std::shared_ptr<TextInput> currentInput() {
    return std::dynamic_pointer_cast<TextInput>(Responder::currentFirstResponder());
}

bool Keyboard::type(const std::string& text) {
    if (!currentInput()) return false;
    // One key per user-perceived character, as a phone keyboard types a flag
    // or a toned emoji whole.
    const std::vector<size_t> bounds = graphemeBoundaries(text);
    // Boundaries include both ends. For "ab" followed by a newline they are 0, 1, 2, 3, giving the
    // keys "a", "b" and the return key.
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        auto input = currentInput();  // a key may end editing
        if (!input) return false;
        const std::string key = text.substr(bounds[i], bounds[i + 1] - bounds[i]);
        if (key == "\n") {
            // While the return key is disabled, the newline is dropped, not inserted.
            if (returnKeyEnabled()) input->returnKey();
        } else {
            input->insertText(key);
        }
    }
    return true;
}

bool Keyboard::paste(const std::string& text) {
    auto input = currentInput();
    if (!input) return false;
    // Newlines here are inserted as text; the return key is never pressed.
    input->insertText(text);
    return true;
}

bool Keyboard::deleteBackward(int count) {
    if (!currentInput()) return false;
    // A count of zero or less deletes nothing but still returns true. If editing ends midway, the
    // remaining deletes are skipped.
    for (int i = 0; i < count; ++i)
        if (auto input = currentInput()) input->deleteBackward();
    return true;
}

bool Keyboard::returnKeyEnabled() {
    auto input = currentInput();
    // Enabled unless the input asks for automatic enabling and holds no text.
    return input && (!input->enablesReturnKeyAutomatically() || input->hasText());
}

bool Keyboard::pressReturn() {
    auto input = currentInput();
    if (!input || !returnKeyEnabled()) return false;
    input->returnKey();
    return true;
}

bool Keyboard::isVisible() { return visible(); }

// The keyboard's frame on the portrait screen, shown or just out of sight.
static Rect keyboardFrame(bool shown) {
    // On a 320 by 480 portrait screen, the shown frame starts at y 264 (480 - 216) and the hidden
    // one at y 480. In LandscapeRight it is 162 wide along the left edge, hidden at x -162.
    Rect s = Screen::mainScreen().bounds();
    const double h = Keyboard::kHeight, lh = Keyboard::kLandscapeHeight;
    switch (Application::sharedApplication().statusBarOrientation()) {
        case DeviceOrientation::LandscapeRight:  // the interface's bottom is the screen's left edge
            return {shown ? 0 : -lh, 0, lh, s.height()};
        case DeviceOrientation::LandscapeLeft:  // ... its right edge
            return {shown ? s.width() - lh : s.width(), 0, lh, s.height()};
        case DeviceOrientation::PortraitUpsideDown:
            return {0, shown ? 0 : -h, s.width(), h};
        case DeviceOrientation::Portrait:
            break;
    }
    return {0, shown ? s.height() - h : s.height(), s.width(), h};
}

Rect Keyboard::shownFrame() { return keyboardFrame(true); }

static Rect hiddenFrame() { return keyboardFrame(false); }

void Keyboard::show() {
    // Repeated shows post nothing. Both notifications go out back to back with the same info,
    // moving the frame from just out of sight to shown.
    if (visible()) return;
    visible() = true;
    auto info = base::Value::dict({{kKeyboardFrameBeginUserInfoKey, rectValue(hiddenFrame())},
                                   {kKeyboardFrameEndUserInfoKey, rectValue(shownFrame())},
                                   {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
                                   {kKeyboardAnimationCurveUserInfoKey, 0}});
    auto& nc = base::NotificationCenter::defaultCenter();
    nc.post(kKeyboardWillShowNotification, nullptr, info);
    nc.post(kKeyboardDidShowNotification, nullptr, info);
}

void Keyboard::hide() {
    if (!visible()) return;
    visible() = false;
    // The begin and end frames are the reverse of show()'s.
    auto info = base::Value::dict({{kKeyboardFrameBeginUserInfoKey, rectValue(shownFrame())},
                                   {kKeyboardFrameEndUserInfoKey, rectValue(hiddenFrame())},
                                   {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
                                   {kKeyboardAnimationCurveUserInfoKey, 0}});
    auto& nc = base::NotificationCenter::defaultCenter();
    nc.post(kKeyboardWillHideNotification, nullptr, info);
    nc.post(kKeyboardDidHideNotification, nullptr, info);
}

}  // namespace uikit
