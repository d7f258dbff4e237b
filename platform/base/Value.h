#pragma once
// A dynamically typed value as the phone's property lists and JSON readers hand
// them out. Arrays and dictionaries are shared mutable objects: copying a Value
// copies the reference, so every holder sees changes made in place. deepCopy()
// makes an independent copy.
//
// Reading is lenient, as it was on the phone: the accessors accept numbers or
// text, answer 0 / false / "" / null for absent keys and other types, and never
// throw.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace base {

class Value;
using Array = std::vector<Value>;

// A dictionary's entries in one block, sorted by key: replies' dictionaries
// are read once and then looked up by key, and one allocation per
// dictionary rather than one per entry is what keeps a long list page cheap.
// Iterates in key order, as the platform's property lists and our JSON
// writer expect.
class Dict {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    Dict() = default;
    // A repeated key keeps its first value.
    Dict(std::initializer_list<std::pair<const std::string, Value>> items);
    // Entries in any order; a repeated key keeps its last value.
    static Dict fromEntries(std::vector<Entry> entries);

    const_iterator begin() const;
    const_iterator end() const;
    size_t size() const;
    bool empty() const;

    // The value under key, or null.
    const Value* find(std::string_view key) const;
    // Adds the key, or replaces its value.
    void set(std::string_view key, Value v);
    void erase(std::string_view key);
    void clear();

private:
    std::vector<Entry> entries_;
    size_t lowerBound(std::string_view key) const;
};

struct DataBytes {
    std::string bytes;
};
struct DateValue {
    double secondsSince1970 = 0;
};

class Value {
public:
    enum class Type { Null, Bool, Int, Double, String, Data, Date, Array, Dict };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b);
    Value(int i);
    Value(unsigned i);
    Value(long i);
    Value(long long i);
    Value(unsigned long i);
    Value(unsigned long long i);
    Value(double d);
    Value(const char* s);
    Value(std::string s);
    Value(std::string_view s);
    Value(DataBytes d);
    Value(DateValue d);
    Value(Array a);
    Value(Dict d);

    // Construction helpers: Value::dict({{"a", 1}, {"b", "x"}}), Value::array({1, 2}).
    static Value dict(std::initializer_list<std::pair<const std::string, Value>> items = {});
    static Value array(std::initializer_list<Value> items = {});
    static Value data(std::string bytes);
    static Value date(double secondsSince1970);

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isInt() || isDouble() || isBool(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }

    // Lenient conversions of this value.
    // intValue of "12abc" is 12, of "abc" 0, of true 1, of 3.9 3.
    int intValue() const;
    long long longLongValue() const;
    double doubleValue() const;
    // true for true, non-zero numbers, and text starting with t/T/y/Y or a non-zero digit.
    bool boolValue() const;
    // Strict, for a peer's code or count that must be a number: the value of
    // a number with no fraction within the 64-bit range (3.0 is 3); none for
    // text, booleans, fractions, infinities and NaN.
    std::optional<long long> wholeNumber() const;
    // Text as is; numbers as their shortest text (12, 3.5); everything else "".
    std::string stringValue() const;
    // The text of a string value without a copy; "" for every other type.
    const std::string& stringRef() const;
    // Raw bytes of a data value (or the text of a string), "" otherwise.
    std::string dataValue() const;
    double dateValue() const;

    // Lenient keyed reads of a dictionary; any other type answers the default.
    Value operator[](std::string_view key) const;  // member or null
    Value get(std::string_view key) const { return (*this)[key]; }
    bool has(std::string_view key) const;
    int intValue(std::string_view key) const { return (*this)[key].intValue(); }
    long long longLongValue(std::string_view key) const { return (*this)[key].longLongValue(); }
    double doubleValue(std::string_view key) const { return (*this)[key].doubleValue(); }
    bool boolValue(std::string_view key) const { return (*this)[key].boolValue(); }
    std::string stringValue(std::string_view key) const { return (*this)[key].stringValue(); }
    Value dictValue(std::string_view key) const;   // member if a dictionary, else null
    Value arrayValue(std::string_view key) const;  // member if an array, else null

    // Indexed reads of an array: element or null.
    Value operator[](size_t index) const;
    Value at(size_t index) const { return (*this)[index]; }
    // Count of an array or dictionary, 0 otherwise.
    size_t size() const;
    size_t count() const { return size(); }
    bool empty() const { return size() == 0; }

    // In-place changes of the shared container. On a value of another type they do nothing.
    void set(const std::string& key, Value v);
    void remove(std::string_view key);
    void append(Value v);
    void insert(size_t index, Value v);  // index past the end appends
    void removeAt(size_t index);
    void clear();
    std::vector<std::string> keys() const;

    // Direct access to the shared containers; an empty static container for other types.
    const Array& items() const;
    const Dict& entries() const;
    Array* mutableItems();  // null unless an array
    Dict* mutableEntries(); // null unless a dictionary

    Value deepCopy() const;
    // Deep equality as the platform compares objects: numbers compare by value
    // (1 == 1.0 == true), strings by text, containers element by element.
    bool isEqual(const Value& other) const;
    bool operator==(const Value& other) const { return isEqual(other); }
    // True when both refer to the same array or dictionary object.
    bool sameObject(const Value& other) const;

    // JSON. Reads strict JSON in one pass straight into Values (strings must be
    // valid UTF-8; containers nest at most 512 deep); a body that is not JSON,
    // or whose top level is not an object or array, answers null.
    static Value parseJSON(std::string_view text);
    // Escaped JSON; non-ASCII stays UTF-8. Data is written as Base64 text, dates as seconds.
    std::string toJSON(bool pretty = false) const;
    // One JSON string literal, quotes included, escaped as toJSON() does.
    static std::string quoteJSON(std::string_view text);

    // The text the platform's own description gives, as logs show it: data as
    // "<" + hex in groups of four bytes separated by blanks + ">", dates as
    // "2013-05-01 08:00:00 +0000", arrays as "(...)", dictionaries as
    // "{ key = value; }" over indented lines, null as "<null>". Text inside a
    // container is quoted unless it is a plain word.
    std::string description() const;

private:
    using ArrayPtr = std::shared_ptr<Array>;
    using DictPtr = std::shared_ptr<Dict>;
    std::variant<std::monostate, bool, long long, double, std::string, DataBytes, DateValue, ArrayPtr, DictPtr> v_;
};

inline Dict::const_iterator Dict::begin() const { return entries_.begin(); }
inline Dict::const_iterator Dict::end() const { return entries_.end(); }
inline size_t Dict::size() const { return entries_.size(); }
inline bool Dict::empty() const { return entries_.empty(); }

}  // namespace base
