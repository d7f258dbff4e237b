/*
 * Shows a panel over the whole screen in its own alert-level window, above a view that tints what
 * lies beneath with 40 % black, and later takes the panel out and hides that window.
 */
#include "uikit/Internal.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"

namespace uikit::internal {

namespace {
class DimmingView : public View {
public:
    using View::View;
    std::string className() const override { return "UIDimmingView"; }
};
}  // namespace

std::shared_ptr<Window> presentOverlay(const std::shared_ptr<View>& panel) {
    auto w = std::make_shared<Window>(Screen::mainScreen().bounds());
    w->setWindowLevel(WindowLevel::Alert);
    auto dim = std::make_shared<DimmingView>(w->bounds());
    dim->setBackgroundColor(Color::blackColor().withAlpha(0.4));
    w->addSubview(dim);
    w->addSubview(panel);
    w->makeKeyAndVisible();
    return w;
}

// The weak handle is taken by reference and cleared, so a second call finds no window to hide.
void dismissOverlay(std::weak_ptr<Window>& window, const std::shared_ptr<View>& panel) {
    auto shown = window.lock();
    if (panel) panel->removeFromSuperview();
    if (shown) shown->setHidden(true);
    window.reset();
}

}  // namespace uikit::internal
