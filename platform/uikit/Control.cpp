/*
 * Implements control state changes, target-action bookkeeping and touch tracking on top of View.
 * The touch handlers turn each touch phase into control events, and sendActionsForControlEvents
 * runs the matching actions from the targets_ list. touchDown_ marks that a touch began on an
 * enabled control; the moved, ended and cancelled handlers act only while it is set and pass the
 * touch up the responder chain otherwise.
 */
#include "uikit/Control.h"

namespace uikit {

void Control::setEnabled(bool v) {
    // Setting the same value again returns early, so there is no state notification or relayout.
    if (enabled_ == v) return;
    enabled_ = v;
    // Disabling clears the highlight directly, so only one stateDidChange is sent.
    if (!v) highlighted_ = false;
    stateDidChange();
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setSelected(bool v) {
    if (selected_ == v) return;
    selected_ = v;
    stateDidChange();
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setHighlighted(bool v) {
    if (highlighted_ == v) return;
    highlighted_ = v;
    stateDidChange();
    setNeedsLayout();
    setNeedsDisplay();
}

ControlStates Control::state() const {
    // Bits combine: a highlighted, selected, enabled control gives 1 | 4 = 5.
    ControlStates s = ControlState::Normal;
    if (highlighted_) s |= ControlState::Highlighted;
    if (!enabled_) s |= ControlState::Disabled;
    if (selected_) s |= ControlState::Selected;
    return s;
}

void Control::addTarget(std::weak_ptr<void> target, Action action, ControlEvents events) {
    // The raw address at registration is the key removeTarget matches; a target that has already
    // expired gets a null key.
    const void* key = nullptr;
    if (auto t = target.lock()) key = t.get();
    targets_.push_back({std::move(target), true, key, std::move(action), events});
}

void Control::addAction(Action action, ControlEvents events) {
    // With no owner and a null key, this action is removed only by removeTarget(nullptr).
    targets_.push_back({{}, false, nullptr, std::move(action), events});
}

void Control::removeTarget(const void* target, ControlEvents events) {
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (target == nullptr || it->key == target) {
            // Only the given event bits are cleared: a target for TouchDown | TouchUpInside that
            // loses TouchDown stays for TouchUpInside.
            it->events &= ~events;
            if (it->events == 0) {
                it = targets_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

size_t Control::actionCount(ControlEvents events) const {
    size_t n = 0;
    for (const auto& t : targets_)
        if ((t.events & events) && (!t.hasOwner || !t.owner.expired())) ++n;
    return n;
}

void Control::sendActionsForControlEvents(ControlEvents events) {
    // Holds the control alive in case an action drops the last outside reference to it.
    auto keep = shared_from_this();
    auto targets = targets_;  // an action may change the list
    for (auto& t : targets) {
        if (!(t.events & events)) continue;
        if (t.hasOwner) {
            // The lock keeps the owner alive for the whole call.
            auto owner = t.owner.lock();
            if (!owner) continue;
            t.action(*this);
        } else {
            t.action(*this);
        }
    }
}

bool Control::inTrackingArea(const Touch& t) const {
    Point p = t.locationInView(this);
    // A negative inset grows the bounds by 70 on each side: 44 by 44 bounds accept x from -70 to
    // 114.
    return bounds().insetBy(-70, -70).contains(p);
}

bool Control::beginTrackingWithTouch(const Touch&) { return true; }
bool Control::continueTrackingWithTouch(const Touch&) { return true; }
void Control::endTrackingWithTouch(const Touch&) {}
void Control::cancelTrackingWithEvent(const Touch&) {}

void Control::touchesBegan(const Touch& t) {
    // A disabled control passes the touch on instead of tracking it.
    if (!enabled_) return Responder::touchesBegan(t);
    auto keep = shared_from_this();
    touchDown_ = true;
    touchInside_ = true;
    tracking_ = beginTrackingWithTouch(t);
    setHighlighted(true);
    sendActionsForControlEvents(t.tapCount > 1 ? (ControlEvent::TouchDown | ControlEvent::TouchDownRepeat)
                                               : ControlEvent::TouchDown);
}

void Control::touchesMoved(const Touch& t) {
    if (!touchDown_) return Responder::touchesMoved(t);
    auto keep = shared_from_this();
    if (tracking_) tracking_ = continueTrackingWithTouch(t);
    // The inside result is compared with the previous one to add TouchDragEnter or TouchDragExit
    // to the drag event.
    bool inside = inTrackingArea(t);
    bool was = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    ControlEvents e = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    if (inside && !was) e |= ControlEvent::TouchDragEnter;
    if (!inside && was) e |= ControlEvent::TouchDragExit;
    sendActionsForControlEvents(e);
}

void Control::touchesEnded(const Touch& t) {
    if (!touchDown_) return Responder::touchesEnded(t);
    auto keep = shared_from_this();
    // Whether the touch is inside is read before the flags are reset. Actions run after the reset,
    // so they see the control unhighlighted and not tracking.
    bool inside = inTrackingArea(t);
    if (tracking_) endTrackingWithTouch(t);
    touchDown_ = false;
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const Touch& t) {
    if (!touchDown_) return Responder::touchesCancelled(t);
    auto keep = shared_from_this();
    if (tracking_) cancelTrackingWithEvent(t);
    touchDown_ = false;
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace uikit
