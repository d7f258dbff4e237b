#pragma once
// The add-to-playlist action for the MVs shown on a screen. This holds what the
// lists give it (the MV, the view the choice relates to) and counts the sheets
// asked for; the sheet of the user's playlists comes with the playlist work.

#include <memory>

#include "base/Value.h"
#include "ui/VideoCellControl.h"
#include "uikit/ViewController.h"

class AddToPlayList : public AddToPlayListAction {
public:
    static std::shared_ptr<AddToPlayList> initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen,
                                                                    const uikit::ViewPtr& showView);
    void setDataDict(const base::Value& mv) override { dataDict_ = mv; }
    void setAlertViewInTheView(const uikit::ViewPtr& view) override { alertView_ = view; }
    void showActionSheet() override { ++sheetsShown_; }

    const base::Value& dataDict() const { return dataDict_; }
    const uikit::ViewPtr& alertViewInTheView() const { return alertView_; }
    int sheetsShown() const { return sheetsShown_; }

private:
    std::weak_ptr<uikit::ViewController> screen_;  // not retained
    uikit::ViewPtr showView_;
    base::Value dataDict_;
    uikit::ViewPtr alertView_;
    int sheetsShown_ = 0;
};
