#include "catalogue/DetailMVViewController.h"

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
