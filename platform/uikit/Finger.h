#pragma once
// The finger: touches the screen as a user does, for tests and the shell.
// Points are screen points. A touch goes to the view hit-tested in the topmost
// shown window that has a view there (an alert's window covers the screen, so
// nothing under an alert can be touched), runs the layout pass first, and
// delivers touch phases to that view (and up its responder chain).
//
// Gesture recognizers on the view or its ancestors see the touch too (a tap
// on a control belongs to the control): a tap recognizer fires on a release
// within 10 points of the press, a long press after its minimum duration on
// the run-loop clock; when they fire, the view's touch is cancelled.
// A move of more than 10 points inside a scroll view that can scroll that way
// hands the touch to the scroll view (the content's touch is cancelled): the
// content follows the finger and decelerates after release (ScrollView.h).
// A touch on a scrolling view only stops it.

#include <memory>

#include "uikit/Geometry.h"

namespace uikit {

class View;
class Window;

class Finger {
public:
    // Taps (press and release at once). False when no view took the touch.
    static bool tap(Point screenPoint, int tapCount = 1);
    static bool tapAt(Point screenPoint) { return tap(screenPoint); }
    // Taps the centre of the view's on-screen frame (whatever lies on top there
    // gets it): of the part that shows when a clipping view around it (a list)
    // cuts it.
    static bool tap(const std::shared_ptr<View>& view);
    static bool press(Point screenPoint, int tapCount = 1);
    static void moveTo(Point screenPoint);
    static void release();
    static void cancel();
    // Press, move in steps over the duration (moving the manual clock), release.
    static void drag(Point from, Point to, double duration = 0.25, int steps = 10);
    // Press, hold for the seconds (manual clock), release.
    static void longPress(Point screenPoint, double seconds = 1.0);
    static bool isDown();

    // What a touch at the point would hit (null when nothing).
    static std::shared_ptr<View> viewAt(Point screenPoint);
    // Centre of the view's frame on the screen; of the part that the clipping
    // views around it (lists) leave, when they cut it.
    static Point screenCenterOf(const std::shared_ptr<View>& view);

    static void reset();
};

}  // namespace uikit
