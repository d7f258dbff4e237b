/*
 * A modal login page: on load it sizes its view to the screen, makes a share object for its type
 * with itself as the delegate and shows the network's login view. Around appearing and
 * disappearing it logs a page view named after the network. setType must come before the view
 * loads, because viewDidLoad reads type_.
 */
#include "sharing/ShareLoginViewController.h"

#include "base/Analytics.h"
#include "ui/AlertInputRules.h"
#include "ui/BaseViewController.h"
#include "uikit/Application.h"
#include "uikit/Screen.h"

void ShareLoginViewController::setTypeNameByType(int type) {
    static const char* names[] = {"Sina", "QZone", "Tencent", "Renren"};
    // Any type outside 0 to 3 gives "", so the page view is logged as plain "LoginViewController".
    typeName_ = type >= 0 && type < 4 ? names[type] : "";
}

void ShareLoginViewController::viewDidLoad() {
    uikit::ViewController::viewDidLoad();
    const auto& screen = uikit::Screen::mainScreen();
    view()->setFrame(uikit::Rect{0, 0, screen.bounds().size.width, screen.applicationFrame().size.height + 20});
    shareUtil_ = ShareUtil::initWithDelegate(selfAs<ShareLoginViewController>(), type_);
    shareUtil_->setIsShip(isShip_);
    shareUtil_->showAuthorizeView();
    // Set here, before viewWillAppear uses the name for analytics.
    setTypeNameByType(type_);
}

void ShareLoginViewController::viewWillAppear(bool animated) {
    uikit::ViewController::viewWillAppear(animated);
    base::Analytics::shared().beginLogPageView(typeName_ + "LoginViewController");
    // On system 5 and above it stops here; below that it shows the status bar and, after 0.3 s,
    // hides the custom tab bar, holding the page weakly.
    if (!alert_input::systemBelow5()) return;
    uikit::Application::sharedApplication().setStatusBarHidden(false);
    std::weak_ptr<ShareLoginViewController> weakSelf = selfAs<ShareLoginViewController>();
    scheduled_.after(0.3, [weakSelf] {
        if (auto self = weakSelf.lock()) self->showTabBar(false);
    });
}

void ShareLoginViewController::showTabBar(bool show) { BaseViewController::showCustomTabBar(*this, show); }

void ShareLoginViewController::viewWillDisappear(bool animated) {
    uikit::ViewController::viewWillDisappear(animated);
    // Ends the page view under the same name that viewWillAppear began.
    base::Analytics::shared().endLogPageView(typeName_ + "LoginViewController");
}
