/*
 * Scrolls item views horizontally by an offset measured in items. The offset is wrapped modulo the
 * count or clamped to [0, n-1]. Every change goes through setScrollOffset, which lays out the
 * visible items, recycles the rest and tells the delegate when the middle index changes. Two kinds
 * of motion share one repeating 60 Hz timer: an eased scroll animation between two offsets, and
 * momentum that decelerates and then calls snap, a short scroll animation to the nearest whole
 * offset. Touches stop any motion, become a drag after 5 points, and on release either hand a
 * velocity to endDrag or count as a tap on an item. The data source and delegate are held weakly
 * and are asked for the count and layout only in reloadData.
 */
#include "ui/CarouselView.h"

#include <cmath>
#include <set>

namespace {
constexpr double kTick = 1.0 / 60.0;
constexpr double kScrollDuration = 0.4;
constexpr double kSnapDuration = 0.25;
constexpr double kDeceleration = 12.0;  // items per second squared
constexpr double kMinFlickVelocity = 1.0;  // items per second
constexpr double kDragThreshold = 5.0;     // points before a touch becomes a drag
constexpr double kRestTime = 0.1;          // a finger resting this long before release has no momentum

double now() { return base::RunLoop::main().now(); }
}  // namespace

CarouselView::CarouselView(uikit::Rect frame) : uikit::View(frame) { setClipsToBounds(true); }

CarouselView::~CarouselView() {
    // Without invalidation the timer would keep firing after the carousel is gone.
    if (timer_) timer_->invalidate();
}

// Each setter reloads, so the first one set is loaded with defaults for the other until it
// arrives.
void CarouselView::setDataSource(std::weak_ptr<CarouselDataSource> ds) {
    dataSource_ = std::move(ds);
    reloadData();
}

void CarouselView::setDelegate(std::weak_ptr<CarouselDelegate> d) {
    delegate_ = std::move(d);
    reloadData();
}

void CarouselView::reloadData() {
    for (auto& [i, v] : itemViews_) v->removeFromSuperview();
    itemViews_.clear();
    reusePool_.clear();
    auto ds = dataSource_.lock();
    auto d = delegate_.lock();
    // A negative count is treated as zero.
    numberOfItems_ = ds ? std::max(0, ds->numberOfItemsInCarousel(*this)) : 0;
    itemWidth_ = d ? d->carouselItemWidth(*this) : 0;
    const int visible = d ? d->numberOfVisibleItemsInCarousel(*this) : 0;
    numberOfVisible_ = visible > 0 ? visible : 3;
    wrap_ = d ? d->carouselShouldWrap(*this) : false;
    if (numberOfItems_ == 0) {
        stopMotion();
        scrollOffset_ = 0;
        lastReportedIndex_ = -1;
        return;
    }
    if (itemWidth_ <= 0) {
        // When the delegate gives no width, item 0's view is requested, without a reuse view, only
        // to measure it; it is not added. A width of 1 is the fallback, because drags divide by
        // the width.
        if (auto first = ds->carouselViewForItemAtIndex(*this, 0, nullptr)) itemWidth_ = first->frame().width();
        if (itemWidth_ <= 0) itemWidth_ = 1;
    }
    // The offset survives a reload but is renormalised to the new count: 7 with 5 items becomes 4
    // when clamped and 2 when wrapping.
    scrollOffset_ = normalized(scrollOffset_);
    lastReportedIndex_ = currentItemIndex();
    loadVisibleItems();
}

double CarouselView::normalized(double offset) const {
    if (numberOfItems_ == 0) return 0;
    const double n = numberOfItems_;
    if (wrap_) {
        double o = std::fmod(offset, n);
        if (o < 0) o += n;
        // fmod keeps the sign, so -0.5 with 5 items becomes 4.5. A tiny negative such as -1e-17
        // plus 5 rounds to exactly 5.0, which is mapped to 0.
        return o >= n ? 0 : o;
    }
    return std::clamp(offset, 0.0, n - 1);
}

