#pragma once
// A control: enabled/selected/highlighted state and target-action by control
// event. An action is a callback bound to a weak target: it is not called
// once the target is gone. A disabled control passes touches on to the next
// responder (so a tap on a disabled button inside a cell selects the cell).
//
// Tracking: the touch handlers keep the touch events (down, drag, up, cancel)
// and hand the touch to four operations a subclass takes over: begin (its
// answer says whether tracking goes on), continue (likewise, at each move),
// end (at the release) and cancel (when the touch is cancelled). Continue,
// end and cancel come only while tracking goes on.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/View.h"

namespace uikit {

namespace ControlEvent {
enum : unsigned {
    TouchDown = 1 << 0,
    TouchDownRepeat = 1 << 1,
    TouchDragInside = 1 << 2,
    TouchDragOutside = 1 << 3,
    TouchDragEnter = 1 << 4,
    TouchDragExit = 1 << 5,
    TouchUpInside = 1 << 6,
    TouchUpOutside = 1 << 7,
    TouchCancel = 1 << 8,
    ValueChanged = 1 << 12,
    EditingDidBegin = 1 << 16,
    EditingChanged = 1 << 17,
    EditingDidEnd = 1 << 18,
    EditingDidEndOnExit = 1 << 19,
    AllTouchEvents = 0x0FFF,
    AllEditingEvents = 0x000F0000,
    AllEvents = 0xFFFFFFFF,
};
}
using ControlEvents = unsigned;

namespace ControlState {
enum : unsigned { Normal = 0, Highlighted = 1 << 0, Disabled = 1 << 1, Selected = 1 << 2 };
}
using ControlStates = unsigned;

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    using View::View;
    std::string className() const override { return "UIControl"; }

    bool enabled() const { return enabled_; }
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool v);
    bool selected() const { return selected_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool v);
    bool highlighted() const { return highlighted_; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool v);
    ControlStates state() const;
    // True while a touch is tracked (begin and every continue answered true).
    bool tracking() const { return tracking_; }
    bool touchInside() const { return touchInside_; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; setNeedsLayout(); }
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; setNeedsLayout(); }

    // Target-action. The target is held weakly; its action runs only while it lives.
    void addTarget(std::weak_ptr<void> target, Action action, ControlEvents events);
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(Control&), ControlEvents events) {
        std::weak_ptr<T> w = target;
        addTarget(std::weak_ptr<void>(target), [w, method](Control& c) {
            if (auto t = w.lock()) ((*t).*method)(c);
        }, events);
    }
    // An action with no target: runs as long as the control lives.
    void addAction(Action action, ControlEvents events);
    // Removes the actions of the target (all targets for null) for the events.
    void removeTarget(const void* target, ControlEvents events = ControlEvent::AllEvents);
    size_t actionCount(ControlEvents events = ControlEvent::AllEvents) const;
    void sendActionsForControlEvents(ControlEvents events);

    // Tracking of one touch; the defaults track and do nothing else.
    virtual bool beginTrackingWithTouch(const Touch& t);
    virtual bool continueTrackingWithTouch(const Touch& t);
    virtual void endTrackingWithTouch(const Touch& t);
    virtual void cancelTrackingWithEvent(const Touch& t);

    // Touch handling (a touch is "inside" within 70 points around the bounds).
    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    void touchesCancelled(const Touch& t) override;

protected:
    // Called when state changes so that subclasses refresh their look.
    virtual void stateDidChange() {}
    bool inTrackingArea(const Touch& t) const;

private:
    struct Target {
        std::weak_ptr<void> owner;
        bool hasOwner;
        const void* key;
        Action action;
        ControlEvents events;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool touchDown_ = false;  // the control holds the touch (whether tracking or not)
    bool tracking_ = false;
    bool touchInside_ = false;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace uikit
