/*
 * Implements Value, a variant holding null, a bool, a 64-bit integer, a double, text, data bytes,
 * a date, or a shared array or dictionary, with lenient conversions among the scalar kinds,
 * changes in place, deep copies, structural equality, JSON reading and writing, and a readable
 * description. Arrays and dictionaries sit behind shared pointers, so copying a Value shares them;
 * deepCopy rebuilds them. A Dict is a vector of entries kept sorted by key and searched by binary
 * search. Every recursive walk carries a depth and stops past kMaxDepth. JsonReader parses in one
 * pass, gathering container contents on two stacks it reuses.
 */
#include "base/Value.h"

#include <locale.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cctype>
#include <charconv>
#include <climits>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/Crypto.h"
#include "base/Utf8.h"

namespace base {

namespace {

// items() and entries() answer these for any non-container, so callers can loop over any Value
// without checking its kind first.
const Array kEmptyArray;
const Dict kEmptyDict;

// Containers are shared, so a value can be made to hold itself. Walks stop at
// this depth instead of running off the stack; parsing refuses deeper input.
constexpr int kMaxDepth = 512;

const char* skipSpace(const char* p, const char* end) {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// Leading integer of a text, as the platform's text-to-number reads did:
// leading blanks, an optional sign, digits; the rest is ignored. Saturates.
long long leadingInteger(const std::string& s) {
    // Examples: " -12abc" gives -12, "abc" gives 0, "99999999999999999999" gives LLONG_MAX and
    // "-9223372036854775808" gives LLONG_MIN.
    const char* p = skipSpace(s.data(), s.data() + s.size());
    const char* end = s.data() + s.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    unsigned long long acc = 0;
    bool overflow = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        // The check runs before the multiply, so acc never wraps. It can flag a value a little
        // below ULLONG_MAX, but every such value is already past LLONG_MAX, so the saturated
        // result is the same.
        if (acc > (ULLONG_MAX - 9) / 10) overflow = true;
        if (!overflow) acc = acc * 10 + static_cast<unsigned>(*p - '0');
    }
    if (negative) {
        if (overflow || acc > static_cast<unsigned long long>(LLONG_MAX) + 1) return LLONG_MIN;
        // LLONG_MAX + 1 has no positive long long form to negate, so that one magnitude maps
        // straight to LLONG_MIN.
        return acc == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN : -static_cast<long long>(acc);
    }
    if (overflow || acc > static_cast<unsigned long long>(LLONG_MAX)) return LLONG_MAX;
    return static_cast<long long>(acc);
}

double leadingDouble(const std::string& s) {
    const char* end = s.data() + s.size();
    const char* p = skipSpace(s.data(), end);
    // from_chars takes a leading minus but refuses a plus, so the plus is stepped over here.
    if (p < end && *p == '+') ++p;
    double d = 0;
    auto [ptr, ec] = std::from_chars(p, end, d);
    // Text with no number at its start, such as "" or "x1", reads as 0.
    if (ptr == p) return 0;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves d alone here; answer the saturated value by sign.
        return (p < end && *p == '-') ? -HUGE_VAL : HUGE_VAL;
    }
    return d;
}

long long saturate(double d) {
    if (std::isnan(d)) return 0;
    // 9.2233720368547758e18 is 2^63, the first double above LLONG_MAX; larger values saturate,
    // because converting them would be undefined. -2^63 is LLONG_MIN exactly, so the lower test
    // gives the right value at the edge too.
    if (d >= 9.2233720368547758e18) return LLONG_MAX;
    if (d <= -9.2233720368547758e18) return LLONG_MIN;
    return static_cast<long long>(d);
}

int clampInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string shortestDouble(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, d);
    (void)ec;
    return std::string(buf, ptr);
}

// ---- JSON reading -------------------------------------------------------

// Strict JSON (RFC 8259) straight into Values in one pass: a leading UTF-8
// byte-order mark is skipped, and a NUL byte after the value ends the text; strings must be valid UTF-8 without raw control
// characters, and escaped surrogates must pair; an integer that does not fit
// 64 bits becomes a double, and a number too large for a double is refused;
// a repeated key keeps its last value; containers nest at most kMaxDepth deep.
class JsonReader {
public:
    JsonReader(const char* p, const char* end) : p_(p), end_(end) {}

