#pragma once
// The navigation bar (44 points high): shows the top item's title or title
// view, its left and right items, and a back button titled after the item
// below it (its back item's title, its title, or "Back") unless the top item
// hides it or has a left item. Navigation controllers build their bar through
// a factory that the product may replace (its own bar class).

#include <functional>
#include <memory>
#include <vector>

#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/NavigationItem.h"
#include "uikit/View.h"

namespace uikit {

enum class BarStyle { Default, Black, BlackTranslucent };

class NavigationBar : public View {
public:
    using Factory = std::function<std::shared_ptr<NavigationBar>()>;
    NavigationBar();
    explicit NavigationBar(const Rect& frame);
    ~NavigationBar() override;
    std::string className() const override { return "UINavigationBar"; }

    // The class every navigation controller builds its bar from (null factory: this class).
    static void setDefaultFactory(Factory f);
    static std::shared_ptr<NavigationBar> make();

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle s) { barStyle_ = s; setNeedsDisplay(); }
    Color tintColor() const { return tintColor_; }
    void setTintColor(const Color& c) { tintColor_ = c; setNeedsDisplay(); }
    bool translucent() const { return translucent_; }
    void setTranslucent(bool v) { translucent_ = v; }
    std::shared_ptr<Image> backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const std::shared_ptr<Image>& img) { backgroundImage_ = img; setNeedsDisplay(); }

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    void pushNavigationItem(const std::shared_ptr<NavigationItem>& item, bool animated = false);
    std::shared_ptr<NavigationItem> popNavigationItem(bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const;
    std::shared_ptr<NavigationItem> backItem() const;

    // The views shown now (null when none).
    ViewPtr leftView() const { return left_; }
    ViewPtr rightView() const { return right_; }
    ViewPtr titleView() const { return title_; }
    std::shared_ptr<Button> backButton() const { return back_; }

    // Called when the back button is tapped (the navigation controller pops).
    void setOnBack(std::function<void()> fn) { onBack_ = std::move(fn); }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override { return {size.width > 0 ? size.width : 320, 44}; }
    void drawRect(DrawContext& ctx, const Rect& rect) override;

protected:
    // Rebuilds the shown views from the items.
    virtual void refresh();

private:
    ViewPtr viewForItem(const std::shared_ptr<BarButtonItem>& item);
    BarStyle barStyle_ = BarStyle::Default;
    Color tintColor_;
    bool translucent_ = false;
    std::shared_ptr<Image> backgroundImage_;
    std::vector<std::shared_ptr<NavigationItem>> items_;
    ViewPtr left_, right_, title_;
    std::shared_ptr<Button> back_;
    std::function<void()> onBack_;
};

}  // namespace uikit
