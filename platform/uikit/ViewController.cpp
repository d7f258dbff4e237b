/*
 * Implements the view controller's lazy view, the appearance state machine that forwards will/did
 * calls to shown children, and modal presentation and dismissal. Presentation links live on the
 * root of a container chain, and presented controllers link on through their own presented_ into a
 * chain. Each presentation or dismissal bumps the host's transitionSerial_, and its finish step
 * runs only if the serial still matches, so a newer transition voids the pending finish of an
 * older animated one. An animated transition sends the begin calls at once and the end calls from
 * the animation's completion; an unanimated one does both immediately.
 */
#include "uikit/ViewController.h"

#include <algorithm>

#include "uikit/Application.h"
#include "uikit/Diagnostics.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"
#include "uikit/TabBarController.h"
#include "uikit/TabBarItem.h"
#include "uikit/Window.h"

namespace uikit {

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() {
    // A superview can keep the view alive after the controller goes; its controller link is
    // cleared here.
    if (view_) view_->setViewController(nullptr);
}

// The superview comes first; only a view outside any tree passes the chain to the container
// parent.
std::shared_ptr<Responder> ViewController::nextResponder() const {
    if (view_) {
        if (auto s = view_->superview()) return s;
    }
    if (parent_) return parent_->shared_from_this();
    return nullptr;
}

Rect ViewController::fullScreenFrame(bool wantsFullScreen) {
    return wantsFullScreen ? Screen::mainScreen().bounds() : Screen::mainScreen().applicationFrame();
}

ViewPtr ViewController::view() {
    if (!view_) {
        // An overriding loadView may leave view_ unset, so a plain application-frame view fills
        // in. view_ is set before viewDidLoad, so calling view() from viewDidLoad does not load
        // again.
        loadView();
        if (!view_) view_ = std::make_shared<View>(fullScreenFrame(false));
        view_->setViewController(selfAs<ViewController>());
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(const ViewPtr& view) {
    // Swaps the back-links only; viewDidLoad is not called for a view set this way.
    if (view_) view_->setViewController(nullptr);
    view_ = view;
    if (view_) view_->setViewController(selfAs<ViewController>());
}

void ViewController::loadView() {
    auto v = std::make_shared<View>(fullScreenFrame(false));
    v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    view_ = v;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Holds this controller alive through callbacks that might drop its last owner.
    auto keep = shared_from_this();
    if (appearing) {
        // A second begin in the same direction is ignored and children are not told again; a begin
        // in the opposite direction mid-transition is allowed, e.g. Appearing to Disappearing.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (auto& c : shownChildren()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    auto keep = shared_from_this();
    // Finishes whichever transition is pending, using the animated flag stored at begin; with none
    // pending, neither this controller nor its children get a call.
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (auto& c : shownChildren()) c->endAppearanceTransition();
}

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    // navigationItem() creates the item if needed, but a tab bar item gets the title only if one
    // exists; tabBarItem() copies title_ when it creates one later.
    navigationItem()->setTitle(title);
    if (tabBarItem_) tabBarItem_->setTitle(title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        navigationItem_->setTitle(title_);
    }
    return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = std::make_shared<TabBarItem>();
        tabBarItem_->setTitle(title_);
    }
    return tabBarItem_;
}

void ViewController::setTabBarItem(const std::shared_ptr<TabBarItem>& item) { tabBarItem_ = item; }

std::shared_ptr<ViewController> ViewController::parentViewController() const {
    // The container parent wins; only a root controller reports the controller that presented it.
    if (parent_) return std::static_pointer_cast<ViewController>(parent_->shared_from_this());
    return presenting_.lock();
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Walks raw parent pointers upward to the nearest navigation container; the controller itself
    // is not checked.
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto n = dynamic_cast<NavigationController*>(p)) return n->selfAs<NavigationController>();
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto t = dynamic_cast<TabBarController*>(p)) return t->selfAs<TabBarController>();
    return nullptr;
}

ViewController* ViewController::root() {
    ViewController* r = this;
    while (r->parent_) r = r->parent_;
    return r;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    // Presentation links are kept on the root, so a child inside a container answers for its root.
    const ViewController* r = this;
    while (r->parent_) r = r->parent_;
    return r->presented_;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    const ViewController* r = this;
    while (r->parent_) r = r->parent_;
    return r->presenting_.lock();
}

