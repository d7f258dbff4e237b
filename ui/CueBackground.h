#pragma once
// The full-screen dimming window shared by every CueAlertView. It lies above
// the status bar, follows the status-bar orientation, takes the key window
// while alerts are up and gives it back when the last alert has gone. Only
// the topmost panel takes touches.

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/NotificationCenter.h"
#include "uikit/Image.h"
#include "uikit/Window.h"

class CueBackgroundDelegate {
public:
    virtual ~CueBackgroundDelegate() = default;
    virtual void touchesBeginHandler() = 0;
};

class CueBackground : public uikit::Window {
public:
    static std::shared_ptr<CueBackground> sharedInstance();
    // Tests: forget the shared window.
    static void resetSharedInstance();

    CueBackground();

    void setRotation();
    // The owner (the alert the panel belongs to) lives while its panel is on
    // this window: the window holds it, so that nothing holds it once the
    // window has gone.
    void addToMainWindow(const std::shared_ptr<uikit::View>& panel, std::shared_ptr<void> owner = nullptr);
    void reduceAlphaIfEmpty();
    void removeView(const std::shared_ptr<uikit::View>& panel);

    std::shared_ptr<uikit::Image> backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<uikit::Image> image) { backgroundImage_ = std::move(image); }
    bool vignetteBackground() const { return vignetteBackground_; }
    void setVignetteBackground(bool v) { vignetteBackground_ = v; }
    std::weak_ptr<CueBackgroundDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<CueBackgroundDelegate> d) { delegate_ = std::move(d); }

    std::string className() const override { return "CueBackground"; }

private:
    std::shared_ptr<uikit::Window> previousKeyWindow_;
    std::shared_ptr<uikit::Image> backgroundImage_;
    bool vignetteBackground_ = false;
    std::weak_ptr<CueBackgroundDelegate> delegate_;
    std::vector<std::pair<const uikit::View*, std::shared_ptr<void>>> owners_;
    base::NotificationCenter::ObserverToken rotationObserver_;
};
