#pragma once
// The favourite action of a screen (kind 0 an MV, 1 a 澜单). It keeps its
// own server client; the screen that owns it cancels its request when it
// stops what it showed.

#include <memory>

#include "core/DataRequest.h"
#include "uikit/ViewController.h"

class FavObj {
public:
    static std::shared_ptr<FavObj> initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen,
                                                             int favType);
    FavObj(const std::shared_ptr<uikit::ViewController>& screen, int favType);

    int favType() const { return favType_; }
    // Drops the request in flight; no reply of it arrives afterwards.
    void cancelFav();

private:
    std::weak_ptr<uikit::ViewController> screen_;
    int favType_ = 0;
    std::unique_ptr<DataRequest> dataRequest_;
};
