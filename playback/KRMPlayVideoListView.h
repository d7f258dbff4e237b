#pragma once
// The overlay of a 澜单: the MV overlay with previous and next buttons, the
// play-mode images and the strip of the 澜单's items above the lower bar.
// Registered as "PlayVideoListView" and "NewPlayVideoListView".

#include "playback/KRMPlayMvView.h"
#include "ui/SwivelTableView.h"
#include "uikit/ImageView.h"

class KRMPlayVideoListView : public KRMPlayMvView {
public:
    static constexpr const char* kNibName = "PlayVideoListView";
    static constexpr const char* kTallNibName = "NewPlayVideoListView";

    explicit KRMPlayVideoListView(const uikit::Rect& frame);
    std::string className() const override { return "KRMPlayVideoListView"; }

    static void registerNibs();
    // The inherited part, then the play-mode images, the strip and its
    // background, and the seek bar and AirPlay view moved below the strip.
    void awakeFromNib() override;

    // ---- Outlets of the layout ----
    std::shared_ptr<uikit::Button> playLastBtn;
    std::shared_ptr<uikit::Button> playNextBtn;
    std::shared_ptr<uikit::ImageView> floorImageView;

    // ---- Built in code ----
    // Repeat-button images by play mode (0 in order, 1 shuffle, 2 repeat list, 3 repeat one).
    std::vector<std::shared_ptr<uikit::Image>> playTypeImageAry;
    std::vector<std::shared_ptr<uikit::Image>> playTypeImageHightAry;
    std::shared_ptr<uikit::ImageView> listBackImageView;
    std::shared_ptr<SwivelTableView> columTableView;
};
