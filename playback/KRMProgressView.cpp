/*
 * Draws a seek bar as a full track, with buffered and played parts cut from the left of their
 * images, plus a thumb view that follows the played fraction. Both fractions are clamped to 0–1
 * whenever they are set, and either setter triggers a redraw. A drag counts only when it begins
 * near the thumb. While it continues, the thumb follows the finger, provided the delegate answers.
 * On release the control sends ValueChanged with the fraction under the finger. contentDescription
 * summarises the fractions and the recorded drawing as text.
 */
#include "playback/KRMProgressView.h"

#include <algorithm>
#include <cmath>

namespace {
// NaN becomes 0 and other values are clamped, so 1.3 gives 1 and -0.2 gives 0.
double clampFraction(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }
std::shared_ptr<uikit::Image> track(const char* name) { return uikit::Image::named(name)->stretchableImage(0, 0); }
}  // namespace

KRMProgressView::KRMProgressView(const uikit::Rect& frame) : uikit::Control(frame) {
    setBackgroundColor(uikit::Color::clearColor());
    maximumTrackImage = track("maximumtrackImage.png");
    minimumTrackImage = track("minimumtrackImage.png");
    bufferTintImage = track("progressBuffer.png");
    trackImage = std::make_shared<uikit::ImageView>(uikit::Image::named("thumbImage.png"));
    // A centre x of 2 is where the thumb stands at progress 0, matching the +2 in setProgress.
    trackImage->setCenter({2, frame.size.height / 2});
}

std::shared_ptr<KRMProgressView> KRMProgressView::initWithFrame(const uikit::Rect& frame) {
    auto bar = std::make_shared<KRMProgressView>(frame);
    bar->addSubview(bar->trackImage);
    return bar;
}

void KRMProgressView::setProgress(double progress) {
    progress_ = clampFraction(progress);
    // The thumb runs along the bar's own width, whatever scale it is shown at.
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

uikit::Point KRMProgressView::rectPoint(uikit::Point point) const {
    // A negative width clamps to 0, so every x maps to 0.
    return {std::clamp(point.x, 0.0, std::max(0.0, frame().size.width)), point.y};
}

double KRMProgressView::fractionAt(const uikit::Touch& t) const {
    const double width = frame().size.width;
    // A touch at x 350 on a 300-wide bar clamps to 300 and gives 1.0; a zero-width bar gives 0.
    return width > 0 ? rectPoint(t.locationInView(this)).x / width : 0;
}

// ---------------------------------------------------------------------------
// Dragging

bool KRMProgressView::beginTrackingWithTouch(const uikit::Touch& t) {
    const uikit::Point p = rectPoint(t.locationInView(this));
    // The thumb's frame is grown by kThumbMargin on each side, and only a touch inside it starts a
    // drag.
    if (trackImage->frame().insetBy(-kThumbMargin, -kThumbMargin).contains(p)) {
        isTouch = true;
        auto d = trackDelegate();
        if (d && d->answersBeginTracking()) d->beginTrackingWithTouch(t);
    }
    return uikit::Control::beginTrackingWithTouch(t);
}

bool KRMProgressView::continueTrackingWithTouch(const uikit::Touch& t) {
    auto d = trackDelegate();
    // Without a delegate that answers, the thumb stays put during the drag, and tracking continues
    // in every case.
    if (isTouch && d && d->answersContinueTracking()) {
        setProgress(fractionAt(t));
        d->continueTrackingWithTouch(t);
    }
    return true;
}

void KRMProgressView::endTrackingWithTouch(const uikit::Touch& t) {
    if (isTouch) {
        // The release point sets the final value before ValueChanged is sent, and the drag ends.
        setProgress(fractionAt(t));
        sendActionsForControlEvents(uikit::ControlEvent::ValueChanged);
        isTouch = false;
    }
    uikit::Control::endTrackingWithTouch(t);
}

void KRMProgressView::cancelTrackingWithEvent(const uikit::Touch& t) {
    // Only a drag of the thumb ends as a release: a touch away from it sends nothing.
    auto d = trackDelegate();
    if (isTouch && d && d->answersCancelTracking()) sendActionsForControlEvents(uikit::ControlEvent::ValueChanged);
    isTouch = false;
    uikit::Control::cancelTrackingWithEvent(t);
}

// ---------------------------------------------------------------------------
// Drawing

void KRMProgressView::drawRect(uikit::DrawContext& ctx, const uikit::Rect& rect) {
    const double w = rect.size.width;
    const double h = rect.size.height;
    // Drawn as into a bitmap context: upside down, the row keeping its place.
    ctx.saveState();
    // Translating by h and then scaling y by -1 flips the drawing vertically within the rect.
    ctx.translate(0, h);
    ctx.scale(1, -1);
    ctx.drawImage(maximumTrackImage, {0, kRowY, w, kRowHeight});
    // The left end of each part stays put: the image is cut, not stretched.
    auto part = [&](const std::shared_ptr<uikit::Image>& image, double width) {
        // Zero or NaN widths draw nothing. With a factor of 2, a 150-point part takes the image's
        // leftmost 300 pixels.
        if (!(width > 0) || !image) return;
        const uikit::Rect pixels{0, 0, width * kPixelsPerPoint, kRowHeight * kPixelsPerPoint};
        ctx.drawImage(image->imageInRect(pixels), {0, kRowY, width, kRowHeight});
    };
    part(bufferTintImage, w * bufferProgress_);
    // The played part is drawn after the buffered part, so it lies over it.
    part(minimumTrackImage, w * progress_);
    ctx.restoreState();
}

std::string KRMProgressView::contentDescription() const {
    // Fractions round to whole percents, so 0.456 reads 46%.
    auto percent = [](double f) { return std::to_string(static_cast<int>(std::lround(f * 100))) + "%"; };
    std::string text = "played " + percent(progress_) + " buffered " + percent(bufferProgress_);
    std::string parts;
    for (const auto& op : drawing()) {
        if (op.kind != uikit::DrawOp::ImageOp || !op.image) continue;
        // An uncut image is the full track. A cut image named like the buffer image is the
        // buffered part, and any other cut image is the played part.
        const char* which = !op.image->isCut()                                             ? "track"
                            : bufferTintImage && op.image->name() == bufferTintImage->name() ? "buffer"
                                                                                             : "played";
        // Widths are rounded to one decimal, so 136.84 reads 136.8.
        parts += std::string(" ") + which + " " + uikit::formatNumber(std::round(op.rect.size.width * 10) / 10);
    }
    // The "|" section is added only when the drawing holds image operations.
    if (!parts.empty()) text += " |" + parts;
    return text;
}
