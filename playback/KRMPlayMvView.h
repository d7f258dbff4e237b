#pragma once
// The control overlay the player lays over the picture of one MV: an upper
// bar (back, favourite, download, share) and a lower bar (times, seek bar,
// play mode, play/pause, scaling, AirPlay, definition). Its layout is
// registered as the interface files "PlayMvView" and, for the 640 x 1136
// screen, "NewPlayMvView"; the player connects the buttons to its actions.

#include <memory>
#include <string>
#include <vector>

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

    // The bars are shown while either is not hidden.
    bool isShow() const;
    // Both bars shown (or hidden) with the status bar; nothing when already so.
    void showView(bool animated);
    void hidenView(bool animated);
    // The buffering indicator.
    void showLoadingView();
    void hideLoadingView();
    bool isLoadingViewShown() const;

protected:
    // The application frame's height now (the landscape width less the status bar).
    static double landscapeWidth();

private:
    std::shared_ptr<KRMLoadingHUD> loadingView_;
};

// A button of the player's own images: the normal one and its "Hight" variant.
std::shared_ptr<uikit::Button> makePlayerButton(const uikit::Rect& frame, const std::string& image);
