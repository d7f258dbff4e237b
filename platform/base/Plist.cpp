#include "base/Plist.h"

#include <plist/plist.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <memory>

#include "base/Utf8.h"

namespace base::plist {

namespace {

// Plist dates count from 2001-01-01; Values from 1970-01-01.
constexpr double kPlistEpoch = 978307200.0;
constexpr int kMaxDepth = 512;
constexpr size_t kMaxBytes = 64u << 20;

struct PlistFree {
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using Owned = std::unique_ptr<void, PlistFree>;

plist_t toNode(const Value& v, int depth) {
    if (depth > kMaxDepth) return plist_new_uid(0);
    switch (v.type()) {
    case Value::Type::Null: return plist_new_uid(0);
    case Value::Type::Bool: return plist_new_bool(v.boolValue() ? 1 : 0);
    // Negative integers travel as their two's complement and come back the same way.
    case Value::Type::Int: return plist_new_uint(static_cast<uint64_t>(v.longLongValue()));
    case Value::Type::Double: return plist_new_real(v.doubleValue());
    case Value::Type::String: return plist_new_string(v.stringValue().c_str());
    case Value::Type::Data: {
        std::string bytes = v.dataValue();
        return plist_new_data(bytes.data(), bytes.size());
    }
    case Value::Type::Date: {
        double t = v.dateValue() - kPlistEpoch;
        double whole = std::floor(t);
        if (!(whole > INT32_MIN && whole < INT32_MAX)) whole = 0;
        return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>(std::lround((t - whole) * 1e6)));
    }
    case Value::Type::Array: {
        plist_t node = plist_new_array();
        for (const Value& item : v.items()) plist_array_append_item(node, toNode(item, depth + 1));
        return node;
    }
    case Value::Type::Dict: {
        plist_t node = plist_new_dict();
        for (const auto& [k, item] : v.entries()) plist_dict_set_item(node, k.c_str(), toNode(item, depth + 1));
        return node;
    }
    }
    return plist_new_uid(0);
}

// Text as read from an XML plist, whose reader passes bytes through: each
// byte that starts no valid UTF-8 character becomes the replacement
// character, as damaged text does in the binary form.
std::string validText(const char* s, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const auto* end = p + n;
    std::string out;
    out.reserve(n);
    while (p < end) {
        const size_t len = utf8::charLength(p, end);
        if (len == 0) {
            utf8::append(out, 0xFFFD);
            ++p;
        } else {
            out.append(reinterpret_cast<const char*>(p), len);
            p += len;
        }
    }
    return out;
}

Value fromNode(plist_t node, int depth) {
    if (!node || depth > kMaxDepth) return Value();
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return Value(static_cast<long long>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        // Read through the pointer and length: a damaged file may hold a NUL
        // inside a string, which the copying getter refuses by aborting.
        uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        return Value(s ? validText(s, len) : std::string());
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        const char* d = plist_get_data_ptr(node, &len);
        return Value::data(d ? std::string(d, len) : std::string());
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value::date(kPlistEpoch + sec + usec / 1e6);
    }
    case PLIST_ARRAY: {
        Value out = Value::array();
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) out.append(fromNode(plist_array_get_item(node, i), depth + 1));
        return out;
    }
    case PLIST_DICT: {
        // XML has no references: they are written as {"CF$UID": N}, and read
        // as the binary form's references are (null).
        if (plist_dict_get_size(node) == 1) {
            plist_t uid = plist_dict_get_item(node, "CF$UID");
            if (uid && plist_get_node_type(uid) == PLIST_UINT) return Value();
        }
        Value out = Value::dict();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return out;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            if (key) out.set(validText(key, std::strlen(key)), fromNode(item, depth + 1));
            std::free(key);
        }
        std::free(it);
        return out;
    }
    default:
        return Value();  // a reference, or anything else: not a plain value
    }
}


