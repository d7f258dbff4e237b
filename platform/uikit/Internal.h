#pragma once
// Hooks shared between the view layer's own files (not for product code).

namespace uikit {
class Responder;
namespace internal {
void resetAnimations();
void resetLayoutPass();
void resetFirstResponder();
void resetKeyboard();
// Resigns the first responder even when it would refuse.
void forceResign(Responder& r);
}  // namespace internal
}  // namespace uikit
