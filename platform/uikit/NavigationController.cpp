/*
 * Keeps a stack of child controllers, whose top view fills the area under a 44-point bar. Every
 * push, pop and replacement goes through transition. transition syncs the bar's items, sends the
 * appearance begin calls and places the new view (off to one side when animated). It then builds a
 * finish step that removes stale views, ends appearance and detaches released children. An
 * animated finish waits in pending_ while touches are ignored. The next stack change runs it first
 * through finishPending, and a serial number makes an outdated completion do nothing.
 */
#include "uikit/NavigationController.h"

#include <algorithm>

#include "uikit/Application.h"
#include "uikit/Diagnostics.h"
#include "uikit/NavigationItem.h"
#include "uikit/TabBarController.h"

namespace uikit {

NavigationController::NavigationController() = default;

NavigationController::NavigationController(const ViewControllerPtr& root) {
    if (root) {
        // The root is adopted and stacked without a transition; loadView shows it.
        root->setParent(this);
        stack_.push_back(root);
    }
}

NavigationController::~NavigationController() {
    // Ends touch ignoring if the controller is destroyed mid-animation, so the application's begin
    // and end calls stay paired.
    ignoreTouches(false);
    for (auto& vc : stack_)
        if (vc->parentRaw() == this) vc->setParent(nullptr);
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!bar_) {
        // The bar comes from this controller's own factory, then NavigationBar::make, then the
        // base class if both give null.
        bar_ = barFactory_ ? barFactory_() : NavigationBar::make();
        if (!bar_) bar_ = std::make_shared<NavigationBar>();
        std::weak_ptr<NavigationController> wself = selfAs<NavigationController>();
        // Captured weakly because this controller owns the bar holding the callback.
        bar_->setOnBack([wself] {
            if (auto s = wself.lock()) s->popViewControllerAnimated(true);
        });
        syncBar();
    }
    return bar_;
}

void NavigationController::syncBar() {
    if (!bar_) return;
    std::vector<std::shared_ptr<NavigationItem>> items;
    // One item per stacked controller, from bottom to top, so the bar's back item belongs to the
    // controller under the top.
    for (auto& vc : stack_) items.push_back(vc->navigationItem());
    bar_->setItems(items);
}

Rect NavigationController::contentFrame() {
    Rect b = view()->bounds();
    // For a 320×480 view, a shown bar gives (0,44,320,436) and a hidden bar gives the full bounds.
    if (barHidden_) return {0, 0, b.width(), b.height()};
    return {0, 44, b.width(), b.height() - 44};
}

void NavigationController::loadView() {
    auto v = std::make_shared<View>(fullScreenFrame(false));
    v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(v);
    auto bar = navigationBar();
    bar->setFrame({0, 0, v->bounds().width(), 44});
    bar->setAutoresizingMask(Autoresizing::FlexibleWidth);
    bar->setHidden(barHidden_);
    v->addSubview(bar);
    if (auto top = topViewController()) {
        top->view();  // loading may push (a root that pushes from viewDidLoad)
        // The top is read again because loading may have changed it.
        auto tv = topViewController()->view();
        tv->setFrame(contentFrame());
        tv->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        // Inserted at index 0, below the bar.
        if (tv->superviewRaw() != v.get()) v->insertSubview(tv, 0);
    }
}

std::vector<ViewControllerPtr> NavigationController::shownChildren() const {
    if (stack_.empty()) return {};
    return {stack_.back()};
}

ViewControllerPtr NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    // A controller presented by the top (other than this controller's own presented one) comes
    // first, then this controller's presentation, then the top.
    if (auto p = top->presentedViewController(); p && p != presentedViewController()) return p;
    if (auto p = presentedViewController()) return p;
    return top;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    // The animated flag is ignored. Before the view loads only the flag is stored, and loadView
    // applies it.
    if (!isViewLoaded()) return;
    navigationBar()->setHidden(hidden);
    if (auto top = topViewController()) top->view()->setFrame(contentFrame());
}

void NavigationController::adopt(const ViewControllerPtr& vc) { vc->setParent(this); }

void NavigationController::pushViewController(const ViewControllerPtr& vc, bool animated) {
    if (!vc) return;
    // A controller already in the stack is logged and not pushed.
    if (std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) {
        logWarning("Pushing the same view controller instance more than once is not supported (" + vc->className() +
                   ")");
        return;
    }
    // A still-running animation finishes at once, so two transitions never overlap.
    finishPending();
    auto from = topViewController();
    adopt(vc);
    stack_.push_back(vc);
    transition(from, vc, animated, true, {});
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool animated) {
    // The root cannot be popped: with fewer than two controllers this returns null.
    if (stack_.size() < 2) return nullptr;
    finishPending();
    auto popped = stack_.back();
    stack_.pop_back();
    transition(popped, stack_.back(), animated, false, {popped});
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& vc, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), vc);
    // Nothing is popped when vc is absent or already on top.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    finishPending();
    std::vector<ViewControllerPtr> popped(it + 1, stack_.end());
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    transition(from, vc, animated, false, popped);
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> vcs, bool animated) {
    finishPending();
    auto from = topViewController();
    std::vector<ViewControllerPtr> released;
    for (auto& old : stack_)
        if (std::find(vcs.begin(), vcs.end(), old) == vcs.end()) released.push_back(old);
    stack_ = std::move(vcs);
    for (auto& vc : stack_) adopt(vc);
    auto to = topViewController();
    // With the same top there is no transition and no appearance calls, so released children are
    // detached at once.
    if (from == to) {
        syncBar();
        for (auto& r : released) r->setParent(nullptr);
        return;
    }
    transition(from, to, animated, true, released);
}

