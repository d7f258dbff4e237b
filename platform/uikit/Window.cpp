/*
 * Keeps one process-wide registry of the windows being shown and of the key window. Showing a
 * window puts a strong reference in the registry, which keeps the window alive; hiding it takes
 * the reference out and, if the window was key, hands key status to the topmost remaining window.
 * When a window becomes shown or hidden, or its root controller changes while shown, the root
 * controller receives appearance calls. visibleWindows() orders the shown windows by level.
 */
#include "uikit/Window.h"

#include <algorithm>

#include "uikit/Screen.h"
#include "uikit/ViewController.h"

namespace uikit {

namespace {
struct Registry {
    // These strong references are what keep a shown window alive. The key window is held weakly
    // and so never keeps one alive.
    std::vector<std::shared_ptr<Window>> shown;  // in the order they were shown
    std::weak_ptr<Window> key;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

Window::Window() : Window(Screen::mainScreen().bounds()) {}

// Starts hidden through View::setHidden, so the window is not registered until it is shown.
Window::Window(const Rect& frame) : View(frame) { View::setHidden(true); }

Window::~Window() = default;

void Window::setWindowLevel(double level) { level_ = level; }

bool Window::isVisible() const {
    // A window counts as visible only if it is both unhidden and registered.
    if (hidden()) return false;
    auto& shown = registry().shown;
    return std::any_of(shown.begin(), shown.end(), [this](const auto& w) { return w.get() == this; });
}

void Window::show() {
    auto self = selfAs<Window>();
    // A window not owned by a shared_ptr cannot be registered, and showing it does nothing.
    if (!self) return;
    auto& shown = registry().shown;
    if (std::find(shown.begin(), shown.end(), self) == shown.end()) shown.push_back(self);
    setNeedsLayout();
}

void Window::setHidden(bool h) {
    // Visibility is read before the change, so appearance calls go only with a real change between
    // shown and hidden.
    bool was = isVisible();
    View::setHidden(h);
    if (!h) {
        show();
        if (!was && root_) {
            root_->beginAppearanceTransition(true, false);
            root_->endAppearanceTransition();
        }
    } else {
        // Holds the window alive while its registry entry, possibly its last owner, is erased.
        auto keep = selfAs<Window>();
        if (was && root_) {
            root_->beginAppearanceTransition(false, false);
            root_->endAppearanceTransition();
        }
        auto& shown = registry().shown;
        shown.erase(std::remove(shown.begin(), shown.end(), keep), shown.end());
        if (registry().key.lock() == keep) {
            registry().key.reset();
            // The topmost remaining normal window becomes key again.
            auto rest = visibleWindows();
            if (!rest.empty()) registry().key = rest.back();
        }
    }
}

void Window::makeKeyWindow() { registry().key = selfAs<Window>(); }

void Window::makeKeyAndVisible() {
    // Becoming key comes first, so the window is already key when it is shown.
    makeKeyWindow();
    setHidden(false);
}

bool Window::isKeyWindow() const { return registry().key.lock().get() == this; }

void Window::setRootViewController(const std::shared_ptr<ViewController>& vc) {
    if (vc == root_) return;
    bool visible = isVisible();
    auto old = root_;
    if (old) {
        if (visible) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded() && old->view()->superviewRaw() == this) old->view()->removeFromSuperview();
        // What the old root presents leaves with it.
        for (auto p = old->presentedViewController(); p; p = p->presentedViewController())
            if (p->isViewLoaded() && p->view()->superviewRaw() == this) p->view()->removeFromSuperview();
        // root_ is cleared before the old controller's appearance ends, so it no longer reports as
        // this window's root.
        root_ = nullptr;
        if (visible) old->endAppearanceTransition();
    }
    root_ = vc;
    if (!vc) return;
    auto v = vc->view();
    v->setFrame(ViewController::fullScreenFrame(vc->wantsFullScreenLayout()));
    v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    if (visible) vc->beginAppearanceTransition(true, false);
    // Inserted at index 0, beneath any other subviews of the window.
    insertSubview(v, 0);
    if (visible) vc->endAppearanceTransition();
}

std::vector<std::shared_ptr<Window>> Window::visibleWindows() {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : registry().shown)
        if (!w->hidden()) out.push_back(w);
    // A stable sort keeps windows of the same level in the order they were shown, so a later one
    // ends up higher.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->level_ < b->level_; });
    return out;
}

std::shared_ptr<Window> Window::keyWindow() { return registry().key.lock(); }

void Window::resetAll() {
    // The windows are moved out first, so they are released only after the registry has been
    // reset.
    auto shown = std::move(registry().shown);
    registry() = Registry{};
    shown.clear();
}

}  // namespace uikit
