#pragma once
// The favourite action of a screen, for an MV (kind 0) or a playlist (kind 1).
// It puts its progress indicator, tagged 6000, on the screen's view: while
// that indicator shows a text the screen refuses further actions, so every
// reply empties it. A favourite needs a network and a login; without a login
// the login screen opens and the favourite is not carried out afterwards.
// After the server has taken it, the item goes to the front of the cached
// favourites list (when that list was loaded) and the favourites screens are
// told to reload.
//
// A favourite is the user's own write (WriteRequest), of the item it
// favourites: one made while a delete of that favourite (from a favourites
// list) is on its way goes after it, so the favourite is what the service
// keeps. Neither the screen
// going, nor the screen stopping what it showed (cancelFav), nor a new
// favourite drops it on the client, since the server may take it all the
// same. Its answer reaches the cached list and the favourites screens
// whenever it comes; only the action's last favourite, while the action is
// there and wants it, reports to the screen (indicator and tip). A refusal or
// a failure that comes once nobody listens is still told.

#include <memory>

#include "base/Value.h"
#include "core/WriteRequest.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/ViewController.h"

namespace net {
class Request;
}

class FavObj : public std::enable_shared_from_this<FavObj> {
public:
    enum FavType : unsigned { kMv = 0, kPlaylist = 1 };
    static constexpr int kIndicatorTag = 6000;
    static constexpr const char* kNoNetworkText = "网络无连接,请稍后重试";
    static constexpr const char* kFailedText = "网络无连接,请稍后重试!";
    static constexpr const char* kBusyText = "收藏中";
    static constexpr const char* kDoneText = "您已经收藏成功";
    static constexpr const char* kMvPath = "video/favorites/create.json";
    static constexpr const char* kPlaylistPath = "playlist/favorites/create.json";
    static constexpr const char* kRefreshFavMv = "refreshFavMv";
    static constexpr const char* kRefreshFavPlayList = "refreshFavPlayList";

    static std::shared_ptr<FavObj> initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen,
                                                             unsigned favType);
    FavObj();
    ~FavObj();

    unsigned favType() const { return favType_; }
    // The item last accepted for a favourite (null before).
    const base::Value& favDict() const { return favDict_; }
    const std::shared_ptr<KRMLoadingHUD>& loadingView() const { return loadingView_; }

    // Null does nothing. An item without a usable "id" sends nothing.
    void favVideo(const base::Value& dict);
    // The indicator to the top of the screen's view (the player's controls cover it).
    void bringLoadingViewFront();
    // The screen stops what it showed (the player closing, or moving to
    // another item): the indicator goes without animation, and the favourite
    // on the way no longer calls the screen back (its answer still counts).
    void cancelFav();

    // The outcome told on the screen.
    void requestSuccessFav(const base::Value& reply);
    void requestErrorFav(const std::shared_ptr<net::Request>& failed);
    // The favourite ended with its outcome unknown and nothing to tell.
    void requestUnknownFav();
    // The key of every write of the item's favourite, a favourite or its
    // delete (WriteRequest): one of them at a time, in the order made.
    static std::string writeKey(unsigned favType, const base::Value& id);
    // The server took the favourite: the cached list and the favourites screens follow.
    static void favourited(unsigned favType, const base::Value& item);
    // A favourite or a delete given up with its outcome unknown (the server
    // may have applied it): the cached list is forgotten, so that the
    // favourites screens ask the server, and they are told.
    static void favouritesUnknown(unsigned favType);

private:
    void hideLoadingView();

    unsigned favType_ = kMv;
    std::weak_ptr<uikit::ViewController> viewController_;  // not retained
    // The last favourite, while the screen wants its outcome.
    std::shared_ptr<WriteRequest> favWrite_;
    base::Value favDict_;
    std::shared_ptr<KRMLoadingHUD> loadingView_;
};
