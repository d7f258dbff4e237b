#pragma once
// The download action of a screen. It keeps its own server client; the
// screen that owns it cancels its request when it stops what it showed.

#include <memory>

#include "core/DataRequest.h"
#include "uikit/ViewController.h"

class DownLoadMvObj {
public:
    static std::shared_ptr<DownLoadMvObj> initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen);
    explicit DownLoadMvObj(const std::shared_ptr<uikit::ViewController>& screen);

    // Drops the request in flight; no reply of it arrives afterwards.
    void cancelDown();

private:
    std::weak_ptr<uikit::ViewController> screen_;
    std::unique_ptr<DataRequest> dataRequest_;
};
