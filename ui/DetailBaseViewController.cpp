/*
 * Gives each pushed screen a back button in the left bar slot; a tap forwards to the overridable
 * clickBackButton.
 */
#include "ui/DetailBaseViewController.h"

#include "ui/KRMUIButton.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationItem.h"

DetailBaseViewController::DetailBaseViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}

void DetailBaseViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // A weak reference stops the button's action from keeping the controller alive. After the
    // controller is gone, a tap does nothing.
    std::weak_ptr<DetailBaseViewController> weakSelf = selfAs<DetailBaseViewController>();
    backButton_ = makeBarButton("return", [weakSelf](uikit::Button& sender) {
        if (auto self = weakSelf.lock()) self->clickBackButton(sender);
    });
    navigationItem()->setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(backButton_));
}
