/*
 * Configures the shared steps page for the resolution type, with 750 points of scrolling content.
 */
#include "account/OrderResolveViewController.h"

#include "account/OrderExpScrollView.h"
#include "uikit/NavigationController.h"

OrderResolveViewController::OrderResolveViewController()
    : OrderStepsViewController({"Title_Order_Resolve", OrderExpScrollView::kResolution, 750, kAnalyticsPage}) {}

// Always pops, however deep the stack.
void OrderResolveViewController::clickBackButton(uikit::Button&) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
