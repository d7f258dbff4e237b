/*
 * Builds bar items through factories that fill in one kind of content and bind an action, then
 * runs that action on a tap and picks the title a system item shows. The factories create items
 * with make_shared, which sendAction relies on.
 */
#include "uikit/BarButtonItem.h"

#include "uikit/View.h"

namespace uikit {

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(const std::shared_ptr<View>& view) {
    auto b = std::make_shared<BarButtonItem>();
    b->customView_ = view;
    return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const std::string& title, BarButtonItemStyle style,
                                                        std::weak_ptr<void> target, Action action) {
    auto b = std::make_shared<BarButtonItem>();
    b->title_ = title;
    b->style_ = style;
    b->setTarget(std::move(target), std::move(action));
    return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(const std::shared_ptr<Image>& image, BarButtonItemStyle style,
                                                        std::weak_ptr<void> target, Action action) {
    auto b = std::make_shared<BarButtonItem>();
    b->image_ = image;
    b->style_ = style;
    b->setTarget(std::move(target), std::move(action));
    return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem item, std::weak_ptr<void> target,
                                                             Action action) {
    auto b = std::make_shared<BarButtonItem>();
    b->isSystem_ = true;
    b->systemItem_ = item;
    b->setTarget(std::move(target), std::move(action));
    return b;
}

void BarButtonItem::setTarget(std::weak_ptr<void> target, Action action) {
    // An empty weak pointer (never set) means "no target": the action always runs.
    std::weak_ptr<void> empty;
    // Both comparisons are false only when the target shares ownership with an empty pointer, that
    // is, none was given; a target that has since expired still counts, so its action will not
    // run.
    hasTarget_ = target.owner_before(empty) || empty.owner_before(target);
    target_ = std::move(target);
    action_ = std::move(action);
}

void BarButtonItem::sendAction() {
    if (!enabled_ || !action_) return;
    // Keeps the item alive while the action runs, since the action may drop its last other owner;
    // this needs the item to be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (hasTarget_) {
        // The locked pointer also keeps the target alive for the duration of the call.
        auto t = target_.lock();
        if (!t) return;
        action_(*this);
    } else {
        action_(*this);
    }
}

std::string BarButtonItem::displayTitle() const {
    if (!isSystem_) return title_;
    switch (systemItem_) {
        case BarButtonSystemItem::Done: return "Done";
        case BarButtonSystemItem::Cancel: return "Cancel";
        case BarButtonSystemItem::Edit: return "Edit";
        case BarButtonSystemItem::Save: return "Save";
        case BarButtonSystemItem::Add: return "+";
        // Other system items, such as FlexibleSpace or Camera, show title_, which is empty unless
        // set.
        default: return title_;
    }
}

}  // namespace uikit
