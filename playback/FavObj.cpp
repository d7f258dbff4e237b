#include "playback/FavObj.h"

#include "account/LoginViewController.h"
#include "core/DataRequest.h"
#include "ui/AlertErrorObj.h"
#include "uikit/NavigationController.h"

std::shared_ptr<FavObj> FavObj::initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen,
                                                          unsigned favType) {
    auto action = std::make_shared<FavObj>();
    action->favType_ = favType;
    action->viewController_ = screen;
    if (screen) action->loadingView_ = KRMLoadingHUD::addedTo(screen->view(), true, kIndicatorTag);
    return action;
}

void FavObj::favVideo(const base::Value& dict) {
    if (dict.isNull()) return;
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    auto screen = viewController_.lock();
    if (!DataRequest::isLogin()) {
        if (!screen) return;
        auto login = std::make_shared<LoginViewController>();
        login->setBackType(3);  // presented from the favourite action
        login->isFromLogoutView = true;
        screen->presentModalViewController(std::make_shared<uikit::NavigationController>(login), true);
        return;
    }
    favDict_ = dict;
}

void FavObj::cancelFav() {
    if (loadingView_) loadingView_->hide(false);
}
