/*
 * Drives one simulated touch through one shared FingerState, in the order press, then moveTo
 * calls, then release or cancel. press hit-tests the windows and gathers the tap and long-press
 * recognizers and the nearest scrollable scroll view. moveTo gives the touch to an active long
 * press, to scroll dragging once past the slop, or else to the hit view. release and cancel
 * deliver the final phase and fire recognizers. Each end path copies what it needs and clears the
 * state before its callbacks, so those callbacks find the finger up and may begin a new press.
 */
#include "uikit/Finger.h"

#include <cmath>
#include <vector>

#include "base/RunLoop.h"
#include "uikit/Application.h"
#include "uikit/Control.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/Internal.h"
#include "uikit/ScrollView.h"
#include "uikit/View.h"
#include "uikit/Window.h"

namespace uikit {

namespace {

// Distance in screen points a touch may move and still count as a tap.
constexpr double kSlop = 10;

struct FingerState {
    bool down = false;
    Touch touch;
    std::shared_ptr<View> hit;
    std::shared_ptr<Window> window;
    Point startScreen;
    double startTime = 0;
    // Only a delivered touch is later moved, ended or cancelled on the view.
    bool delivered = false;  // the view saw the touch begin and has not lost it
    std::shared_ptr<ScrollView> scroll;
    bool panning = false;
    std::vector<std::shared_ptr<GestureRecognizer>> taps;
    std::vector<std::shared_ptr<LongPressGestureRecognizer>> longPresses;
    std::shared_ptr<LongPressGestureRecognizer> activeLongPress;
    base::RunLoop::Token longPressTimer = 0;
};

FingerState& state() {
    static FingerState s;
    return s;
}

Point toWindow(const std::shared_ptr<Window>& w, Point screen) {
    Rect f = w->frame();
    return {screen.x - f.x(), screen.y - f.y()};
}

std::shared_ptr<View> hitAt(Point screen, std::shared_ptr<Window>* windowOut) {
    auto windows = Window::visibleWindows();
    // Windows are tried from the back of the list, so a later visible window takes the point
    // before an earlier one.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto& w = *it;
        if (auto hit = w->hitTest(toWindow(w, screen))) {
            if (windowOut) *windowOut = w;
            return hit;
        }
    }
    return nullptr;
}

double now() { return base::RunLoop::main().now(); }

void clearState() {
    FingerState& s = state();
    // The pending long-press timer is cancelled before the state is wiped, so it cannot fire for a
    // touch that is over.
    if (s.longPressTimer) base::RunLoop::main().cancel(s.longPressTimer);
    s = FingerState{};
}

void cancelViewTouch() {
    FingerState& s = state();
    // Clearing delivered first means the view gets at most one cancellation for a touch.
    if (!s.delivered || !s.hit) return;
    s.delivered = false;
    s.touch.phase = TouchPhase::Cancelled;
    s.hit->touchesCancelled(s.touch);
}

}  // namespace

void internal::resetFinger() { clearState(); }

void Finger::reset() { clearState(); }

bool Finger::isDown() { return state().down; }

std::shared_ptr<View> Finger::viewAt(Point screenPoint) {
    View::runLayoutPass();
    return hitAt(screenPoint, nullptr);
}

Point Finger::screenCenterOf(const std::shared_ptr<View>& view) {
    if (!view) return {};
    Rect b = view->bounds();
    Point p = view->convertPointTo(b.center(), nullptr);
    // A view that a clipping view around it cuts (a row at a list's edge) is
    // touched in the part that shows there.
    const Rect whole = view->frameInWindow();
    Rect shown = whole;
    // Each clipping ancestor narrows the shown part: a 100-point-tall row whose list frame in the
    // window stops 40 points into the row is touched at the centre of that 40-point strip.
    for (View* a = view->superviewRaw(); a; a = a->superviewRaw())
        if (a->clipsToBounds()) shown = shown.intersection(a->frameInWindow());
    if (!shown.isEmpty() && !(shown == whole)) p = shown.center();
    if (auto w = view->window()) {
        Rect f = w->frame();
        // The point is shifted by the window's frame origin onto the screen.
        p = {p.x + f.x(), p.y + f.y()};
    }
    return p;
}

