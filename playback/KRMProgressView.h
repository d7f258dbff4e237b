#pragma once
// The player's seek bar: a track with a buffered part and a played part, and
// a thumb at the played fraction. Both fractions are kept within 0...1.

#include <memory>

#include "uikit/Control.h"
#include "uikit/Image.h"
#include "uikit/ImageView.h"

class KRMProgressView : public uikit::Control {
public:
    explicit KRMProgressView(const uikit::Rect& frame);
    // The bar with its thumb.
    static std::shared_ptr<KRMProgressView> initWithFrame(const uikit::Rect& frame);
    std::string className() const override { return "KRMProgressView"; }

    double progress() const { return progress_; }
    double bufferProgress() const { return bufferProgress_; }
    // Clamps, stores and moves the thumb.
    void setProgress(double progress);
    void setBufferProgress(double bufferProgress);
    void setProgress(double progress, double bufferProgress);

    std::shared_ptr<uikit::Image> maximumTrackImage;
    std::shared_ptr<uikit::Image> bufferTintImage;
    std::shared_ptr<uikit::Image> minimumTrackImage;
    std::shared_ptr<uikit::ImageView> trackImage;  // the thumb

    // "played 35% buffered 50%"
    std::string contentDescription() const override;

private:
    double progress_ = 0;
    double bufferProgress_ = 0;
};
