#pragma once
// The player's seek bar: a track with a buffered part and a played part, and
// a thumb at the played fraction. Both fractions are kept within 0...1.
//
// A drag that begins on the thumb (within 10 points around it) is told to the
// tracking delegate and, when the finger lifts, to the value-changed targets
// with the fraction under the finger. A touch away from the thumb moves
// nothing and sends nothing.

#include <memory>
#include <string>

#include "uikit/Control.h"
#include "uikit/Image.h"
#include "uikit/ImageView.h"

// Told of the seek bar's drags. Every operation is optional: a delegate
// answers the ones it takes.
class TrackingDelegate {
public:
    virtual ~TrackingDelegate() = default;
    virtual bool answersBeginTracking() const { return false; }
    virtual void beginTrackingWithTouch(const uikit::Touch& touch) { (void)touch; }
    // Only while a delegate answers this does the thumb follow the finger.
    virtual bool answersContinueTracking() const { return false; }
    virtual void continueTrackingWithTouch(const uikit::Touch& touch) { (void)touch; }
    // Answering it makes a cancelled drag end as a release (the delegate's own
    // operation is not called).
    virtual bool answersCancelTracking() const { return false; }
    virtual void cancelTrackingWithEvent() {}
};

class KRMProgressView : public uikit::Control {
public:
    // The drawn row: 13 points high at y 8.5; images cut at 2 pixels per point.
    static constexpr double kRowY = 8.5;
    static constexpr double kRowHeight = 13;
    static constexpr double kPixelsPerPoint = 2;
    // How far around the thumb a drag may begin.
    static constexpr double kThumbMargin = 10;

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
    // The point with x kept within 0...the frame's width.
    uikit::Point rectPoint(uikit::Point point) const;

    std::shared_ptr<uikit::Image> maximumTrackImage;
    std::shared_ptr<uikit::Image> bufferTintImage;
    std::shared_ptr<uikit::Image> minimumTrackImage;
    std::shared_ptr<uikit::ImageView> trackImage;  // the thumb
    // A drag that began on the thumb is under way.
    bool isTouch = false;

    std::shared_ptr<TrackingDelegate> trackDelegate() const { return trackDelegate_.lock(); }
    void setTrackDelegate(const std::weak_ptr<TrackingDelegate>& d) { trackDelegate_ = d; }

    bool beginTrackingWithTouch(const uikit::Touch& t) override;
    bool continueTrackingWithTouch(const uikit::Touch& t) override;
    void endTrackingWithTouch(const uikit::Touch& t) override;
    void cancelTrackingWithEvent(const uikit::Touch& t) override;

    // The whole track, then the buffered part, then the played part, each cut
    // from the left of its image.
    void drawRect(uikit::DrawContext& ctx, const uikit::Rect& rect) override;
    // "played 35% buffered 50%", then the widths last drawn: "| track 220 buffer 110 played 77".
    std::string contentDescription() const override;

private:
    // The fraction under the finger.
    double fractionAt(const uikit::Touch& t) const;

    double progress_ = 0;
    double bufferProgress_ = 0;
    std::weak_ptr<TrackingDelegate> trackDelegate_;
};