    // Answers a null Value for every refusal, and a top-level scalar is refused too, so a null
    // result always means the text was not accepted.
    Value document() {
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        skipSpace();
        // A bare scalar at the top level is not a reply we can read.
        if (p_ == end_ || (*p_ != '{' && *p_ != '[')) return Value();
        Value v;
        if (!value(v, 0)) return Value();
        skipSpace();
        // A NUL byte ends the text, as in a C string: padding after it is ignored.
        return p_ == end_ || *p_ == '\0' ? v : Value();
    }

private:
    const char* p_;
    const char* end_;
    std::vector<Value> items_;         // elements of the arrays being read, innermost last
    std::vector<Dict::Entry> fields_;  // entries of the objects being read, innermost last
    std::string scratch_;       // a string being unescaped

    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // Checks the remaining length before memcmp, so a truncated "tru" at the end fails without
    // reading past end_.
    bool literal(const char* word, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    // After an opening bracket: true, with the closing one read, when the container is empty.
    bool closesAtOnce(char close) {
        skipSpace();
        if (p_ < end_ && *p_ == close) {
            ++p_;
            return true;
        }
        return false;
    }

    // After an element: 1 when a comma asks for another, 0 when the closing
    // bracket ends the container (both read), -1 for anything else.
    int next(char close) {
        // Spaces after a comma are skipped as well, so the next element or key starts right at p_.
        skipSpace();
        if (p_ == end_) return -1;
        if (*p_ == ',') {
            ++p_;
            skipSpace();
            return 1;
        }
        if (*p_ != close) return -1;
        ++p_;
        return 0;
    }

    // The depth rises only when a container opens; scalars do not count toward kMaxDepth.
    bool value(Value& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{': return object(out, depth + 1);
        case '[': return array(out, depth + 1);
        case '"': {
            ++p_;
            std::string_view s;
            if (!readString(s)) return false;
            out = Value(s);
            return true;
        }
        case 't':
            if (!literal("true", 4)) return false;
            out = Value(true);
            return true;
        case 'f':
            if (!literal("false", 5)) return false;
            out = Value(false);
            return true;
        case 'n':
            if (!literal("null", 4)) return false;
            out = Value();
            return true;
        default: return number(out);
        }
    }

    bool object(Value& out, int depth) {
        // Example: 513 nested opening brackets make the innermost call fail, and the failure
        // carries up so the whole document is refused.
        if (depth > kMaxDepth) return false;
        ++p_;  // '{'
        // Entries gather on the shared stack, so that each dictionary is allocated once at its final size.
        const size_t first = fields_.size();
        int more = closesAtOnce('}') ? 0 : 1;
        while (more > 0) {
            // A trailing comma, as in {"a":1,}, fails here: after the comma next() returns 1 and
            // the closing brace is not a quote.
            if (p_ == end_ || *p_ != '"') return false;
            ++p_;
            std::string_view k;
            if (!readString(k)) return false;
            // The key is copied out because the view may point into scratch_, which the value's
            // own string would overwrite.
            std::string key(k);
            skipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            Value item;  // not read in place: a nested object may move the stack
            if (!value(item, depth)) return false;
            fields_.emplace_back(std::move(key), std::move(item));
            more = next('}');
        }
        if (more < 0) return false;
        // Moves only this object's entries, from first to the end; nested objects have already cut
        // the stack back to their own start.
        std::vector<Dict::Entry> entries(std::make_move_iterator(fields_.begin() + static_cast<std::ptrdiff_t>(first)),
                                         std::make_move_iterator(fields_.end()));
        fields_.resize(first);
        // A repeated key keeps its last value.
        out = Value(Dict::fromEntries(std::move(entries)));
        return true;
    }

    bool array(Value& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;  // '['
        // Elements gather on the shared stack, so that each array is allocated once at its final size.
        const size_t first = items_.size();
        int more = closesAtOnce(']') ? 0 : 1;
        while (more > 0) {
            Value item;  // not read in place: a nested array may move the stack
            // A trailing comma, as in [1,], fails here: value() sees ']' and number() refuses it.
            if (!value(item, depth)) return false;
            items_.push_back(std::move(item));
            more = next(']');
        }
        if (more < 0) return false;
        Array a(std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(first)),
                std::make_move_iterator(items_.end()));
        // Cuts the shared stack back, so the enclosing array continues from its own elements.
        items_.resize(first);
        out = Value(std::move(a));
        return true;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Needs exactly four hex digits; p_ moves only on success.
    bool hex4(unsigned& cp) {
        if (end_ - p_ < 4) return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            int d = hexDigit(p_[i]);
            if (d < 0) return false;
            cp = (cp << 4) | static_cast<unsigned>(d);
        }
        p_ += 4;
        return true;
    }

