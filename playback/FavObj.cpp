#include "playback/FavObj.h"

std::shared_ptr<FavObj> FavObj::initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen,
                                                          int favType) {
    return std::make_shared<FavObj>(screen, favType);
}

FavObj::FavObj(const std::shared_ptr<uikit::ViewController>& screen, int favType)
    : screen_(screen), favType_(favType), dataRequest_(std::make_unique<DataRequest>()) {}

void FavObj::cancelFav() { dataRequest_->cacelRequest(); }
