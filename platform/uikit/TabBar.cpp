/*
 * Builds and lays out one button per tab bar item and sends a tapped button's index to the select
 * callback. setItems and setSelectedItem both end in rebuild, which throws away every button and
 * makes new ones from the items' current titles, images, badges and enabled state. Each item also
 * calls rebuild through its change callback whenever one of its shown properties changes.
 * layoutSubviews then splits the bar's width evenly among the buttons.
 */
#include "uikit/TabBar.h"

#include "uikit/ImageView.h"
#include "uikit/Label.h"

namespace uikit {

namespace {
// One item's button.
class TabBarButton : public Control {
public:
    std::string className() const override { return "UITabBarButton"; }
    std::shared_ptr<ImageView> icon = std::make_shared<ImageView>();
    std::shared_ptr<Label> title = std::make_shared<Label>();
    std::shared_ptr<Label> badge = std::make_shared<Label>();
    Point titleOffset;

    // The icon is centred across the button, and vertically too when there is no title; with a
    // title it sits 2 points from the top. For example, on an 80 x 49 button with a 30 x 30 image
    // and a title, the icon frame is {25, 2, 30, 30}. The title is centred 2 points above the
    // bottom edge and then moved by titleOffset. The badge starts 8 points right of the centre and
    // is padded 8 points wider than its text.
    void layoutSubviews() override {
        Rect b = bounds();
        Size is = icon->image() ? icon->image()->size() : Size{};
        icon->setFrame({(b.width() - is.width) / 2, title->text().empty() ? (b.height() - is.height) / 2 : 2,
                        is.width, is.height});
        Size ts = title->sizeThatFits({b.width(), 0});
        title->setFrame({(b.width() - ts.width) / 2 + titleOffset.x, b.height() - ts.height - 2 + titleOffset.y,
                         ts.width, ts.height});
        Size bs = badge->sizeThatFits({});
        badge->setFrame({b.width() / 2 + 8, 2, bs.width + 8, bs.height});
    }
};
}  // namespace

TabBar::TabBar() : View(Rect{0, 0, 320, 49}) {}
TabBar::TabBar(const Rect& frame) : View(frame) {}

// Drops each item's callback, so items that outlive the bar no longer hold a closure for it.
TabBar::~TabBar() {
    for (auto& i : items_) i->setOnChange({});
}

// The old items' callbacks are cleared before the new list replaces them. The closures hold only a
// weak pointer, so an item never keeps the bar alive. A selection that is not in the new list is
// dropped.
void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
    for (auto& i : items_) i->setOnChange({});
    items_ = std::move(items);
    std::weak_ptr<TabBar> wself = selfAs<TabBar>();
    for (auto& i : items_)
        i->setOnChange([wself] {
            if (auto s = wself.lock()) s->rebuild();
        });
    if (selected_ && std::find(items_.begin(), items_.end(), selected_) == items_.end()) selected_.reset();
    rebuild();
}

void TabBar::setSelectedItem(const std::shared_ptr<TabBarItem>& item) {
    selected_ = item;
    rebuild();
}

// Rebuilding from scratch keeps the buttons in step with items_. The index captured by each tap
// action is the item's position at the time of this rebuild.
void TabBar::rebuild() {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    std::weak_ptr<TabBar> wself = selfAs<TabBar>();
    for (size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        auto b = std::make_shared<TabBarButton>();
        // Selection is by pointer identity, so an item not in items_ marks no button as selected.
        bool sel = item == selected_;
        b->icon->setImage(item->shownImage(sel));
        b->title->setText(item->title());
        b->title->setFont(Font::boldSystemFont(10));
        b->title->setBackgroundColor(Color::clearColor());
        b->title->setTextColor(sel ? Color::whiteColor() : Color::grayColor());
        b->titleOffset = item->titlePositionAdjustment();
        b->badge->setText(item->badgeValue());
        b->badge->setHidden(item->badgeValue().empty());
        b->badge->setFont(Font::boldSystemFont(12));
        b->setSelected(sel);
        b->setEnabled(item->enabled());
        b->setTag(item->tag());
        b->addSubview(b->icon);
        b->addSubview(b->title);
        b->addSubview(b->badge);
        b->addAction([wself, i](Control&) {
            if (auto s = wself.lock())
                if (s->onSelect_) s->onSelect_(i);
        }, ControlEvent::TouchUpInside);
        addSubview(b);
        buttons_.push_back(b);
    }
    layoutSubviews();
}

void TabBar::layoutSubviews() {
    if (buttons_.empty()) return;
    // Equal widths as doubles, so 320 points over 3 items gives 106.67 each, with no rounding gap
    // at the right edge.
    double w = bounds().width() / static_cast<double>(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setFrame({w * static_cast<double>(i), 0, w, bounds().height()});
        buttons_[i]->layoutSubviews();
    }
}

void TabBar::drawRect(DrawContext& ctx, const Rect& rect) {
    // Nothing is drawn without a background image.
    if (backgroundImage_) ctx.drawImage(backgroundImage_, rect);
}

}  // namespace uikit
