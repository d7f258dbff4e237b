#pragma once
// The tab bar (49 points high): one button per item, equal widths, each with
// the item's image (finished images as they are) and title (10-point bold,
// moved by the item's title offset), and its badge.

#include <functional>
#include <memory>
#include <vector>

#include "uikit/Control.h"
#include "uikit/TabBarItem.h"
#include "uikit/View.h"

namespace uikit {

class TabBar : public View {
public:
    TabBar();
    explicit TabBar(const Rect& frame);
    ~TabBar() override;
    std::string className() const override { return "UITabBar"; }

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    std::shared_ptr<TabBarItem> selectedItem() const { return selected_; }
    void setSelectedItem(const std::shared_ptr<TabBarItem>& item);
    std::shared_ptr<Image> backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const std::shared_ptr<Image>& i) { backgroundImage_ = i; setNeedsDisplay(); }
    std::shared_ptr<Image> selectionIndicatorImage() const { return selectionIndicator_; }
    void setSelectionIndicatorImage(const std::shared_ptr<Image>& i) { selectionIndicator_ = i; }
    Color tintColor() const { return tint_; }
    void setTintColor(const Color& c) { tint_ = c; }

    // The button views of the items, in order.
    const std::vector<std::shared_ptr<Control>>& itemButtons() const { return buttons_; }
    // Called with the index of a tapped item (the tab bar controller decides).
    void setOnSelect(std::function<void(size_t)> fn) { onSelect_ = std::move(fn); }

    void layoutSubviews() override;
    void drawRect(DrawContext& ctx, const Rect& rect) override;

private:
    void rebuild();
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::shared_ptr<TabBarItem> selected_;
    std::shared_ptr<Image> backgroundImage_, selectionIndicator_;
    Color tint_;
    std::vector<std::shared_ptr<Control>> buttons_;
    std::function<void(size_t)> onSelect_;
};

}  // namespace uikit
