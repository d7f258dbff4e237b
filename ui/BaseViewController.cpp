/*
 * Gives screens a background, a 5-point shadow strip and a loading HUD, built in viewDidLoad. It
 * reports analytics page begin and end under className() from the appearance callbacks.
 * viewWillAppear compares UserAccountInfo::loginChanges() with the value recorded at the previous
 * appearance and calls loginChanged() when they differ. The error view is created lazily on the
 * first showErrorView and reused afterwards. Its tap runs cllickErrorView, which retries through
 * refreshViewData(). The shadow is raised above later views each time it could be covered.
 */
#include "ui/BaseViewController.h"

#include <cstdlib>

#include "base/Analytics.h"
#include "base/Device.h"
#include "core/DataRequest.h"
#include "core/UserAccountInfo.h"
#include "ui/DealErrorView.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIButton.h"
#include "ui/RimCustomTabBar.h"
#include "ui/ScreenHooks.h"
#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

namespace {

// atof reads the leading number: "4.3.5" gives 4.3, which is below 5. An unparsable string gives
// 0, which also counts as below 5.
bool systemBelow5() { return std::atof(base::Device::current().systemVersion.c_str()) < 5.0; }

}  // namespace

BaseViewController::BaseViewController(std::string nibName) : uikit::ViewController(std::move(nibName)) {}

void BaseViewController::viewDidLoad() {
    uikit::ViewController::viewDidLoad();
    auto root = view();
    const uikit::Rect app = uikit::Screen::mainScreen().applicationFrame();
    auto background = std::make_shared<uikit::ImageView>(uikit::Image::named("backgroundView"));
    background->setFrame({0, 0, app.width(), app.height() - 44});
    // Index 0 puts the background behind every subview the view already has.
    root->insertSubview(background, 0);

    shadowView_ = std::make_shared<uikit::ImageView>(uikit::Image::named("TitleViewShadow"));
    shadowView_->setFrame({0, 0, root->bounds().width(), 5});
    root->addSubview(shadowView_);

    // The HUD is created and added here, so the loading methods do nothing before viewDidLoad.
    loadingView_ = KRMLoadingHUD::create(root, true);
    loadingView_->setLabelText("加载中...");
    root->addSubview(loadingView_);
}

void BaseViewController::didReceiveMemoryWarning() {
    uikit::ViewController::didReceiveMemoryWarning();
    // Views on screen stay (dropping their reference would leave an error view
    // that no hideErrorView could remove); the rest is made again when needed.
    if (dealErrorView_ && !dealErrorView_->superview()) dealErrorView_.reset();
    // Both views are rebuilt or null-checked where they are used, so dropping them off screen is
    // harmless.
    if (shadowView_ && !shadowView_->superview()) shadowView_.reset();
}

void BaseViewController::viewWillAppear(bool animated) {
    uikit::ViewController::viewWillAppear(animated);
    base::Analytics::shared().beginLogPageView(className());
    // Below 5.0, every appearance shows the custom tab bar and the status bar again.
    if (systemBelow5()) {
        showTabBar(true);
        uikit::Application::sharedApplication().setStatusBarHidden(false);
    }
    // The hook is optional and is called only when it is set.
    if (auto& hide = ScreenHooks::shared().hideAllTabBarBadge) hide();
    const unsigned long login = UserAccountInfo::loginChanges();
    // The first appearance only records the counter. For example, if the screen first appears at
    // counter 3 and a logout makes it 4, the next appearance calls loginChanged().
    const bool changed = appeared_ && login != shownLogin_;
    appeared_ = true;
    shownLogin_ = login;
    // The hook runs inside the base viewWillAppear, so it runs before whatever a subclass does
    // after calling up.
    if (changed) loginChanged();
}

void BaseViewController::viewDidAppear(bool animated) {
    uikit::ViewController::viewDidAppear(animated);
    // Views added since viewDidLoad could cover the shadow, so it is raised again, but only while
    // it is still in the root.
    if (shadowView_ && shadowView_->superview() == view()) view()->bringSubviewToFront(shadowView_);
}

void BaseViewController::viewWillDisappear(bool animated) {
    uikit::ViewController::viewWillDisappear(animated);
    base::Analytics::shared().endLogPageView(className());
}

void BaseViewController::showTabBar(bool show) { showCustomTabBar(*this, show); }

void BaseViewController::showCustomTabBar(const uikit::ViewController& screen, bool show) {
    // Only a RimCustomTabBar is affected; any other tab bar controller, or none, is left alone.
    auto custom = std::dynamic_pointer_cast<RimCustomTabBar>(screen.tabBarController());
    if (!custom) return;
    if (show)
        custom->showNewTabBar();
    else
        custom->hideNewTabBar();
}

void BaseViewController::showErrorView(int type, const std::optional<std::string>& errorInfo) {
    auto root = view();
    if (!dealErrorView_) {
        dealErrorView_ = DealErrorView::create(root->frame());
        std::weak_ptr<BaseViewController> weakSelf = selfAs<BaseViewController>();
        // The controller owns the error view and the error view owns this callback, so a strong
        // capture would keep both alive in a cycle.
        dealErrorView_->setCallbackOnClick([weakSelf](DealErrorView& errorView) {
            if (auto self = weakSelf.lock()) self->cllickErrorView(errorView);
        });
    }
    // The early return comes before setErrorViewWithType, so a repeated call keeps the type and
    // text already shown.
    if (dealErrorView_->superview() == root) return;
    dealErrorView_->setErrorViewWithType(type, errorInfo);
    root->addSubview(dealErrorView_);
    // The error view is added on top, so the shadow is raised above it again.
    if (shadowView_ && shadowView_->superview() == root) root->bringSubviewToFront(shadowView_);
}

void BaseViewController::hideErrorView() {
    if (dealErrorView_ && dealErrorView_->superview() == view()) dealErrorView_->removeFromSuperview();
}

void BaseViewController::cllickErrorView(DealErrorView&) {
    // When reachable, the loading HUD is left shown; the screen's refreshViewData must hide it.
    // When unreachable, the HUD is hidden at once and the error view stays.
    showLoadingView(std::nullopt);
    if (DataRequest::isReachable()) {
        hideErrorView();
        refreshViewData();
    } else {
        hideLoadingView();
    }
}

void BaseViewController::showLoadingView() { showLoadingView(std::nullopt); }

void BaseViewController::showLoadingView(const std::optional<std::string>& text) {
    if (!loadingView_) return;
    // The HUD is raised above anything added since, such as the error view.
    view()->bringSubviewToFront(loadingView_);
    loadingView_->setLabelText(text.value_or(kLoadingText));
    loadingView_->show(true);
}

void BaseViewController::hideLoadingView() {
    if (loadingView_) loadingView_->hide(true);
}

std::shared_ptr<KRMUIButton> BaseViewController::makeBarButton(const std::string& image,
                                                               std::function<void(uikit::Button&)> action) {
    auto button = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
    // The title is empty; the selected image is the name plus "_Sel", so "editButton" uses
    // "editButton_Sel".
    button->configureForBackButtonWithTitle("", std::move(action), uikit::Image::named(image),
                                            uikit::Image::named(image + "_Sel"));
    button->sizeToFit();
    return button;
}

std::shared_ptr<KRMUIButton> BaseViewController::addEditBarButton(std::function<void()> toggle) {
    // The no-argument toggle is adapted to the button action signature, ignoring the button.
    auto button = makeBarButton("editButton", [toggle = std::move(toggle)](uikit::Button&) { toggle(); });
    navigationItem()->setRightBarButtonItem(uikit::BarButtonItem::withCustomView(button));
    return button;
}
