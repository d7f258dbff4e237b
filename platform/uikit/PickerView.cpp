/*
 * One WheelState per component holds its row count, its selected row and its wheel view; they are
 * filled lazily from the data source on first use and rebuilt into labels whenever a selection, a
 * row count or a wheel frame changes. Each wheel keeps a raw pointer back to the picker that the
 * picker clears when it drops the wheel or is destroyed. A finger's drag or tap moves the wheel
 * through selectRow, and the delegate hears once on release, only when the row changed.
 */
#include "uikit/PickerView.h"

#include <algorithm>
#include <cmath>

#include "uikit/Font.h"

namespace uikit {

namespace {
// kMiddle is 108: the y of the middle row's centre in a wheel 216 high.
constexpr double kMiddle = PickerView::kHeight / 2;
// A finger that moves less than this between press and release has tapped.
constexpr double kTapSlop = 10;
}  // namespace

// One wheel: the labels of the rows around its selection; it takes the finger.
class PickerView::Wheel : public View {
public:
    // Clipping hides the outermost labels where they run past the wheel's 216 points.
    Wheel(PickerView& picker, int component) : picker_(&picker), component_(component) { setClipsToBounds(true); }
    std::string className() const override { return "UIPickerWheel"; }
    // After this, touches on the wheel return at once instead of reaching a picker that is gone.
    void detach() { picker_ = nullptr; }

    void touchesBegan(const Touch& t) override {
        if (!picker_) return;
        startY_ = t.locationInView(this).y;
        startRow_ = picker_->selectedRowInComponent(component_);
        dragged_ = false;
    }
    void touchesMoved(const Touch& t) override {
        if (!picker_ || startRow_ < 0) return;
        const double y = t.locationInView(this).y;
        // Once the finger strays more than 10 points the touch stays a drag, even if it comes
        // back.
        if (std::abs(y - startY_) > kTapSlop) dragged_ = true;
        if (!dragged_) return;
        // The finger carries the rows: moving up brings later rows to the middle.
        const int row = startRow_ + static_cast<int>(std::lround((startY_ - y) / kRowHeight));
        picker_->selectRow(row, component_, false);
    }
    void touchesEnded(const Touch& t) override {
        if (!picker_ || startRow_ < 0) return;
        // startRow_ is cleared before any call out, so the wheel is idle by the time the delegate
        // runs.
        PickerView* picker = picker_;
        const int start = startRow_;
        startRow_ = -1;
        if (!dragged_) {
            // A tap on a row above or below the middle turns the wheel to it.
            const int offset = static_cast<int>(std::lround((t.locationInView(this).y - kMiddle) / kRowHeight));
            if (offset == 0) return;
            const int row = start + offset;
            if (row < 0 || row >= picker->numberOfRowsInComponent(component_)) return;
            picker->selectRow(row, component_, true);
        }
        // Drags and taps both end here; the delegate hears only when the row at rest differs from
        // the start.
        const int now = picker->selectedRowInComponent(component_);
        if (now == start) return;
        // Holds the picker alive while the delegate runs, even if the delegate drops its own
        // reference.
        auto keep = picker->selfAs<PickerView>();
        if (auto d = picker->delegate()) d->didSelectRow(*picker, now, component_);
    }
    void touchesCancelled(const Touch&) override {
        // A cancelled turn goes back to where it started.
        if (picker_ && startRow_ >= 0) picker_->selectRow(startRow_, component_, false);
        startRow_ = -1;
    }

private:
    PickerView* picker_;
    int component_;
    double startY_ = 0;
    int startRow_ = -1;
    bool dragged_ = false;
};

PickerView::PickerView() : PickerView(Rect{0, 0, 320, kHeight}) {}

// Only the height is replaced with 216; origin and width come from the frame given.
PickerView::PickerView(const Rect& frame) : View(Rect{frame.origin.x, frame.origin.y, frame.size.width, kHeight}) {
    indicator_ = std::make_shared<View>();
    indicator_->setUserInteractionEnabled(false);
    indicator_->setBackgroundColor(Color::withWhite(1.0, 0.3));
    indicator_->setHidden(true);
}

PickerView::~PickerView() {
    for (auto& w : wheels_)
        if (w.view) w.view->detach();
}

void PickerView::setDataSource(const std::shared_ptr<PickerViewDataSource>& d) {
    dataSource_ = d;
    // Marking the picker unread makes the next query or layout reread everything.
    loaded_ = false;
    setNeedsLayout();
}

void PickerView::setDelegate(const std::shared_ptr<PickerViewDelegate>& d) {
    delegate_ = d;
    loaded_ = false;
    setNeedsLayout();
}

void PickerView::setShowsSelectionIndicator(bool v) {
    showsSelectionIndicator_ = v;
    indicator_->setHidden(!v);
}

void PickerView::ensureLoaded() {
    if (!loaded_) reloadAllComponents();
}

int PickerView::numberOfRowsInComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return wheels_[static_cast<size_t>(component)].rows;
}

