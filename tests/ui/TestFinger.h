#pragma once
// Stand-in finger until the view layer's own lands: hit-tests the shown windows
// from the top and delivers the touch phases to the hit view.

#include <memory>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "uikit/UIKit.h"

namespace uikit {
namespace Finger {
namespace detail {
inline Touch& touch() {
    static Touch t;
    return t;
}
inline std::shared_ptr<View>& target() {
    static std::shared_ptr<View> v;
    return v;
}
}  // namespace detail

inline void press(Point p) {
    auto windows = Window::visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Point q = (*it)->convertPointFrom(p, nullptr);
        if (auto hit = (*it)->hitTest(q)) {
            detail::target() = hit;
            Touch& t = detail::touch();
            t = Touch{};
            t.phase = TouchPhase::Began;
            t.locationInWindow = q;
            t.previousLocationInWindow = q;
            t.timestamp = base::RunLoop::main().now();
            t.view = hit;
            t.window = *it;
            hit->touchesBegan(t);
            return;
        }
    }
    detail::target().reset();
}
inline void moveTo(Point p) {
    auto v = detail::target();
    if (!v) return;
    Touch& t = detail::touch();
    auto w = t.window.lock();
    t.previousLocationInWindow = t.locationInWindow;
    t.locationInWindow = w ? w->convertPointFrom(p, nullptr) : p;
    t.phase = TouchPhase::Moved;
    t.timestamp = base::RunLoop::main().now();
    v->touchesMoved(t);
}
inline void release() {
    auto v = detail::target();
    if (!v) return;
    Touch& t = detail::touch();
    t.phase = TouchPhase::Ended;
    t.timestamp = base::RunLoop::main().now();
    v->touchesEnded(t);
    detail::target().reset();
}
inline void tapAt(Point p) {
    press(p);
    release();
}
inline void tap(const std::shared_ptr<View>& view) {
    Rect f = view->frameInWindow();
    auto w = view->window();
    Point c{f.midX(), f.midY()};
    tapAt(w ? w->convertPointTo(c, nullptr) : c);
}
}  // namespace Finger

inline std::vector<std::string> screenText() {
    std::vector<std::string> out;
    std::function<void(const View&)> walk = [&](const View& v) {
        if (v.isHidden() || v.alpha() < 0.01) return;
        for (auto& t : v.visibleTexts())
            if (!t.empty()) out.push_back(t);
        for (auto& s : v.subviews()) walk(*s);
    };
    for (auto& w : Window::visibleWindows()) walk(*w);
    return out;
}
}  // namespace uikit
