#pragma once
// Fonts and the one text-measuring formula of the view layer.
//
// Text metrics (fixed, so that every layout is deterministic):
//   - advance of a printable ASCII character (U+0020..U+007E): 0.5 x point size
//     (0.55 x point size for a bold font);
//   - advance of any other character (Chinese, symbols, emoji): 1.0 x point size;
//   - line height: ceil(1.2 x point size);
//   - a measured width is rounded up to a whole point; a height is lines x line height.
// Wrapping is greedy: a line may break after a space, before or after any
// non-ASCII character, and inside a word only when the word alone is too wide
// (always at characters for CharacterWrap). The truncating modes wrap the same
// way (the phone cuts only the last line that fits); Clip does not wrap. "\n"
// always breaks.

#include <string>
#include <string_view>
#include <vector>

#include "uikit/Geometry.h"

namespace uikit {

enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode { WordWrap, CharacterWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct Font {
    std::string name = "System";
    double pointSize = 17;
    bool bold = false;

    static Font systemFont(double size) { return {"System", size, false}; }
    static Font boldSystemFont(double size) { return {"System-Bold", size, true}; }
    // A name containing "Bold" is bold.
    static Font fontWithName(const std::string& name, double size);
    Font withSize(double size) const {
        Font f = *this;
        f.pointSize = size;
        return f;
    }

    double lineHeight() const;
    double advance(char32_t ch) const;
    // Width of one line of text (no wrapping), rounded up.
    double widthOf(std::string_view utf8) const;
    // Size of the text on one line per "\n"-separated paragraph.
    Size sizeOfText(std::string_view utf8) const;
    // Size of the text wrapped into constraint.width (0 = unlimited); at most as
    // many lines as fit in constraint.height (0 = unlimited).
    Size sizeOfText(std::string_view utf8, Size constraint, LineBreakMode mode = LineBreakMode::WordWrap) const;
    // The lines that the text wraps into for the width (0 = unlimited).
    std::vector<std::string> wrapLines(std::string_view utf8, double maxWidth,
                                       LineBreakMode mode = LineBreakMode::WordWrap) const;

    bool operator==(const Font&) const = default;
    std::string describe() const;  // "System 13" / "System-Bold 20"
};

// UTF-8 helpers shared by the text classes.
std::u32string utf8ToUtf32(std::string_view s);
std::string utf32ToUtf8(std::u32string_view s);
// Length in UTF-16 code units, as text ranges are counted on the phone.
size_t utf16Length(std::string_view utf8);
// Byte offset of the UTF-16 index (clamped to the text; a split surrogate pair
// moves to the start of its character).
size_t utf8OffsetOfUtf16Index(std::string_view utf8, size_t utf16Index);
// The byte offsets where the text's user-perceived characters (grapheme
// clusters: a flag, a toned emoji, a letter with its combining marks) begin,
// and the text's end; {0} for an empty text.
std::vector<size_t> graphemeBoundaries(std::string_view utf8);
size_t graphemeCount(std::string_view utf8);

}  // namespace uikit
