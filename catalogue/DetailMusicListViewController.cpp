#include "catalogue/DetailMusicListViewController.h"

#include "ui/CustomNavigation.h"
#include "uikit/NavigationController.h"

using namespace uikit;

DetailMusicListViewController::DetailMusicListViewController(std::string nibName)
    : DetailBaseViewController(std::move(nibName)) {}

void DetailMusicListViewController::setDetailViewDict(const base::Value& playlist) {
    detailViewDict_ = playlist;
    if (titleLabel_) titleLabel_->setText(playlist.stringValue("title"));
}

void DetailMusicListViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    titleLabel_ = std::make_shared<Label>(Rect{10, 10, view()->bounds().size.width - 20, 20});
    titleLabel_->setText(detailViewDict_.stringValue("title"));
    view()->addSubview(titleLabel_);
}

void DetailMusicListViewController::clickBackButton(Button&) {
    if (auto nav = navigationController())
        CustomNavigation::popViewControllerAnimatedWithTransition(*nav, ViewAnimationTransition::FlipFromRight);
}