// Our own reader of binary plists. The system library aborts on some damaged
// input (a NUL inside a key), and these bytes come from files that may be
// damaged, so every offset, count and reference is checked here.
class BinaryReader {
public:
    explicit BinaryReader(std::string_view b) : b_(b) {}

    bool read(Value& out) {
        if (b_.size() < 8 + 32 || b_.substr(0, 8) != "bplist00") return false;
        const size_t t = b_.size() - 32;
        offsetSize_ = byte(t + 6);
        refSize_ = byte(t + 7);
        uint64_t count = be(t + 8, 8), top = be(t + 16, 8), table = be(t + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
        if (count == 0 || top >= count || table < 8 || table >= t) return false;
        if (count > (t - table) / offsetSize_) return false;
        count_ = count;
        table_ = table;
        visiting_.assign(count, false);
        return object(top, 0, out);
    }

private:
    uint8_t byte(size_t at) const { return static_cast<uint8_t>(b_[at]); }
    uint64_t be(size_t at, size_t n) const {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | byte(at + i);
        return v;
    }
    bool has(size_t at, uint64_t n) const { return at <= b_.size() - 32 && n <= b_.size() - 32 - at; }

    bool offsetOf(uint64_t ref, size_t& at) const {
        if (ref >= count_) return false;
        uint64_t off = be(table_ + ref * offsetSize_, offsetSize_);
        if (off < 8 || off >= table_) return false;
        at = static_cast<size_t>(off);
        return true;
    }

    // Length of a container, string or data: the low nibble, or an int object after the marker.
    bool length(size_t& at, uint8_t marker, uint64_t& n) const {
        n = marker & 0x0F;
        ++at;
        if (n != 0x0F) return true;
        if (!has(at, 1)) return false;
        uint8_t m = byte(at);
        if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) return false;
        size_t w = size_t(1) << (m & 0x0F);
        if (!has(at + 1, w)) return false;
        n = be(at + 1, w);
        at += 1 + w;
        return true;
    }

    bool object(uint64_t ref, int depth, Value& out) {
        size_t at = 0;
        if (depth > kMaxDepth || !offsetOf(ref, at) || visiting_[ref]) return false;  // too deep, or a cycle
        // Shared references could multiply a small file into a huge tree; stop at a fixed budget.
        if (++visits_ > kMaxVisits) return false;
        uint8_t m = byte(at);
        uint8_t low = m & 0x0F;
        switch (m >> 4) {
        case 0x0:
            if (m == 0x00) out = Value();
            else if (m == 0x08 || m == 0x09) out = Value(m == 0x09);
            else return false;
            return true;
        case 0x1: {
            if (low > 4) return false;
            size_t w = size_t(1) << low;
            if (!has(at + 1, w)) return false;
            // 16-byte integers hold unsigned 64-bit values in their low half.
            uint64_t v = w == 16 ? be(at + 9, 8) : be(at + 1, w);
            out = Value(static_cast<long long>(v));
            return true;
        }
        case 0x2: {
            if (low != 2 && low != 3) return false;
            size_t w = size_t(1) << low;
            if (!has(at + 1, w)) return false;
            out = Value(real(at + 1, w));
            return true;
        }
        case 0x3:
            if (m != 0x33 || !has(at + 1, 8)) return false;
            out = Value::date(kPlistEpoch + real(at + 1, 8));
            return true;
        case 0x4: {
            uint64_t n;
            if (!length(at, m, n) || !has(at, n)) return false;
            out = Value::data(std::string(b_.substr(at, n)));
            return true;
        }
        case 0x5: {
            uint64_t n;
            if (!length(at, m, n) || !has(at, n)) return false;
            // ASCII: a byte past it is damage, read as the replacement
            // character (as a lone surrogate is), so that text stays UTF-8.
            std::string s;
            s.reserve(n);
            for (char c : b_.substr(at, n)) {
                if (static_cast<unsigned char>(c) < 0x80) s += c;
                else utf8::append(s, 0xFFFD);
            }
            out = Value(std::move(s));
            return true;
        }
        case 0x6: {
            uint64_t n;
            if (!length(at, m, n) || n > (b_.size() / 2) || !has(at, n * 2)) return false;
            return utf16(at, n, out);
        }
        case 0x8:
            out = Value();  // a reference: the archive's null, or nothing we hold
            return has(at + 1, low + 1u);
        case 0xA: {
            uint64_t n;
            if (!length(at, m, n) || n > b_.size() / refSize_ || !has(at, n * refSize_)) return false;
            visiting_[ref] = true;
            Array items;
            items.reserve(static_cast<size_t>(n));
            for (uint64_t i = 0; i < n; ++i) {
                Value item;
                if (!object(be(at + i * refSize_, refSize_), depth + 1, item)) return false;
                items.push_back(std::move(item));
            }
            visiting_[ref] = false;
            out = Value(std::move(items));
            return true;
        }
        case 0xD: {
            uint64_t n;
            if (!length(at, m, n) || n > b_.size() / (2 * refSize_) || !has(at, n * 2 * refSize_)) return false;
            visiting_[ref] = true;
            std::vector<Dict::Entry> entries;
            entries.reserve(static_cast<size_t>(n));
            for (uint64_t i = 0; i < n; ++i) {
                Value key, item;
                if (!object(be(at + i * refSize_, refSize_), depth + 1, key) || !key.isString()) return false;
                if (!object(be(at + (n + i) * refSize_, refSize_), depth + 1, item)) return false;
                entries.emplace_back(key.stringValue(), std::move(item));
            }
            visiting_[ref] = false;
            out = Value(Dict::fromEntries(std::move(entries)));  // a repeated key keeps its last value
            return true;
        }
        default:
            return false;
        }
    }

