/*
 * Builds the about page in code. viewDidLoad sizes the root view to the application frame and adds
 * the back button, the title image, the background and the title shadow; addSubViews then lays out
 * the text lines at fixed y positions and the logo below them. viewWillAppear and
 * viewWillDisappear open and close the analytics page view under className(). On systems below 5,
 * the appearing page also shows the status bar and hides the custom tab bar after a delay.
 */
#include "account/AboutViewController.h"

#include "account/AccountForm.h"
#include "account/BadgeUtil.h"
#include "base/Analytics.h"
#include "base/Device.h"
#include "core/ShareConfig.h"
#include "ui/AlertInputRules.h"
#include "ui/BaseViewController.h"
#include "ui/KRMUIButton.h"
#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

namespace {

const uikit::Color kLightGrey = uikit::Color::rgb255(207, 207, 207);
const uikit::Color kGrey = uikit::Color::rgb255(117, 117, 117);
const uikit::Color kGreen = uikit::Color::rgba(112 / 255.0, 0.566, 31 / 255.0);

// What the product says of itself, one line each.
constexpr const char* kDescription[] = {
    "汐·澜声坊是澄讯用户专享的音乐视频客户端。",
    "经澄讯免流量通道观看MV，不耗您的流量。",
    "高清MV、澜单与Q榜，随时随地尽情欣赏。",
};

// Every line is a 20-point-high label starting 20 points from the left; only its y, text and
// colour vary between callers.
std::shared_ptr<uikit::Label> line(double y, const std::string& text, const uikit::Color& colour) {
    const double width = uikit::Screen::mainScreen().bounds().width();
    auto l = std::make_shared<uikit::Label>(uikit::Rect{20, y, width, 20});
    l->setTextAlignment(uikit::TextAlignment::Left);
    l->setFont(uikit::Font::systemFont(13));
    l->setBackgroundColor(uikit::Color::clearColor());
    l->setShadowColor(uikit::Color::blackColor());
    l->setShadowOffset({0, 1});
    l->setTextColor(colour);
    l->setText(text);
    return l;
}

}  // namespace

std::string AboutViewController::versionText() { return "版本号: " + base::Device::current().appBuild; }

void AboutViewController::viewDidLoad() {
    uikit::ViewController::viewDidLoad();
    const uikit::Rect app = uikit::Screen::mainScreen().applicationFrame();
    auto root = view();
    root->setFrame(app);

    std::weak_ptr<AboutViewController> weakSelf = selfAs<AboutViewController>();
    // The button is kept in backButton_, so its action holds only a weak pointer; a strong capture
    // would keep the controller alive through its own button.
    backButton_ = BaseViewController::makeBarButton("return", [weakSelf](uikit::Button& sender) {
        if (auto self = weakSelf.lock()) self->clickBackButton(sender);
    });
    navigationItem()->setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(backButton_));
    AccountForm::setTitleImage(*this, "Title_About");

    auto background = uikit::Image::named("backgroundView");
    // When the named image is missing, the null image is passed on as it is instead of being
    // stretched.
    auto backgroundView = std::make_shared<uikit::ImageView>(background ? background->stretchableImage(0, 0) : background);
    // The background spans the application frame but stops 44 points short of its bottom.
    backgroundView->setFrame({0, 0, app.width(), app.height() - 44});
    root->addSubview(backgroundView);
    auto shadow = std::make_shared<uikit::ImageView>(uikit::Image::named("TitleViewShadow"));
    shadow->setFrame({0, 0, root->bounds().width(), 5});
    root->addSubview(shadow);
    addSubViews();
}

void AboutViewController::addSubViews() {
    auto root = view();
    root->addSubview(line(60, kProductLine, kLightGrey));
    root->addSubview(line(80, versionText(), kLightGrey));
    // The three description lines go at y 110, 130 and 150, leaving a gap above the web-site line
    // at 200.
    double y = 110;
    for (const char* text : kDescription) {
        root->addSubview(line(y, text, kGrey));
        y += 20;
    }
    root->addSubview(line(200, "官方网站: " + ShareConfig::webSite(), kGreen));
    auto logo = std::make_shared<uikit::ImageView>(uikit::Image::named("OrderLogo"));
    logo->sizeToFit();
    // sizeToFit gives the logo its image's natural size; only the origin is then fixed at (120,
    // 315).
    logo->setFrame({120, 315, logo->frame().width(), logo->frame().height()});
    root->addSubview(logo);
}

void AboutViewController::viewWillAppear(bool animated) {
    uikit::ViewController::viewWillAppear(animated);
    // The page view opened here is closed in viewWillDisappear under the same className(), so both
    // reports name the same page.
    base::Analytics::shared().beginLogPageView(className());
    BadgeUtil::hideAllTabBarBadge();
    if (!alert_input::systemBelow5()) return;
    uikit::Application::sharedApplication().setStatusBarHidden(false);
    std::weak_ptr<AboutViewController> weakSelf = selfAs<AboutViewController>();
    // The weak capture means a page popped within the 0.3 seconds is not kept alive and its tab
    // bar is left alone.
    scheduled_.after(0.3, [weakSelf] {
        if (auto self = weakSelf.lock()) self->showTabBar(false);
    });
}

void AboutViewController::viewWillDisappear(bool animated) {
    uikit::ViewController::viewWillDisappear(animated);
    base::Analytics::shared().endLogPageView(className());
}

void AboutViewController::clickBackButton(uikit::Button&) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void AboutViewController::showTabBar(bool show) {
    // On systems 5 and above this does nothing.
    if (alert_input::systemBelow5()) BaseViewController::showCustomTabBar(*this, show);
}
