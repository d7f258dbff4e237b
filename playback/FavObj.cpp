#include "playback/FavObj.h"

#include "account/LoginViewController.h"
#include "base/NotificationCenter.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "playback/ShareDownFileObj.h"
#include "ui/AlertErrorObj.h"
#include "ui/KRMUIAlertView.h"
#include "uikit/NavigationController.h"

FavObj::FavObj() : favReq_(std::make_unique<DataRequest>()) {}
FavObj::~FavObj() = default;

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
    if (loadingView_) {
        loadingView_->setLabelText(kBusyText);
        bringLoadingViewFront();
        loadingView_->show(true);
    }
    // Only a real id is sent: anything else would favourite some other item, or none.
    const auto id = ShareDownFileObj::videoIdFrom(dict["id"]);
    if (!id) {
        hideLoadingView();
        return;
    }
    const std::string spec = ShareConfig::apiBase() + (favType_ == kPlaylist ? kPlaylistPath : kMvPath) + "#POST#TOKEN";
    std::weak_ptr<FavObj> weak = weak_from_this();
    favReq_->sendWithError(
        shared_from_this(), spec, base::Value::dict({{"id", static_cast<long long>(*id)}}),
        [weak](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSuccessFav(reply);
        },
        [weak](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestErrorFav(failed);
        });
}

void FavObj::bringLoadingViewFront() {
    auto screen = viewController_.lock();
    if (screen && loadingView_) screen->view()->bringSubviewToFront(loadingView_);
}

void FavObj::hideLoadingView() {
    if (!loadingView_) return;
    loadingView_->setLabelText("");
    loadingView_->hide(true);
}

void FavObj::requestSuccessFav(const base::Value& reply) {
    hideLoadingView();
    if (reply.has("error")) {
        AlertErrorObj::alertErrorInfo(reply.stringValue("display_message"));
        return;
    }
    KRMUIAlertView::showTip(kDoneText);
    // The cache inserts do nothing for a list never loaded; the screens reload either way.
    auto& cache = ShareMemCache::getInstance();
    if (favType_ == kPlaylist) {
        cache.favMusicListMoudleCacheDataInsertVieoListInfo(favDict_);
        base::NotificationCenter::defaultCenter().post(kRefreshFavPlayList);
    } else {
        cache.favMvMoudleCacheDataInsertVieoInfo(favDict_);
        base::NotificationCenter::defaultCenter().post(kRefreshFavMv);
    }
}

void FavObj::requestErrorFav(const std::shared_ptr<net::Request>&) {
    hideLoadingView();
    AlertErrorObj::alertErrorInfo(std::string(kFailedText));
}

void FavObj::cancelFav() {
    favReq_->cacelRequest();
    if (loadingView_) {
        loadingView_->setLabelText("");
        loadingView_->hide(false);
    }
}