    // Length of the valid UTF-8 character at p, 0 when invalid; the common
    // three-byte case (most CJK text) without the general check.
    size_t charLength(const char* p) const {
        auto u = reinterpret_cast<const unsigned char*>(p);
        // Lead bytes E1–EC, EE and EF make a valid character with any two continuation bytes. E0
        // (which can be overlong) and ED (which can encode surrogates) go through the full check.
        if (end_ - p >= 3 && ((u[0] >= 0xE1 && u[0] <= 0xEC) || u[0] == 0xEE || u[0] == 0xEF) && (u[1] & 0xC0) == 0x80 &&
            (u[2] & 0xC0) == 0x80)
            return 3;
        return utf8::charLength(u, reinterpret_cast<const unsigned char*>(end_));
    }

    // Skips bytes that need no attention: printable ASCII other than '"' and '\'.
    const char* plainRun(const char* p) const {
#ifdef __SSE2__
        // Checks 16 bytes at a time; each set bit of the mask marks a byte that stops the run, and
        // counting its trailing zeros gives the first such byte.
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
        while (end_ - p >= 16) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Signed compare: below 0x20 catches control bytes and every byte from 0x80 up.
            __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                                        _mm_cmplt_epi8(x, space));
            int mask = _mm_movemask_epi8(stop);
            if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
            p += 16;
        }
#endif
        while (p < end_) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
            ++p;
        }
        return p;
    }

    // Reads the rest of a string whose opening quote has been read. The text
    // is a view into the input, or into scratch_ when it had escapes: valid
    // until the next string is read.
    bool readString(std::string_view& out) {
        const char* start = p_;
        const char* p = p_;
        // Most strings have no escapes: they are copied once, straight from the text.
        while (true) {
            p = plainRun(p);
            // Reaching the end without a closing quote fails the string.
            if (p == end_) return false;
            unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') {
                // With no escapes, the view points straight into the input; nothing is copied.
                out = std::string_view(start, static_cast<size_t>(p - start));
                p_ = p + 1;
                return true;
            }
            if (c == '\\') break;
            // Raw control bytes inside a string are refused, as the grammar requires.
            if (c < 0x20) return false;
            // Characters past ASCII (most CJK text) tend to come in runs: they
            // are checked one after the other here, not each after a scan for ASCII.
            do {
                // Each byte of 0x80 or above must start a complete, valid UTF-8 character, or the
                // whole string fails.
                size_t n = charLength(p);
                if (n == 0) return false;
                p += n;
            } while (p < end_ && static_cast<unsigned char>(*p) >= 0x80);
        }
        // At the first backslash, the clean part read so far goes to scratch_, and decoding
        // continues from there.
        scratch_.assign(start, static_cast<size_t>(p - start));
        p_ = p;
        while (true) {
            const char* run = plainRun(p_);
            scratch_.append(p_, static_cast<size_t>(run - p_));
            p_ = run;
            if (p_ == end_) return false;
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                // The view points into scratch_, valid only until the next string is read.
                out = scratch_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                size_t n = charLength(p_);
                if (n == 0) return false;
                scratch_.append(p_, n);
                p_ += n;
                continue;
            }
            // A backslash.
            if (++p_ == end_) return false;
            char e = *p_++;
            switch (e) {
            case '"': scratch_ += '"'; break;
            case '\\': scratch_ += '\\'; break;
            case '/': scratch_ += '/'; break;
            case 'b': scratch_ += '\b'; break;
            case 'f': scratch_ += '\f'; break;
            case 'n': scratch_ += '\n'; break;
            case 'r': scratch_ += '\r'; break;
            case 't': scratch_ += '\t'; break;
            case 'u': {
                unsigned cp;
                if (!hex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low;
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                utf8::append(scratch_, cp);
                break;
            }
            // Any other escape, such as \x or \', fails the string.
            default: return false;
            }
        }
    }

    bool number(Value& out) {
        const char* start = p_;
        const char* p = p_;
        bool negative = false;
        if (p < end_ && *p == '-') {
            negative = true;
            ++p;
        }
        // This is also where any character that starts no value, such as "x" or ".5", is refused.
        if (p == end_ || *p < '0' || *p > '9') return false;
        const char* digits = p;
        // A leading zero is read alone, so "012" leaves "12" behind and next() then fails the
        // document.
        if (*p == '0') {
            ++p;
        } else {
            while (p < end_ && *p >= '0' && *p <= '9') ++p;
        }
        const char* intEnd = p;
        bool isFloat = false;
        if (p < end_ && *p == '.') {
            ++p;
            // A fraction needs a digit after the point, so "1." is refused.
            if (p == end_ || *p < '0' || *p > '9') return false;
            while (p < end_ && *p >= '0' && *p <= '9') ++p;
            isFloat = true;
        }
        if (p < end_ && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end_ && (*p == '+' || *p == '-')) ++p;
            if (p == end_ || *p < '0' || *p > '9') return false;
            while (p < end_ && *p >= '0' && *p <= '9') ++p;
            isFloat = true;
        }
        p_ = p;
        if (!isFloat) {
            // Up to 18 digits always fit; longer ones are checked.
            if (intEnd - digits <= 18) {
                long long v = 0;
                for (const char* d = digits; d < intEnd; ++d) v = v * 10 + (*d - '0');
                out = Value(negative ? -v : v);
                return true;
            }
            long long v = 0;
            // This parse starts at start, so a minus sign is included; "-9223372036854775808" (19
            // digits) still fits.
            auto [ptr, ec] = std::from_chars(start, intEnd, v);
            if (ec == std::errc() && ptr == intEnd) {
                out = Value(v);
                return true;
            }
            // Example: 18446744073709551615 fits an unsigned 64-bit number; the unsigned
            // constructor turns anything above LLONG_MAX into a double.
            if (!negative) {
                unsigned long long u = 0;
                auto [uptr, uec] = std::from_chars(digits, intEnd, u);
                if (uec == std::errc() && uptr == intEnd) {
                    out = Value(u);
                    return true;
                }
            }
        }
        // Fractions, exponents and integers too large for 64 bits are read here as doubles; "1e2"
        // gives 100.0.
        double d = 0;
        auto [ptr, ec] = std::from_chars(start, p, d);
        if (ptr != p) return false;
        if (ec == std::errc::result_out_of_range) {
            // Too small for a double reads as zero (or the nearest tiny value); too large is refused.
            d = ::strtod_l(std::string(start, p).c_str(), nullptr, cLocale());
        } else if (ec != std::errc()) {
            return false;
        }
        if (!std::isfinite(d)) return false;
        out = Value(d);
        return true;
    }

    static locale_t cLocale() {
        // Created once, on first use, and kept for every later parse.
        static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
};

