// `show NAME`: opens a screen that no road of the product opens over the
// current tab's stack: pushed, presented in a navigation controller of its
// own, or (the free-traffic prompt) laid over the window. The screens it knows
// are the table below: adding one is adding an entry.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "account/CloseOrderExpViewController.h"
#include "account/GetBackPWDViewController.h"
#include "account/OpenFreeUtil.h"
#include "account/OrderInstallHelpViewController.h"
#include "account/OrderResolveViewController.h"
#include "account/RegisterSuccessViewController.h"
#include "shell/Commands.h"
#include "shell/Shell.h"
#include "shell/ShellSupport.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"

namespace shell {

namespace {

using NavPtr = std::shared_ptr<uikit::NavigationController>;

struct ShownScreen {
    const char* name;
    // Opens it over the tab's navigation stack.
    std::function<void(const NavPtr&)> open;
};

template <class Screen>
std::shared_ptr<Screen> push(const NavPtr& nav) {
    auto screen = std::make_shared<Screen>();
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
    return screen;
}

template <class Screen>
void presentInOwnNavigation(const NavPtr& nav) {
    nav->presentViewController(std::make_shared<uikit::NavigationController>(std::make_shared<Screen>()), true);
}

const std::vector<ShownScreen>& shownScreens() {
    static const std::vector<ShownScreen> screens = {
        {"GetBackPWDViewController", [](const NavPtr& nav) { push<GetBackPWDViewController>(nav); }},
        {"OrderInstallHelpViewController", [](const NavPtr& nav) { push<OrderInstallHelpViewController>(nav); }},
        {"CloseOrderExpViewController",
         [](const NavPtr& nav) { presentInOwnNavigation<CloseOrderExpViewController>(nav); }},
        {"OrderResolveViewController", [](const NavPtr& nav) { push<OrderResolveViewController>(nav); }},
        // Its page has nothing of its own to show: it asks for the free-traffic state at once.
        {"RegisterSuccessViewController",
         [](const NavPtr& nav) { push<RegisterSuccessViewController>(nav)->refreshRegisterSuccessView(); }},
        {"OpenFreeUtil", [](const NavPtr&) { OpenFreeUtil::sharedInstance()->show(); }},
    };
    return screens;
}

std::string knownNames() {
    std::string names;
    for (const auto& s : shownScreens()) names += (names.empty() ? "" : ", ") + std::string(s.name);
    return names;
}

bool show(Shell& sh, const std::string& name) {
    const ShownScreen* found = nullptr;
    for (const auto& s : shownScreens())
        if (name == s.name) found = &s;
    if (!found) return sh.fail("no screen named " + name + "; show knows: " + knownNames());
    auto tabs = findTabBarController();
    auto nav = tabs ? std::dynamic_pointer_cast<uikit::NavigationController>(tabs->selectedViewController()) : nullptr;
    if (!nav || !nav->topViewController()) return sh.fail("no tab's stack is on screen yet");
    // Pushed under something presented over the tab, the screen would stay out of sight.
    if (topController() != nav->topViewController())
        return sh.fail("the current tab is covered by " + topController()->className() + ": close it first");
    found->open(nav);
    return true;
}

}  // namespace

Command showCommand() {
    return {"show", "show NAME",
            "opens a screen no road of the product opens over the current tab's stack; NAME: " + knownNames(),
            Command::Arg::Required, show};
}

}  // namespace shell
