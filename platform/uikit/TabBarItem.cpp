/*
 * Chooses the finished image for the given state when one is set, otherwise the plain image.
 */
#include "uikit/TabBarItem.h"

namespace uikit {

std::shared_ptr<Image> TabBarItem::shownImage(bool selected) const {
    if (selected && finishedSelected_) return finishedSelected_;
    if (!selected && finishedUnselected_) return finishedUnselected_;
    return image_;
}

}  // namespace uikit
