/*
 * The one first responder lives in a file-wide weak slot, so a destroyed responder simply stops
 * being first. Becoming first asks the current one to resign, and a flag marks that switch.
 * Touches no override handles are forwarded along nextResponder().
 */
#include "uikit/Responder.h"

#include "uikit/Internal.h"
#include "uikit/View.h"
#include "uikit/Window.h"

namespace uikit {

namespace {
std::weak_ptr<Responder>& firstResponderSlot() {
    static std::weak_ptr<Responder> slot;
    return slot;
}
// True only while becomeFirstResponder makes the old first responder resign;
// switchingFirstResponder() reports it.
bool& switching() {
    static bool s = false;
    return s;
}
}  // namespace

Point Touch::locationInView(const View* v) const {
    // A null view gives window coordinates; an expired window passes null to the conversion.
    if (!v) return locationInWindow;
    auto w = window.lock();
    return v->convertPointFrom(locationInWindow, w.get());
}

Point Touch::previousLocationInView(const View* v) const {
    if (!v) return previousLocationInWindow;
    auto w = window.lock();
    return v->convertPointFrom(previousLocationInWindow, w.get());
}

Responder::~Responder() = default;

void Responder::touchesBegan(const Touch& t) {
    if (auto n = nextResponder()) n->touchesBegan(t);
}
void Responder::touchesMoved(const Touch& t) {
    if (auto n = nextResponder()) n->touchesMoved(t);
}
void Responder::touchesEnded(const Touch& t) {
    if (auto n = nextResponder()) n->touchesEnded(t);
}
void Responder::touchesCancelled(const Touch& t) {
    if (auto n = nextResponder()) n->touchesCancelled(t);
}

bool Responder::isFirstResponder() const {
    auto cur = firstResponderSlot().lock();
    return cur.get() == this;
}

std::shared_ptr<Responder> Responder::currentFirstResponder() { return firstResponderSlot().lock(); }

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto cur = firstResponderSlot().lock()) {
        // The keyboard stays up when the first responder moves between text inputs.
        switching() = true;
        // If the old responder refuses, nothing changes and this one does not become first.
        bool ok = cur->resignFirstResponder();
        switching() = false;
        if (!ok) return false;
    }
    // The slot is set before the hook and the change notice run, so both see this responder as
    // first.
    firstResponderSlot() = weak_from_this();
    didBecomeFirstResponder();
    internal::firstResponderChanged();
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    firstResponderSlot().reset();
    didResignFirstResponder();
    internal::firstResponderChanged();
    return true;
}

}  // namespace uikit

namespace uikit::internal {
void resetFirstResponder() {
    firstResponderSlot().reset();
    switching() = false;
}
bool switchingFirstResponder() { return switching(); }
// When r refuses to resign, the slot is cleared anyway and the change announced, but
// didResignFirstResponder does not run.
void forceResign(Responder& r) {
    if (!r.isFirstResponder()) return;
    if (r.resignFirstResponder()) return;
    firstResponderSlot().reset();
    firstResponderChanged();
}
}  // namespace uikit::internal
