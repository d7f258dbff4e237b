/*
 * Puts five image buttons over the bottom of the tab bar controller's view. The buttons are built
 * in viewDidLoad and released in viewDidUnload. A tap goes through buttonClicked to selectTab,
 * which marks exactly the tapped button selected, tells the delegate and sets the selected index.
 * Hiding works on the buttons, the system TabBar subview, or both. selectTabOf chooses between
 * this path and the plain system selection.
 */
#include "ui/RimCustomTabBar.h"

#include "ui/AlertInputRules.h"
#include "uikit/TabBar.h"

namespace {
struct TabButton {
    double x;
    const char* image;
};
// Each tab is 64 points wide, so five tabs span the 320-point screen. Each name gives name.png for
// the normal look and name_Sel.png for the selected look.
constexpr TabButton kTabs[5] = {
    {0, "Bottom_First"}, {64, "Bottom_MV"}, {128, "Bottom_QList"}, {192, "Bottom_MVList"}, {256, "Bottom_More"},
};
}  // namespace

void RimCustomTabBar::viewDidAppear(bool animated) { uikit::TabBarController::viewDidAppear(animated); }

void RimCustomTabBar::viewDidLoad() {
    uikit::TabBarController::viewDidLoad();
    // Matches the first button, which addCustomElements marks as selected.
    currentIndex_ = 0;
    addCustomElements();
}

void RimCustomTabBar::viewDidUnload() {
    uikit::TabBarController::viewDidUnload();
    // Releases the buttons so the null checks below skip them until the view loads again.
    for (auto& b : buttons_) b.reset();
}

void RimCustomTabBar::addCustomElements() {
    // The action holds only a weak pointer, so a button kept by the view does not keep its
    // controller alive.
    std::weak_ptr<RimCustomTabBar> weak = selfAs<RimCustomTabBar>();
    for (int i = 0; i < 5; ++i) {
        auto b = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
        const std::string name = kTabs[i].image;
        auto normal = uikit::Image::named(name + ".png");
        auto selected = uikit::Image::named(name + "_Sel.png");
        // The button sits at y 422 with a height of 58, so its bottom edge is at 480, the foot of
        // the full-screen view.
        b->setFrame({kTabs[i].x, 422, 64, 58});
        b->setBackgroundImage(normal, uikit::ControlState::Normal);
        // The pressed look and the selected look share one image.
        b->setBackgroundImage(selected, uikit::ControlState::Highlighted);
        b->setBackgroundImage(selected, uikit::ControlState::Selected);
        // The tag is the tab index that buttonClicked reads back.
        b->setTag(i);
        b->setAdjustsImageWhenHighlighted(false);
        b->setSelected(i == 0);
        b->addAction(
            [weak](uikit::Control& sender) {
                // The cast holds because this action is added only to this button.
                if (auto self = weak.lock()) self->buttonClicked(static_cast<uikit::Button&>(sender));
            },
            uikit::ControlEvent::TouchUpInside);
        view()->addSubview(b);
        buttons_[i] = b;
    }
}

void RimCustomTabBar::buttonClicked(uikit::Button& button) { selectTab(button.tag()); }

void RimCustomTabBar::selectTab(int index) {
    // Any index outside 0 to 4 is ignored, with nothing changed.
    if (index < 0 || index > 4) return;
    // Sets selected on every existing button, true only for the one whose tag matches, so exactly
    // one is selected.
    for (auto& b : buttons_)
        if (b) b->setSelected(b->tag() == index);
    const auto& controllers = viewControllers();
    // The answer is not used: the delegate only hears of the tap (a reselect reloads in place).
    if (auto d = delegate())
        if (index < static_cast<int>(controllers.size())) d->shouldSelectViewController(*this, controllers[index]);
    setSelectedIndex(index);
    currentIndex_ = index;
}

void RimCustomTabBar::selectTabOf(const std::shared_ptr<uikit::TabBarController>& tabs, int index) {
    if (!tabs || index < 0) return;
    auto custom = std::dynamic_pointer_cast<RimCustomTabBar>(tabs);
    // Takes the button path only for the custom bar on a system below 5.0; any other controller is
    // selected directly.
    if (custom && alert_input::systemBelow5())
        custom->selectTab(index);
    else
        tabs->setSelectedIndex(static_cast<size_t>(index));
}

void RimCustomTabBar::hideNewTabBar() {
    for (auto& b : buttons_)
        if (b) b->setHidden(true);
}

void RimCustomTabBar::showNewTabBar() {
    for (auto& b : buttons_)
        if (b) b->setHidden(false);
}

// Reads only the first button, and reports false before the buttons exist.
bool RimCustomTabBar::isHidden() const { return buttons_[0] ? buttons_[0]->isHidden() : false; }

// Hides only the system TabBar subview, not the buttons.
void RimCustomTabBar::hideTabBar() {
    for (auto& v : view()->subviews())
        if (std::dynamic_pointer_cast<uikit::TabBar>(v)) {
            v->setHidden(true);
            break;
        }
}

// Hides or shows both the buttons and the system TabBar.
void RimCustomTabBar::setHidden(bool hidden) {
    for (auto& b : buttons_)
        if (b) b->setHidden(hidden);
    for (auto& v : view()->subviews())
        if (std::dynamic_pointer_cast<uikit::TabBar>(v)) {
            v->setHidden(hidden);
            break;
        }
}
