/*
 * Helpers that turn UTF-16 ranges, the unit the delegates see, into edits of UTF-8 text.
 */
#include "uikit/TextInput.h"

#include <algorithm>

#include "uikit/Font.h"

namespace uikit {

std::string replaceUtf16Range(const std::string& text, TextRange range, const std::string& replacement) {
    size_t begin = utf8OffsetOfUtf16Index(text, range.location);
    size_t end = utf8OffsetOfUtf16Index(text, range.location + range.length);
    end = std::max(begin, end);
    return text.substr(0, begin) + replacement + text.substr(end);
}

TextRange lastCharacterRange(const std::string& text) {
    auto u = utf8ToUtf32(text);
    if (u.empty()) return {0, 0};
    size_t len = utf16Length(text);
    // Code points from 0x10000 up take two UTF-16 units: for "a" followed by one such character,
    // len is 3 and the range is {1, 2}.
    size_t last = u.back() >= 0x10000 ? 2 : 1;
    return {len - last, last};
}

}  // namespace uikit
