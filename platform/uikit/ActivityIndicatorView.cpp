/*
 * Sizes the indicator from its style and ties whether it is hidden to animating_ and
 * hidesWhenStopped_.
 */
#include "uikit/ActivityIndicatorView.h"

namespace uikit {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : style_(style) {
    // sizeThatFits reads style_, which the member initializer has already set: 37 by 37 for
    // WhiteLarge, 20 by 20 otherwise.
    Size s = sizeThatFits({});
    setBounds({0, 0, s.width, s.height});
    setCenter({s.width / 2, s.height / 2});
    setUserInteractionEnabled(false);
    // Starts hidden, matching the stopped state under the default hidesWhenStopped_.
    View::setHidden(true);
    if (style == ActivityIndicatorViewStyle::Gray) color_ = Color::grayColor();
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return style_ == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::setStyle(ActivityIndicatorViewStyle s) {
    style_ = s;
    Rect f = frame();
    Size sz = sizeThatFits({});
    // Keeps the frame's origin and swaps only its size, so a change to WhiteLarge grows the view
    // right and down.
    setFrame({f.x(), f.y(), sz.width, sz.height});
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool v) {
    hidesWhenStopped_ = v;
    // While animating, the setting only shows at the next stopAnimating; while stopped it hides or
    // shows the view at once.
    if (!animating_) setHidden(v);
}

}  // namespace uikit
