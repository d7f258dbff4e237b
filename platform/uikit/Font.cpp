/*
 * Measures and wraps text with a fixed-advance font model: each printable ASCII character is half
 * the point size wide (0.55 for bold), each other character except line breaks is a full point
 * size, and lines are 1.2 point sizes tall, rounded up. It also converts between UTF-8 and UTF-32,
 * counts UTF-16 units and finds grapheme boundaries with ICU. sizeOfText relies on wrapLines for
 * its lines and on widthOf for their widths.
 */
#include "uikit/Font.h"

#include <algorithm>
#include <cmath>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace uikit {

Font Font::fontWithName(const std::string& name, double size) {
    // Boldness is taken only from "Bold" appearing in the name.
    return {name, size, name.find("Bold") != std::string::npos};
}

// The epsilon stops float error from adding a point: 10 times 1.2 gives 12, not 13, while 17
// points gives 20.4 and so 21.
double Font::lineHeight() const { return std::ceil(pointSize * 1.2 - 1e-9); }

double Font::advance(char32_t ch) const {
    // At 10 points, "Hi" is 5 + 5 = 10 wide.
    if (ch >= 0x20 && ch <= 0x7E) return pointSize * (bold ? 0.55 : 0.5);
    if (ch == '\n' || ch == '\r') return 0;
    return pointSize;
}

static double rawWidth(const Font& f, std::u32string_view s) {
    double w = 0;
    for (char32_t c : s) w += f.advance(c);
    return w;
}

double Font::widthOf(std::string_view utf8) const {
    return std::ceil(rawWidth(*this, utf8ToUtf32(utf8)) - 1e-9);
}

Size Font::sizeOfText(std::string_view utf8) const { return sizeOfText(utf8, Size{0, 0}, LineBreakMode::Clip); }

Size Font::sizeOfText(std::string_view utf8, Size constraint, LineBreakMode mode) const {
    auto lines = wrapLines(utf8, constraint.width, mode);
    // Empty text measures zero even though wrapLines gives it one empty line.
    if (utf8.empty()) return {0, 0};
    size_t maxLines = lines.size();
    if (constraint.height > 0) {
        // The line count is cut to what the height holds, but never below one line: a height of 30
        // with 12-point lines allows 2.
        size_t fit = static_cast<size_t>(std::floor(constraint.height / lineHeight() + 1e-9));
        maxLines = std::min(maxLines, std::max<size_t>(fit, 1));
    }
    double w = 0;
    for (size_t i = 0; i < maxLines; ++i) w = std::max(w, widthOf(lines[i]));
    if (constraint.width > 0) w = std::min(w, constraint.width);
    return {w, lineHeight() * static_cast<double>(maxLines)};
}

std::vector<std::string> Font::wrapLines(std::string_view utf8, double maxWidth, LineBreakMode mode) const {
    std::vector<std::string> out;
    std::u32string text = utf8ToUtf32(utf8);
    // The truncating modes wrap as words do; only the last line that fits is cut.
    bool wraps = maxWidth > 0 && mode != LineBreakMode::Clip;
    size_t start = 0;
    // The <= lets text ending in a newline produce a final empty line: "a\n" gives "a" and "".
    while (start <= text.size()) {
        size_t nl = text.find(U'\n', start);
        std::u32string_view para(text.data() + start, (nl == std::u32string::npos ? text.size() : nl) - start);
        if (!wraps) {
            out.push_back(utf32ToUtf8(para));
        } else {
            // Greedy fill: remember the last break opportunity on the line.
            size_t lineStart = 0;
            // An empty paragraph still yields one empty line.
            while (lineStart < para.size() || (lineStart == 0 && para.empty())) {
                if (para.empty()) {
                    out.emplace_back();
                    break;
                }
                double w = 0;
                size_t i = lineStart, lastBreak = std::u32string::npos;
                while (i < para.size()) {
                    double adv = advance(para[i]);
                    // The first character of a line is always taken even when it alone is too
                    // wide, so the loop always moves forward.
                    if (w + adv > maxWidth + 1e-9 && i > lineStart) break;
                    w += adv;
                    char32_t c = para[i];
                    bool ascii = c < 0x80;
                    bool nextAscii = i + 1 < para.size() && para[i + 1] < 0x80;
                    // A break may follow a space or any non-ASCII character, may come before a
                    // non-ASCII character or at the paragraph's end, and in CharacterWrap mode may
                    // follow any character.
                    if (mode == LineBreakMode::CharacterWrap || c == U' ' || !ascii || !nextAscii) lastBreak = i + 1;
                    ++i;
                }
                size_t end = i;
                // Breaking at the last opportunity: "abc defg" at 10 points in width 30 stops at
                // f, backs up to after the space, and gives "abc" and "defg".
                if (i < para.size() && lastBreak != std::u32string::npos && lastBreak > lineStart) end = lastBreak;
                std::u32string_view line = para.substr(lineStart, end - lineStart);
                while (!line.empty() && line.back() == U' ') line.remove_suffix(1);
                out.push_back(utf32ToUtf8(line));
                lineStart = end;
                while (lineStart < para.size() && para[lineStart] == U' ') ++lineStart;
            }
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    return out;
}

std::string Font::describe() const {
    return name + " " + formatNumber(pointSize);
}

std::u32string utf8ToUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            n = 4;
        } else {
            // A byte that cannot start a sequence becomes one U+FFFD, and decoding goes on at the
            // next byte.
            out.push_back(0xFFFD);  // broken byte: one replacement character
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text gives one U+FFFD and ends decoding.
        if (i + n > s.size()) {
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // On a bad continuation byte only the lead byte is replaced, and decoding restarts at the
        // following byte.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::string utf32ToUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

size_t utf16Length(std::string_view utf8) {
    size_t n = 0;
    // Code points above the Basic Multilingual Plane take two UTF-16 units (a surrogate pair).
    for (char32_t c : utf8ToUtf32(utf8)) n += c >= 0x10000 ? 2 : 1;
    return n;
}

std::vector<size_t> graphemeBoundaries(std::string_view utf8) {
    std::vector<size_t> out{0};
    if (utf8.empty()) return out;
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    // The character break iterator finds grapheme cluster boundaries under the root locale.
    UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_SUCCESS(status)) ubrk_setUText(it, text, &status);
    if (U_SUCCESS(status)) {
        // UTF-8 text: the iterator's indices are byte offsets.
        for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it))
            if (b > 0 && static_cast<size_t>(b) <= utf8.size()) out.push_back(static_cast<size_t>(b));
    }
    if (it) ubrk_close(it);
    if (text) utext_close(text);
    // The end of the text is always the last boundary, so when ICU fails the result is just {0,
    // size}.
    if (out.back() != utf8.size()) out.push_back(utf8.size());
    return out;
}

// Boundaries include 0 and the end, so the count is one less; empty text gives {0} and so 0.
size_t graphemeCount(std::string_view utf8) { return graphemeBoundaries(utf8).size() - 1; }

size_t utf8OffsetOfUtf16Index(std::string_view utf8, size_t utf16Index) {
    size_t units = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Lead bytes are classed as in utf8ToUtf32; an unknown byte counts as a one-byte
        // character.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        size_t u = n == 4 ? 2 : 1;
        // An index inside a surrogate pair maps to the start of its character: in "a" followed by
        // an emoji, index 2 returns byte 1.
        if (units + u > utf16Index) return i;
        units += u;
        // The clamp keeps a sequence cut off at the end from stepping past the text.
        i = std::min(utf8.size(), i + n);
    }
    return utf8.size();
}

}  // namespace uikit
