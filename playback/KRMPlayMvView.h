#pragma once
// The control overlay the player lays over the picture of one MV: an upper
// bar (back, favourite, download, share) and a lower bar (times, seek bar,
// play mode, play/pause, scaling, AirPlay, definition). Its layout is
// registered as the interface files "PlayMvView" and, for the 640 x 1136
// screen, "NewPlayMvView"; the player connects the buttons to its actions.
//
// Taps on the picture: a touch that ends on the overlay outside the shown
// bars is a tap on the picture. Once a single- or double-tap callback is set,
// a single tap calls it 0.25 s after the finger lifts, and a double tap calls
// only the double-tap one, 0.25 s after the second lift; other tap counts do
// nothing. Without callbacks the touch passes on as an ordinary one.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "media/VolumeView.h"
#include "playback/KRMProgressView.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/Button.h"
#include "uikit/Image.h"
#include "uikit/Label.h"
#include "uikit/View.h"

class KRMPlayMvView : public uikit::View {
public:
    static constexpr const char* kNibName = "PlayMvView";
    static constexpr const char* kTallNibName = "NewPlayMvView";
    static constexpr const char* kBufferingText = "缓冲中";

    explicit KRMPlayMvView(const uikit::Rect& frame);
    std::string className() const override { return "KRMPlayMvView"; }

    // Registers both layouts (once per process; again after a test unregistered them).
    static void registerNibs();
    // The part built in code once the layout is loaded: the seek bar, the
    // AirPlay view, the buffering indicator and the definition images.
    virtual void awakeFromNib();

    // ---- Outlets of the layout ----
    std::shared_ptr<uikit::View> headView;
    std::shared_ptr<uikit::View> floorView;
    std::shared_ptr<uikit::Button> returnBtn;
    std::shared_ptr<uikit::Button> playBackBtn;
    std::shared_ptr<uikit::Button> playFavBtn;
    std::shared_ptr<uikit::Button> playDownBtn;
    std::shared_ptr<uikit::Button> playShareBtn;
    std::shared_ptr<uikit::Button> screenBtn;
    std::shared_ptr<uikit::Button> repeatBtn;
    std::shared_ptr<uikit::Button> definitionBtn;
    std::shared_ptr<uikit::Label> totalTimerLabel;
    std::shared_ptr<uikit::Label> currentTimerLabel;
    // The AirPlay route button found in airplayView (the player restyles it).
    std::shared_ptr<uikit::Button> airPlayBtn;

    // ---- Built in code ----
    std::shared_ptr<KRMProgressView> timerProgress;
    std::shared_ptr<media::VolumeView> airplayView;
    // Button images by definition (0 standard, 1 high, 2 ultra).
    std::vector<std::shared_ptr<uikit::Image>> definitionTypeImageAry;
    std::vector<std::shared_ptr<uikit::Image>> definitionTypeImageHightAry;

    static constexpr double kShowDuration = 0.25;
    static constexpr double kHideDuration = 0.1;
    static constexpr double kTapDelay = 0.25;

    // The bars are shown while either is not hidden; while they are being shown
    // or hidden, the state last asked for.
    bool isShow() const;
    // Both bars fade in (0.25 s) or out (0.1 s) with the status bar, and are
    // un-hidden or hidden when the fade ends; nothing when already so. A call
    // that overtakes a running fade has the last word.
    void showView(bool animated);
    void hidenView(bool animated);
    // The buffering indicator, faded in and out.
    void showLoadingView();
    void hideLoadingView();
    bool isLoadingViewShown() const;
    const std::shared_ptr<KRMLoadingHUD>& loadingView() const { return loadingView_; }

    // ---- Taps on the picture ----
    using TapAction = std::function<void(KRMPlayMvView& overlay)>;
    // The action a single (double) tap performs, bound to a target that is not
    // kept alive: it replaces the previous one and makes the view take touches.
    void setCallbackOnViewSingleTap(std::weak_ptr<void> target, TapAction action);
    void setCallbackOnViewDoubleTap(std::weak_ptr<void> target, TapAction action);
    template <class T>
    void setCallbackOnViewSingleTap(const std::shared_ptr<T>& target, void (T::*method)(KRMPlayMvView&)) {
        setCallbackOnViewSingleTap(std::weak_ptr<void>(target), bind(target, method));
    }
    template <class T>
    void setCallbackOnViewDoubleTap(const std::shared_ptr<T>& target, void (T::*method)(KRMPlayMvView&)) {
        setCallbackOnViewDoubleTap(std::weak_ptr<void>(target), bind(target, method));
    }
    // Perform the stored action, if any (and its target lives).
    void singleTap();
    void doubleTap();
    // The tap dispatch of a touch that ended on the picture.
    void toucheView(const uikit::Touch& touch);
    void touchesEnded(const uikit::Touch& touch) override;

protected:
    // The application frame's height now (the landscape width less the status bar).
    static double landscapeWidth();
    // Where a touch does not count as a tap on the picture while the bars are shown.
    virtual bool isInBars(uikit::Point p) const;

private:
    struct Callback {
        std::weak_ptr<void> target;
        TapAction action;
        bool live() const { return action && !target.expired(); }
    };
    template <class T>
    static TapAction bind(const std::shared_ptr<T>& target, void (T::*method)(KRMPlayMvView&)) {
        std::weak_ptr<T> weak = target;
        return [weak, method](KRMPlayMvView& overlay) {
            if (auto t = weak.lock()) ((*t).*method)(overlay);
        };
    }
    void perform(const Callback& callback);
    void setBars(bool shown, bool animated);

    std::shared_ptr<KRMLoadingHUD> loadingView_;
    Callback onViewSingleTap_;
    Callback onViewDoubleTap_;
    base::Scheduled taps_;
    // The bars' fade under way: the state it leads to and which call it is.
    bool fading_ = false;
    bool fadingTo_ = false;
    unsigned fadeCall_ = 0;
};

// A button of the player's own images: the normal one and its "Hight" variant.
std::shared_ptr<uikit::Button> makePlayerButton(const uikit::Rect& frame, const std::string& image);
