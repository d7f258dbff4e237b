#pragma once
// A panel of three stretchable slices (top 114, middle, bottom 37) behind
// tables and groups of controls; its height can be changed and the slices follow.

#include <memory>

#include "uikit/ImageView.h"
#include "uikit/View.h"

class TrendsBackgroundView : public uikit::View {
    struct Token {};

public:
    static std::shared_ptr<TrendsBackgroundView> create(uikit::Rect frame);
    TrendsBackgroundView(Token, uikit::Rect frame) : uikit::View(frame) {}
    void setViewHeight(double height);

    std::shared_ptr<uikit::ImageView> topSlice() const { return customBackground1_; }
    std::shared_ptr<uikit::ImageView> middleSlice() const { return customBackground2_; }
    std::shared_ptr<uikit::ImageView> bottomSlice() const { return customBackground3_; }

    std::string className() const override { return "TrendsBackgroundView"; }

private:
    void build();
    void layoutSlices(double w, double h, double topFrom);

    std::shared_ptr<uikit::ImageView> customBackground1_;
    std::shared_ptr<uikit::ImageView> customBackground3_;
    std::shared_ptr<uikit::ImageView> customBackground2_;
};
