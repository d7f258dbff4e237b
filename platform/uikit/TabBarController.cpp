/*
 * Keeps a list of child controllers and shows the selected child's view inside a content view
 * above a 49-point tab bar. The tab bar is made lazily by tabBar() and reports taps to
 * userSelectedIndex, which consults the delegate. setViewControllers and show swap the child views
 * and wrap the swap in appearance transitions only while this controller is on screen. Before the
 * view is loaded they update only the index and the bar's selection; loadView later adds the
 * selected view. updateBottomBarVisibility resizes the content view whenever the bar is hidden or
 * shown.
 */
#include "uikit/TabBarController.h"

#include "uikit/NavigationController.h"
#include "uikit/TabBarItem.h"

namespace uikit {

namespace {
// Differs from View only in the class name it reports.
class TransitionView : public View {
public:
    using View::View;
    std::string className() const override { return "UITransitionView"; }
};
}  // namespace

TabBarController::TabBarController() = default;

// Detaches only the children that still name this controller as their parent, leaving children
// that were moved to another parent alone.
TabBarController::~TabBarController() {
    for (auto& vc : vcs_)
        if (vc->parentRaw() == this) vc->setParent(nullptr);
}

// Made on first use. If the controllers are already set, their items and the current selection are
// copied in at that point.
std::shared_ptr<TabBar> TabBarController::tabBar() {
    if (!tabBar_) {
        tabBar_ = std::make_shared<TabBar>();
        std::weak_ptr<TabBarController> wself = selfAs<TabBarController>();
        tabBar_->setOnSelect([wself](size_t i) {
            if (auto s = wself.lock()) s->userSelectedIndex(i);
        });
        std::vector<std::shared_ptr<TabBarItem>> items;
        for (auto& vc : vcs_) items.push_back(vc->tabBarItem());
        tabBar_->setItems(items);
        if (selected_ < items.size()) tabBar_->setSelectedItem(items[selected_]);
    }
    return tabBar_;
}

// Calling view() first makes loadView run, so content_ exists before it is returned.
ViewPtr TabBarController::contentView() {
    view();
    return content_;
}

// Lays out the root view as the content view on top and the bar on the bottom 49 points. On a 320
// x 480 screen the content is {0, 0, 320, 431} and the bar is {0, 431, 320, 49}. A flexible top
// margin keeps the bar pinned to the bottom when the root view resizes.
void TabBarController::loadView() {
    auto v = std::make_shared<View>(fullScreenFrame(false));
    v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(v);
    double w = v->bounds().width(), h = v->bounds().height();
    content_ = std::make_shared<TransitionView>(Rect{0, 0, w, h - 49});
    content_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    v->addSubview(content_);
    auto bar = tabBar();
    bar->setFrame({0, h - 49, w, 49});
    bar->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    v->addSubview(bar);
    if (auto sel = selectedViewController()) {
        auto sv = sel->view();
        sv->setFrame(content_->bounds());
        sv->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        content_->addSubview(sv);
    }
    updateBottomBarVisibility();
}

std::vector<ViewControllerPtr> TabBarController::shownChildren() const {
    auto s = selectedViewController();
    if (!s) return {};
    return {s};
}

// Returns null when there are no controllers, since selected_ is 0 and not below the size.
ViewControllerPtr TabBarController::selectedViewController() const {
    return selected_ < vcs_.size() ? vcs_[selected_] : nullptr;
}

// The old selection is kept when that controller is in the new list; otherwise the first
// controller is selected. Old children are detached before the new ones are adopted, so a
// controller present in both lists ends up with this as its parent.
void TabBarController::setViewControllers(std::vector<ViewControllerPtr> vcs, bool) {
    auto oldSel = selectedViewController();
    bool shown = isAppeared();
    for (auto& vc : vcs_)
        if (vc->parentRaw() == this) vc->setParent(nullptr);
    vcs_ = std::move(vcs);
    for (auto& vc : vcs_) vc->setParent(this);
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& vc : vcs_) items.push_back(vc->tabBarItem());
    tabBar()->setItems(items);
    size_t idx = 0;
    for (size_t i = 0; i < vcs_.size(); ++i)
        if (vcs_[i] == oldSel) idx = i;
    selected_ = vcs_.empty() ? 0 : idx;
    auto newSel = selectedViewController();
    if (!items.empty()) tabBar_->setSelectedItem(items[selected_]);
    if (!isViewLoaded()) return;
    if (oldSel != newSel) {
        if (shown && oldSel) oldSel->beginAppearanceTransition(false, false);
        if (shown && newSel) newSel->beginAppearanceTransition(true, false);
        // Only removes the old view when it is still inside content_, so a view that was moved
        // elsewhere is left where it is.
        if (oldSel && oldSel->isViewLoaded() && oldSel->view()->superviewRaw() == content_.get())
            oldSel->view()->removeFromSuperview();
        if (newSel) {
            auto sv = newSel->view();
            sv->setFrame(content_->bounds());
            sv->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
            content_->addSubview(sv);
        }
        if (shown && oldSel) oldSel->endAppearanceTransition();
        if (shown && newSel) newSel->endAppearanceTransition();
    }
    updateBottomBarVisibility();
}