// ---- JSON writing -------------------------------------------------------

void writeString(std::string& out, std::string_view s) {
    // Bytes that need no change are appended in runs through flush(); only the bytes that need
    // escaping are handled one at a time.
    out += '"';
    auto* base = reinterpret_cast<const unsigned char*>(s.data());
    auto* end = base + s.size();
    auto* run = base;  // start of the bytes that go out unchanged
    auto* p = base;
    auto flush = [&] { out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run)); };
    while (p < end) {
        unsigned char c = *p;
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            if (size_t n = utf8::charLength(p, end)) {
                p += n;
                continue;
            }
            flush();
            out += "\xEF\xBF\xBD";  // a stray byte becomes U+FFFD so the output stays valid JSON
            run = ++p;
            continue;
        }
        flush();
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
        }
        run = ++p;
    }
    flush();
    out += '"';
}

void writeNumber(std::string& out, double d) {
    // NaN and infinity have no JSON form, so they are written as null.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    std::string s = shortestDouble(d);
    // Example: 3.0 prints as "3" and becomes "3.0", so it reads back as a double, not as an
    // integer.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    out += s;
}

void newline(std::string& out, bool pretty, int depth) {
    if (!pretty) return;
    out += '\n';
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

void writeJSON(std::string& out, const Value& v, bool pretty, int depth) {
    // Past the depth limit null is written, so a value that contains itself still gives finite
    // text.
    if (depth > kMaxDepth) {
        out += "null";
        return;
    }
    switch (v.type()) {
    case Value::Type::Null: out += "null"; break;
    case Value::Type::Bool: out += v.boolValue() ? "true" : "false"; break;
    case Value::Type::Int: out += std::to_string(v.longLongValue()); break;
    case Value::Type::Double: writeNumber(out, v.doubleValue()); break;
    case Value::Type::String: writeString(out, v.stringRef()); break;
    // Data goes out as base64 text and dates as plain seconds, so neither kind comes back from
    // parseJSON as itself.
    case Value::Type::Data: writeString(out, crypto::base64Encode(v.dataValue())); break;
    case Value::Type::Date: writeNumber(out, v.dateValue()); break;
    case Value::Type::Array: {
        const Array& a = v.items();
        out += '[';
        for (size_t i = 0; i < a.size(); ++i) {
            if (i) out += ',';
            // Pretty output indents two spaces per level: {"a":[1]} gives "{\n  \"a\": [\n    1\n
            // ]\n}".
            newline(out, pretty, depth + 1);
            writeJSON(out, a[i], pretty, depth + 1);
        }
        if (!a.empty()) newline(out, pretty, depth);
        out += ']';
        break;
    }
    case Value::Type::Dict: {
        const Dict& d = v.entries();
        out += '{';
        bool first = true;
        for (const auto& [k, item] : d) {
            if (!first) out += ',';
            first = false;
            newline(out, pretty, depth + 1);
            writeString(out, k);
            out += pretty ? ": " : ":";
            writeJSON(out, item, pretty, depth + 1);
        }
        if (!d.empty()) newline(out, pretty, depth);
        out += '}';
        break;
    }
    }
}

bool equalAt(const Value& a, const Value& b, int depth);

// A rough size that is used only to reserve memory; escapes and pretty spacing can make the real
// text longer.
size_t estimateJSONSize(const Value& v, int depth) {
    if (depth > kMaxDepth) return 4;
    switch (v.type()) {
    case Value::Type::String: return v.stringRef().size() + 2;
    // Base64 takes four characters for every three bytes; the extra 6 covers quotes and padding.
    case Value::Type::Data: return v.dataValue().size() * 4 / 3 + 6;
    case Value::Type::Array: {
        size_t n = 2;
        for (const Value& item : v.items()) n += estimateJSONSize(item, depth + 1) + 1;
        return n;
    }
    case Value::Type::Dict: {
        size_t n = 2;
        for (const auto& [k, item] : v.entries()) n += k.size() + 4 + estimateJSONSize(item, depth + 1);
        return n;
    }
    default: return 8;
    }
}

// Each container gets a new vector, so the copy shares nothing with the source; parts past the
// depth limit become null.
Value copyAt(const Value& v, int depth) {
    if (depth > kMaxDepth) return Value();
    if (v.isArray()) {
        Array out;
        out.reserve(v.items().size());
        for (const Value& item : v.items()) out.push_back(copyAt(item, depth + 1));
        return Value(std::move(out));
    }
    if (v.isDict()) {
        std::vector<Dict::Entry> out;
        out.reserve(v.entries().size());
        for (const auto& [k, item] : v.entries()) out.emplace_back(k, copyAt(item, depth + 1));
        // Entries come out already in key order and unique, so fromEntries' sort is skipped.
        return Value(Dict::fromEntries(std::move(out)));
    }
    return v;
}

}  // namespace