int CarouselView::currentItemIndex() const {
    if (numberOfItems_ == 0) return -1;
    int i = static_cast<int>(std::lround(normalized(scrollOffset_)));
    // Rounding can reach n when wrapping: 4.6 with 5 items rounds to 5, which means item 0.
    if (wrap_) i %= numberOfItems_;
    return std::clamp(i, 0, numberOfItems_ - 1);
}

std::shared_ptr<uikit::View> CarouselView::itemViewAtIndex(int index) const {
    auto it = itemViews_.find(index);
    return it == itemViews_.end() ? nullptr : it->second;
}

std::shared_ptr<uikit::View> CarouselView::currentItemView() const { return itemViewAtIndex(currentItemIndex()); }

int CarouselView::indexOfItemView(const uikit::View* view) const {
    for (auto& [i, v] : itemViews_)
        if (v.get() == view) return i;
    return -1;
}

std::vector<std::shared_ptr<uikit::View>> CarouselView::visibleItemViews() const {
    std::vector<std::pair<double, std::shared_ptr<uikit::View>>> sorted;
    for (auto& [i, v] : itemViews_) sorted.emplace_back(relativeOffset(i), v);
    // Sorting by relative offset puts the views in screen order, left to right.
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::shared_ptr<uikit::View>> out;
    for (auto& [o, v] : sorted) out.push_back(v);
    return out;
}

double CarouselView::relativeOffset(int index) const {
    double rel = index - scrollOffset_;
    if (wrap_ && numberOfItems_ > 0) {
        const double n = numberOfItems_;
        // When wrapping, the result is brought into [-n/2, n/2). With 5 items at offset 4.5, item
        // 0 gives -4.5, which becomes 0.5: half an item right of the middle.
        rel = std::fmod(rel, n);
        if (rel < -n / 2) rel += n;
        if (rel >= n / 2) rel -= n;
    }
    return rel;
}

