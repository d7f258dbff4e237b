/*
 * Declares the label view, which holds its text along with colour, highlight, shadow, alignment,
 * line count, break mode and font-size fitting settings. The setters for text, font, text colour,
 * highlight, alignment, line count and break mode request a redraw. The other setters only store
 * their value. Line splitting and measuring are implemented in Label.cpp from the text, font,
 * bounds and line settings.
 */
#pragma once
// A label: text in a font, wrapped and measured by the fixed text formula (Font.h).

#include "uikit/View.h"

namespace uikit {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);
    std::string className() const override { return "UILabel"; }

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    Font font() const { return font_; }
    void setFont(const Font& f);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }
    Color highlightedTextColor() const { return highlightedTextColor_; }
    // Only stores the colour, with no redraw, unlike setTextColor.
    void setHighlightedTextColor(const Color& c) { highlightedTextColor_ = c; }
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool v) { highlighted_ = v; setNeedsDisplay(); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c) { shadowColor_ = c; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
    int numberOfLines() const { return numberOfLines_; }
    // Negative counts become 0, which Label.cpp treats as no line limit. A count of 1 keeps the
    // text on one line with newlines shown as spaces.
    void setNumberOfLines(int n) { numberOfLines_ = n < 0 ? 0 : n; setNeedsDisplay(); }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode m) { lineBreakMode_ = m; setNeedsDisplay(); }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool v) { adjustsFontSize_ = v; }
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double s) { minimumFontSize_ = s; }

    // The lines the text shows in the current bounds.
    std::vector<std::string> displayedLines() const;
    Size sizeThatFits(Size size) const override;
    std::string contentDescription() const override;
    std::vector<std::string> visibleTexts() const override;

private:
    std::string text_;
    // The default font is the system font at size 17.
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    Color highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    Color shadowColor_;
    Size shadowOffset_{0, -1};
    TextAlignment alignment_ = TextAlignment::Left;
    // Defaults to a single line.
    int numberOfLines_ = 1;
    // Only the multi-line path of displayedLines passes this to the font's wrapLines. sizeThatFits
    // measures with word wrap regardless.
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    bool adjustsFontSize_ = false;
    double minimumFontSize_ = 0;
};

}  // namespace uikit
