#pragma once
// A scroll view: its content offset is its bounds' origin.
//
// Dragging (driven by the finger): the content follows the finger one to one,
// also past the edges while the view bounces (clamped otherwise), and from
// wherever the offset was set meanwhile (a carousel that wraps); the finger's
// moves are taken in the view's own coordinates, so that a turned scroll view
// scrolls along its own axes. On release:
//   - paging: the content settles on the page in the direction of the release
//     velocity (or the nearest page) over 0.3 s;
//   - past an edge: it springs back to the edge over 0.3 s;
//   - faster than 30 points/s: it decelerates in 1/60 s frames, the speed
//     falling by the factor 0.998 per millisecond, until below 10 points/s or
//     at an edge;
//   - otherwise it stops at once.
// All of it runs on the run-loop clock; the delegate hears every step.
// setContentOffset(p, true) moves there over 0.3 s in frames, then
// scrollViewDidEndScrollingAnimation. Setting the offset stops a deceleration.

#include <functional>
#include <memory>

#include "base/RunLoop.h"
#include "uikit/View.h"

namespace uikit {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

class ScrollView : public View {
public:
    static constexpr double kSettleDuration = 0.3;
    static constexpr double kFrame = 1.0 / 60;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;
    std::string className() const override { return "UIScrollView"; }

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p);
    void setContentOffset(Point p, bool animated);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets e);
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(EdgeInsets e) { indicatorInsets_ = e; }
    // The offsets the content rests between.
    Point minContentOffset() const;
    Point maxContentOffset() const;
    void scrollRectToVisible(const Rect& r, bool animated);

    bool pagingEnabled() const { return paging_; }
    void setPagingEnabled(bool v) { paging_ = v; }
    bool bounces() const { return bounces_; }
    void setBounces(bool v) { bounces_ = v; }
    bool alwaysBounceVertical() const { return alwaysBounceV_; }
    void setAlwaysBounceVertical(bool v) { alwaysBounceV_ = v; }
    bool alwaysBounceHorizontal() const { return alwaysBounceH_; }
    void setAlwaysBounceHorizontal(bool v) { alwaysBounceH_ = v; }
    bool scrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool v) { scrollEnabled_ = v; }
    bool showsVerticalScrollIndicator() const { return showsV_; }
    void setShowsVerticalScrollIndicator(bool v) { showsV_ = v; }
    bool showsHorizontalScrollIndicator() const { return showsH_; }
    void setShowsHorizontalScrollIndicator(bool v) { showsH_ = v; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool v) { scrollsToTop_ = v; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool v) { delaysContentTouches_ = v; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool v) { canCancelContentTouches_ = v; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double r) { decelerationRate_ = r; }

    bool isDragging() const { return dragging_; }
    bool isTracking() const { return tracking_; }
    bool isDecelerating() const { return decelerating_; }

    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& d) { delegate_ = d; }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    // Whether a drag starting on this content view may take the touch from it
    // (not from a control, by default).
    virtual bool touchesShouldCancelInContentView(View* view) const;
    // Whether the content can move along the drag (content larger than the
    // view, or bouncing always).
    bool canScrollVertically() const;
    bool canScrollHorizontally() const;

    // A move of the finger in window coordinates as a move in this view's own
    // coordinates (the view or a view around it may be turned).
    Point localMoveFromWindow(Point windowMove) const;

    // Driving (the finger). Points are in window coordinates; times on the run-loop clock.
    void beginDragging(Point windowPoint, double time);
    void dragTo(Point windowPoint, double time);
    void endDragging(Point windowPoint, double time);
    // A touch on a moving scroll view stops it.
    void stopScrolling();
    // Scroll to top as a tap on the status bar does.
    void scrollToTop();

protected:
    // Called after every change of the offset, before the delegate hears of it.
    virtual void didChangeContentOffset() {}
    virtual std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return delegate_.lock(); }

private:
    void applyOffset(Point p);
    void notifyScroll();
    void settleTo(Point target, std::function<void()> done);
    void settleStep();
    void decelerateStep();
    void finishDeceleration();
    Point clampOffset(Point p) const;

    Size contentSize_;
    EdgeInsets contentInset_, indicatorInsets_;
    bool paging_ = false, bounces_ = true, alwaysBounceV_ = false, alwaysBounceH_ = false;
    bool scrollEnabled_ = true, showsV_ = true, showsH_ = true, scrollsToTop_ = true;
    bool delaysContentTouches_ = true, canCancelContentTouches_ = true;
    double decelerationRate_ = 0.998;
    bool dragging_ = false, tracking_ = false, decelerating_ = false, animatingOffset_ = false;
    Point dragStartWindow_, dragStartOffset_;
    Point dragAppliedOffset_;  // the offset the finger last set
    Point lastPoint_, prevPoint_;
    double lastTime_ = 0, prevTime_ = 0;
    Point velocity_;
    Point settleFrom_, settleTarget_;
    int settleFrame_ = 0, settleFrames_ = 1;
    std::function<void()> settleDone_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    base::Scheduled timers_;
};

}  // namespace uikit
