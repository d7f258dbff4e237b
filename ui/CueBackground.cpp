/*
 * Keeps one shared dimming window that turns with the status bar, stacks alert panels on it as
 * subviews and hands the key window back when its last subview goes. sharedInstance makes the
 * window on first use, under a lock, and subscribes it to orientation changes. addToMainWindow
 * shows the window, turns off touches on the panel below and holds the new panel's owner.
 * removeView drops that owner, takes the panel off and turns touches back on for the new top view,
 * or hides the window and picks a key window. A shared-state reset hook clears the instance.
 */
#include "ui/CueBackground.h"

#include <cmath>
#include <numbers>

#include "base/SharedState.h"
#include "uikit/Application.h"
#include "uikit/ImageView.h"
#include "uikit/Screen.h"

namespace {
// Rotation follows this status-bar notification, not the device's own orientation.
const char* const kStatusBarOrientationDidChange = "UIApplicationDidChangeStatusBarOrientationNotification";
// Guards both creation and reset of the shared window, so two first callers cannot each build one.
std::mutex instanceLock;
std::shared_ptr<CueBackground> instance;
}  // namespace

std::shared_ptr<CueBackground> CueBackground::sharedInstance() {
    std::lock_guard<std::mutex> lock(instanceLock);
    if (!instance) {
        instance = std::make_shared<CueBackground>();
        std::weak_ptr<CueBackground> weak = instance;
        // The observer captures the window weakly, so the notification center never keeps a reset
        // window alive.
        instance->rotationObserver_ = base::NotificationCenter::defaultCenter().addObserver(
            kStatusBarOrientationDidChange, [weak](const base::Notification&) {
                if (auto self = weak.lock()) self->setRotation();
            });
        // Applied once at creation, so the first frame already matches the current orientation.
        instance->setRotation();
    }
    return instance;
}

void CueBackground::resetSharedInstance() {
    std::lock_guard<std::mutex> lock(instanceLock);
    if (instance) instance->setHidden(true);
    instance.reset();
}

CueBackground::CueBackground() : uikit::Window(uikit::Screen::mainScreen().bounds()) {
    // A window starts hidden.
    setWindowLevel(uikit::WindowLevel::StatusBar);
    // Touches stay off until addToMainWindow first shows the window.
    setUserInteractionEnabled(false);
    setBackgroundColor(uikit::Color::withWhite(0.05, 0.8));
    vignetteBackground_ = false;
}

void CueBackground::setRotation() {
    const auto orientation = uikit::Application::sharedApplication().statusBarOrientation();
    const uikit::Rect screen = uikit::Screen::mainScreen().bounds();
    double w = screen.width(), h = screen.height();
    const bool landscape = orientation == uikit::DeviceOrientation::LandscapeLeft ||
                           orientation == uikit::DeviceOrientation::LandscapeRight;
    // Makes the frame landscape-shaped only when needed. Example: bounds 320x480 with
    // LandscapeLeft gives w 480, h 320; bounds already 480x320 are left as they are.
    if (landscape ? w < h : w > h) std::swap(w, h);
    // The transform is reset first, so the frame is set in unrotated terms before the new rotation
    // goes on.
    setTransform(uikit::Transform::identity());
    setFrame({screen.x(), screen.y(), w, h});
    double angle = 0;
    if (orientation == uikit::DeviceOrientation::LandscapeLeft) angle = -std::numbers::pi / 2;
    else if (orientation == uikit::DeviceOrientation::LandscapeRight) angle = std::numbers::pi / 2;
    else if (orientation == uikit::DeviceOrientation::PortraitUpsideDown) angle = std::numbers::pi;
    setTransform(uikit::Transform::makeRotation(angle));
    // Continuing the example, the 480x320 frame turned by minus a quarter turn is centred at (160,
    // 240), so it covers the 320x480 screen.
    setCenter(landscape ? uikit::Point{h / 2, w / 2} : uikit::Point{w / 2, h / 2});
}

void CueBackground::addToMainWindow(const std::shared_ptr<uikit::View>& panel, std::shared_ptr<void> owner) {
    setRotation();
    // Only the first panel on a hidden window records the old key window and makes this one key;
    // it becomes visible at alpha zero.
    if (isHidden()) {
        previousKeyWindow_ = uikit::Window::keyWindow();
        setAlpha(0);
        setHidden(false);
        setUserInteractionEnabled(true);
        makeKeyAndVisible();
    }
    // The panel that was on top stops taking touches, so only the newest panel does.
    if (!subviews().empty()) subviews().back()->setUserInteractionEnabled(false);
    // The background image is used once: it becomes a full-window image view under this panel and
    // is then cleared, so the next panel gets none unless it is set again.
    if (backgroundImage_) {
        auto back = std::make_shared<uikit::ImageView>(backgroundImage_);
        back->setFrame(bounds());
        back->setContentMode(uikit::ContentMode::ScaleToFill);
        addSubview(back);
        backgroundImage_.reset();
    }
    panel->setAutoresizingMask(uikit::Autoresizing::FlexibleLeftMargin | uikit::Autoresizing::FlexibleRightMargin |
                               uikit::Autoresizing::FlexibleTopMargin | uikit::Autoresizing::FlexibleBottomMargin);
    addSubview(panel);
    // Keyed by the panel's address; a null owner is not stored.
    if (owner) owners_.emplace_back(panel.get(), std::move(owner));
}

void CueBackground::reduceAlphaIfEmpty() {
    const auto& subs = subviews();
    // One view left, or one view over an image view, means a single panel remains: the window
    // turns transparent and stops taking touches while the views stay in place.
    if (subs.size() == 1 || (subs.size() == 2 && std::dynamic_pointer_cast<uikit::ImageView>(subs[0]))) {
        setAlpha(0);
        setUserInteractionEnabled(false);
    }
}

void CueBackground::removeView(const std::shared_ptr<uikit::View>& panel) {
    // The caller holds the owner while it closes.
    std::erase_if(owners_, [&panel](const auto& entry) { return entry.first == panel.get(); });
    panel->removeFromSuperview();
    // An image view left on top after the panel has gone is taken as that panel's backdrop and
    // removed as well.
    if (!subviews().empty() && std::dynamic_pointer_cast<uikit::ImageView>(subviews().back()))
        subviews().back()->removeFromSuperview();
    if (!subviews().empty()) {
        subviews().back()->setUserInteractionEnabled(true);
    } else {
        setHidden(true);
        // The window that was key comes back only if it is still shown (a toast
        // that was key when the alert came may have closed since); otherwise
        // the topmost shown window of the normal level becomes key.
        auto previous = std::move(previousKeyWindow_);
        if (previous && previous->isVisible()) {
            previous->makeKeyWindow();
            return;
        }
        auto shown = uikit::Window::visibleWindows();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            if ((*it)->windowLevel() == uikit::WindowLevel::Normal) {
                (*it)->makeKeyWindow();
                return;
            }
        }
    }
}

namespace {
// Registered when this file's statics are initialised, so a shared-state reset also forgets this
// window.
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&CueBackground::resetSharedInstance);
}  // namespace
