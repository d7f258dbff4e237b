#include "catalogue/OrderRecommendViewController.h"

#include "uikit/Image.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationItem.h"

void OrderRecommendViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    navigationItem()->setTitleView(std::make_shared<uikit::ImageView>(uikit::Image::named("Title_OrderRecommend")));
}

void OrderRecommendViewController::clickBackButton(uikit::Button&) { dismissModalViewControllerAnimated(true); }