void CarouselView::loadVisibleItems() {
    auto ds = dataSource_.lock();
    if (!ds || numberOfItems_ == 0) return;
    const double reach = numberOfVisible_ / 2.0 + 0.5;
    const int centre = static_cast<int>(std::lround(scrollOffset_));
    // With 3 visible items, reach is 2.0 and candidates run from -2 to +2 around the rounded
    // offset. At offset 4.3 without wrapping, item 2 (at -2.3) is dropped and items 3 to 6 are
    // kept.
    const int half = numberOfVisible_ / 2 + 1;
    std::set<int> wanted;
    for (int k = -half; k <= half; ++k) {
        int i = centre + k;
        // With few items, several k values map to the same index when wrapping; the set keeps one
        // of each.
        if (wrap_) i = ((i % numberOfItems_) + numberOfItems_) % numberOfItems_;
        else if (i < 0 || i >= numberOfItems_) continue;
        if (std::fabs(relativeOffset(i)) <= reach) wanted.insert(i);
    }
    for (auto it = itemViews_.begin(); it != itemViews_.end();) {
        if (!wanted.count(it->first)) {
            it->second->removeFromSuperview();
            // Views leaving the range go to the pool, to be offered to the data source for the
            // next new index.
            reusePool_.push_back(it->second);
            it = itemViews_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i : wanted) {
        if (itemViews_.count(i)) continue;
        std::shared_ptr<uikit::View> reuse;
        if (!reusePool_.empty()) {
            reuse = reusePool_.back();
            reusePool_.pop_back();
        }
        auto v = ds->carouselViewForItemAtIndex(*this, i, reuse);
        // The data source may ignore the reuse view or return null; for null, no view is kept for
        // that index.
        if (!v) continue;
        itemViews_[i] = v;
        addSubview(v);
    }
    const uikit::Rect b = bounds();
    // Each view is centred vertically, and horizontally at its relative offset times the item
    // width from the middle.
    for (auto& [i, v] : itemViews_) v->setCenter({b.width() / 2 + relativeOffset(i) * itemWidth_, b.height() / 2});
}

void CarouselView::setScrollOffset(double offset) {
    scrollOffset_ = normalized(offset);
    loadVisibleItems();
    const int idx = currentItemIndex();
    // The delegate hears of a change only after the new layout is in place, and only when the
    // rounded index differs from the last one reported.
    if (idx != lastReportedIndex_) {
        lastReportedIndex_ = idx;
        if (auto d = delegate_.lock()) d->carouselCurrentItemIndexUpdated(*this);
    }
}

void CarouselView::layoutSubviews() {
    uikit::View::layoutSubviews();
    loadVisibleItems();
}

void CarouselView::scrollToItemAtIndex(int index, bool animated) {
    if (numberOfItems_ == 0) return;
    // A strong reference is held for the whole call, so a delegate callback that releases the
    // carousel cannot destroy it mid-call.
    auto keep = selfAs<CarouselView>();
    index = wrap_ ? ((index % numberOfItems_) + numberOfItems_) % numberOfItems_
                  : std::clamp(index, 0, numberOfItems_ - 1);
    if (!animated) {
        stopMotion();
        setScrollOffset(index);
        return;
    }
    double to = index;
    if (wrap_) {
        // The shorter way round.
        const double n = numberOfItems_;
        // With 5 items at offset 4 and index 0, delta is -4 plus 5, which is 1. The target 5 is
        // later normalised back to 0.
        double delta = std::fmod(index - scrollOffset_, n);
        if (delta < -n / 2) delta += n;
        if (delta > n / 2) delta -= n;
        to = scrollOffset_ + delta;
    }
    startScrollAnimation(scrollOffset_, to, kScrollDuration);
}

void CarouselView::startScrollAnimation(double from, double to, double duration) {
    stopMotion();
    scrolling_ = true;
    motionFrom_ = from;
    motionTo_ = to;
    motionStart_ = now();
    motionDuration_ = duration;
    std::weak_ptr<CarouselView> weak = selfAs<CarouselView>();
    // The timer captures only a weak pointer, so it does not keep the carousel alive.
    timer_ = base::Timer::scheduled(kTick, true, [weak](base::Timer&) {
        if (auto self = weak.lock()) self->tick();
    });
    if (auto d = delegate_.lock()) d->carouselWillBeginScrollingAnimation(*this);
}

void CarouselView::stopMotion() {
    scrolling_ = false;
    decelerating_ = false;
    if (timer_) {
        timer_->invalidate();
        // Released after this turn: the timer may be the one calling us.
        auto t = std::move(timer_);
        base::RunLoop::main().post([t] {});
    }
}

void CarouselView::tick() {
    auto keep = selfAs<CarouselView>();
    const double t = now() - motionStart_;
    if (scrolling_) {
        // The exact target is set at the end. stopMotion runs first, so the delegate's end
        // callback sees no scrolling in progress.
        if (t >= motionDuration_ - 1e-9) {
            stopMotion();
            setScrollOffset(motionTo_);
            if (auto d = delegate_.lock()) d->carouselDidEndScrollingAnimation(*this);
            return;
        }
        const double p = t / motionDuration_;
        // Quadratic ease in and out: p=0.25 gives 0.125 and p=0.75 gives 0.875.
        const double eased = p < 0.5 ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p);
        setScrollOffset(motionFrom_ + (motionTo_ - motionFrom_) * eased);
    } else if (decelerating_) {
        const double v = decelVelocity_;
        // The motion stops when the velocity reaches zero. At 3 items/s that takes 0.25 s and
        // covers 9/24 = 0.375 items.
        const double stopAfter = std::fabs(v) / kDeceleration;
        const double tt = std::min(t, stopAfter);
        const double raw = motionFrom_ + v * tt - (v > 0 ? 1 : -1) * kDeceleration * tt * tt / 2;
        // Without wrapping, passing an end stops momentum early; setScrollOffset has already
        // clamped the offset.
        const bool pastEnd = !wrap_ && (raw < 0 || raw > numberOfItems_ - 1);
        setScrollOffset(raw);
        if (t >= stopAfter || pastEnd) {
            stopMotion();
            snap();
        }
    } else {
        stopMotion();
    }
}

