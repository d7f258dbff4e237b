#include "base/Value.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/Crypto.h"

namespace base {

namespace {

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
        if (acc > (ULLONG_MAX - 9) / 10) overflow = true;
        if (!overflow) acc = acc * 10 + static_cast<unsigned>(*p - '0');
    }
    if (negative) {
        if (overflow || acc > static_cast<unsigned long long>(LLONG_MAX) + 1) return LLONG_MIN;
        return acc == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN : -static_cast<long long>(acc);
    }
    if (overflow || acc > static_cast<unsigned long long>(LLONG_MAX)) return LLONG_MAX;
    return static_cast<long long>(acc);
}

double leadingDouble(const std::string& s) {
    const char* end = s.data() + s.size();
    const char* p = skipSpace(s.data(), end);
    if (p < end && *p == '+') ++p;
    double d = 0;
    auto [ptr, ec] = std::from_chars(p, end, d);
    if (ptr == p) return 0;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves d alone here; answer the saturated value by sign.
        return (p < end && *p == '-') ? -HUGE_VAL : HUGE_VAL;
    }
    return d;
}

long long saturate(double d) {
    if (std::isnan(d)) return 0;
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

class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    Value result;
    bool failed = false;

    bool null() override { return put(Value()); }
    bool boolean(bool v) override { return put(Value(v)); }
    bool number_integer(number_integer_t v) override { return put(Value(static_cast<long long>(v))); }
    bool number_unsigned(number_unsigned_t v) override { return put(Value(static_cast<unsigned long long>(v))); }
    bool number_float(number_float_t v, const string_t&) override { return put(Value(static_cast<double>(v))); }
    bool string(string_t& v) override { return put(Value(std::move(v))); }
    bool binary(binary_t&) override { return put(Value()); }
    bool start_object(std::size_t) override { return open(Value(Dict{})); }
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value(Array{})); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        failed = true;
        return false;
    }

private:
    bool put(Value v) {
        if (stack_.empty()) {
            // A bare scalar at the top level is not a reply we can read.
            failed = true;
            return false;
        }
        Value& top = stack_.back();
        if (top.isArray()) top.mutableItems()->push_back(std::move(v));
        else (*top.mutableEntries())[key_] = std::move(v);
        return true;
    }
    bool open(Value container) {
        if (stack_.size() >= static_cast<size_t>(kMaxDepth)) {
            failed = true;
            return false;
        }
        if (!stack_.empty() && !put(container)) return false;
        stack_.push_back(std::move(container));
        return true;
    }
    bool close() {
        if (stack_.size() == 1) result = stack_.back();
        stack_.pop_back();
        return true;
    }

    std::vector<Value> stack_;
    std::string key_;
};

// ---- JSON writing -------------------------------------------------------

