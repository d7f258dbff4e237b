// `show NAME`: pushes a screen that no road of the product opens onto the
// current tab's stack. The screens it knows are the table below: adding one
// is adding an entry.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "account/GetBackPWDViewController.h"
#include "shell/Commands.h"
#include "shell/Shell.h"
#include "shell/ShellSupport.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"

namespace shell {

namespace {

struct ShownScreen {
    const char* name;
    std::function<uikit::ViewControllerPtr()> make;
};

const std::vector<ShownScreen>& shownScreens() {
    static const std::vector<ShownScreen> screens = {
        {"GetBackPWDViewController", [] { return std::make_shared<GetBackPWDViewController>(); }},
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
    auto screen = found->make();
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
    return true;
}

}  // namespace

Command showCommand() {
    return {"show", "show NAME",
            "pushes a screen no road of the product opens onto the current tab's stack; NAME: " + knownNames(),
            Command::Arg::Required, show};
}

}  // namespace shell
