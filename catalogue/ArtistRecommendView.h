#pragma once
// One tile of the recommended artists, 100 x 140: the avatar in its frame
// image, the name under it and a subscribe button at the bottom, which shows
// the subscribe or the cancel images.

#include <memory>

#include "core/CachedImageView.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/View.h"

class ArtistRecommendView : public uikit::View {
    struct Token {};

public:
    static constexpr double kWidth = 100;
    static constexpr double kHeight = 140;

    static std::shared_ptr<ArtistRecommendView> initWithFrame(const uikit::Rect& frame);
    ArtistRecommendView(Token, const uikit::Rect& frame) : uikit::View(frame) {}
    std::string className() const override { return "ArtistRecommendView"; }

    std::shared_ptr<CachedImageView> headImage;
    std::shared_ptr<uikit::Label> recommendNameLabel;
    std::shared_ptr<uikit::Button> subButton;

    void addSubButton();
    // The button offers to subscribe ("Artist_Order_Btn").
    void setSubBtnOrderStatus();
    // The button offers to cancel ("Cancel_Subscription_Button").
    void setSubBtnCancelStatus();

private:
    void build();
    void setButtonImage(const std::string& name);
};
