#pragma once
// The header of the MV detail page: the poster in its frame with the play
// mark over it, the title, the artist and the play button. 103 points high.

#include <memory>

#include "core/CachedImageView.h"
#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

class PartFristView : public uikit::View, public CachedImageViewDelegate {
    struct Token {};

public:
    static constexpr double kHeight = 103;

    static std::shared_ptr<PartFristView> create(const uikit::Rect& frame);
    PartFristView(Token, const uikit::Rect& frame) : uikit::View(frame) {}
    std::string className() const override { return "PartFristView"; }

    std::shared_ptr<uikit::Label> videoTitleLabel;
    std::shared_ptr<uikit::Label> nameLabel;
    std::shared_ptr<CachedImageView> videoHeadImage;
    // Nothing creates these three: the actions live in the page's bottom bar.
    std::shared_ptr<uikit::Button> favoritesButton;
    std::shared_ptr<uikit::Button> downFileButton;
    std::shared_ptr<uikit::Button> addToPlayListButton;
    std::shared_ptr<uikit::Button> playButton;
    std::shared_ptr<uikit::ImageView> playImageView;

    // The poster's image arrived: round its corners.
    void managedImageSet(CachedImageView& view) override;

private:
    void build();
};
