#pragma once
// The settings screens' switch: remembers its table row and places its side
// images and texts in its own way.

#include "ui/LabeledSwitch.h"

class KRMUISwitch : public LabeledSwitch {
public:
    using LabeledSwitch::LabeledSwitch;

    int row() const { return row_; }
    void setRow(int r) { row_ = r; }

    std::string className() const override { return "KRMUISwitch"; }

protected:
    void drawUnderlayersInRect(uikit::DrawContext& ctx, const uikit::Rect& rect, double offset,
                               double trackWidth) override;

private:
    int row_ = 0;
};