void NavigationController::ignoreTouches(bool ignore) {
    // Tracks its own state so each begin is matched by exactly one end.
    if (ignore == ignoringTouches_) return;
    ignoringTouches_ = ignore;
    auto& app = Application::sharedApplication();
    if (ignore)
        app.beginIgnoringInteractionEvents();
    else
        app.endIgnoringInteractionEvents();
}

void NavigationController::finishPending() {
    // Moved out and cleared before running, so a finish that starts another transition cannot run
    // itself again.
    if (auto p = std::move(pending_)) {
        pending_ = nullptr;
        p();
    }
}

void NavigationController::transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated,
                                      bool push, std::vector<ViewControllerPtr> released) {
    // The bar follows the stack even before the view loads.
    syncBar();
    auto self = selfAs<NavigationController>();
    // With no loaded view there is nothing to show, so released children are detached at once and
    // no appearance calls are sent.
    if (!isViewLoaded()) {
        for (auto& r : released)
            if (r->parentRaw() == this) r->setParent(nullptr);
        return;
    }
    bool shown = isAppeared();
    // Animates only when this controller has appeared; otherwise the change is immediate.
    animated = animated && shown;
    // Loading the view can change the stack (a root that pushes from viewDidLoad).
    if (to) to->view();  // the view loads before the appearance calls
    if (auto d = delegate()) d->willShowViewController(*this, to, animated);
    if (shown && from) from->beginAppearanceTransition(false, animated);
    if (shown && to) to->beginAppearanceTransition(true, animated);
    ViewPtr v = view();
    // The tab bar goes or comes first, so that the room the screens animate to is the final one.
    if (auto tbc = tabBarController()) tbc->updateBottomBarVisibility();
    Rect content = contentFrame();
    if (to) {
        auto tv = to->view();
        tv->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        // When animated, the new view starts one width to the right on a push and to the left on a
        // pop. For width 320, a push starts it at x 320 and slides it to 0 while the old view
        // moves to -320.
        tv->setFrame(animated ? content.offsetBy(push ? content.width() : -content.width(), 0) : content);
        if (tv->superviewRaw() != v.get()) v->insertSubview(tv, 0);
        // The bar stays above the inserted view.
        if (bar_ && bar_->superviewRaw() == v.get()) v->bringSubviewToFront(bar_);
    }
    // A later transition bumps the serial, so this one's finish and completion return early.
    int serial = ++serial_;
    std::weak_ptr<NavigationController> wself = self;
    auto finish = [wself, from, to, animated, released, serial]() {
        auto s = wself.lock();
        if (!s || s->serial_ != serial) return;
        s->pending_ = nullptr;
        s->ignoreTouches(false);
        if (from && from != to && from->isViewLoaded() && from->view()->superviewRaw() == s->view().get())
            from->view()->removeFromSuperview();
        // Only the top controller's view stays: a push made while another
        // controller's view was loading (a root that pushes from viewDidLoad)
        // must not leave that view lying over or under the new top.
        auto top = s->topViewController();
        for (auto& vc : s->stack_)
            if (vc != top && vc->isViewLoaded() && vc->view()->superviewRaw() == s->view().get())
                vc->view()->removeFromSuperview();
        if (from && from != to) from->endAppearanceTransition();
        if (to) to->endAppearanceTransition();
        for (auto& r : released)
            if (r->parentRaw() == s.get()) r->setParent(nullptr);
        if (auto d = s->delegate()) d->didShowViewController(*s, to, animated);
    };
    if (!animated) {
        finish();
        return;
    }
    // Runs when the animation completes or when the next stack change calls finishPending.
    pending_ = finish;
    ignoreTouches(true);
    auto tv = to ? to->view() : nullptr;
    auto fv = from && from != to ? from->view() : nullptr;
    View::animate(kNavigationTransitionDuration, [&] {
        if (tv) tv->setFrame(content);
        if (fv) fv->setFrame(content.offsetBy(push ? -content.width() : content.width(), 0));
    }, [wself, serial](bool) {
        auto s = wself.lock();
        if (s && s->serial_ == serial) s->finishPending();
    });
}



// With no tab bar item of its own, the controller shows its root controller's item, if that one
// has one.
std::shared_ptr<TabBarItem> NavigationController::tabBarItem() {
    if (!hasTabBarItem() && !viewControllers().empty() && viewControllers().front()->hasTabBarItem())
        return viewControllers().front()->tabBarItem();
    return ViewController::tabBarItem();
}

}  // namespace uikit
