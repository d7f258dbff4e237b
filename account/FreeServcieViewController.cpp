/*
 * Builds the traffic page once, in viewDidLoad: a background band, then two pairs of a white
 * caption and a green figure. Both figures come from a single read of the network-flow counter,
 * formatted by trafficText and savingText through a 64-byte snprintf buffer. The labels are set
 * only here, so they do not change while the page is shown.
 */
#include "account/FreeServcieViewController.h"

#include <cstdio>

#include "account/AccountForm.h"
#include "core/NetworkFlowUtil.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/NavigationController.h"
#include "uikit/Screen.h"

namespace {

const uikit::Color kGreen = uikit::Color::rgb255(112, 144, 31);

std::shared_ptr<uikit::Label> label(uikit::Rect frame, const std::string& text, const uikit::Color& colour) {
    auto l = std::make_shared<uikit::Label>(frame);
    l->setBackgroundColor(uikit::Color::clearColor());
    l->setShadowColor(uikit::Color::blackColor());
    l->setShadowOffset({0, 1});
    l->setFont(uikit::Font::systemFont(16));
    l->setTextColor(colour);
    l->setText(text);
    return l;
}

// Formats one double with a printf pattern; snprintf stops at 63 characters plus the terminator,
// so the string built from the buffer ends inside it.
std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

}  // namespace

std::string FreeServcieViewController::trafficText(double megabytes) { return format("%.1f M", megabytes); }

std::string FreeServcieViewController::savingText(double megabytes) {
    // For 10 megabytes: 10 x 0.0003 x 1024 = 3.072, printed with one decimal as "3.1 元".
    return format("%.1f 元", megabytes * 0.0003 * 1024);
}

void FreeServcieViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    AccountForm::setTitleImage(*this, "Title_FreeServiceNew");
    addSubviews();
}

void FreeServcieViewController::addSubviews() {
    auto root = view();
    const uikit::Rect app = uikit::Screen::mainScreen().applicationFrame();
    root->addSubview(TrendsBackgroundView::create({0, 0, app.width(), 212}));

    // One read serves both labels, so the traffic and the saving shown always come from the same
    // count.
    const double megabytes = NetworkFlowUtil::getInstance().networkFlow();
    root->addSubview(label({75, 28, 120, 20}, "当月累计使用:", uikit::Color::whiteColor()));
    trafficLabel_ = label({180, 28, 100, 20}, trafficText(megabytes), kGreen);
    root->addSubview(trafficLabel_);
    root->addSubview(label({105, 72, 200, 20}, "为您节省:", uikit::Color::whiteColor()));
    savingLabel_ = label({180, 72, 100, 20}, savingText(megabytes), kGreen);
    root->addSubview(savingLabel_);
    // The shadow view, when the base class has one, is raised above the band and labels just added
    // on top of it.
    if (auto shadow = shadowView()) root->bringSubviewToFront(shadow);
}

void FreeServcieViewController::clickBackButton(uikit::Button&) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
