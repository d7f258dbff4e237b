/*
 * Builds the unfinished-download cell's views once and keeps its link with a progress object
 * consistent on both sides. create must be used rather than the constructor alone: buildCell hands
 * the thumbnail view this cell through shared_from_this, which needs a shared_ptr that already
 * owns the cell. The percent label moves between two fixed frames computed from the shared font's
 * line height. The progress bar and the stop tip share one frame, and showStopTip shows one of
 * them at a time.
 */
#include "playback/DownLoadTableViewCell.h"

#include <cstdlib>

#include "base/Device.h"
#include "playback/DownLoadProgress.h"
#include "ui/MediaCellLook.h"
#include "uikit/Image.h"
#include "uikit/Screen.h"

using namespace uikit;

namespace {
Color quietWhite() { return Color::withWhite(0.5, 0.8); }
// Frames are {x, y, width, height}: the state place is 80 wide at x 204 and the speed place 65
// wide at x 137, both one line high with y at line height plus 28; with a 15-point line, y is 43.
Rect statePlace(double line) { return {204, line + 28, 80, line}; }
Rect speedPlace(double line) { return {137, line + 28, 65, line}; }
}  // namespace

std::shared_ptr<DownLoadTableViewCell> DownLoadTableViewCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<DownLoadTableViewCell>(reuseIdentifier);
    cell->buildCell();
    return cell;
}

DownLoadTableViewCell::DownLoadTableViewCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {}

void DownLoadTableViewCell::buildCell() {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    auto background = std::make_shared<ImageView>(Image::named("tabviewCell"));
    // The background spans the full screen width and the fixed cell height, matching the height
    // the screen gives its table rows.
    background->setFrame({0, 0, Screen::mainScreen().bounds().size.width, kCellHeight});
    setBackgroundView(background);

    // The placeholder sits one point above and beneath the cached thumbnail, which is added after
    // it and so draws over it.
    auto placeholder = std::make_shared<ImageView>(Image::named("mvImage"));
    placeholder->setFrame({5, 7, 121, 68});
    contentView()->addSubview(placeholder);
    videoHeadImage = std::make_shared<CachedImageView>(Rect{5, 8, 121, 68});
    // Registers this cell so that managedImageSet runs when the cached view receives an image.
    videoHeadImage->setCallbackOnSetImage(std::static_pointer_cast<DownLoadTableViewCell>(shared_from_this()));
    contentView()->addSubview(videoHeadImage);

    const double line = media_cell::font().lineHeight();
    videoTitleLabel = media_cell::makeLabel({137, 18, 155.5, line}, Color::whiteColor());
    speedLabel = media_cell::makeLabel(speedPlace(line), quietWhite());
    // The percent and state labels start on the same frame, both right-aligned; the move methods
    // later shift the percent label and make it left-aligned.
    percentLabel = media_cell::makeLabel(statePlace(line), media_cell::green());
    percentLabel->setTextAlignment(TextAlignment::Right);
    stateLabel = media_cell::makeLabel(statePlace(line), quietWhite());
    stateLabel->setTextAlignment(TextAlignment::Right);
    stopTipsLabel = media_cell::makeLabel({137, 62, 155, 15}, media_cell::green());
    stopTipsLabel->setTextAlignment(TextAlignment::Center);
    stopTipsLabel->setHidden(true);
    // Same frame as the stop tip label, which starts hidden, so only the bar shows until
    // showStopTip(true).
    progressView = std::make_shared<ProgressView>(Rect{137, 62, 155, 15});
    // atof reads the leading number of the version string, so an unparsable string gives 0 and
    // leaves the default tint.
    if (std::atof(base::Device::current().systemVersion.c_str()) >= 5.0)
        progressView->setProgressTintColor(media_cell::green());
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{videoTitleLabel, speedLabel, percentLabel, stateLabel,
                                                          stopTipsLabel, progressView})
        contentView()->addSubview(v);

    stateView = std::make_shared<ImageView>(Image::named("downWait"));
    setAccessoryView(stateView);
}

void DownLoadTableViewCell::movePercentToStatePlace() {
    percentLabel->setFrame(statePlace(media_cell::font().lineHeight()));
    percentLabel->setTextAlignment(TextAlignment::Left);
}

void DownLoadTableViewCell::movePercentToSpeedPlace() {
    percentLabel->setFrame(speedPlace(media_cell::font().lineHeight()));
    percentLabel->setTextAlignment(TextAlignment::Left);
}

void DownLoadTableViewCell::showStopTip(bool shown) {
    stopTipsLabel->setHidden(!shown);
    progressView->setHidden(shown);
}

void DownLoadTableViewCell::linkProgress(const std::shared_ptr<DownLoadProgress>& progress) {
    // The same object again only re-claims its back link, since another cell may have claimed it
    // meanwhile; a null object, while none is linked, does nothing.
    if (progressObj == progress) {
        if (progress) progress->downCell = std::static_pointer_cast<DownLoadTableViewCell>(shared_from_this());
        return;
    }
    // A different object, or null, first drops the old link so that the earlier download's reports
    // no longer reach this cell.
    unlinkProgress();
    progressObj = progress;
    if (progress) progress->downCell = std::static_pointer_cast<DownLoadTableViewCell>(shared_from_this());
}

void DownLoadTableViewCell::unlinkProgress() {
    if (!progressObj) return;
    // The object may meanwhile show another cell: that link stays.
    if (progressObj->downCell.lock().get() == this) progressObj->downCell.reset();
    progressObj.reset();
}

void DownLoadTableViewCell::managedImageSet(CachedImageView& view) {
    // Fades only when the flag is set and the system version is at least 5.0; the corner is
    // applied to every image.
    if (imageIsAnimation && std::atof(base::Device::current().systemVersion.c_str()) >= 5.0) view.showImageAnimation();
    view.setImageCorner();
}