// ---- dictionary entries -------------------------------------------------

Dict::Dict(std::initializer_list<std::pair<const std::string, Value>> items) {
    // Here the first of repeated keys wins, unlike fromEntries: {{"a",1},{"a",2}} keeps a = 1.
    entries_.reserve(items.size());
    for (const auto& [k, v] : items)
        if (!find(k)) set(k, v);
}

Dict Dict::fromEntries(std::vector<Entry> entries) {
    // The sort is stable, so equal keys keep their input order and "last" means last in the input.
    // Example: (b,1),(a,2),(b,3) sorts to (a,2),(b,1),(b,3) and keeps (a,2),(b,3).
    auto byKey = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    // Stand-in and stored dictionaries arrive in key order already.
    if (!std::is_sorted(entries.begin(), entries.end(), byKey))
        std::stable_sort(entries.begin(), entries.end(), byKey);
    // Of a run of equal keys the last one stays.
    auto kept = entries.begin();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // Compacts in place: kept trails it, and the tail past kept is erased below.
        if (std::next(it) != entries.end() && std::next(it)->first == it->first) continue;
        if (kept != it) *kept = std::move(*it);
        ++kept;
    }
    entries.erase(kept, entries.end());
    Dict d;
    d.entries_ = std::move(entries);
    return d;
}

// Compares through string_view, so a lookup never builds a std::string.
size_t Dict::lowerBound(std::string_view key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, std::string_view k) { return std::string_view(e.first) < k; });
    return static_cast<size_t>(it - entries_.begin());
}

const Value* Dict::find(std::string_view key) const {
    const size_t i = lowerBound(key);
    return i < entries_.size() && entries_[i].first == key ? &entries_[i].second : nullptr;
}

void Dict::set(std::string_view key, Value v) {
    const size_t i = lowerBound(key);
    if (i < entries_.size() && entries_[i].first == key) {
        entries_[i].second = std::move(v);
        return;
    }
    // Inserting at the lower bound keeps the entries sorted; later entries shift up by one.
    entries_.emplace(entries_.begin() + static_cast<std::ptrdiff_t>(i), std::string(key), std::move(v));
}

void Dict::erase(std::string_view key) {
    const size_t i = lowerBound(key);
    if (i < entries_.size() && entries_[i].first == key) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
}

void Dict::clear() { entries_.clear(); }

// ---- construction -------------------------------------------------------

