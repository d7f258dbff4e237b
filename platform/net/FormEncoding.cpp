/*
 * Percent-encodes and decodes text, and turns ordered key/value lists into form bodies and back.
 * escape() holds the one encoding loop, and each encoder passes it a filter for the extra bytes to
 * keep. decode() serves both decoders, which differ only in whether "+" becomes a blank.
 * formEncode and formDecode run percentEncode and percentDecode on every key and value, keeping
 * field order and duplicate keys.
 */
#include "net/FormEncoding.h"

namespace net {

// ASCII letters and digits as they are, and the bytes keep() accepts; every other byte as %XX.
template <class Keep>
static std::string escape(std::string_view text, Keep keep) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Worst case: every byte becomes three characters.
    out.reserve(text.size() * 3);
    // Iterating as unsigned char keeps bytes of 0x80 and above non-negative, so c >> 4 indexes hex
    // safely; byte 0xE6 becomes "%E6".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || keep(static_cast<char>(c))) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string percentEncode(std::string_view text) {
    return escape(text, [](char c) { return c == '-' || c == '.' || c == '_' || c == '~'; });
}

std::string addPercentEscapes(std::string_view text) {
    static constexpr std::string_view kLegal = "-_.!~*'();/?:@&=+$,";
    return escape(text, [](char c) { return kLegal.find(c) != std::string_view::npos; });
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static std::string decode(std::string_view text, bool plusAsBlank) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (plusAsBlank && c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() &&
                   hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // For "%2B": 2*16 + 11 = 43, which is '+'. Then i skips both hex digits.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string percentDecode(std::string_view text) { return decode(text, true); }

std::string removePercentEscapes(std::string_view text) { return decode(text, false); }

std::string formEncode(const FormFields& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty()) out += '&';
        out += percentEncode(k);
        out += '=';
        out += percentEncode(v);
    }
    return out;
}

FormFields formDecode(std::string_view body) {
    FormFields out;
    size_t start = 0;
    // Using <= also visits the empty segment after a trailing "&" or an empty body; empty pairs
    // add no field.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            if (eq == std::string_view::npos) {
                // A key without "=" gets an empty value.
                out.emplace_back(percentDecode(pair), std::string());
            } else {
                out.emplace_back(percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1)));
            }
        }
        // After the last segment, end + 1 passes body.size() and ends the loop.
        start = end + 1;
    }
    return out;
}

}  // namespace net
