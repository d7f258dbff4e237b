/*
 * Moves the content by changing the view's bounds origin through applyOffset, which tells
 * didChangeContentOffset and then the delegate, but only when the origin really changes. Animated
 * moves, release settling and deceleration are chains of one-frame timers on timers_, and each
 * step schedules the next through a weak pointer. decelerating_ and animatingOffset_ record which
 * chain is running, and setting the offset, starting a drag or stopping cancels timers_ first. A
 * drag runs beginDragging, then dragTo calls, then endDragging, which picks paging, spring-back,
 * deceleration or an immediate stop.
 */
#include "uikit/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "uikit/Control.h"

namespace uikit {

// Clipping is on from the start, so content outside the current offset is cut off at the bounds.
ScrollView::ScrollView() { setClipsToBounds(true); }
ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }
ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size s) {
    contentSize_ = s;
    setNeedsLayout();
}

void ScrollView::setContentInset(EdgeInsets e) {
    contentInset_ = e;
    setNeedsLayout();
}

Point ScrollView::minContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// When the content is smaller than the view, the max equals the min. For example, content height
// 1000 with no insets and bounds height 480 gives max y 520, while content height 300 gives max y
// 0.
Point ScrollView::maxContentOffset() const {
    Point mn = minContentOffset();
    double mx = contentSize_.width + contentInset_.right - bounds().width();
    double my = contentSize_.height + contentInset_.bottom - bounds().height();
    return {std::max(mn.x, mx), std::max(mn.y, my)};
}

Point ScrollView::clampOffset(Point p) const {
    Point mn = minContentOffset(), mx = maxContentOffset();
    return {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y)};
}

