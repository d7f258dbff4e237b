/*
 * Each setter stores its value and then calls changed(), which runs the listener given to
 * setOnChange when one is set, so the bar showing this item can update; the animated flags are
 * ignored.
 */
#include "uikit/NavigationItem.h"

namespace uikit {

void NavigationItem::setTitle(const std::string& t) {
    title_ = t;
    changed();
}
void NavigationItem::setTitleView(const std::shared_ptr<View>& v) {
    titleView_ = v;
    changed();
}
void NavigationItem::setLeftBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool) {
    left_ = item;
    changed();
}
void NavigationItem::setRightBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool) {
    right_ = item;
    changed();
}
void NavigationItem::setBackBarButtonItem(const std::shared_ptr<BarButtonItem>& item) {
    back_ = item;
    changed();
}
void NavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

}  // namespace uikit
