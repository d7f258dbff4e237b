/*
 * Keeps per-range colours and fonts that belong to one text: spannedText_ records the text the
 * spans were set on, and every reader compares it with the current text, so spans left over from
 * an earlier text are ignored, or are dropped once a new span is added. runs() is the single place
 * where spans are resolved into looks, and both sizeThatFits and contentDescription build on it.
 * Ranges count UTF-16 units, while the stored text is UTF-8.
 */
#include "ui/AttributedLabel.h"

#include <algorithm>
#include <cmath>

using namespace uikit;

// Spans are cleared even when the text is unchanged, and spannedText_ is set so that the next
// addSpan finds them matching.
void AttributedLabel::setText(const std::string& text) {
    Label::setText(text);
    spans_.clear();
    spannedText_ = text;
    setNeedsDisplay();
}

std::optional<AttributedLabel::Range> AttributedLabel::rangeOfString(const std::string& part) const {
    if (part.empty()) return std::nullopt;
    // find gives a byte offset; the prefix is recounted in UTF-16 units. For "aé😀b" and part "b":
    // byte 7, prefix units 1+1+2=4, giving {4,1}.
    const size_t at = text().find(part);
    if (at == std::string::npos) return std::nullopt;
    return Range{utf16Length(std::string_view(text()).substr(0, at)), utf16Length(part)};
}

void AttributedLabel::addSpan(Span span) {
    // The text may have changed through Label's own setter, so spans made for an older text are
    // discarded before the new one is added.
    if (spannedText_ != text()) {
        spans_.clear();
        spannedText_ = text();
    }
    const size_t length = utf16Length(text());
    // The span is trimmed by subtracting rather than adding, so no overflow occurs. On a 5-unit
    // text, {3,10} becomes {3,2}, while {5,1} and zero-length spans are dropped.
    if (span.range.location >= length) return;
    span.range.length = std::min(span.range.length, length - span.range.location);
    if (span.range.length == 0) return;
    spans_.push_back(std::move(span));
    setNeedsDisplay();
}

void AttributedLabel::setTextColor(const Color& color, Range range) { addSpan({range, color, std::nullopt}); }

void AttributedLabel::setFont(const Font& font, Range range) { addSpan({range, std::nullopt, font}); }

bool AttributedLabel::setTextColorOfString(const Color& color, const std::string& part) {
    auto range = rangeOfString(part);
    if (!range) return false;
    setTextColor(color, *range);
    return true;
}

AttributedLabel::AttributedText AttributedLabel::attributedText() const {
    // Spans are handed out only while they still match the current text.
    return {text(), spannedText_ == text() ? spans_ : std::vector<Span>{}};
}

void AttributedLabel::setAttributedText(const AttributedText& saved) {
    Label::setText(saved.text);
    spans_ = saved.spans;
    spannedText_ = saved.text;
    setNeedsDisplay();
}

std::vector<AttributedLabel::Run> AttributedLabel::runs() const {
    std::vector<Run> out;
    const bool spanned = spannedText_ == text();
    size_t unit = 0;  // UTF-16 index of the character
    for (char32_t ch : utf8ToUtf32(text())) {
        Run look{{}, font(), textColor()};
        if (spanned) {
            for (const Span& s : spans_) {
                // Spans are visited in the order they were added, so the last one covering a unit
                // wins. Colour and font are taken independently, so a colour span and a font span
                // over the same unit combine.
                if (unit < s.range.location || unit >= s.range.location + s.range.length) continue;
                if (s.color) look.color = *s.color;
                if (s.font) look.font = *s.font;
            }
        }
        const std::string piece = utf32ToUtf8(std::u32string_view(&ch, 1));
        // Neighbouring code points with the same look are merged into one run.
        if (!out.empty() && out.back().font == look.font && out.back().color == look.color)
            out.back().text += piece;
        else
            out.push_back({piece, look.font, look.color});
        // Code points above U+FFFF take a surrogate pair, so they advance the unit index by two,
        // keeping it in step with the spans' ranges.
        unit += ch >= 0x10000 ? 2 : 1;
    }
    return out;
}

Size AttributedLabel::sizeThatFits(Size size) const {
    const std::vector<Run> parts = runs();
    if (parts.empty()) return {0, 0};
    Font largest = font();
    for (const Run& r : parts)
        if (r.font.pointSize > largest.pointSize) largest = r.font;
    if (numberOfLines() != 1) {
        // Wrapped as if all of it were in its largest font: never smaller than it shows.
        const double maxH = numberOfLines() > 0 ? largest.lineHeight() * numberOfLines() : 0;
        // With numberOfLines 0 the height limit passed is 0.
        return largest.sizeOfText(text(), Size{size.width, maxH}, LineBreakMode::WordWrap);
    }
    double width = 0;
    for (const Run& r : parts)
        for (char32_t ch : utf8ToUtf32(r.text)) width += ch == '\n' ? r.font.advance(' ') : r.font.advance(ch);
    // Subtracting 1e-9 stops rounding noise from adding a point: a sum of 10.0000000001 still
    // gives 10.
    return {std::ceil(width - 1e-9), largest.lineHeight()};
}

std::string AttributedLabel::contentDescription() const {
    std::string out = Label::contentDescription();
    for (const Run& r : runs()) {
        // Runs in the label's own font and colour are left out, so a plain label's description is
        // just Label's.
        if (r.font == font() && r.color == textColor()) continue;
        out += " [\"" + r.text + "\"";
        if (!(r.color == textColor())) out += " " + r.color.describe();
        if (!(r.font == font())) out += " " + r.font.describe();
        out += "]";
    }
    return out;
}
