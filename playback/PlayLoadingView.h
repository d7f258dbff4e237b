#pragma once
// The panel the player shows while it prepares an item: what is about to play,
// its title and artist, a tip, a status line and a wheel. Its layout is
// registered as the interface files "PlayLoadingView" and, for the 640 x 1136
// screen, "NewPlayLoadingView"; the player fills and positions the labels.

#include <memory>

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/View.h"

class PlayLoadingView : public uikit::View {
public:
    static constexpr const char* kNibName = "PlayLoadingView";
    static constexpr const char* kTallNibName = "NewPlayLoadingView";

    explicit PlayLoadingView(const uikit::Rect& frame);
    std::string className() const override { return "PlayLoadingView"; }

    // Registers both layouts (once per process; again after a test unregistered them).
    static void registerNibs();
    // What the layout does once loaded: the title in green, the status line
    // in translucent grey, the wheel in green.
    void awakeFromNib();

    std::shared_ptr<uikit::Label> playTypeLabel;
    std::shared_ptr<uikit::Label> titleLabel;
    std::shared_ptr<uikit::Label> nameLabel;
    std::shared_ptr<uikit::Label> tipsLabel;
    std::shared_ptr<uikit::Label> alertLabel;
    std::shared_ptr<uikit::ActivityIndicatorView> activityView;
    // The layout's way out before a picture is on screen; the owner connects it.
    std::shared_ptr<uikit::Button> backBtn;
};
