#include "account/LoginViewController.h"

#include "uikit/NavigationController.h"

void LoginViewController::clickBackButton(uikit::Button&) {
    switch (backType_) {
        case 0:
            if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
            break;
        case 2: {
            // Presented inside a navigation controller of its own.
            auto presented = navigationController() ? std::static_pointer_cast<uikit::ViewController>(navigationController())
                                                    : selfAs<uikit::ViewController>();
            if (auto presenter = presented->presentingViewController()) presenter->dismissViewController(true);
            break;
        }
        default:
            break;
    }
}
