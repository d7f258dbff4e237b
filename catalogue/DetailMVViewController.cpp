#include "catalogue/DetailMVViewController.h"

#include <algorithm>

#include "core/ShareConfig.h"
#include "ui/CustomNavigation.h"
#include "uikit/NavigationController.h"

using namespace uikit;

DetailMVViewController::DetailMVViewController(std::string nibName) : DetailBaseViewController(std::move(nibName)) {}

void DetailMVViewController::setDetailViewDict(const base::Value& mv) {
    detailViewDict_ = mv;
    if (titleLabel_) titleLabel_->setText(mv.stringValue("title"));
}

void DetailMVViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    titleLabel_ = std::make_shared<Label>(Rect{10, 10, view()->bounds().size.width - 20, 20});
    titleLabel_->setText(detailViewDict_.stringValue("title"));
    view()->addSubview(titleLabel_);
}

void DetailMVViewController::clickBackButton(uikit::Button&) {
    auto nav = navigationController();
    if (!nav) return;
    auto transition = backType == 1 ? ViewAnimationTransition::FlipFromRight : ViewAnimationTransition::None;
    auto list = ShareConfig::getInstance().sharePopViewController.lock();
    const auto& stack = nav->viewControllers();
    if (list && std::find(stack.begin(), stack.end(), list) != stack.end() && list != stack.back())
        CustomNavigation::popViewController(*nav, list, transition);
    else
        CustomNavigation::popViewControllerAnimatedWithTransition(*nav, transition);
}
