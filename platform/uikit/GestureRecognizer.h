#pragma once
// Gesture recognizers: tap and long press, attached to a view. The finger
// (Finger.h) feeds them the touches of the views they sit on; their actions
// are callbacks bound to weak owners. A tap on a control (a button inside the
// view) goes to the control, not to the recognizers of the views around it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/Geometry.h"

namespace uikit {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    virtual ~GestureRecognizer() = default;
    virtual std::string className() const { return "UIGestureRecognizer"; }

    // The action runs only while the target is alive; addAction runs always.
    void addTarget(std::weak_ptr<void> target, Action action);
    void addAction(Action action);
    void removeAllTargets() { targets_.clear(); }

    std::shared_ptr<View> view() const { return view_.lock(); }
    GestureState state() const { return state_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool v) { cancelsTouchesInView_ = v; }
    // Location of the gesture in v's coordinates (window coordinates for null).
    Point locationInView(const View* v) const;

    // Internal, used by the finger and View.
    void setView(const std::shared_ptr<View>& v) { view_ = v; }
    void setLocationInWindow(Point p, const std::shared_ptr<View>& window) {
        location_ = p;
        window_ = window;
    }
    void setState(GestureState s);
    void sendActions();

private:
    struct Target {
        std::weak_ptr<void> owner;
        bool hasOwner = false;
        Action action;
    };
    std::weak_ptr<View> view_;
    std::weak_ptr<View> window_;
    std::vector<Target> targets_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    Point location_;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    std::string className() const override { return "UITapGestureRecognizer"; }
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    std::string className() const override { return "UILongPressGestureRecognizer"; }
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
};

}  // namespace uikit
