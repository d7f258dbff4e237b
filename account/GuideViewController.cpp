#include "account/GuideViewController.h"

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Screen.h"

GuideViewController::GuideViewController() = default;

void GuideViewController::viewDidLoad() {
    uikit::ViewController::viewDidLoad();
    auto root = view();
    root->setFrame(uikit::Screen::mainScreen().bounds());
    auto page = std::make_shared<uikit::ImageView>(uikit::Image::named("guide_last.png"));
    page->setFrame(root->bounds());
    root->addSubview(page);
    // The last page answers a tap anywhere on it.
    auto tap = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
    tap->setFrame(root->bounds());
    std::weak_ptr<GuideViewController> weak =
        selfAs<GuideViewController>();
    tap->addTarget(weak_from_this(), [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->lastPageTapped();
    }, uikit::ControlEvent::TouchUpInside);
    root->addSubview(tap);
}

void GuideViewController::lastPageTapped() {
    if (type_ != 0) return;
    if (auto d = delegate_.lock()) d->touchesLastImage();
}
