#pragma once
// The add-to-playlist action for the MVs shown on a screen. It keeps the
// screen (not retained) and the view the choice relates to, and puts its
// progress indicator, tagged 6000, on the screen's view: while that indicator
// shows a text the screen refuses further actions. Adding needs a network and
// a login; without a login the login screen opens in a navigation controller
// of its own.
//
// This holds the checks and counts the sheets asked for; the sheet of the
// user's playlists comes with the playlist work.

#include <memory>

#include "base/Value.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/VideoCellControl.h"
#include "uikit/ViewController.h"

class AddToPlayList : public AddToPlayListAction {
public:
    static constexpr int kIndicatorTag = 6000;
    static constexpr const char* kNoNetworkText = "网络无连接,请稍后重试!";

    static std::shared_ptr<AddToPlayList> initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen,
                                                                    const uikit::ViewPtr& showView);
    void setDataDict(const base::Value& mv) override { dataDict_ = mv; }
    void setAlertViewInTheView(const uikit::ViewPtr& view) override { alertView_ = view; }
    void showActionSheet() override;

    const base::Value& dataDict() const { return dataDict_; }
    const uikit::ViewPtr& alertViewInTheView() const { return alertView_; }
    const std::shared_ptr<KRMLoadingHUD>& loadingView() const { return loadingView_; }
    // Sheets that passed the checks.
    int sheetsShown() const { return sheetsShown_; }

private:
    std::weak_ptr<uikit::ViewController> screen_;  // not retained
    uikit::ViewPtr showView_;
    base::Value dataDict_;
    uikit::ViewPtr alertView_;
    std::shared_ptr<KRMLoadingHUD> loadingView_;
    int sheetsShown_ = 0;
};
