#include "playback/KRMProgressView.h"

#include <algorithm>
#include <cmath>

namespace {
double clampFraction(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }
std::shared_ptr<uikit::Image> track(const char* name) { return uikit::Image::named(name)->stretchableImage(0, 0); }
}  // namespace

KRMProgressView::KRMProgressView(const uikit::Rect& frame) : uikit::Control(frame) {
    setBackgroundColor(uikit::Color::clearColor());
    maximumTrackImage = track("maximumtrackImage.png");
    minimumTrackImage = track("minimumtrackImage.png");
    bufferTintImage = track("progressBuffer.png");
    trackImage = std::make_shared<uikit::ImageView>(uikit::Image::named("thumbImage.png"));
    trackImage->setCenter({2, frame.size.height / 2});
}

std::shared_ptr<KRMProgressView> KRMProgressView::initWithFrame(const uikit::Rect& frame) {
    auto bar = std::make_shared<KRMProgressView>(frame);
    bar->addSubview(bar->trackImage);
    return bar;
}

void KRMProgressView::setProgress(double progress) {
    progress_ = clampFraction(progress);
    const double scale = transform().a != 0 ? transform().a : 1;
    trackImage->setCenter({progress_ * (frame().size.width / scale) + 2, frame().size.height / 2});
    setNeedsDisplay();
}

void KRMProgressView::setBufferProgress(double bufferProgress) {
    bufferProgress_ = clampFraction(bufferProgress);
    setNeedsDisplay();
}

void KRMProgressView::setProgress(double progress, double bufferProgress) {
    setProgress(progress);
    setBufferProgress(bufferProgress);
}

std::string KRMProgressView::contentDescription() const {
    auto percent = [](double f) { return std::to_string(static_cast<int>(std::lround(f * 100))) + "%"; };
    return "played " + percent(progress_) + " buffered " + percent(bufferProgress_);
}