// Length of a valid UTF-8 sequence at p, or 0 when the bytes are not one.
size_t utf8Length(const unsigned char* p, const unsigned char* end) {
    unsigned char c = p[0];
    size_t n;
    unsigned cp;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; }
    else return 0;
    if (static_cast<size_t>(end - p) < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;  // overlong
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void writeString(std::string& out, std::string_view s) {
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
            if (size_t n = utf8Length(p, end)) {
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
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    std::string s = shortestDouble(d);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    out += s;
}

void newline(std::string& out, bool pretty, int depth) {
    if (!pretty) return;
    out += '\n';
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

void writeJSON(std::string& out, const Value& v, bool pretty, int depth) {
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
    case Value::Type::Data: writeString(out, crypto::base64Encode(v.dataValue())); break;
    case Value::Type::Date: writeNumber(out, v.dateValue()); break;
    case Value::Type::Array: {
        const Array& a = v.items();
        out += '[';
        for (size_t i = 0; i < a.size(); ++i) {
            if (i) out += ',';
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

size_t estimateJSONSize(const Value& v, int depth) {
    if (depth > kMaxDepth) return 4;
    switch (v.type()) {
    case Value::Type::String: return v.stringRef().size() + 2;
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

Value copyAt(const Value& v, int depth) {
    if (depth > kMaxDepth) return Value();
    if (v.isArray()) {
        Array out;
        out.reserve(v.items().size());
        for (const Value& item : v.items()) out.push_back(copyAt(item, depth + 1));
        return Value(std::move(out));
    }
    if (v.isDict()) {
        Dict out;
        for (const auto& [k, item] : v.entries()) out.emplace(k, copyAt(item, depth + 1));
        return Value(std::move(out));
    }
    return v;
}

}  // namespace

// ---- construction -------------------------------------------------------

Value::Value(bool b) : v_(b) {}
Value::Value(int i) : v_(static_cast<long long>(i)) {}
Value::Value(unsigned i) : v_(static_cast<long long>(i)) {}
Value::Value(long i) : v_(static_cast<long long>(i)) {}
Value::Value(long long i) : v_(i) {}
Value::Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
Value::Value(unsigned long long i) {
    if (i > static_cast<unsigned long long>(LLONG_MAX)) v_ = static_cast<double>(i);
    else v_ = static_cast<long long>(i);
}
Value::Value(double d) : v_(d) {}
Value::Value(const char* s) {
    if (s) v_ = std::string(s);
}
Value::Value(std::string s) : v_(std::move(s)) {}
Value::Value(std::string_view s) : v_(std::string(s)) {}
Value::Value(DataBytes d) : v_(std::move(d)) {}
Value::Value(DateValue d) : v_(d) {}
Value::Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
Value::Value(Dict d) : v_(std::make_shared<Dict>(std::move(d))) {}

Value Value::dict(std::initializer_list<std::pair<const std::string, Value>> items) {
    return Value(Dict(items));
}
Value Value::array(std::initializer_list<Value> items) { return Value(Array(items)); }
Value Value::data(std::string bytes) { return Value(DataBytes{std::move(bytes)}); }
Value Value::date(double secondsSince1970) { return Value(DateValue{secondsSince1970}); }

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

const std::string& Value::stringRef() const {
    static const std::string kEmpty;
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return kEmpty;
}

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

Value Value::operator[](std::string_view key) const {
    if (auto* d = std::get_if<DictPtr>(&v_)) {
        auto it = (*d)->find(std::string(key));
        if (it != (*d)->end()) return it->second;
    }
    return Value();
}

bool Value::has(std::string_view key) const {
    if (auto* d = std::get_if<DictPtr>(&v_)) return (*d)->count(std::string(key)) > 0;
    return false;
}

Value Value::dictValue(std::string_view key) const {
    Value v = (*this)[key];
    return v.isDict() ? v : Value();
}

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
    if (auto* d = std::get_if<DictPtr>(&v_)) (**d)[key] = std::move(v);
}

void Value::remove(std::string_view key) {
    if (auto* d = std::get_if<DictPtr>(&v_)) (*d)->erase(std::string(key));
}

void Value::append(Value v) {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) (*a)->push_back(std::move(v));
}

void Value::insert(size_t index, Value v) {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) {
        Array& arr = **a;
        if (index >= arr.size()) arr.push_back(std::move(v));
        else arr.insert(arr.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
    }
}

void Value::removeAt(size_t index) {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) {
        Array& arr = **a;
        if (index < arr.size()) arr.erase(arr.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void Value::clear() {
    if (auto* a = std::get_if<ArrayPtr>(&v_)) (*a)->clear();
    if (auto* d = std::get_if<DictPtr>(&v_)) (*d)->clear();
}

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
    if (a.sameObject(b)) return true;
    if (a.isNumber() && b.isNumber()) {
        if (a.isDouble() || b.isDouble()) {
            // long double holds every 64-bit integer exactly.
            long double x = a.isDouble() ? static_cast<long double>(a.doubleValue()) : a.longLongValue();
            long double y = b.isDouble() ? static_cast<long double>(b.doubleValue()) : b.longLongValue();
            return x == y;
        }
        return a.longLongValue() == b.longLongValue();
    }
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
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !equalAt(i->second, j->second, depth + 1)) return false;
        return true;
    }
    default: return false;
    }
}

}  // namespace

bool Value::isEqual(const Value& other) const { return equalAt(*this, other, 0); }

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
    ValueBuilder builder;
    try {
        bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
        if (!ok || builder.failed) return Value();
    } catch (...) {
        return Value();
    }
    return builder.result;
}

namespace {

bool isPlainWord(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_' && c != '.' && c != '$' && c != '/' && c != ':') return false;
    return true;
}

void describeText(std::string& out, std::string_view s, bool nested) {
    if (!nested || isPlainWord(s)) {
        out += s;
        return;
    }
    out += '"';
    for (char c : s) {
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
    for (size_t i = 0; i < digits.size(); i += 8) {
        if (i) out += ' ';
        out.append(digits, i, 8);
    }
    out += '>';
}

void describeDate(std::string& out, double seconds) {
    std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    out += buf;
}

void describe(std::string& out, const Value& v, int depth) {
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    const std::string inner(static_cast<size_t>(depth + 1) * 4, ' ');
    if (depth > kMaxDepth) {
        out += "<null>";
        return;
    }
    switch (v.type()) {
    case Value::Type::Null: out += "<null>"; break;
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

std::string Value::quoteJSON(std::string_view text) {
    std::string out;
    writeString(out, text);
    return out;
}

std::string Value::toJSON(bool pretty) const {
    std::string out;
    // One allocation up front: growing a large text step by step costs far more than the walk.
    size_t estimate = estimateJSONSize(*this, 0);
    out.reserve(estimate + estimate / 8 + 16);
    writeJSON(out, *this, pretty, 0);
    return out;
}

}  // namespace base
