#include "base/TextTrim.h"

namespace base {

namespace {

bool isBlank(char32_t c) {
    switch (c) {
        case 0x20: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// The code point starting at byte i (U+FFFD for a broken sequence) and its byte count.
char32_t decodeAt(const std::string& s, size_t i, size_t& bytes) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        bytes = 1;
        return 0xFFFD;
    }
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    bytes = n;
    return c;
}

}  // namespace

std::string trimmingWhitespaceAndNewlines(const std::string& text) {
    size_t begin = 0, bytes = 0;
    while (begin < text.size() && isBlank(decodeAt(text, begin, bytes))) begin += bytes;
    size_t end = begin;  // one past the last character that is not blank
    for (size_t i = begin; i < text.size(); i += bytes) {
        if (!isBlank(decodeAt(text, i, bytes))) end = i + bytes;
    }
    return text.substr(begin, end - begin);
}

}  // namespace base
