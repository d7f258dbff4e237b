#include "uikit/Keyboard.h"

#include "base/NotificationCenter.h"
#include "uikit/Internal.h"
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
bool& visible() {
    static bool v = false;
    return v;
}
base::Value rectValue(const Rect& r) { return base::Value::array({r.x(), r.y(), r.width(), r.height()}); }
}  // namespace

void internal::resetKeyboard() { visible() = false; }

bool Keyboard::isVisible() { return visible(); }

Rect Keyboard::shownFrame() {
    Rect s = Screen::mainScreen().bounds();
    return {0, s.height() - kHeight, s.width(), kHeight};
}

static Rect hiddenFrame() {
    Rect s = Screen::mainScreen().bounds();
    return {0, s.height(), s.width(), Keyboard::kHeight};
}

void Keyboard::show() {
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
    auto info = base::Value::dict({{kKeyboardFrameBeginUserInfoKey, rectValue(shownFrame())},
                                   {kKeyboardFrameEndUserInfoKey, rectValue(hiddenFrame())},
                                   {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
                                   {kKeyboardAnimationCurveUserInfoKey, 0}});
    auto& nc = base::NotificationCenter::defaultCenter();
    nc.post(kKeyboardWillHideNotification, nullptr, info);
    nc.post(kKeyboardDidHideNotification, nullptr, info);
}

}  // namespace uikit
