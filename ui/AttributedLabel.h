#pragma once
// A label whose text carries a colour and a font per range. Ranges count
// UTF-16 units, as text ranges do on the phone; where ranges overlap, the one
// set last wins; where none applies, the label's own font and colour do. The
// ranges belong to the text they were set on: a new text starts plain.
// Measured with every run in its own font; dumped as a label, followed by the
// runs whose look differs from the label's own.

#include <optional>
#include <string>
#include <vector>

#include "uikit/Label.h"

class AttributedLabel : public uikit::Label {
public:
    struct Range {
        size_t location = 0;
        size_t length = 0;
    };
    // A stretch of the text in one look.
    struct Run {
        std::string text;
        uikit::Font font;
        uikit::Color color;
    };

    using uikit::Label::Label;
    std::string className() const override { return "AttributedLabel"; }

    // A new text (or the same again) starts plain.
    void setText(const std::string& text);

    // The first occurrence of part in the text, or nullopt (also for an empty part).
    std::optional<Range> rangeOfString(const std::string& part) const;

    using uikit::Label::setFont;
    using uikit::Label::setTextColor;
    // A range past the end of the text is cut to the text.
    void setTextColor(const uikit::Color& color, Range range);
    void setFont(const uikit::Font& font, Range range);

    // Colours the first occurrence of part; false (nothing changes) when the text has none.
    bool setTextColorOfString(const uikit::Color& color, const std::string& part);

    // The text in runs of one look each, in order; empty for an empty text.
    std::vector<Run> runs() const;

    // The text with its looks, to be put back as it was (a lit row saves it).
    struct AttributedText;
    AttributedText attributedText() const;
    void setAttributedText(const AttributedText& saved);

    uikit::Size sizeThatFits(uikit::Size size) const override;
    std::string contentDescription() const override;

    struct Span {
        Range range;
        std::optional<uikit::Color> color;
        std::optional<uikit::Font> font;
    };
    struct AttributedText {
        std::string text;
        std::vector<Span> spans;
    };

private:
    void addSpan(Span span);

    std::vector<Span> spans_;
    // The text the spans were set on.
    std::string spannedText_;
};
