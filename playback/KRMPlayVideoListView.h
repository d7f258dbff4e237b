#pragma once
// The overlay of a 澜单: the MV overlay with previous and next buttons, the
// play-mode images and the strip of the 澜单's items above the lower bar,
// which the list button folds under the bar and brings back.
// Registered as "PlayVideoListView" and "NewPlayVideoListView".
//
// While the bars are shown, a touch on the upper bar, the lower bar's
// background, the list button or the strip is not a tap on the picture.

#include "playback/KRMMvListBtn.h"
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
    std::shared_ptr<KRMMvListBtn> videoListBtn;

    static constexpr double kFoldDuration = 0.3;
    // Folds the shown strip, or brings the folded one back, over 0.3 s; the
    // list button's arrow turns with it.
    void rotateListBtn();
    // Folds the strip over 0.3 s, only when it is shown.
    void flodListBtnAnimation();
    // Folds the strip at once.
    void flodListBtn();

protected:
    bool isInBars(uikit::Point p) const override;

private:
    // The strip, its background and the list button where they stand shown or
    // folded, across the width of the application frame now.
    void placeStrip(bool folded, double buttonHeight);
    void animateStrip(bool fold);
};