Value::Value(bool b) : v_(b) {}
Value::Value(int i) : v_(static_cast<long long>(i)) {}
Value::Value(unsigned i) : v_(static_cast<long long>(i)) {}
Value::Value(long i) : v_(static_cast<long long>(i)) {}
Value::Value(long long i) : v_(i) {}
Value::Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
// Values above LLONG_MAX are kept as doubles, which round past 2^53.
Value::Value(unsigned long long i) {
    if (i > static_cast<unsigned long long>(LLONG_MAX)) v_ = static_cast<double>(i);
    else v_ = static_cast<long long>(i);
}
Value::Value(double d) : v_(d) {}
// A null pointer leaves the variant as it was default-constructed.
Value::Value(const char* s) {
    if (s) v_ = std::string(s);
}
Value::Value(std::string s) : v_(std::move(s)) {}
Value::Value(std::string_view s) : v_(std::string(s)) {}
Value::Value(DataBytes d) : v_(std::move(d)) {}
Value::Value(DateValue d) : v_(d) {}
// The shared pointer makes every copy of this Value see the same container; a change through one
// is seen through all.
Value::Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
Value::Value(Dict d) : v_(std::make_shared<Dict>(std::move(d))) {}

Value Value::dict(std::initializer_list<std::pair<const std::string, Value>> items) {
    return Value(Dict(items));
}
Value Value::array(std::initializer_list<Value> items) { return Value(Array(items)); }
Value Value::data(std::string bytes) { return Value(DataBytes{std::move(bytes)}); }
Value Value::date(double secondsSince1970) { return Value(DateValue{secondsSince1970}); }

// Relies on the enumerators of Type being listed in the same order as the variant's alternatives.
Value::Type Value::type() const { return static_cast<Type>(v_.index()); }

// ---- lenient reads ------------------------------------------------------

int Value::intValue() const { return clampInt(longLongValue()); }

long long Value::longLongValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Int: return std::get<long long>(v_);
    case Type::Double: return saturate(std::get<double>(v_));
    case Type::String: return leadingInteger(std::get<std::string>(v_));
    default: return 0;
    }
}

double Value::doubleValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Int: return static_cast<double>(std::get<long long>(v_));
    case Type::Double: return std::get<double>(v_);
    case Type::String: return leadingDouble(std::get<std::string>(v_));
    default: return 0;
    }
}

// Examples: 3 and 3.0 give 3; 3.5, 1e19 and any text give nullopt.
std::optional<long long> Value::wholeNumber() const {
    if (auto* i = std::get_if<long long>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) {
        // The range test comes first: converting a double past it is undefined.
        if (!(*d >= -9.2233720368547758e18 && *d < 9.2233720368547758e18) || std::trunc(*d) != *d) return std::nullopt;
        return static_cast<long long>(*d);
    }
    return std::nullopt;
}

// Examples for text: "YES" and "  -007" are true; "0.5" is false, since after the zero comes '.';
// "" and "no" are false.
bool Value::boolValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_);
    case Type::Int: return std::get<long long>(v_) != 0;
    case Type::Double: return std::get<double>(v_) != 0;
    case Type::String: {
        // As the platform read text: blanks, a sign and leading zeros are
        // skipped; then Y, T or a digit 1-9 means true.
        const std::string& s = std::get<std::string>(v_);
        const char* end = s.data() + s.size();
        const char* p = skipSpace(s.data(), end);
        if (p < end && (*p == '+' || *p == '-')) ++p;
        while (p < end && *p == '0') ++p;
        if (p == end) return false;
        char c = *p;
        return c == 'y' || c == 'Y' || c == 't' || c == 'T' || (c >= '1' && c <= '9');
    }
    default: return false;
    }
}

std::string Value::stringValue() const {
    switch (type()) {
    case Type::String: return std::get<std::string>(v_);
    case Type::Bool: return std::get<bool>(v_) ? "1" : "0";
    case Type::Int: return std::to_string(std::get<long long>(v_));
    case Type::Double: return shortestDouble(std::get<double>(v_));
    default: return {};
    }
}

// Non-text values get a reference to one static empty string, so the caller never gets a dangling
// reference and no copy is made.
const std::string& Value::stringRef() const {
    static const std::string kEmpty;
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return kEmpty;
}

// Text counts as data too, so a value set as either reads back the same bytes.
std::string Value::dataValue() const {
    if (auto* d = std::get_if<DataBytes>(&v_)) return d->bytes;
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return {};
}

double Value::dateValue() const {
    if (auto* d = std::get_if<DateValue>(&v_)) return d->secondsSince1970;
    if (isNumber()) return doubleValue();
    return 0;
}