namespace {
// A full-screen presentation takes the covered view's place among the window's
// subviews: views the window holds above it that belong to no controller
// (badges, overlays) stay above; other controllers' views stay below.
void addPresentedView(const std::shared_ptr<Window>& window, const ViewPtr& hostView, const ViewPtr& v) {
    // Example: subviews [A, C, badge], host A, C owned by a controller: the scan skips C, stops at
    // badge and inserts at 2, giving [A, C, new, badge]. A host view that is not a direct window
    // subview means the new view goes on top.
    const auto& subs = window->subviews();
    auto it = std::find(subs.begin(), subs.end(), hostView);
    if (it == subs.end()) {
        window->addSubview(v);
        return;
    }
    ++it;
    while (it != subs.end() && (*it)->viewController()) ++it;
    window->insertSubview(v, static_cast<size_t>(it - subs.begin()));
}
}  // namespace

void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                           std::function<void()> completion) {
    if (!vc) return;
    auto host = root()->selfAs<ViewController>();
    // Refused while the root already presents; a chain is built by presenting from the presented
    // controller, whose root differs.
    if (host->presented_) {
        logWarning("Warning: Attempt to present " + vc->className() + " on " + host->className() +
                   " while a presentation is in progress!");
        return;
    }
    // A controller already in a container or already presented cannot be presented again.
    if (vc->parent_ || vc->presenting_.lock()) {
        logWarning("Application tried to present " + vc->className() + " which is already shown.");
        return;
    }
    // The host's view is not loaded just for this; an unloaded view cannot be in a window.
    auto hostView = host->isViewLoaded() ? host->view() : nullptr;
    auto window = hostView ? hostView->window() : nullptr;
    if (!window) {
        logWarning("Warning: Attempt to present " + vc->className() + " on " + host->className() +
                   " whose view is not in the window hierarchy!");
        return;
    }
    host->presented_ = vc;
    vc->presenting_ = host;
    vc->beingPresented_ = true;
    int serial = ++host->transitionSerial_;
    // Appearance calls are sent only if the host has appeared; otherwise the view is added with no
    // callbacks, and the later end calls do nothing.
    bool shown = host->isAppeared();

    // Loads the presented view (loadView, viewDidLoad) before any viewWillAppear.
    ViewPtr v = vc->view();
    Rect target = fullScreenFrame(vc->wantsFullScreenLayout());
    if (shown) host->beginAppearanceTransition(false, animated);
    if (shown) vc->beginAppearanceTransition(true, animated);
    v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // A controller that does not allow portrait is shown turned a quarter into
    // the landscape orientation it allows: its bounds are the screen on its side.
    if (!vc->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait)) {
        // LandscapeRight is tried first when both landscapes are allowed; a controller allowing
        // neither keeps its transform.
        if (vc->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight))
            v->setTransform(Transform{0, 1, -1, 0, 0, 0});
        else if (vc->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft))
            v->setTransform(Transform{0, -1, 1, 0, 0, 0});
    }
    if (animated) {
        // Starts one screen height below the target and slides up over kModalTransitionDuration.
        v->setFrame(target.offsetBy(0, Screen::mainScreen().bounds().height()));
        addPresentedView(window, hostView, v);
        std::weak_ptr<ViewController> wself = selfAs<ViewController>();
        // Capturing by reference holds because animate runs the changes at once. The completion's
        // finished flag is ignored; the serial check decides, and a destroyed presenter means the
        // finish never runs.
        View::animate(kModalTransitionDuration, [&] { v->setFrame(target); },
                      [wself, host, vc, completion, serial](bool) {
                          if (auto self = wself.lock()) self->finishPresentation(host, vc, completion, serial);
                      });
    } else {
        v->setFrame(target);
        addPresentedView(window, hostView, v);
        finishPresentation(host, vc, std::move(completion), serial);
    }
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& host,
                                        const std::shared_ptr<ViewController>& vc, std::function<void()> completion,
                                        int serial) {
    // A stale finish, after a dismissal or a newer transition bumped the serial, is dropped.
    if (host->transitionSerial_ != serial || host->presented_ != vc) return;
    vc->beingPresented_ = false;
    // The covered screen leaves the window, as a full-screen presentation does.
    if (host->isViewLoaded()) {
        // The covered view's superview and index are remembered so dismissal can put it back.
        auto hv = host->view();
        if (auto sup = hv->superview()) {
            auto& subs = sup->subviews();
            host->hostViewSuperview_ = sup;
            host->hostViewIndex_ = static_cast<size_t>(std::find(subs.begin(), subs.end(), hv) - subs.begin());
            hv->removeFromSuperview();
        }
    }
    // Presented first, then host: B.viewDidAppear before A.viewDidDisappear.
    vc->endAppearanceTransition();
    host->endAppearanceTransition();
    if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    auto r = root()->selfAs<ViewController>();
    std::shared_ptr<ViewController> host;
    // Called on the presenter, the host is its root; called on the presented controller, the host
    // is its presenter. Example: A presents B, B presents C; from A the chain is [B, C], from B it
    // is [C].
    if (r->presented_)
        host = r;
    else if (auto p = r->presenting_.lock())
        host = p;
    if (!host || !host->presented_) return;
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto c = host->presented_; c; c = c->presented_) chain.push_back(c);
    auto top = chain.back();
    int serial = ++host->transitionSerial_;
    for (auto& c : chain) c->beingDismissed_ = true;

    // Put the host's view back under the presented views.
    auto sup = host->hostViewSuperview_.lock();
    auto firstView = chain.front()->isViewLoaded() ? chain.front()->view() : nullptr;
    // With no remembered superview, the first presented view's superview is used.
    if (!sup && firstView) sup = firstView->superview();
    if (sup && host->isViewLoaded() && !host->view()->superview()) {
        size_t idx = host->hostViewIndex_;
        if (firstView && firstView->superview() == sup) {
            auto& subs = sup->subviews();
            // The index is clamped to the first presented view's position so the host view goes
            // under every presented view.
            idx = std::min(idx, static_cast<size_t>(std::find(subs.begin(), subs.end(), firstView) - subs.begin()));
        }
        sup->insertSubview(host->view(), idx);
    }
    // Counts Appearing too, so dismissing during an animated presentation still sends the
    // disappear calls. Only the top and the host get appearance calls; middle members of the chain
    // get none.
    bool shown = top->isAppeared() || top->appearance_ == Appearance::Appearing;
    if (shown) top->beginAppearanceTransition(false, animated);
    if (shown) host->beginAppearanceTransition(true, animated);
    // Slides the top view down one screen height; an unloaded top view finishes at once.
    if (animated && top->isViewLoaded()) {
        auto v = top->view();
        Rect f = v->frame();
        std::weak_ptr<ViewController> whost = host;
        View::animate(kModalTransitionDuration,
                      [&] { v->setFrame(f.offsetBy(0, Screen::mainScreen().bounds().height())); },
                      [whost, chain, completion, serial](bool) {
                          if (auto h = whost.lock()) h->finishDismissal(h, chain, completion, serial);
                      });
    } else {
        finishDismissal(host, chain, std::move(completion), serial);
    }
}

void ViewController::finishDismissal(const std::shared_ptr<ViewController>& host,
                                     const std::vector<std::shared_ptr<ViewController>>& chain,
                                     std::function<void()> completion, int serial) {
    // Only the serial is checked here; chain ownership is kept by the captured copy until this
    // runs.
    if (host->transitionSerial_ != serial) return;
    // Views are removed from the top of the chain down.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto& c = *it;
        if (c->isViewLoaded()) c->view()->removeFromSuperview();
    }
    chain.back()->endAppearanceTransition();
    host->endAppearanceTransition();
    // Clearing the links, then host->presented_, drops the host's hold on the whole chain.
    for (auto& c : chain) {
        c->beingDismissed_ = false;
        c->presenting_.reset();
        c->presented_.reset();
    }
    host->presented_.reset();
    host->hostViewSuperview_.reset();
    if (completion) completion();
}

}  // namespace uikit
