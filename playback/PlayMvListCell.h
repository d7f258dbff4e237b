#pragma once
// One cell of the 澜单 overlay's strip (a column 120 points wide): the MV's
// thumbnail in a frame picture, its title under it, and a mark on the MV now
// playing (hidden until the player shows it). The thumbnail fades in and gets
// rounded corners when it arrives.

#include <memory>

#include "core/CachedImageView.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

class PlayMvListCell : public uikit::View, public CachedImageViewDelegate {
public:
    static constexpr int kVideoImageTag = 999;

    explicit PlayMvListCell(const uikit::Rect& frame);
    static std::shared_ptr<PlayMvListCell> initWithFrame(const uikit::Rect& frame);
    std::string className() const override { return "PlayMvListCell"; }

    std::shared_ptr<uikit::ImageView> frameImageView;
    std::shared_ptr<CachedImageView> videoImage;
    std::shared_ptr<uikit::Label> nameLabel;
    std::shared_ptr<uikit::ImageView> currentPlayImageView;

    // The thumbnail has come: faded in where the system fades, rounded always.
    void managedImageSet(CachedImageView& view) override;
};
