/*
 * Sets up the shared step screen for the removal steps; back dismisses the whole navigation
 * controller it sits in rather than popping.
 */
#include "account/CloseOrderExpViewController.h"

#include "account/OrderExpScrollView.h"
#include "uikit/NavigationController.h"

CloseOrderExpViewController::CloseOrderExpViewController()
    : OrderStepsViewController({"Title_OrderCloseExp", OrderExpScrollView::kRemoval, 610, kAnalyticsPage}) {}

void CloseOrderExpViewController::clickBackButton(uikit::Button&) {
    if (auto nav = navigationController()) nav->dismissViewController(true);
}