// Answers a copy; a nested container in it is still shared, so changing that container changes
// this one too.
Value Value::operator[](std::string_view key) const {
    if (auto* d = std::get_if<DictPtr>(&v_)) {
        if (const Value* found = (*d)->find(key)) return *found;
    }
    return Value();
}

bool Value::has(std::string_view key) const {
    if (auto* d = std::get_if<DictPtr>(&v_)) return (*d)->find(key) != nullptr;
    return false;
}

Value Value::dictValue(std::string_view key) const {
    Value v = (*this)[key];
    return v.isDict() ? v : Value();
}

// Anything but an array under the key, including a missing key, answers null.
Value Value::arrayValue(std::string_view key) const {
    Value v = (*this)[key];
    return v.isArray() ? v : Value();
}

Value Value::operator[](size_t index) const {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) {
        if (index < (*a)->size()) return (**a)[index];
    }
    return Value();
}

size_t Value::size() const {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) return (*a)->size();
    if (auto* d = std::get_if<DictPtr>(&v_)) return (*d)->size();
    return 0;
}

// ---- changes in place ---------------------------------------------------

void Value::set(const std::string& key, Value v) {
    // On a non-dictionary this does nothing; changes made through a shared dictionary are seen by
    // every Value holding it.
    if (auto* d = std::get_if<DictPtr>(&v_)) (*d)->set(key, std::move(v));
}

void Value::remove(std::string_view key) {
    if (auto* d = std::get_if<DictPtr>(&v_)) (*d)->erase(key);
}

void Value::append(Value v) {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) (*a)->push_back(std::move(v));
}

void Value::insert(size_t index, Value v) {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) {
        Array& arr = **a;
        // An index at or past the end appends rather than failing.
        if (index >= arr.size()) arr.push_back(std::move(v));
        else arr.insert(arr.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
    }
}

void Value::removeAt(size_t index) {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) {
        Array& arr = **a;
        // An out-of-range index is ignored.
        if (index < arr.size()) arr.erase(arr.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void Value::clear() {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) (*a)->clear();
    if (auto* d = std::get_if<DictPtr>(&v_)) (*d)->clear();
}

// Keys come out in sorted order, since entries are kept sorted.
std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : entries()) out.push_back(k);
    return out;
}

const Array& Value::items() const {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) return **a;
    return kEmptyArray;
}

const Dict& Value::entries() const {
    if (auto* d = std::get_if<DictPtr>(&v_)) return **d;
    return kEmptyDict;
}

// Points into the shared container; null for any other kind.
Array* Value::mutableItems() {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) return a->get();
    return nullptr;
}

Dict* Value::mutableEntries() {
    if (auto* d = std::get_if<DictPtr>(&v_)) return d->get();
    return nullptr;
}

// ---- copies and comparison ----------------------------------------------

Value Value::deepCopy() const { return copyAt(*this, 0); }

namespace {

bool equalAt(const Value& a, const Value& b, int depth) {
    if (depth > kMaxDepth) return false;
    // The same shared container is equal to itself at once; this also ends a comparison of a
    // self-containing value early.
    if (a.sameObject(b)) return true;
    if (a.isNumber() && b.isNumber()) {
        if (a.isDouble() || b.isDouble()) {
            // long double holds every 64-bit integer exactly.
            long double x = a.isDouble() ? static_cast<long double>(a.doubleValue()) : a.longLongValue();
            long double y = b.isDouble() ? static_cast<long double>(b.doubleValue()) : b.longLongValue();
            // NaN equals NaN here, so a value read back equals itself and a
            // list that holds one can still find and remove it.
            if (x != x || y != y) return x != x && y != y;
            return x == y;
        }
        return a.longLongValue() == b.longLongValue();
    }
    // Mixed numbers were handled above; any other difference in kind is unequal, so the text "1"
    // never equals the number 1.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Value::Type::Null: return true;
    case Value::Type::String: return a.stringValue() == b.stringValue();
    case Value::Type::Data: return a.dataValue() == b.dataValue();
    case Value::Type::Date: return a.dateValue() == b.dateValue();
    case Value::Type::Array: {
        const Array& x = a.items();
        const Array& y = b.items();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!equalAt(x[i], y[i], depth + 1)) return false;
        return true;
    }
    case Value::Type::Dict: {
        const Dict& x = a.entries();
        const Dict& y = b.entries();
        if (x.size() != y.size()) return false;
        // Both dictionaries are sorted by key and have equal sizes, so walking them side by side
        // compares key with key.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !equalAt(i->second, j->second, depth + 1)) return false;
        return true;
    }
    default: return false;
    }
}

}  // namespace

