#include "playback/AddToPlayList.h"

#include "account/LoginViewController.h"
#include "core/DataRequest.h"
#include "ui/AlertErrorObj.h"
#include "uikit/NavigationController.h"

std::shared_ptr<AddToPlayList> AddToPlayList::initWithTheViewController(
    const std::shared_ptr<uikit::ViewController>& screen, const uikit::ViewPtr& showView) {
    auto action = std::make_shared<AddToPlayList>();
    action->screen_ = screen;
    action->showView_ = showView;
    if (screen) action->loadingView_ = KRMLoadingHUD::addedTo(screen->view(), true, kIndicatorTag);
    return action;
}

void AddToPlayList::showActionSheet() {
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    if (!DataRequest::isLogin()) {
        auto screen = screen_.lock();
        if (!screen) return;
        auto login = std::make_shared<LoginViewController>();
        login->setBackType(2);  // leaves by dismissing
        screen->presentModalViewController(std::make_shared<uikit::NavigationController>(login), true);
        return;
    }
    ++sheetsShown_;
}
