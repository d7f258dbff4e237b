/*
 * Holds a standard and a highlighted custom image for a tab bar item as shared pointers; nothing
 * here draws them or switches between them.
 */
#pragma once
// A tab bar item that holds a standard and a highlighted image.

#include "uikit/TabBarItem.h"

class KRMUITabBarItem : public uikit::TabBarItem {
public:
    using uikit::TabBarItem::TabBarItem;

    std::shared_ptr<uikit::Image> customHighlightedImage() const { return customHighlightedImage_; }
    void setCustomHighlightedImage(std::shared_ptr<uikit::Image> i) { customHighlightedImage_ = std::move(i); }
    std::shared_ptr<uikit::Image> customStdImage() const { return customStdImage_; }
    void setCustomStdImage(std::shared_ptr<uikit::Image> i) { customStdImage_ = std::move(i); }

private:
    // Both stay empty until set.
    std::shared_ptr<uikit::Image> customHighlightedImage_;
    std::shared_ptr<uikit::Image> customStdImage_;
};
