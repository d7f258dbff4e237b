/*
 * Builds a steps page from the Look its subclass passes: title image, back button, stretched
 * background, the 700-point panel, the scrolling steps and the title shadow. The shadow is added
 * last, so it sits on top. Appearing and disappearing begin and end a usage-analytics page view
 * under the Look's name.
 */
#include "account/OrderStepsViewController.h"

#include "account/AccountForm.h"
#include "account/OrderExpScrollView.h"
#include "base/Analytics.h"
#include "ui/BaseViewController.h"
#include "ui/KRMUIButton.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/BarButtonItem.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

void OrderStepsViewController::viewDidLoad() {
    uikit::ViewController::viewDidLoad();
    AccountForm::setTitleImage(*this, look_.titleImage);
    std::weak_ptr<OrderStepsViewController> weakSelf = selfAs<OrderStepsViewController>();
    // The button holds the page weakly and calls the subclass's clickBackButton.
    backButton_ = BaseViewController::makeBarButton("return", [weakSelf](uikit::Button& sender) {
        if (auto self = weakSelf.lock()) self->clickBackButton(sender);
    });
    navigationItem()->setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(backButton_));

    const uikit::Rect app = uikit::Screen::mainScreen().applicationFrame();
    auto root = view();
    auto image = uikit::Image::named("backgroundView");
    // If the background image is missing, the view gets a null image instead.
    auto background = std::make_shared<uikit::ImageView>(image ? image->stretchableImage(0, 0) : image);
    background->setFrame({0, 0, app.width(), app.height() - 44});
    root->addSubview(background);
    root->addSubview(TrendsBackgroundView::create({0, 0, app.width(), 700}));
    addSubviews();
    auto shadow = std::make_shared<uikit::ImageView>(uikit::Image::named("TitleViewShadow"));
    shadow->setFrame({0, 0, root->bounds().width(), 5});
    root->addSubview(shadow);
}

void OrderStepsViewController::addSubviews() {
    // As tall as the page under the navigation bar, so that the last step
    // scrolls fully into view.
    const double height = uikit::Screen::mainScreen().applicationFrame().height() - 44;
    // The frame is only as high as the screen, but the content height comes from the Look (750 for
    // the resolution page), so the steps scroll.
    stepsView_ = OrderExpScrollView::initWithFrame({0, 0, 320, height}, look_.stepsType);
    stepsView_->setScrollEnabled(true);
    stepsView_->setContentSize({320, look_.contentHeight});
    view()->addSubview(stepsView_);
}

void OrderStepsViewController::viewWillAppear(bool animated) {
    uikit::ViewController::viewWillAppear(animated);
    base::Analytics::shared().beginLogPageView(look_.analyticsPage);
}

void OrderStepsViewController::viewWillDisappear(bool animated) {
    uikit::ViewController::viewWillDisappear(animated);
    base::Analytics::shared().endLogPageView(look_.analyticsPage);
}

void OrderStepsViewController::viewDidUnload() {
    uikit::ViewController::viewDidUnload();
    // Dropped with the unloaded view; the next viewDidLoad builds a new one.
    stepsView_.reset();
}
