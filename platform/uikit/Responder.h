#pragma once
// The responder: touches travel from the hit view up the responder chain
// (view -> its view controller when it is the controller's view -> superview
// -> ... -> window), and one responder at a time is the first responder (the
// one that takes typed text).

#include <memory>
#include <string>

#include "uikit/Geometry.h"

namespace uikit {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    TouchPhase phase = TouchPhase::Began;
    Point locationInWindow;
    Point previousLocationInWindow;
    int tapCount = 1;
    double timestamp = 0;
    std::weak_ptr<View> view;      // the view hit when the touch began
    std::weak_ptr<Window> window;

    // Location in the coordinates of v (window coordinates for null).
    Point locationInView(const View* v) const;
    Point previousLocationInView(const View* v) const;
};

class Responder : public std::enable_shared_from_this<Responder> {
public:
    virtual ~Responder();
    // The class name as the product names it ("UIView", "MVViewController").
    virtual std::string className() const { return "UIResponder"; }

    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    // The default passes the touch on to the next responder.
    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Asks the current first responder to resign first; false when it refuses
    // or this responder cannot become first responder.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<Responder> currentFirstResponder();

    // shared_from_this() cast to the class asked for (null when not of it).
    template <class T>
    std::shared_ptr<T> selfAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    std::shared_ptr<const T> selfAs() const {
        return std::dynamic_pointer_cast<const T>(shared_from_this());
    }

protected:
    // Hooks run after the first-responder status changed (keyboard, editing).
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

}  // namespace uikit
