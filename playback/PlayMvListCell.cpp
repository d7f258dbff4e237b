/*
 * Builds one strip cell: a frame picture with the cached thumbnail in the same 102 x 57 rect, a
 * centred grey caption below it and a hidden now-playing mark. The constructor only makes the
 * views; initWithFrame adds all four as subviews and registers the cell with the thumbnail, so
 * managedImageSet runs when an image arrives.
 */
#include "playback/PlayMvListCell.h"

#include <vector>

#include "ui/AlertInputRules.h"

PlayMvListCell::PlayMvListCell(const uikit::Rect& frame) : uikit::View(frame) {
    setBackgroundColor(uikit::Color::clearColor());
    const uikit::Rect picture{8, 11, 102, 57};
    frameImageView = std::make_shared<uikit::ImageView>(picture);
    frameImageView->setImage(uikit::Image::named("mvImage.png"));

    videoImage = std::make_shared<CachedImageView>(picture);
    videoImage->setIsFirstView(true);
    // Half of the 102 x 57 rect: 51 across, 28 down (57/2 rounded down).
    videoImage->setFirstViewCenterPoint({51, 28});
    videoImage->setTag(kVideoImageTag);

    nameLabel = std::make_shared<uikit::Label>(uikit::Rect{0, 73, 120, 15});
    nameLabel->setBackgroundColor(uikit::Color::clearColor());
    nameLabel->setFont(uikit::Font::systemFont(10));
    nameLabel->setTextColor(uikit::Color::withWhite(0.8, 0.5));
    nameLabel->setTextAlignment(uikit::TextAlignment::Center);
    nameLabel->setShadowColor(uikit::Color::blackColor());
    nameLabel->setShadowOffset({0, 1});

    currentPlayImageView = std::make_shared<uikit::ImageView>(uikit::Image::named("Currentplayer.png"));
    currentPlayImageView->setCenter({12, 15});
    currentPlayImageView->setHidden(true);
}

std::shared_ptr<PlayMvListCell> PlayMvListCell::initWithFrame(const uikit::Rect& frame) {
    auto cell = std::make_shared<PlayMvListCell>(frame);
    for (const auto& v : std::vector<uikit::ViewPtr>{cell->frameImageView, cell->videoImage, cell->nameLabel,
                                                     cell->currentPlayImageView})
        cell->addSubview(v);
    // Set on the finished shared cell rather than in the constructor, where no shared pointer to
    // it exists yet.
    cell->videoImage->setCallbackOnSetImage(cell);
    return cell;
}

void PlayMvListCell::managedImageSet(CachedImageView& view) {
    if (!alert_input::systemBelow5()) view.showImageAnimation();
    view.setImageCorner();
}
