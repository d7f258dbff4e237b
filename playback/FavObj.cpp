/*
 * Runs one screen's favourite request and spreads its answer. initWithTheViewController ties the
 * action to the screen weakly and adds the indicator. favVideo checks the network, the login and
 * the id, then sends a WriteRequest keyed by writeKey, so writes of one item go in order. Whenever
 * the same login gets a success, the static favourited updates the shared cache and posts the
 * refresh. Only the action's current write reaches requestSuccessFav, requestErrorFav or
 * requestUnknownFav. A new favVideo or cancelFav replaces favWrite_ and so detaches the earlier
 * write.
 */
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

FavObj::FavObj() = default;
FavObj::~FavObj() = default;

// A null screen gives an action without an indicator, and every indicator call checks for that.
std::shared_ptr<FavObj> FavObj::initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen,
                                                          unsigned favType) {
    auto action = std::make_shared<FavObj>();
    action->favType_ = favType;
    action->viewController_ = screen;
    if (screen) action->loadingView_ = KRMLoadingHUD::addedTo(screen->view(), true, kIndicatorTag);
    return action;
}

// The checks run in order: null, network, login, id. Only after the login check does favDict_ take
// the item and the indicator show.
void FavObj::favVideo(const base::Value& dict) {
    if (dict.isNull()) return;
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    auto screen = viewController_.lock();
    if (!DataRequest::isLogin()) {
        // Without a login and with the screen gone, nothing happens at all.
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
    // Any type other than kPlaylist is sent as an MV.
    const std::string path = favType_ == kPlaylist ? kPlaylistPath : kMvPath;
    const unsigned type = favType_;
    // The callbacks capture the action weakly and the type and item by value, so they can still
    // update the cache after the action is gone.
    std::weak_ptr<FavObj> weak = weak_from_this();
    favWrite_ = WriteRequest::send(
        {writeKey(type, static_cast<long long>(*id))}, ShareConfig::apiBase() + path + "#POST#TOKEN",
        base::Value::dict({{"id", static_cast<long long>(*id)}}),
        [weak, type, dict](WriteRequest& write, const base::Value& reply) {
            // An answer after a change of login is the former login's: its lists have gone.
            if (!reply.has("error") && write.sameLogin()) favourited(type, dict);
            auto self = weak.lock();
            // The answering write is compared with favWrite_ to decide whether it is still this
            // action's latest favourite. An earlier or cancelled one only shows an error reply.
            if (self && self->favWrite_.get() == &write) {
                self->requestSuccessFav(reply);
            } else if (reply.has("error")) {
                AlertErrorObj::alertErrorInfo(reply.stringValue("display_message"));
            }
        },
        [weak, type](WriteRequest& write, const std::shared_ptr<net::Request>& failed) {
            auto self = weak.lock();
            if (self && self->favWrite_.get() == &write) {
                // A refusal after a loss counts as an unknown outcome, not a failure, so no error
                // is shown.
                if (write.refusedAfterLoss())
                    self->requestUnknownFav();
                else
                    self->requestErrorFav(failed);
            } else if (!write.refusedAfterLoss()) {
                AlertErrorObj::alertErrorInfo(std::string(kFailedText));
            }
            // Only a favourite that may have reached the service leaves the lists unknown.
            if (write.outcomeUnknown()) favouritesUnknown(type);
        });
}

// For example, kMv with id 42 gives "favourite/mv#42". Deletes of the same favourite use the same
// key, so both are queued behind each other.
std::string FavObj::writeKey(unsigned favType, const base::Value& id) {
    return std::string(favType == kPlaylist ? "favourite/playlist#" : "favourite/mv#") + id.stringValue();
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

// favWrite_ is cleared first, so a later answer to this write is no longer matched as current.
void FavObj::requestSuccessFav(const base::Value& reply) {
    favWrite_.reset();
    hideLoadingView();
    if (reply.has("error")) {
        AlertErrorObj::alertErrorInfo(reply.stringValue("display_message"));
        return;
    }
    KRMUIAlertView::showTip(kDoneText);
}

// It is static so it can run after the action is gone. It is called only for a reply without an
// error from the same login.
void FavObj::favourited(unsigned favType, const base::Value& item) {
    // The cache inserts do nothing for a list never loaded; the screens reload either way.
    auto& cache = ShareMemCache::getInstance();
    if (favType == kPlaylist) {
        cache.favMusicListMoudleCacheDataInsertVieoListInfo(item);
        base::NotificationCenter::defaultCenter().post(kRefreshFavPlayList);
    } else {
        cache.favMvMoudleCacheDataInsertVieoInfo(item);
        base::NotificationCenter::defaultCenter().post(kRefreshFavMv);
    }
}

// The cached list is dropped instead of patched, so the next load asks the server.
void FavObj::favouritesUnknown(unsigned favType) {
    auto& cache = ShareMemCache::getInstance();
    if (favType == kPlaylist) {
        cache.delFavMusicListModuleCacheData();
        base::NotificationCenter::defaultCenter().post(kRefreshFavPlayList);
    } else {
        cache.delFavMvModuleCacheData();
        base::NotificationCenter::defaultCenter().post(kRefreshFavMv);
    }
}

void FavObj::requestErrorFav(const std::shared_ptr<net::Request>&) {
    favWrite_.reset();
    hideLoadingView();
    AlertErrorObj::alertErrorInfo(std::string(kFailedText));
}

// The indicator is hidden and its text emptied, so the screen accepts actions again.
void FavObj::requestUnknownFav() {
    // The service may hold the favourite: nothing is told as failed, the lists ask it.
    favWrite_.reset();
    hideLoadingView();
}

// The indicator goes without animation, unlike hideLoadingView, and its text is emptied so the
// screen is not left refusing actions.
void FavObj::cancelFav() {
    // The server may take the favourite all the same: it goes on, unheard here.
    favWrite_.reset();
    if (loadingView_) {
        loadingView_->setLabelText("");
        loadingView_->hide(false);
    }
}
