/*
 * Keeps a recognizer's callbacks and its location in window coordinates, and runs the callbacks on
 * request.
 */
#include "uikit/GestureRecognizer.h"

#include "uikit/View.h"

namespace uikit {

void GestureRecognizer::addTarget(std::weak_ptr<void> target, Action action) {
    targets_.push_back({std::move(target), true, std::move(action)});
}

void GestureRecognizer::addAction(Action action) { targets_.push_back({{}, false, std::move(action)}); }

Point GestureRecognizer::locationInView(const View* v) const {
    if (!v) return location_;
    auto w = window_.lock();
    return v->convertPointFrom(location_, w.get());
}

void GestureRecognizer::setState(GestureState s) { state_ = s; }

// keep holds the recognizer alive while an action drops other references; this needs the
// recognizer to be owned by a shared_ptr. The copy lets actions change targets_ during the loop,
// and the changes apply only to the next call.
void GestureRecognizer::sendActions() {
    auto keep = shared_from_this();
    auto targets = targets_;
    for (auto& t : targets) {
        if (t.hasOwner) {
            // The lock only checks that the owner is still alive; the owner is not passed to the
            // action.
            auto owner = t.owner.lock();
            if (!owner) continue;
            t.action(*this);
        } else {
            t.action(*this);
        }
    }
}

}  // namespace uikit
