#pragma once
// A horizontal carousel of item views laid side by side (the linear
// arrangement). It recycles item views, can wrap around, follows a finger,
// keeps moving with momentum after a flick, and always ends a movement with a
// scrolling animation that snaps the nearest item to the middle. A tap on a
// side item scrolls it to the middle; the delegate hears of taps, of the start
// and end of every scrolling animation and of each change of the middle item.
//
// Timing: a scroll to an item takes 0.4 s, a snap after a drag 0.25 s;
// momentum decelerates at 12 items/s^2. Offsets are in items.

#include <map>
#include <memory>
#include <vector>

#include "base/RunLoop.h"
#include "uikit/View.h"

class CarouselView;

class CarouselDataSource {
public:
    virtual ~CarouselDataSource() = default;
    virtual int numberOfItemsInCarousel(CarouselView& carousel) = 0;
    virtual std::shared_ptr<uikit::View> carouselViewForItemAtIndex(CarouselView& carousel, int index,
                                                                    std::shared_ptr<uikit::View> reusingView) = 0;
    virtual int numberOfPlaceholdersInCarousel(CarouselView&) { return 0; }
};

class CarouselDelegate {
public:
    virtual ~CarouselDelegate() = default;
    // Layout questions; 0 (or false) means the carousel's own default.
    virtual double carouselItemWidth(CarouselView&) { return 0; }
    virtual int numberOfVisibleItemsInCarousel(CarouselView&) { return 0; }
    virtual bool carouselShouldWrap(CarouselView&) { return false; }
    // Events.
    virtual void carouselDidSelectItemAtIndex(CarouselView&, int) {}
    virtual void carouselWillBeginScrollingAnimation(CarouselView&) {}
    virtual void carouselDidEndScrollingAnimation(CarouselView&) {}
    virtual void carouselCurrentItemIndexUpdated(CarouselView&) {}
};

class CarouselView : public uikit::View {
public:
    explicit CarouselView(uikit::Rect frame);
    ~CarouselView() override;

    int type() const { return type_; }
    void setType(int t) { type_ = t; }
    void setDataSource(std::weak_ptr<CarouselDataSource> ds);
    void setDelegate(std::weak_ptr<CarouselDelegate> d);
    std::weak_ptr<CarouselDataSource> dataSource() const { return dataSource_; }
    std::weak_ptr<CarouselDelegate> delegate() const { return delegate_; }

    void reloadData();
    int numberOfItems() const { return numberOfItems_; }
    double itemWidth() const { return itemWidth_; }
    bool wraps() const { return wrap_; }
    // -1 when there are no items.
    int currentItemIndex() const;
    std::shared_ptr<uikit::View> currentItemView() const;
    std::shared_ptr<uikit::View> itemViewAtIndex(int index) const;
    int indexOfItemView(const uikit::View* view) const;
    std::vector<std::shared_ptr<uikit::View>> visibleItemViews() const;
    double scrollOffset() const { return scrollOffset_; }

    void scrollToItemAtIndex(int index, bool animated);
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isScrolling() const { return scrolling_; }

    void layoutSubviews() override;
    void touchesBegan(const uikit::Touch& touch) override;
    void touchesMoved(const uikit::Touch& touch) override;
    void touchesEnded(const uikit::Touch& touch) override;
    void touchesCancelled(const uikit::Touch& touch) override;

    std::string className() const override { return "CarouselView"; }

private:
    double normalized(double offset) const;
    double relativeOffset(int index) const;
    void setScrollOffset(double offset);
    void loadVisibleItems();
    void startScrollAnimation(double from, double to, double duration);
    void stopMotion();
    void tick();
    void endDrag(double velocity);
    void snap();

    int type_ = 0;
    std::weak_ptr<CarouselDataSource> dataSource_;
    std::weak_ptr<CarouselDelegate> delegate_;
    int numberOfItems_ = 0;
    double itemWidth_ = 0;
    int numberOfVisible_ = 3;
    bool wrap_ = false;
    double scrollOffset_ = 0;
    int lastReportedIndex_ = -1;
    std::map<int, std::shared_ptr<uikit::View>> itemViews_;
    std::vector<std::shared_ptr<uikit::View>> reusePool_;

    // Finger.
    bool touching_ = false;
    bool dragging_ = false;
    bool interrupted_ = false;
    uikit::Point touchStart_;
    double offsetAtTouch_ = 0;
    double lastMoveX_ = 0;
    double lastMoveTime_ = 0;
    double velocity_ = 0;  // items per second

    // Motion on the run loop clock.
    bool decelerating_ = false;
    bool scrolling_ = false;
    double motionStart_ = 0;
    double motionFrom_ = 0;
    double motionTo_ = 0;
    double motionDuration_ = 0;
    double decelVelocity_ = 0;
    std::shared_ptr<base::Timer> timer_;
};
