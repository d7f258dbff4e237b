#include "playback/DownLoadMvObj.h"

std::shared_ptr<DownLoadMvObj> DownLoadMvObj::initWithTheViewController(
    const std::shared_ptr<uikit::ViewController>& screen) {
    return std::make_shared<DownLoadMvObj>(screen);
}

DownLoadMvObj::DownLoadMvObj(const std::shared_ptr<uikit::ViewController>& screen)
    : screen_(screen), dataRequest_(std::make_unique<DataRequest>()) {}

void DownLoadMvObj::cancelDown() { dataRequest_->cacelRequest(); }
