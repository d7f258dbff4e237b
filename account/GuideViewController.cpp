/*
 * Builds the guide's page view over the whole screen and serves it the three images as its data
 * source. type_ must be set before the view loads: viewDidLoad passes it to the page view and adds
 * the close button only for type 1. When the user finishes the last page, the page view calls
 * touchesLastImage, whose path depends on type_.
 */
#include "account/GuideViewController.h"

#include "account/BadgeUtil.h"
#include "uikit/Image.h"
#include "uikit/Screen.h"

GuideViewController::GuideViewController() = default;

void GuideViewController::viewDidLoad() {
    uikit::ViewController::viewDidLoad();
    auto root = view();
    root->setFrame(uikit::Screen::mainScreen().bounds());
    const double height = uikit::Screen::mainScreen().applicationFrame().height();
    std::weak_ptr<GuideViewController> weak = selfAs<GuideViewController>();
    // Width is fixed at 320 points, height is the application frame's; the page view is handed
    // this controller only as a weak data source.
    pagePhotosView_ = PagePhotosView::initWithFrame({0, 0, 320, height}, std::weak_ptr<PagePhotosDataSource>(weak.lock()));
    pagePhotosView_->setType(type_);
    root->addSubview(pagePhotosView_);

    if (type_ == 1) {
        closeButton_ = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
        closeButton_->setFrame({280, 1, 40, 40});
        closeButton_->setBackgroundImage(uikit::Image::named("Guide_Close"), uikit::ControlState::Normal);
        closeButton_->setBackgroundImage(uikit::Image::named("Guide_Close_Sel"), uikit::ControlState::Selected);
        closeButton_->setBackgroundImage(uikit::Image::named("Guide_Close_Sel"), uikit::ControlState::Highlighted);
        // The handler locks a weak reference, so the button does not keep the controller alive.
        closeButton_->addTarget(weak, [weak](uikit::Control&) {
            if (auto self = weak.lock()) self->closeThisView();
        }, uikit::ControlEvent::TouchUpInside);
        root->addSubview(closeButton_);
    }
}

void GuideViewController::viewWillAppear(bool animated) {
    uikit::ViewController::viewWillAppear(animated);
    // Tab bar badges are hidden every time the guide appears.
    BadgeUtil::hideAllTabBarBadge();
}

std::shared_ptr<uikit::Image> GuideViewController::imageAtIndex(int index) {
    // Index 0 to 2 only; the name counts from 1, so index 2 on the tall screen loads
    // "GuideIphone5_3.jpg".
    if (index < 0 || index >= kPageCount) return nullptr;
    const std::string base = PagePhotosView::tallScreenMode() ? "GuideIphone5_" : "OrderGuide_";
    return uikit::Image::named(base + std::to_string(index + 1) + ".jpg");
}

void GuideViewController::touchesLastImage() {
    if (type_ == 0) {
        if (auto d = delegate_.lock()) d->touchesLastImage();
        return;
    }
    auto root = view();
    std::weak_ptr<GuideViewController> weak = selfAs<GuideViewController>();
    // The fade captures the root view strongly and the controller weakly; the dismissal is skipped
    // if the controller is gone when the fade ends.
    uikit::View::animate(0.5, [root] { root->setAlpha(0); }, [weak](bool) {
        if (auto self = weak.lock()) self->dismissViewController(false);
    });
}

void GuideViewController::closeThisView() { dismissViewController(true); }
