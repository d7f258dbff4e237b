/*
 * Declares the indicator view, whose state is its style (which fixes its size), whether it
 * animates, whether it hides when stopped, and a color.
 */
#pragma once
// The spinning wheel: hidden while stopped when hidesWhenStopped (the default).

#include "uikit/View.h"

namespace uikit {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    std::string className() const override { return "UIActivityIndicatorView"; }
    ActivityIndicatorViewStyle style() const { return style_; }
    void setStyle(ActivityIndicatorViewStyle s);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool v);
    Color color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    Size sizeThatFits(Size) const override;
    std::string contentDescription() const override { return animating_ ? "animating" : "stopped"; }

private:
    // Set by the constructor and setStyle; setStyle also resizes the frame to match.
    ActivityIndicatorViewStyle style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    // White unless the constructor is given the Gray style, which sets gray; setColor replaces it
    // either way.
    Color color_ = Color::whiteColor();
};

}  // namespace uikit
