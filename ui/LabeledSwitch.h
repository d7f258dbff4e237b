#pragma once
// An on/off switch that shows a text or an image for each side. A tap toggles
// it and sends value-changed. The track slides by trackWidth (the width less
// the square knob): offset is trackWidth while on and 0 while off. Subclasses
// place the side texts or images in drawUnderlayersInRect.

#include <memory>
#include <string>
#include <vector>

#include "uikit/Control.h"

class LabeledSwitch : public uikit::Control {
public:
    explicit LabeledSwitch(uikit::Rect frame);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    const std::string& onText() const { return onText_; }
    void setOnText(std::string t) { onText_ = std::move(t); setNeedsDisplay(); }
    const std::string& offText() const { return offText_; }
    void setOffText(std::string t) { offText_ = std::move(t); setNeedsDisplay(); }
    std::shared_ptr<uikit::Image> onImage() const { return onImage_; }
    void setOnImage(std::shared_ptr<uikit::Image> i) { onImage_ = std::move(i); setNeedsDisplay(); }
    std::shared_ptr<uikit::Image> offImage() const { return offImage_; }
    void setOffImage(std::shared_ptr<uikit::Image> i) { offImage_ = std::move(i); setNeedsDisplay(); }
    // Image mode when either image is set, else text mode.
    bool imageMode() const { return onImage_ || offImage_; }

    double trackWidth() const;
    double knobOffset() const { return on_ ? trackWidth() : 0; }

    void drawRect(uikit::DrawContext& ctx, const uikit::Rect& rect) override;
    void touchesEnded(const uikit::Touch& touch) override;
    std::string contentDescription() const override;
    // Only the side the knob leaves uncovered shows: its text while on, the other while off.
    std::vector<std::string> visibleTexts() const override;
    std::string className() const override { return "LabeledSwitch"; }

protected:
    // Draws the side texts or images for the knob offset.
    virtual void drawUnderlayersInRect(uikit::DrawContext& ctx, const uikit::Rect& rect, double offset,
                                       double trackWidth);
    static const uikit::Font& sideFont();

private:
    bool on_ = false;
    std::string onText_ = "ON";
    std::string offText_ = "OFF";
    std::shared_ptr<uikit::Image> onImage_;
    std::shared_ptr<uikit::Image> offImage_;
};
