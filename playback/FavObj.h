#pragma once
// The favourite action of a screen, for an MV (kind 0) or a playlist (kind 1).
// It puts its progress indicator, tagged 6000, on the screen's view: while
// that indicator shows a text the screen refuses further actions. A
// favourite needs a network and a login; without a login the login screen
// opens and the favourite is not carried out afterwards.
//
// This holds the checks; sending the favourite to the server comes with the
// user's favourites.

#include <memory>

#include "base/Value.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/ViewController.h"

class FavObj {
public:
    static constexpr int kIndicatorTag = 6000;
    static constexpr const char* kNoNetworkText = "网络无连接,请稍后重试";

    static std::shared_ptr<FavObj> initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen,
                                                             unsigned favType);

    unsigned favType() const { return favType_; }
    // The item last accepted for a favourite (null before).
    const base::Value& favDict() const { return favDict_; }
    const std::shared_ptr<KRMLoadingHUD>& loadingView() const { return loadingView_; }

    // Null does nothing.
    void favVideo(const base::Value& dict);
    // The screen stops what it showed (the player closing): the indicator goes
    // without animation. (No request of this action is sent yet.)
    void cancelFav();

private:
    unsigned favType_ = 0;
    std::weak_ptr<uikit::ViewController> viewController_;  // not retained
    base::Value favDict_;
    std::shared_ptr<KRMLoadingHUD> loadingView_;
};
