/*
 * Builds one recommended-artist tile. initWithFrame constructs the view, then build adds the
 * subviews in this order: the frame image, the rounded avatar inset inside it, the name label
 * centred under the avatar, and the subscribe button. setButtonImage swaps the button between two
 * image pairs, subscribe and cancel. Each pair is a normal image plus its "_Sel" highlighted
 * image.
 */
#include "catalogue/ArtistRecommendView.h"

#include "uikit/Image.h"
#include "uikit/ImageView.h"

using namespace uikit;

namespace {
constexpr double kFrameX = 17, kFrameY = 10;
constexpr double kAvatarInset = 2.5;
constexpr double kAvatarCornerRadius = 30;
constexpr double kNameBelowAvatar = 45;
constexpr double kNameWidth = 80, kNameHeight = 14;
}  // namespace

std::shared_ptr<ArtistRecommendView> ArtistRecommendView::initWithFrame(const Rect& frame) {
    // The private Token means only this factory can build a tile, so every tile has its subviews
    // before it is returned.
    auto tile = std::make_shared<ArtistRecommendView>(Token{}, frame);
    tile->build();
    return tile;
}

void ArtistRecommendView::build() {
    auto frameImage = std::make_shared<ImageView>(Image::named("Artist_DisplayFrame"));
    const Size fs = frameImage->image()->size();
    // The avatar is sized from this image: inset 2.5 at the left and top, 5 narrower and 7
    // shorter. For example, a 96 x 100 frame image at (17, 10) gives a 91 x 93 avatar at (19.5,
    // 12.5).
    frameImage->setFrame(Rect{kFrameX, kFrameY, fs.width, fs.height});
    addSubview(frameImage);

    headImage = std::make_shared<CachedImageView>(
        Rect{kFrameX + kAvatarInset, kFrameY + kAvatarInset, fs.width - 5, fs.height - 7});
    headImage->layer().cornerRadius = kAvatarCornerRadius;
    headImage->setClipsToBounds(true);
    addSubview(headImage);

    // A fixed box whatever the name's length: a long name is cut, never widens the tile.
    recommendNameLabel = std::make_shared<Label>(Rect{0, 0, kNameWidth, kNameHeight});
    // The label is centred on the avatar's centre, so headImage must already have its frame. The
    // name's centre sits 45 below the avatar's centre.
    const Point avatar = headImage->center();
    recommendNameLabel->setCenter(Point{avatar.x, avatar.y + kNameBelowAvatar});
    recommendNameLabel->setTextColor(Color::whiteColor());
    recommendNameLabel->setBackgroundColor(Color::clearColor());
    recommendNameLabel->setTextAlignment(TextAlignment::Center);
    recommendNameLabel->setFont(Font::systemFont(12));
    recommendNameLabel->setShadowColor(Color::blackColor());
    recommendNameLabel->setShadowOffset(Size{0, 1});
    addSubview(recommendNameLabel);

    addSubButton();
}

void ArtistRecommendView::addSubButton() {
    // The button keeps the subscribe image's size whichever pair it shows later.
    const Size size = Image::named("Artist_Order_Btn")->size();
    subButton = Button::buttonWithType(ButtonType::Custom);
    subButton->setFrame(Rect{1, 100, size.width, size.height});
    setSubBtnOrderStatus();
    addSubview(subButton);
}

void ArtistRecommendView::setButtonImage(const std::string& name) {
    subButton->setImage(Image::named(name), ControlState::Normal);
    // For example, "Artist_Order_Btn" shows "Artist_Order_Btn_Sel" while pressed.
    subButton->setImage(Image::named(name + "_Sel"), ControlState::Highlighted);
}

void ArtistRecommendView::setSubBtnOrderStatus() { setButtonImage("Artist_Order_Btn"); }

void ArtistRecommendView::setSubBtnCancelStatus() { setButtonImage("Cancel_Subscription_Button"); }
