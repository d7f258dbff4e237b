#pragma once
// What a navigation bar shows for one controller: title or title view, left
// and right bar button items, the back item, and whether the back button hides.

#include <functional>
#include <memory>
#include <string>

#include "uikit/BarButtonItem.h"

namespace uikit {

class View;

class NavigationItem {
public:
    NavigationItem() = default;
    explicit NavigationItem(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t);
    std::shared_ptr<View> titleView() const { return titleView_; }
    void setTitleView(const std::shared_ptr<View>& v);
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated = false);
    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(const std::shared_ptr<BarButtonItem>& item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);

    // The bar showing this item listens here (internal).
    void setOnChange(std::function<void()> fn) { onChange_ = std::move(fn); }

private:
    void changed() {
        if (onChange_) onChange_();
    }
    std::string title_;
    std::shared_ptr<View> titleView_;
    std::shared_ptr<BarButtonItem> left_, right_, back_;
    bool hidesBackButton_ = false;
    std::function<void()> onChange_;
};

}  // namespace uikit
