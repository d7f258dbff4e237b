#pragma once
// The player screen. While it exists it is the settings board's open player;
// its view carries the tag 5000; "closeThisView" closes it. This is the part
// the application delegate uses: the control overlay shown, hidden, and hidden
// after a delay that is cancelled when the player goes away.

#include <memory>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "uikit/ViewController.h"

class KRMMoviePlayerViewController : public uikit::ViewController {
public:
    static constexpr int kViewTag = 5000;

    static std::shared_ptr<KRMMoviePlayerViewController> initWithDataDict(const base::Value& dataDict, int playType);
    KRMMoviePlayerViewController(base::Value dataDict, int playType);
    ~KRMMoviePlayerViewController() override;
    std::string className() const override { return "KRMMoviePlayerViewController"; }

    void setBackType(int backType) { backType_ = backType; }
    int backType() const { return backType_; }
    void setCurrentPlay(int index) { currentPlay_ = index; }
    int currentPlay() const { return currentPlay_; }
    const base::Value& dataDict() const { return dataDict_; }
    int playType() const { return playType_; }

    void hidThePlayView();
    void showThePlayView(bool animated);
    bool isOverlayShown() const { return overlayShown_; }
    // The pending hiding of the overlay.
    void hideOverlayAfter(double seconds);
    void cancelPendingHide();
    bool isHidePending() const;

protected:
    void viewDidLoad() override;

private:
    void close();

    base::Value dataDict_;
    int playType_ = 0;
    int backType_ = 0;
    int currentPlay_ = 0;
    bool overlayShown_ = true;
    base::Scheduled scheduled_;
    base::RunLoop::Token hideToken_ = 0;
    base::NotificationCenter::ObserverToken closeObserver_;
};
