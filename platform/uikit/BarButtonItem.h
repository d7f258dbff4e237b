#pragma once
// An item of a navigation bar: a custom view, or a title/image/system item
// that the bar shows as a button; its action is bound to a weak target.

#include <functional>
#include <memory>
#include <string>

#include "uikit/Image.h"

namespace uikit {

class View;

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem { Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action,
                                 Organize, Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind,
                                 FastForward };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem& sender)>;
    BarButtonItem() = default;
    virtual ~BarButtonItem() = default;
    virtual std::string className() const { return "UIBarButtonItem"; }

    static std::shared_ptr<BarButtonItem> withCustomView(const std::shared_ptr<View>& view);
    static std::shared_ptr<BarButtonItem> withTitle(const std::string& title, BarButtonItemStyle style,
                                                    std::weak_ptr<void> target = {}, Action action = {});
    static std::shared_ptr<BarButtonItem> withImage(const std::shared_ptr<Image>& image, BarButtonItemStyle style,
                                                    std::weak_ptr<void> target = {}, Action action = {});
    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, std::weak_ptr<void> target = {},
                                                         Action action = {});

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; }
    std::shared_ptr<Image> image() const { return image_; }
    void setImage(const std::shared_ptr<Image>& i) { image_ = i; }
    std::shared_ptr<View> customView() const { return customView_; }
    void setCustomView(const std::shared_ptr<View>& v) { customView_ = v; }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle s) { style_ = s; }
    bool isSystemItem() const { return isSystem_; }
    BarButtonSystemItem systemItem() const { return systemItem_; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }
    double width() const { return width_; }
    void setWidth(double w) { width_ = w; }

    // Target is weak; the action runs only while it lives (always when no target was given).
    void setTarget(std::weak_ptr<void> target, Action action);
    void setAction(Action action) { action_ = std::move(action); hasTarget_ = false; }
    bool hasAction() const { return static_cast<bool>(action_); }
    // What a tap on the item does.
    void sendAction();
    // The title shown for a system item ("Done", "Cancel", "Edit", ...), else title().
    std::string displayTitle() const;

private:
    std::string title_;
    std::shared_ptr<Image> image_;
    std::shared_ptr<View> customView_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    bool isSystem_ = false;
    BarButtonSystemItem systemItem_ = BarButtonSystemItem::Done;
    int tag_ = 0;
    bool enabled_ = true;
    double width_ = 0;
    std::weak_ptr<void> target_;
    bool hasTarget_ = false;
    Action action_;
};

}  // namespace uikit
