#pragma once
// An action sheet: a title and a column of buttons sliding up from the bottom
// in its own window above everything. Buttons are numbered in the order added;
// the cancel and destructive indices mark two of them. A tap on a button calls
// clickedButtonAtIndex, then the sheet dismisses itself with that index. The
// sheet's own subviews are the title label (when there is a title) then the
// buttons; showing it makes them afresh and leaves any view of the caller's
// own (a picker laid into the sheet) in place.
//
// The caller may shape the sheet once it is shown: bounds it sets stay (the
// sheet keeps its bottom edge on the screen's bottom, where it rose from), and
// a button or the title it moves (in willPresentActionSheet, say) stays where
// it was put; the sheet's layout pass arranges only the views it placed itself.
//
// A sheet whose buttons do not fit between the status bar and the screen's
// bottom stays within that room, as the phone's own does: the title and the
// buttons (the cancel button aside) lie in a list that scrolls from its top,
// and the cancel button stays under it, always in reach. A drag that starts on
// a button scrolls the list; a button scrolled wholly out of the list's
// visible part is hidden, so that only what shows can be found and touched.
// Such a sheet's subviews are the list then the cancel button. A sheet that
// fits is laid out as above, the list left out.

#include <memory>
#include <string>
#include <vector>

#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/View.h"

namespace uikit {

class ActionSheet;
class ScrollView;
class Window;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet&, int index) { (void)index; }
    virtual void actionSheetCancel(ActionSheet&) {}
    virtual void willPresentActionSheet(ActionSheet&) {}
    virtual void didPresentActionSheet(ActionSheet&) {}
    virtual void willDismissWithButtonIndex(ActionSheet&, int index) { (void)index; }
    virtual void didDismissWithButtonIndex(ActionSheet&, int index) { (void)index; }
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public View {
public:
    ActionSheet();
    // Buttons: the destructive one first, the others, the cancel one last (empty titles are left out).
    ActionSheet(std::string title, const std::shared_ptr<ActionSheetDelegate>& delegate,
                const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                const std::vector<std::string>& otherButtonTitles = {});
    ~ActionSheet() override;
    std::string className() const override { return "UIActionSheet"; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; }
    void setDelegate(const std::shared_ptr<ActionSheetDelegate>& d) { delegate_ = d; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    ActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(ActionSheetStyle s) { style_ = s; }

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int i) { cancelIndex_ = i; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(int i) { destructiveIndex_ = i; }
    int firstOtherButtonIndex() const;

    bool visible() const { return visible_; }
    bool isVisible() const { return visible_; }
    // Where it is shown from is recorded; the sheet always covers the screen's bottom.
    void showInView(const ViewPtr& view);
    void showFromTabBar(const ViewPtr& tabBar) { showInView(tabBar); }
    void showFromToolbar(const ViewPtr& toolbar) { showInView(toolbar); }
    std::shared_ptr<View> shownInView() const { return shownIn_.lock(); }
    virtual void dismissWithClickedButtonIndex(int index, bool animated);
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    void buttonTapped(int index);

    void layoutSubviews() override;

private:
    void build();
    double arrange(bool apply);
    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    ActionSheetStyle style_ = ActionSheetStyle::Automatic;
    std::vector<std::string> buttonTitles_;
    int cancelIndex_ = -1, destructiveIndex_ = -1;
    std::shared_ptr<Label> titleLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    // The scrolling list of the title and buttons when they do not fit; null otherwise.
    std::shared_ptr<ScrollView> list_;
    // Where the layout pass last put each of its views (title first, then the
    // buttons); a view found elsewhere was moved by the caller and is left there.
    std::vector<Rect> arranged_;
    // The overlay window holds the panel; the window list holds the window
    // while it is shown, so that nothing is left holding either once it is not.
    std::weak_ptr<Window> window_;
    std::weak_ptr<View> shownIn_;
    bool visible_ = false;
};

}  // namespace uikit
