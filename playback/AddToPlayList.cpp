#include "playback/AddToPlayList.h"

std::shared_ptr<AddToPlayList> AddToPlayList::initWithTheViewController(
    const std::shared_ptr<uikit::ViewController>& screen, const uikit::ViewPtr& showView) {
    auto action = std::make_shared<AddToPlayList>();
    action->screen_ = screen;
    action->showView_ = showView;
    return action;
}