bool Value::isEqual(const Value& other) const { return equalAt(*this, other, 0); }

// Only two Values holding the same container count; scalars never do, even equal ones.
bool Value::sameObject(const Value& other) const {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) {
        auto* b = std::get_if<ArrayPtr>(&other.v_);
        return b && *a == *b;
    }
    if (auto* d = std::get_if<DictPtr>(&v_)) {
        auto* e = std::get_if<DictPtr>(&other.v_);
        return e && *d == *e;
    }
    return false;
}

// ---- JSON ---------------------------------------------------------------

Value Value::parseJSON(std::string_view text) {
    JsonReader reader(text.data(), text.data() + text.size());
    return reader.document();
}

namespace {

// Decides whether description quotes a nested string or key.
bool isPlainWord(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_' && c != '.' && c != '$' && c != '/' && c != ':') return false;
    return true;
}

// A top-level string prints bare; a nested one is quoted unless it is a plain word: abc stays, a b
// becomes "a b".
void describeText(std::string& out, std::string_view s, bool nested) {
    if (!nested || isPlainWord(s)) {
        out += s;
        return;
    }
    out += '"';
    for (char c : s) {
        // Only quotes, backslashes and line breaks are escaped; other control bytes pass through
        // unchanged.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += '"';
}

void describeData(std::string& out, std::string_view bytes) {
    const std::string digits = crypto::hex(bytes);
    out += '<';
    // The hex text goes out in groups of eight digits, separated by spaces, between angle
    // brackets.
    for (size_t i = 0; i < digits.size(); i += 8) {
        if (i) out += ' ';
        out.append(digits, i, 8);
    }
    out += '>';
}

void describeDate(std::string& out, double seconds) {
    // A date read from a damaged file may lie past any calendar: such dates
    // show as the nearest one gmtime can give (years of four digits).
    constexpr double kLimit = 253402300799.0;  // 9999-12-31 23:59:59
    if (std::isnan(seconds)) seconds = 0;
    // The clamp runs before the conversion, so the value always fits time_t; NaN was set to 0
    // above, since clamp cannot order it.
    std::time_t t = static_cast<std::time_t>(std::floor(std::clamp(seconds, -kLimit, kLimit)));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    out += buf;
}

// Indents four spaces per level: {a:1} prints as "{\n    a = 1;\n}", and arrays use parentheses
// with commas between items.
void describe(std::string& out, const Value& v, int depth) {
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    const std::string inner(static_cast<size_t>(depth + 1) * 4, ' ');
    if (depth > kMaxDepth) {
        out += "<null>";
        return;
    }
    switch (v.type()) {
    case Value::Type::Null: out += "<null>"; break;
    // Booleans show as 1 and 0.
    case Value::Type::Bool: out += v.boolValue() ? "1" : "0"; break;
    case Value::Type::Int:
    case Value::Type::Double: out += v.stringValue(); break;
    case Value::Type::String: describeText(out, v.stringRef(), depth > 0); break;
    case Value::Type::Data: describeData(out, v.dataValue()); break;
    case Value::Type::Date: describeDate(out, v.dateValue()); break;
    case Value::Type::Array: {
        const Array& a = v.items();
        out += "(";
        for (size_t i = 0; i < a.size(); ++i) {
            out += i ? ",\n" : "\n";
            out += inner;
            describe(out, a[i], depth + 1);
        }
        out += a.empty() ? ")" : "\n" + indent + ")";
        break;
    }
    case Value::Type::Dict: {
        const Dict& d = v.entries();
        out += "{";
        for (const auto& [k, item] : d) {
            out += "\n" + inner;
            describeText(out, k, true);
            out += " = ";
            describe(out, item, depth + 1);
            out += ';';
        }
        out += d.empty() ? "}" : "\n" + indent + "}";
        break;
    }
    }
}

}  // namespace

std::string Value::description() const {
    std::string out;
    describe(out, *this, 0);
    return out;
}

// Uses the same escaping as the JSON writer and adds the surrounding quotes.
std::string Value::quoteJSON(std::string_view text) {
    std::string out;
    writeString(out, text);
    return out;
}

std::string Value::toJSON(bool pretty) const {
    std::string out;
    // One allocation up front: growing a large text step by step costs far more than the walk.
    size_t estimate = estimateJSONSize(*this, 0);
    // The extra eighth plus 16 bytes leave room for the escapes and pretty spacing that the
    // estimate leaves out.
    out.reserve(estimate + estimate / 8 + 16);
    writeJSON(out, *this, pretty, 0);
    return out;
}

}  // namespace base
