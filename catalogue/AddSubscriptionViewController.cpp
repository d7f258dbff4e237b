#include "catalogue/AddSubscriptionViewController.h"

#include "uikit/Image.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"

void AddSubscriptionViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    navigationItem()->setTitleView(std::make_shared<uikit::ImageView>(uikit::Image::named("Title_AddSubscription")));
}

void AddSubscriptionViewController::clickBackButton(uikit::Button&) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