bool Finger::press(Point screenPoint, int tapCount) {
    // A press while the finger is down cancels the earlier touch first.
    if (state().down) cancel();
    if (Application::sharedApplication().isIgnoringInteractionEvents()) return false;
    // Layout runs first so the hit test sees current frames.
    View::runLayoutPass();
    std::shared_ptr<Window> window;
    auto hit = hitAt(screenPoint, &window);
    if (!hit) return false;
    FingerState& s = state();
    s.down = true;
    s.hit = hit;
    s.window = window;
    s.startScreen = screenPoint;
    s.startTime = now();
    s.touch = Touch{};
    s.touch.phase = TouchPhase::Began;
    s.touch.locationInWindow = s.touch.previousLocationInWindow = toWindow(window, screenPoint);
    s.touch.tapCount = tapCount;
    s.touch.timestamp = s.startTime;
    s.touch.view = hit;
    s.touch.window = window;

    // The nearest scroll view around the touch may take it over.
    bool stoppedScroll = false;
    for (View* v = hit.get(); v; v = v->superviewRaw()) {
        if (auto sv = dynamic_cast<ScrollView*>(v)) {
            // A scroll view with scrolling off is skipped, so an enclosing scroll view may take
            // the touch instead.
            if (!sv->scrollEnabled()) continue;
            s.scroll = sv->selfAs<ScrollView>();
            // A touch on a decelerating scroll view only stops it; the content view does not get
            // the touch.
            if (sv->isDecelerating()) {
                sv->stopScrolling();
                stoppedScroll = true;
            }
            break;
        }
    }

    // Recognizers of the views around the touch; a control keeps its touch to itself.
    bool underControl = false;
    for (View* v = hit.get(); v; v = v->superviewRaw()) {
        for (auto& g : v->gestureRecognizers()) {
            // underControl is set after a view's own recognizers are gathered, so an enabled
            // control's recognizers still see the touch but its ancestors' do not.
            if (!g->enabled() || underControl) continue;
            g->setState(GestureState::Possible);
            g->setLocationInWindow(s.touch.locationInWindow, window);
            if (auto lp = std::dynamic_pointer_cast<LongPressGestureRecognizer>(g)) {
                s.longPresses.push_back(lp);
            } else if (auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(g)) {
                // A tap recognizer joins only when the press's tap count reaches what it requires.
                if (tap->numberOfTapsRequired <= tapCount) s.taps.push_back(tap);
            }
        }
        if (auto c = dynamic_cast<Control*>(v); c && c->enabled()) underControl = true;
    }
    if (!s.longPresses.empty()) {
        // The first long-press recognizer gathered belongs to the view nearest the hit view, and
        // its minimum duration sets the timer.
        double wait = s.longPresses.front()->minimumPressDuration;
        s.longPressTimer = base::RunLoop::main().after(wait, [] {
            FingerState& st = state();
            st.longPressTimer = 0;
            if (!st.down || st.panning || st.longPresses.empty()) return;
            auto lp = st.longPresses.front();
            st.activeLongPress = lp;
            // Once a long press begins, the taps are dropped, so the release fires none of them.
            st.taps.clear();
            lp->setState(GestureState::Began);
            if (lp->cancelsTouchesInView()) cancelViewTouch();
            lp->sendActions();
        });
    }
    if (!stoppedScroll) {
        s.delivered = true;
        auto keep = hit;
        hit->touchesBegan(s.touch);
    }
    return true;
}

void Finger::moveTo(Point screenPoint) {
    FingerState& s = state();
    if (!s.down) return;
    s.touch.previousLocationInWindow = s.touch.locationInWindow;
    s.touch.locationInWindow = toWindow(s.window, screenPoint);
    s.touch.phase = TouchPhase::Moved;
    s.touch.timestamp = now();
    double dx = screenPoint.x - s.startScreen.x, dy = screenPoint.y - s.startScreen.y;
    // The distance is measured from the press point, so small moves that add up past 10 points
    // still leave the slop.
    bool beyondSlop = std::hypot(dx, dy) > kSlop;
    if (beyondSlop) {
        s.taps.clear();
        // Past the slop, a long press that has not begun is abandoned and its timer cancelled; one
        // that has begun keeps the touch.
        if (!s.activeLongPress) {
            s.longPresses.clear();
            if (s.longPressTimer) base::RunLoop::main().cancel(s.longPressTimer);
            s.longPressTimer = 0;
        }
    }
    if (s.activeLongPress) {
        s.activeLongPress->setLocationInWindow(s.touch.locationInWindow, s.window);
        s.activeLongPress->setState(GestureState::Changed);
        s.activeLongPress->sendActions();
        return;
    }
    if (s.panning) {
        s.scroll->dragTo(s.touch.locationInWindow, s.touch.timestamp);
        return;
    }
    if (beyondSlop && s.scroll && s.scroll->canCancelContentTouches()) {
        Point move = s.scroll->localMoveFromWindow({dx, dy});  // a turned list scrolls along its own axes
        // Moving 3 across and 12 down is vertical, so the scroll view must scroll vertically to
        // take the touch.
        bool vertical = std::fabs(move.y) >= std::fabs(move.x);
        bool can = vertical ? s.scroll->canScrollVertically() : s.scroll->canScrollHorizontally();
        // The scroll view may take a touch on its content only when it agrees to cancel that
        // view's touch; a touch on the scroll view itself always qualifies.
        bool mayCancel = s.hit.get() == s.scroll.get() || s.scroll->touchesShouldCancelInContentView(s.hit.get());
        if (can && mayCancel) {
            cancelViewTouch();
            s.panning = true;
            Point start = toWindow(s.window, s.startScreen);
            // Dragging starts at the press point and time, then jumps to the current point, so the
            // slop distance is scrolled too.
            s.scroll->beginDragging(start, s.startTime);
            s.scroll->dragTo(s.touch.locationInWindow, s.touch.timestamp);
            return;
        }
    }
    if (s.delivered) s.hit->touchesMoved(s.touch);
}