double PickerView::widthForComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    auto* self = const_cast<PickerView*>(this);
    if (auto d = delegate())
        if (auto w = d->widthForComponent(*self, component)) return std::max(0.0, *w);
    // Example: 320 points over 3 wheels gives about 106.7 each; the guard above keeps the divisor
    // at least 1.
    return bounds().width() / numberOfComponents();
}

std::string PickerView::titleForRow(int row, int component) const {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return {};
    auto* self = const_cast<PickerView*>(this);
    if (auto d = delegate())
        if (auto t = d->titleForRow(*self, row, component)) return *t;
    return {};
}

void PickerView::reloadAllComponents() {
    // loaded_ is set first so a call back into the picker during the reload does not start another
    // one.
    loaded_ = true;
    // The band lies over the wheels (added here: a view cannot take subviews while it is being made).
    if (indicator_->superviewRaw() != this) addSubview(indicator_);
    auto source = dataSource();
    const int count = source ? std::max(0, source->numberOfComponentsInPickerView(*this)) : 0;
    // Extra wheels are detached before removal so touches on them stop reaching the picker; new
    // wheels go below the band so it stays on top.
    while (numberOfComponents() > count) {
        wheels_.back().view->detach();
        wheels_.back().view->removeFromSuperview();
        wheels_.pop_back();
    }
    while (numberOfComponents() < count) {
        WheelState w;
        w.view = std::make_shared<Wheel>(*this, numberOfComponents());
        insertSubviewBelow(w.view, indicator_);
        wheels_.push_back(w);
    }
    for (int c = 0; c < count; ++c) readComponent(c);
    setNeedsLayout();
}

void PickerView::reloadComponent(int component) {
    // Before the first load, a single component is never read alone: everything is loaded.
    if (!loaded_) return reloadAllComponents();
    if (component < 0 || component >= numberOfComponents()) return;
    readComponent(component);
}

void PickerView::readComponent(int component) {
    auto& w = wheels_[static_cast<size_t>(component)];
    auto source = dataSource();
    w.rows = source ? std::max(0, source->numberOfRowsInComponent(*this, component)) : 0;
    // Example: selection 7 when rows drop to 5 becomes 4; rows growing from 0 turn -1 into 0.
    if (w.rows == 0)
        w.selected = -1;
    else
        w.selected = std::clamp(w.selected, 0, w.rows - 1);
    showRows(component);
}

// Example: row 99 in a 10-row wheel selects 9; an unchanged row skips rebuilding the labels.
void PickerView::selectRow(int row, int component, bool) {
    ensureLoaded();
    if (component < 0 || component >= numberOfComponents()) return;
    auto& w = wheels_[static_cast<size_t>(component)];
    if (w.rows == 0) return;
    const int clamped = std::clamp(row, 0, w.rows - 1);
    if (clamped == w.selected) return;
    w.selected = clamped;
    showRows(component);
}