void CarouselView::snap() {
    if (numberOfItems_ == 0) return;
    // Snap animates even from a whole offset, so the delegate still hears a begin and an end.
    startScrollAnimation(scrollOffset_, std::round(scrollOffset_), kSnapDuration);
}

void CarouselView::endDrag(double velocity) {
    // Releases slower than 1 item/s go straight to snap, with no momentum.
    if (std::fabs(velocity) < kMinFlickVelocity) {
        snap();
        return;
    }
    stopMotion();
    decelerating_ = true;
    decelVelocity_ = velocity;
    motionFrom_ = scrollOffset_;
    motionStart_ = now();
    std::weak_ptr<CarouselView> weak = selfAs<CarouselView>();
    timer_ = base::Timer::scheduled(kTick, true, [weak](base::Timer&) {
        if (auto self = weak.lock()) self->tick();
    });
}

void CarouselView::touchesBegan(const uikit::Touch& touch) {
    if (numberOfItems_ == 0) return;
    touching_ = true;
    dragging_ = false;
    // This records whether a motion was cut off, so a touch that never becomes a drag can still
    // settle on an item.
    interrupted_ = scrolling_ || decelerating_;
    stopMotion();
    touchStart_ = touch.locationInView(this);
    offsetAtTouch_ = scrollOffset_;
    lastMoveX_ = touchStart_.x;
    lastMoveTime_ = now();
    velocity_ = 0;
}

void CarouselView::touchesMoved(const uikit::Touch& touch) {
    if (!touching_) return;
    auto keep = selfAs<CarouselView>();
    const uikit::Point p = touch.locationInView(this);
    const double dx = p.x - touchStart_.x;
    // Moves within 5 points of the start are ignored; once the touch is dragging, every move
    // counts.
    if (!dragging_ && std::fabs(dx) < kDragThreshold) return;
    dragging_ = true;
    const double t = now();
    // The sign is reversed because a finger moving left advances the offset. With a width of 100,
    // a 20-point move left in 0.02 s gives +10 items/s. The time check avoids dividing by zero.
    if (t > lastMoveTime_) velocity_ = -(p.x - lastMoveX_) / itemWidth_ / (t - lastMoveTime_);
    lastMoveX_ = p.x;
    lastMoveTime_ = t;
    // The offset follows the finger from where the touch began: 150 points left at a width of 100
    // adds 1.5 items.
    setScrollOffset(offsetAtTouch_ - dx / itemWidth_);
}

void CarouselView::touchesEnded(const uikit::Touch& touch) {
    if (!touching_) return;
    touching_ = false;
    auto keep = selfAs<CarouselView>();
    if (dragging_) {
        dragging_ = false;
        // A finger held still for more than 0.1 s before lifting releases with zero velocity, so
        // the carousel only snaps.
        endDrag(now() - lastMoveTime_ > kRestTime ? 0 : velocity_);
        return;
    }
    const uikit::Point p = touch.locationInView(this);
    int hit = -1;
    for (auto& [i, v] : itemViews_)
        if (v->frame().contains(p)) hit = i;
    if (hit < 0) {
        if (interrupted_) snap();
        return;
    }
    if (hit != currentItemIndex()) scrollToItemAtIndex(hit, true);
    else if (interrupted_) snap();
    // Selection is reported at once, before any scroll to the tapped item has finished.
    if (auto d = delegate_.lock()) d->carouselDidSelectItemAtIndex(*this, hit);
}

void CarouselView::touchesCancelled(const uikit::Touch&) {
    if (!touching_) return;
    touching_ = false;
    // A cancelled touch never selects anything; it only settles an interrupted or dragged
    // carousel.
    if (dragging_ || interrupted_) {
        dragging_ = false;
        snap();
    }
}
