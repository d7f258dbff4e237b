#pragma once
// A progress bar: a fraction from 0 to 1 (kept within it) drawn in a tint
// colour. Dumps show the fraction and the tint.

#include "uikit/Color.h"
#include "uikit/View.h"

namespace uikit {

class ProgressView : public View {
public:
    ProgressView();
    explicit ProgressView(const Rect& frame);
    std::string className() const override { return "UIProgressView"; }

    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = false);
    Color progressTintColor() const { return tint_; }
    void setProgressTintColor(const Color& c);

    std::string contentDescription() const override;

private:
    double progress_ = 0;
    Color tint_;
};

}  // namespace uikit