bool ScrollView::canScrollVertically() const {
    // This counts the content plus both insets, so even without alwaysBounce a 480-high view with
    // 470 of content and 20 of insets can scroll.
    return alwaysBounceV_ || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceH_ || contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::touchesShouldCancelInContentView(View* view) const { return !dynamic_cast<Control*>(view); }

void ScrollView::applyOffset(Point p) {
    Rect b = bounds();
    // A move that changes nothing sends no callbacks, so repeated identical offsets during a drag
    // stay silent.
    if (b.origin == p) return;
    setBounds({p, b.size});
    notifyScroll();
}

void ScrollView::notifyScroll() {
    didChangeContentOffset();
    if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point p) {
    // A direct set ends any animation or deceleration in progress without firing their end
    // callbacks.
    if (decelerating_ || animatingOffset_) {
        timers_.cancelAll();
        animatingOffset_ = false;
        decelerating_ = false;
    }
    applyOffset(p);
}

void ScrollView::setContentOffset(Point p, bool animated) {
    if (!animated) return setContentOffset(p);
    timers_.cancelAll();
    decelerating_ = false;
    animatingOffset_ = true;
    // The completion holds only a weak pointer, so a queued step does not keep a released view
    // alive.
    std::weak_ptr<ScrollView> wself = selfAs<ScrollView>();
    settleTo(p, [wself] {
        auto s = wself.lock();
        if (!s) return;
        s->animatingOffset_ = false;
        if (auto d = s->scrollDelegate()) d->scrollViewDidEndScrollingAnimation(*s);
    });
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
    Rect b = bounds();
    Point p = b.origin;
    // The bottom edge is fitted first and the top second, so a rect taller than the view shows its
    // top. For example, bounds y 0 to 480 and a rect at y 600 with height 100 give offset y 220
    // before clamping.
    if (r.maxY() > b.maxY()) p.y = r.maxY() - b.height();
    if (r.minY() < p.y) p.y = r.minY();
    if (r.maxX() > b.maxX()) p.x = r.maxX() - b.width();
    if (r.minX() < p.x) p.x = r.minX();
    setContentOffset(clampOffset(p), animated);
}

void ScrollView::settleTo(Point target, std::function<void()> done) {
    settleFrom_ = contentOffset();
    settleTarget_ = target;
    settleFrame_ = 0;
    // 0.3 s at 60 frames per second rounds to 18 steps; at least one step is kept so the target is
    // always reached.
    settleFrames_ = std::max(1, static_cast<int>(std::lround(kSettleDuration / kFrame)));
    settleDone_ = std::move(done);
    std::weak_ptr<ScrollView> wself = selfAs<ScrollView>();
    timers_.after(kFrame, [wself] {
        if (auto s = wself.lock()) s->settleStep();
    }, "scroll");
}

void ScrollView::settleStep() {
    ++settleFrame_;
    double t = static_cast<double>(settleFrame_) / settleFrames_;
    // This is an ease-out: halfway in time (t = 0.5), three quarters of the distance has been
    // covered.
    double e = 1 - (1 - t) * (1 - t);  // ease out
    if (settleFrame_ >= settleFrames_) {
        applyOffset(settleTarget_);
        // The callback is moved out first, so it may start a new settle that stores a fresh
        // settleDone_.
        auto done = std::move(settleDone_);
        settleDone_ = nullptr;
        if (done) done();
        return;
    }
    applyOffset({settleFrom_.x + (settleTarget_.x - settleFrom_.x) * e,
                 settleFrom_.y + (settleTarget_.y - settleFrom_.y) * e});
    std::weak_ptr<ScrollView> wself = selfAs<ScrollView>();
    timers_.after(kFrame, [wself] {
        if (auto s = wself.lock()) s->settleStep();
    }, "scroll");
}

Point ScrollView::localMoveFromWindow(Point windowMove) const {
    // Converting two points and subtracting cancels the translation, leaving only the rotation and
    // scaling between the window and this view.
    Point origin = convertPointFrom({0, 0}, nullptr);
    Point moved = convertPointFrom(windowMove, nullptr);
    return {moved.x - origin.x, moved.y - origin.y};
}

void ScrollView::beginDragging(Point windowPoint, double time) {
    timers_.cancelAll();
    decelerating_ = false;
    animatingOffset_ = false;
    tracking_ = true;
    dragging_ = true;
    dragStartWindow_ = windowPoint;
    dragStartOffset_ = contentOffset();
    dragAppliedOffset_ = dragStartOffset_;
    lastPoint_ = prevPoint_ = windowPoint;
    lastTime_ = prevTime_ = time;
    if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point windowPoint, double time) {
    if (!dragging_) return;
    prevPoint_ = lastPoint_;
    prevTime_ = lastTime_;
    lastPoint_ = windowPoint;
    lastTime_ = time;
    // The offset was set while the finger was down (a delegate's jump): the
    // finger goes on moving the content from there.
    const Point now = contentOffset();
    // For example, the drag began at offset 0, the finger applied 100, and a delegate jumped to
    // 400; the start shifts by 300, so the finger continues from 400.
    dragStartOffset_.x += now.x - dragAppliedOffset_.x;
    dragStartOffset_.y += now.y - dragAppliedOffset_.y;
    Point move = localMoveFromWindow({windowPoint.x - dragStartWindow_.x, windowPoint.y - dragStartWindow_.y});
    double dx = canScrollHorizontally() ? move.x : 0;
    double dy = canScrollVertically() ? move.y : 0;
    Point p{dragStartOffset_.x - dx, dragStartOffset_.y - dy};
    if (!bounces_) p = clampOffset(p);
    dragAppliedOffset_ = p;
    applyOffset(p);
}

void ScrollView::endDragging(Point windowPoint, double time) {
    if (!dragging_) return;
    // A release at the last point would overwrite the previous sample with itself and lose the
    // velocity of the last move.
    if (!(windowPoint == lastPoint_)) dragTo(windowPoint, time);
    dragging_ = false;
    tracking_ = false;
    // Velocity comes only from the last two samples. A finger moving 15 points up over 1/60 s
    // gives velocity y +900.
    double dt = lastTime_ - prevTime_;
    Point lastMove = localMoveFromWindow({lastPoint_.x - prevPoint_.x, lastPoint_.y - prevPoint_.y});
    velocity_ = dt > 0 ? Point{-lastMove.x / dt, -lastMove.y / dt} : Point{};
    if (!canScrollHorizontally()) velocity_.x = 0;
    if (!canScrollVertically()) velocity_.y = 0;
    Point cur = contentOffset();
    Point clamped = clampOffset(cur);
    std::weak_ptr<ScrollView> wself = selfAs<ScrollView>();
    auto settle = [this, wself](Point target) {
        bool moves = !(target == contentOffset());
        if (auto d = scrollDelegate()) d->scrollViewDidEndDragging(*this, moves);
        if (!moves) return;
        decelerating_ = true;
        if (auto d = scrollDelegate()) d->scrollViewWillBeginDecelerating(*this);
        settleTo(target, [wself] {
            if (auto s = wself.lock()) s->finishDeceleration();
        });
    };
    if (paging_) {
        double pw = bounds().width(), ph = bounds().height();
        auto page = [](double off, double size, double v) {
            if (size <= 0) return off;
            double p = off / size;
            // Above 30 points/s the page in the direction of motion is taken. For example, offset
            // 400 with page 320 gives 1.25, which becomes page 2 (640) at speed 50 and page 1
            // (320) at speed 0.
            double idx = v > 30 ? std::ceil(p) : v < -30 ? std::floor(p) : std::round(p);
            return idx * size;
        };
        Point target{page(cur.x, pw, velocity_.x), page(cur.y, ph, velocity_.y)};
        if (!canScrollHorizontally()) target.x = cur.x;
        if (!canScrollVertically()) target.y = cur.y;
        settle(clampOffset(target));
        return;
    }
    // When released past an edge, the content springs back to the nearest in-range offset before
    // speed is considered.
    if (!(cur == clamped)) {
        settle(clamped);
        return;
    }
    double speed = std::hypot(velocity_.x, velocity_.y);
    if (speed <= 30) {
        if (auto d = scrollDelegate()) d->scrollViewDidEndDragging(*this, false);
        return;
    }
    if (auto d = scrollDelegate()) d->scrollViewDidEndDragging(*this, true);
    decelerating_ = true;
    if (auto d = scrollDelegate()) d->scrollViewWillBeginDecelerating(*this);
    timers_.after(kFrame, [wself] {
        if (auto s = wself.lock()) s->decelerateStep();
    }, "decelerate");
}

void ScrollView::decelerateStep() {
    if (!decelerating_) return;
    // The rate applies per millisecond: 0.998 raised to about 16.7 gives a factor near 0.967 per
    // frame.
    double factor = std::pow(decelerationRate_, kFrame * 1000);
    velocity_ = {velocity_.x * factor, velocity_.y * factor};
    Point cur = contentOffset();
    Point next{cur.x + velocity_.x * kFrame, cur.y + velocity_.y * kFrame};
    Point clamped = clampOffset(next);
    bool hitEdge = !(clamped == next);
    applyOffset(clamped);
    // Reaching an edge ends the deceleration there, at the clamped offset, with no bounce-back.
    if (hitEdge || std::hypot(velocity_.x, velocity_.y) < 10) {
        finishDeceleration();
        return;
    }
    std::weak_ptr<ScrollView> wself = selfAs<ScrollView>();
    timers_.after(kFrame, [wself] {
        if (auto s = wself.lock()) s->decelerateStep();
    }, "decelerate");
}

void ScrollView::finishDeceleration() {
    if (!decelerating_) return;
    decelerating_ = false;
    velocity_ = {};
    if (auto d = scrollDelegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::stopScrolling() {
    bool was = decelerating_;
    timers_.cancelAll();
    animatingOffset_ = false;
    if (was) {
        // Only a deceleration is clamped and reported as ended; an animated setContentOffset is
        // cut short without its end callback.
        Point c = clampOffset(contentOffset());
        applyOffset(c);
        finishDeceleration();
    }
}

void ScrollView::scrollToTop() {
    if (!scrollsToTop_) return;
    if (auto d = scrollDelegate())
        if (!d->scrollViewShouldScrollToTop(*this)) return;
    Point top{contentOffset().x, minContentOffset().y};
    std::weak_ptr<ScrollView> wself = selfAs<ScrollView>();
    timers_.cancelAll();
    decelerating_ = false;
    settleTo(top, [wself] {
        if (auto s = wself.lock())
            if (auto d = s->scrollDelegate()) d->scrollViewDidScrollToTop(*s);
    });
}

}  // namespace uikit
