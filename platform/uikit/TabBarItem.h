#pragma once
// An item of a tab bar: title, images (plain, or finished selected/unselected
// images shown as they are), title offset, tag and badge.

#include <functional>
#include <memory>
#include <string>

#include "uikit/Geometry.h"
#include "uikit/Image.h"

namespace uikit {

class TabBarItem {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, std::shared_ptr<Image> image, int tag)
        : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}
    virtual ~TabBarItem() = default;
    virtual std::string className() const { return "UITabBarItem"; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; changed(); }
    std::shared_ptr<Image> image() const { return image_; }
    void setImage(const std::shared_ptr<Image>& i) { image_ = i; changed(); }
    void setFinishedSelectedImage(const std::shared_ptr<Image>& selected, const std::shared_ptr<Image>& unselected) {
        finishedSelected_ = selected;
        finishedUnselected_ = unselected;
        changed();
    }
    std::shared_ptr<Image> finishedSelectedImage() const { return finishedSelected_; }
    std::shared_ptr<Image> finishedUnselectedImage() const { return finishedUnselected_; }
    // The image shown in the given selection state.
    std::shared_ptr<Image> shownImage(bool selected) const;
    Point titlePositionAdjustment() const { return titleOffset_; }
    void setTitlePositionAdjustment(Point offset) { titleOffset_ = offset; changed(); }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    const std::string& badgeValue() const { return badge_; }
    void setBadgeValue(const std::string& b) { badge_ = b; changed(); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; changed(); }

    // The tab bar showing the item listens here (internal).
    void setOnChange(std::function<void()> fn) { onChange_ = std::move(fn); }

private:
    void changed() {
        if (onChange_) onChange_();
    }
    std::string title_;
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> finishedSelected_, finishedUnselected_;
    Point titleOffset_;
    int tag_ = 0;
    std::string badge_;
    bool enabled_ = true;
    std::function<void()> onChange_;
};

}  // namespace uikit