void TabBarController::setSelectedIndex(size_t index) {
    if (index >= vcs_.size()) return;
    show(index);
}

void TabBarController::setSelectedViewController(const ViewControllerPtr& vc) {
    for (size_t i = 0; i < vcs_.size(); ++i)
        if (vcs_[i] == vc) return show(i);
}

// Callers pass an index below vcs_.size(); newSel is dereferenced without a check.
void TabBarController::show(size_t index) {
    if (index == selected_) return;
    auto oldSel = selectedViewController();
    selected_ = index;
    auto newSel = selectedViewController();
    tabBar()->setSelectedItem(newSel->tabBarItem());
    if (!isViewLoaded()) return;
    bool shown = isAppeared();
    auto sv = newSel->view();  // the view loads before the appearance calls
    if (shown && oldSel) oldSel->beginAppearanceTransition(false, false);
    if (shown) newSel->beginAppearanceTransition(true, false);
    if (oldSel && oldSel->isViewLoaded() && oldSel->view()->superviewRaw() == content_.get())
        oldSel->view()->removeFromSuperview();
    sv->setFrame(content_->bounds());
    sv->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    content_->addSubview(sv);
    // The bar's visibility is settled before the end-appearance calls, so the new child's view
    // already has its final frame when they run.
    updateBottomBarVisibility();
    if (shown && oldSel) oldSel->endAppearanceTransition();
    if (shown) newSel->endAppearanceTransition();
}

// Taps ask the delegate first, and a refusal changes nothing. Tapping the selected tab pops a
// navigation controller to its root instead of switching. The delegate hears didSelect in both
// cases.
void TabBarController::userSelectedIndex(size_t index) {
    if (index >= vcs_.size()) return;
    auto vc = vcs_[index];
    if (auto d = delegate())
        if (!d->shouldSelectViewController(*this, vc)) return;
    if (index == selected_) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) nav->popToRootViewControllerAnimated(true);
    } else {
        show(index);
    }
    if (auto d = delegate()) d->didSelectViewController(*this, vc);
}

// Only pushed controllers, from stack index 1 up, can hide the bar; the root never does. When the
// state is unchanged the method returns early, so repeated calls do not touch the frames. With a
// 480-point root and the content at y 0, the content is 480 high while the bar is hidden and 431
// high while it shows.
void TabBarController::updateBottomBarVisibility() {
    if (!isViewLoaded() || !content_) return;
    bool hide = false;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
        auto& st = nav->viewControllers();
        for (size_t i = 1; i < st.size(); ++i)
            if (st[i]->hidesBottomBarWhenPushed()) hide = true;
    }
    if (hide == barHiddenForStack_) return;
    barHiddenForStack_ = hide;
    Rect b = view()->bounds();
    tabBar_->setHidden(hide);
    Rect f = content_->frame();
    content_->setFrame({f.x(), f.y(), f.width(), hide ? b.height() - f.y() : b.height() - 49 - f.y()});
}

}  // namespace uikit