    double real(size_t at, size_t w) const {
        uint64_t bits = be(at, w);
        if (w == 4) {
            uint32_t b32 = static_cast<uint32_t>(bits);
            float f;
            std::memcpy(&f, &b32, 4);
            return f;
        }
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }

    bool utf16(size_t at, uint64_t n, Value& out) const {
        std::string s;
        for (uint64_t i = 0; i < n; ++i) {
            uint32_t c = static_cast<uint32_t>(be(at + i * 2, 2));
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
                uint32_t d = static_cast<uint32_t>(be(at + (i + 1) * 2, 2));
                if (d >= 0xDC00 && d <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                    ++i;
                }
            }
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // a lone surrogate
            utf8::append(s, c);
        }
        out = Value(std::move(s));
        return true;
    }

    std::string_view b_;
    size_t offsetSize_ = 0, refSize_ = 0;
    uint64_t count_ = 0, table_ = 0;
    std::vector<bool> visiting_;
    size_t visits_ = 0;
    static constexpr size_t kMaxVisits = 4'000'000;
};

}  // namespace

Value parse(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kMaxBytes) return Value();
    if (bytes.substr(0, 6) == "bplist") {
        Value out;
        return BinaryReader(bytes).read(out) ? out : Value();
    }
    // XML plists come from the bundle; libplist reads them.
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    Owned owned(root);
    return root ? fromNode(root, 0) : Value();
}

namespace {

std::string serialize(const Value& v, void (*write)(plist_t, char**, uint32_t*), void (*release)(char*)) {
    Owned root(toNode(v, 0));
    char* out = nullptr;
    uint32_t len = 0;
    write(static_cast<plist_t>(root.get()), &out, &len);
    std::string bytes = out ? std::string(out, len) : std::string();
    release(out);
    return bytes;
}

}  // namespace

std::string toBinary(const Value& v) { return serialize(v, plist_to_bin, plist_to_bin_free); }

std::string toXML(const Value& v) { return serialize(v, plist_to_xml, plist_to_xml_free); }

}  // namespace base::plist