void Finger::release() {
    FingerState& s = state();
    if (!s.down) return;
    // These copies keep the views alive after clearState drops the shared references.
    auto keepHit = s.hit;
    auto keepScroll = s.scroll;
    if (s.longPressTimer) base::RunLoop::main().cancel(s.longPressTimer);
    s.longPressTimer = 0;
    s.touch.phase = TouchPhase::Ended;
    s.touch.timestamp = now();
    if (s.panning) {
        Point p = s.touch.locationInWindow;
        double t = s.touch.timestamp;
        // The state is cleared before endDragging, so the finger already reads as up during the
        // deceleration that follows.
        clearState();
        keepScroll->endDragging(p, t);
        return;
    }
    if (auto lp = s.activeLongPress) {
        lp->setState(GestureState::Ended);
        clearState();
        lp->sendActions();
        return;
    }
    std::vector<std::shared_ptr<GestureRecognizer>> fired = s.taps;
    Touch touch = s.touch;
    bool delivered = s.delivered;
    bool cancels = false;
    // A single fired recognizer that cancels touches turns the view's end into a cancel.
    for (auto& g : fired) cancels = cancels || g->cancelsTouchesInView();
    clearState();
    if (delivered) {
        if (!fired.empty() && cancels) {
            touch.phase = TouchPhase::Cancelled;
            keepHit->touchesCancelled(touch);
        } else {
            keepHit->touchesEnded(touch);
        }
    }
    // Recognizer actions run after the view has seen its final phase.
    for (auto& g : fired) {
        g->setState(GestureState::Recognized);
        g->sendActions();
    }
}

void Finger::cancel() {
    FingerState& s = state();
    if (!s.down) return;
    auto keepScroll = s.scroll;
    bool panning = s.panning;
    Point p = s.touch.locationInWindow;
    double t = now();
    // The view is cancelled before clearState, since cancelViewTouch reads the shared state.
    cancelViewTouch();
    // A recognized long press learns that it was cancelled through its action.
    auto lp = s.activeLongPress;
    if (lp) lp->setState(GestureState::Cancelled);
    clearState();
    if (panning) keepScroll->endDragging(p, t);
    if (lp) lp->sendActions();
}

bool Finger::tap(Point screenPoint, int tapCount) {
    if (!press(screenPoint, tapCount)) return false;
    release();
    return true;
}

bool Finger::tap(const std::shared_ptr<View>& view) {
    if (!view) return false;
    View::runLayoutPass();
    return tap(screenCenterOf(view));
}

void Finger::drag(Point from, Point to, double duration, int steps) {
    // Each step moves an equal share: from (0,0) to (100,0) in 10 steps moves to x = 10, 20, and
    // so on; 10 is not beyond the slop, so a scroll view can take the touch at 20.
    if (steps < 1) steps = 1;
    if (!press(from)) return;
    auto& loop = base::RunLoop::main();
    for (int i = 1; i <= steps; ++i) {
        // On a manual clock each step advances time by its share, so the scroll view sees drag
        // speed.
        if (loop.isManual()) loop.advance(duration / steps);
        double f = static_cast<double>(i) / steps;
        moveTo({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    release();
}

void Finger::longPress(Point screenPoint, double seconds) {
    if (!press(screenPoint)) return;
    auto& loop = base::RunLoop::main();
    // Advancing the manual clock by the hold time lets the long-press timer come due before the
    // release; otherwise the release follows at once.
    if (loop.isManual()) loop.advance(seconds);
    release();
}

}  // namespace uikit
