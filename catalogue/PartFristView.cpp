/*
 * Builds the MV detail page's header part. create makes the view and lays out all its subviews
 * once through build. The poster view calls back managedImageSet when its image is set, and that
 * rounds the poster's corners.
 */
#include "catalogue/PartFristView.h"

#include "ui/MediaCellLook.h"
#include "uikit/Image.h"

using namespace uikit;

// The constructor needs the private Token, so views come only from here, already built.
std::shared_ptr<PartFristView> PartFristView::create(const Rect& frame) {
    auto v = std::make_shared<PartFristView>(Token{}, frame);
    v->build();
    return v;
}

void PartFristView::build() {
    // The cell font's line height sizes both labels; the artist label sits that height plus 7
    // below the title.
    const double lh = media_cell::font().lineHeight();
    auto frameImage = std::make_shared<ImageView>(Image::named("mvImage.png"));
    frameImage->setFrame(Rect{8.5, 8.5, 149, 86});
    addSubview(frameImage);

    videoHeadImage = std::make_shared<CachedImageView>(Rect{8.5, 8.5, 149, 85});
    videoHeadImage->setUserInteractionEnabled(true);  // the page taps it to play
    videoHeadImage->showLoadingWheel();
    // The view registers itself as the poster's callback, so managedImageSet runs on each image
    // set.
    videoHeadImage->setCallbackOnSetImage(selfAs<PartFristView>());
    addSubview(videoHeadImage);

    playImageView = std::make_shared<ImageView>(Image::named("UITableViewCellPlay_Sel.png"));
    // Added after the poster and centred on it, so the play mark draws over the image.
    playImageView->setCenter(videoHeadImage->center());
    addSubview(playImageView);

    videoTitleLabel = media_cell::makeLabel(Rect{162, 20, 120, lh}, media_cell::green());
    videoTitleLabel->setLineBreakMode(LineBreakMode::TruncateTail);
    addSubview(videoTitleLabel);
    nameLabel = media_cell::makeLabel(Rect{162, 20 + lh + 7, 90, lh}, Color::whiteColor());
    nameLabel->setLineBreakMode(LineBreakMode::TruncateTail);
    addSubview(nameLabel);

    playButton = Button::buttonWithType(ButtonType::Custom);
    playButton->setFrame(Rect{254, 40, 54, 54});
    playButton->setImage(Image::named("PlayButton.png"));
    playButton->setImage(Image::named("PlayButtonLight.png"), ControlState::Highlighted);
    addSubview(playButton);
}

void PartFristView::managedImageSet(CachedImageView& view) {
    auto& layer = view.layer();
    // Each layer property is written only when it differs, so repeated loads leave a rounded layer
    // as it is.
    if (layer.cornerRadius != CachedImageView::kCornerRadius) layer.cornerRadius = CachedImageView::kCornerRadius;
    if (!layer.masksToBounds) layer.masksToBounds = true;
}
