#pragma once
// A window: the root of a view tree on the screen. Windows are shown in order
// of their level (normal < status bar < alert), later shown above earlier at
// the same level; a shown window is kept alive by the view layer until hidden.

#include <memory>
#include <vector>

#include "uikit/View.h"

namespace uikit {

class ViewController;

namespace WindowLevel {
constexpr double Normal = 0;
constexpr double StatusBar = 1000;
constexpr double Alert = 2000;
}  // namespace WindowLevel

class Window : public View {
public:
    Window();  // the screen's bounds, hidden
    explicit Window(const Rect& frame);
    ~Window() override;
    std::string className() const override { return "UIWindow"; }

    double windowLevel() const { return level_; }
    void setWindowLevel(double level);
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    bool isVisible() const;
    void setHidden(bool hidden) override;

    // Setting the root controller puts its view in the window (application
    // frame) and, on a shown window, sends the appearance calls.
    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    void setRootViewController(const std::shared_ptr<ViewController>& vc);

    // Shown windows, lowest first.
    static std::vector<std::shared_ptr<Window>> visibleWindows();
    static std::shared_ptr<Window> keyWindow();
    static void resetAll();

private:
    void show();
    double level_ = WindowLevel::Normal;
    std::shared_ptr<ViewController> root_;
};

}  // namespace uikit
