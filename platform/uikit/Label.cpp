/*
 * Implements the label's text, font and line logic. Changing the text or font requests a redraw.
 * displayedLines and sizeThatFits both treat a one-line label as the text with newlines turned
 * into spaces. Any other line count goes through the font's wrapping and measuring.
 * contentDescription and visibleTexts answer from the raw, unwrapped text.
 */
#include "uikit/Label.h"

#include <algorithm>
#include <cmath>

namespace uikit {

Label::Label() {
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::whiteColor());
}

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::whiteColor());
}

void Label::setText(const std::string& t) {
    // Setting the same text again skips the redraw request.
    if (text_ == t) return;
    text_ = t;
    setNeedsDisplay();
}

void Label::setFont(const Font& f) {
    font_ = f;
    setNeedsDisplay();
}

std::vector<std::string> Label::displayedLines() const {
    if (text_.empty()) return {};
    // A one-line label is not wrapped or cut here, so "a\nb" shows as the single line "a b".
    if (numberOfLines_ == 1) {
        std::string one = text_;
        std::replace(one.begin(), one.end(), '\n', ' ');
        return {one};
    }
    auto lines = font_.wrapLines(text_, bounds().width(), lineBreakMode_);
    size_t max = lines.size();
    // A line count of 0 means no count limit.
    if (numberOfLines_ > 0) max = std::min(max, static_cast<size_t>(numberOfLines_));
    double lh = font_.lineHeight();
    // The height limit is floor(height / lineHeight), with at least one line. The tiny epsilon
    // keeps an exact multiple from rounding down: height 40 with line height 20 keeps 2 lines.
    if (bounds().height() > 0) max = std::min(max, std::max<size_t>(1, static_cast<size_t>(bounds().height() / lh + 1e-9)));
    lines.resize(max);
    return lines;
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    if (numberOfLines_ == 1) {
        std::string one = text_;
        std::replace(one.begin(), one.end(), '\n', ' ');
        return font_.sizeOfText(one);
    }
    // With 0 lines the measurer gets height 0 as its limit. The label's line break mode is not
    // used here; measuring always word-wraps.
    double maxH = numberOfLines_ > 0 ? font_.lineHeight() * numberOfLines_ : 0;
    return font_.sizeOfText(text_, Size{size.width, maxH}, LineBreakMode::WordWrap);
}

std::string Label::contentDescription() const { return text_.empty() ? std::string() : "\"" + text_ + "\""; }

std::vector<std::string> Label::visibleTexts() const {
    if (text_.empty()) return {};
    return {text_};
}

}  // namespace uikit
