/*
 * Keeps the bar's stack of navigation items and hooks each item's change callback to refresh.
 * refresh discards the previously shown views and builds new ones: buttons for bar button items
 * (or their custom views), a back button that calls onBack_, and a title label or title view.
 * layoutSubviews then pins the side views to the edges and centres the title in the space left
 * between them. A process-wide factory lets make() return a replacement bar class.
 */
#include "uikit/NavigationBar.h"

#include <algorithm>

namespace uikit {

namespace {
NavigationBar::Factory& defaultFactory() {
    // A function-local static, so the factory exists on first use and is shared by every bar.
    static NavigationBar::Factory f;
    return f;
}
}  // namespace

NavigationBar::NavigationBar() : View(Rect{0, 0, 320, 44}) {}
NavigationBar::NavigationBar(const Rect& frame) : View(frame) {}

NavigationBar::~NavigationBar() {
    // Detaches this bar's callbacks from the items, which may outlive it.
    for (auto& i : items_) i->setOnChange({});
}

void NavigationBar::setDefaultFactory(Factory f) { defaultFactory() = std::move(f); }

std::shared_ptr<NavigationBar> NavigationBar::make() {
    if (defaultFactory()) {
        // A factory that returns null falls back to the base class.
        if (auto b = defaultFactory()()) return b;
    }
    return std::make_shared<NavigationBar>();
}

// The animated flag is ignored; the change is immediate.
void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
    // Old items lose their callback first, so an item dropped from the stack no longer rebuilds
    // this bar. Kept items get a fresh callback below.
    for (auto& i : items_) i->setOnChange({});
    items_ = std::move(items);
    // Items hold the callback and the bar holds the items, so a strong capture would form a cycle.
    std::weak_ptr<NavigationBar> wself = selfAs<NavigationBar>();
    for (auto& i : items_)
        i->setOnChange([wself] {
            if (auto s = wself.lock()) s->refresh();
        });
    refresh();
}

void NavigationBar::pushNavigationItem(const std::shared_ptr<NavigationItem>& item, bool animated) {
    auto items = items_;
    items.push_back(item);
    setItems(items, animated);
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem(bool animated) {
    if (items_.empty()) return nullptr;
    auto items = items_;
    auto top = items.back();
    items.pop_back();
    top->setOnChange({});
    setItems(items, animated);
    return top;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    // Returns the item second from the top, which names the back button.
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

ViewPtr NavigationBar::viewForItem(const std::shared_ptr<BarButtonItem>& item) {
    if (!item) return nullptr;
    // A custom view is used as it is, without the action, title, size or tag set below.
    if (auto cv = item->customView()) return cv;
    auto b = std::make_shared<Button>(ButtonType::Custom);
    std::weak_ptr<BarButtonItem> witem = item;
    // The button captures the item weakly so it does not keep the item alive.
    b->addAction([witem](Control&) {
        if (auto i = witem.lock()) i->sendAction();
    }, ControlEvent::TouchUpInside);
    b->setTitle(item->displayTitle());
    if (item->image()) b->setImage(item->image());
    b->setEnabled(item->enabled());
    b->titleLabel()->setFont(Font::boldSystemFont(12));
    Size s = b->sizeThatFits({});
    // The width is the item's fixed width, otherwise the fitted width plus 20 with a minimum of
    // 30. A fitted width of 5 gives 30; a fitted width of 40 gives 60.
    double w = item->width() > 0 ? item->width() : std::max(s.width + 20, 30.0);
    b->setFrame({0, 0, w, 30});
    b->setTag(item->tag());
    return b;
}

void NavigationBar::refresh() {
    // Old views are removed only if still in this bar, since a custom or title view may have been
    // moved elsewhere.
    for (auto* v : {&left_, &right_, &title_}) {
        if (*v && (*v)->superviewRaw() == this) (*v)->removeFromSuperview();
        v->reset();
    }
    if (back_ && back_->superviewRaw() == this) back_->removeFromSuperview();
    back_.reset();
    auto top = topItem();
    if (!top) return;
    if (top->leftBarButtonItem()) {
        left_ = viewForItem(top->leftBarButtonItem());
    } else if (auto below = backItem(); below && !top->hidesBackButton()) {
        std::string t = below->backBarButtonItem() ? below->backBarButtonItem()->title() : below->title();
        if (t.empty()) t = "Back";
        back_ = std::make_shared<Button>(ButtonType::Custom);
        back_->setTitle(t);
        back_->titleLabel()->setFont(Font::boldSystemFont(12));
        // The back button is the fitted title width plus 20, at least 50 points, and 30 high like
        // the item buttons.
        back_->setFrame({0, 0, std::max(back_->sizeThatFits({}).width + 20, 50.0), 30});
        std::weak_ptr<NavigationBar> wself = selfAs<NavigationBar>();
        back_->addAction([wself](Control&) {
            if (auto s = wself.lock())
                if (s->onBack_) s->onBack_();
        }, ControlEvent::TouchUpInside);
        left_ = back_;
    }
    right_ = viewForItem(top->rightBarButtonItem());
    if (top->titleView()) {
        title_ = top->titleView();
    } else if (!top->title().empty()) {
        auto l = std::make_shared<Label>();
        l->setText(top->title());
        l->setFont(Font::boldSystemFont(20));
        l->setTextColor(Color::whiteColor());
        l->setBackgroundColor(Color::clearColor());
        l->setTextAlignment(TextAlignment::Center);
        l->sizeToFit();
        title_ = l;
    }
    // The title is added first, so the side views lie above it where they overlap.
    for (auto& v : {title_, left_, right_})
        if (v) addSubview(v);
    // Called directly, so the frames are right at once rather than at the next layout pass.
    layoutSubviews();
}

void NavigationBar::layoutSubviews() {
    double w = bounds().width(), h = bounds().height();
    double leftEdge = 5, rightEdge = w - 5;
    if (left_) {
        Rect f = left_->frame();
        left_->setFrame({5, (h - f.height()) / 2, f.width(), f.height()});
        leftEdge = 5 + f.width() + 5;
    }
    if (right_) {
        Rect f = right_->frame();
        right_->setFrame({w - 5 - f.width(), (h - f.height()) / 2, f.width(), f.height()});
        rightEdge = w - 5 - f.width() - 5;
    }
    if (title_) {
        Rect f = title_->frame();
        // The title width is clipped to the gap between the side views. For example, bar 320, left
        // view 60 and right view 50 give edges 70 and 260. A 300-wide title then becomes 190 wide
        // at x 70, while a 100-wide title centres at x 110.
        double tw = std::min(f.width(), std::max(0.0, rightEdge - leftEdge));
        double x = (w - tw) / 2;
        if (x < leftEdge) x = leftEdge;
        // Centring that would overlap the right view shifts the title left, but never past
        // leftEdge.
        if (x + tw > rightEdge) x = std::max(leftEdge, rightEdge - tw);
        title_->setFrame({x, (h - f.height()) / 2, tw, f.height()});
    }
}

void NavigationBar::drawRect(DrawContext& ctx, const Rect& rect) {
    // Only a background image is drawn here.
    if (backgroundImage_) ctx.drawImage(backgroundImage_, rect);
}

}  // namespace uikit
