#pragma once
// The cell of an unfinished download on the downloads screen: the MV's
// thumbnail and title, the progress bar (or, while paused, the tip to tap),
// the speed, percent and state labels, and the state image as its accessory.
// A running row's progress object fills the bar and the two figures between
// reloads; the screen links the two both ways and unlinks them when the cell
// is reused (unlinkProgress).

#include <memory>

#include "core/CachedImageView.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/ProgressView.h"
#include "uikit/TableViewCell.h"

class DownLoadProgress;

class DownLoadTableViewCell : public uikit::TableViewCell, public CachedImageViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "downingView";
    static constexpr double kCellHeight = 88;

    // A cell with its views in place.
    static std::shared_ptr<DownLoadTableViewCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    explicit DownLoadTableViewCell(const std::string& reuseIdentifier);
    std::string className() const override { return "DownLoadTableViewCell"; }

    std::shared_ptr<CachedImageView> videoHeadImage;
    std::shared_ptr<uikit::Label> videoTitleLabel;
    std::shared_ptr<uikit::Label> speedLabel;
    std::shared_ptr<uikit::Label> percentLabel;
    std::shared_ptr<uikit::Label> stateLabel;
    std::shared_ptr<uikit::Label> stopTipsLabel;
    std::shared_ptr<uikit::ProgressView> progressView;
    std::shared_ptr<uikit::ImageView> stateView;
    // The download's progress object while the row is running (retained: it
    // may outlive the engine's entry a little).
    std::shared_ptr<DownLoadProgress> progressObj;
    // A newly set thumbnail fades in (from system 5.0 on).
    bool imageIsAnimation = true;

    // Where the percent label sits: under the state (a running row) or in
    // the speed label's place (every other row); left-aligned in both.
    void movePercentToStatePlace();
    void movePercentToSpeedPlace();
    // Shows the progress bar, or the tip in its place.
    void showStopTip(bool shown);
    // Links the progress object with this cell both ways.
    void linkProgress(const std::shared_ptr<DownLoadProgress>& progress);
    // Drops the link, on both sides where the object still names this cell.
    void unlinkProgress();

    void managedImageSet(CachedImageView& view) override;

private:
    void buildCell();
};