int PickerView::selectedRowInComponent(int component) const {
    const_cast<PickerView*>(this)->ensureLoaded();
    if (component < 0 || component >= numberOfComponents()) return -1;
    return wheels_[static_cast<size_t>(component)].selected;
}

// Unlike selectRow, rows out of range are ignored rather than clamped.
void PickerView::userSelectRow(int row, int component) {
    ensureLoaded();
    if (row < 0 || row >= numberOfRowsInComponent(component)) return;
    const int before = selectedRowInComponent(component);
    selectRow(row, component, true);
    if (before == row) return;
    auto keep = selfAs<PickerView>();
    if (auto d = delegate()) d->didSelectRow(*this, row, component);
}

std::shared_ptr<View> PickerView::wheelView(int component) const {
    const_cast<PickerView*>(this)->ensureLoaded();
    if (component < 0 || component >= numberOfComponents()) return nullptr;
    return wheels_[static_cast<size_t>(component)].view;
}

void PickerView::showRows(int component) {
    auto& w = wheels_[static_cast<size_t>(component)];
    for (auto& s : std::vector<ViewPtr>(w.view->subviews())) s->removeFromSuperview();
    if (w.selected < 0) return;
    const double width = w.view->bounds().width();
    // Rows from selected − 2 to selected + 2, cut at both ends: selected 0 of 10 builds rows 0 to
    // 2.
    for (int r = std::max(0, w.selected - kRowsAround); r <= std::min(w.rows - 1, w.selected + kRowsAround); ++r) {
        auto label = std::make_shared<Label>(
            Rect{4, kMiddle - kRowHeight / 2 + (r - w.selected) * kRowHeight, std::max(0.0, width - 8), kRowHeight});
        label->setText(titleForRow(r, component));
        label->setFont(Font::boldSystemFont(r == w.selected ? 20 : 18));
        label->setTextAlignment(TextAlignment::Center);
        label->setBackgroundColor(Color::clearColor());
        label->setTextColor(r == w.selected ? Color::blackColor() : Color::withWhite(0.4));
        w.view->addSubview(label);
    }
}

void PickerView::keepFixedHeight() {
    const Rect f = frame();
    if (f.size.height != kHeight) setFrame(Rect{f.origin.x, f.origin.y, f.size.width, kHeight});
}

void PickerView::layoutSubviews() {
    keepFixedHeight();
    ensureLoaded();
    const double width = bounds().width();
    double total = 0;
    std::vector<double> widths;
    for (int c = 0; c < numberOfComponents(); ++c) {
        widths.push_back(widthForComponent(c));
        total += widths.back();
    }
    // The wheels are centred as a group: two wheels of 100 in 320 start at 60; wider than the
    // picker, they start at 0.
    double x = std::max(0.0, (width - total) / 2);
    for (int c = 0; c < numberOfComponents(); ++c) {
        auto& w = wheels_[static_cast<size_t>(c)];
        const Rect frame{x, 0, widths[static_cast<size_t>(c)], kHeight};
        // Labels are rebuilt only for wheels whose frame changed, since their width follows the
        // wheel's.
        if (!(w.view->frame() == frame)) {
            w.view->setFrame(frame);
            showRows(c);
        }
        x += widths[static_cast<size_t>(c)];
    }
    // The band covers the middle row across the whole picker, y 86 to 130.
    indicator_->setFrame(Rect{0, kMiddle - kRowHeight / 2, width, kRowHeight});
}

std::string PickerView::contentDescription() const {
    std::string out = "selected=";
    for (int c = 0; c < numberOfComponents(); ++c) {
        if (c > 0) out += ",";
        out += std::to_string(wheels_[static_cast<size_t>(c)].selected);
    }
    return out;
}

}  // namespace uikit
