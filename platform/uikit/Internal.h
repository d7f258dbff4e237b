#pragma once
// Hooks shared between the view layer's own files (not for product code).

namespace uikit {
class Responder;
namespace internal {
void resetAnimations();
void resetLayoutPass();
void resetFirstResponder();
void resetKeyboard();
void resetFinger();
// True while the first responder resigns because another responder takes over.
bool switchingFirstResponder();
// Shows or hides the keyboard for the new first responder.
void firstResponderChanged();
// Resigns the first responder even when it would refuse.
void forceResign(Responder& r);
}  // namespace internal
}  // namespace uikit

#include <memory>

namespace uikit {
class View;
class Window;
namespace internal {
// A full-screen window at the alert level holding a dimming view and the panel; made key.
std::shared_ptr<Window> presentOverlay(const std::shared_ptr<View>& panel);
void dismissOverlay(std::weak_ptr<Window>& window, const std::shared_ptr<View>& panel);
}  // namespace internal
}  // namespace uikit
