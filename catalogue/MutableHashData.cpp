/*
 * Keeps records in insertion order in keyList_ and by lookup text in valueMap_. lookupKey turns
 * each key value into text, and every read goes back through that same text, so the two containers
 * must hold the same keys.
 */
#include "catalogue/MutableHashData.h"

#include <cmath>

std::string MutableHashData::lookupKey(const base::Value& value) {
    if (value.isNumber()) {
        // Numbers equal in value share a key, whatever their type.
        const double d = value.doubleValue();
        // Integral values below 9e15 are exact as doubles (2^53 is about 9.007e15), so 3 and 3.0
        // both become "n:3". A value such as 2.5 takes the formatted branch below.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return "n:" + std::to_string(static_cast<long long>(d));
        return "n:" + base::Value(d).stringValue();
    }
    // The prefixes keep "1" and 1 apart; other types are compared by their JSON text.
    if (value.isString()) return "s:" + value.stringRef();
    return "o:" + value.toJSON();
}

bool MutableHashData::addData(const base::Value& record, const std::string& dataKey) {
    if (!record.isDict() || dataKey.empty()) return false;
    const base::Value key = record[dataKey];
    if (key.isNull()) return false;
    const std::string lookup = lookupKey(key);
    // A duplicate is refused and the first record kept.
    if (valueMap_.count(lookup)) return false;
    keyList_.append(key);
    valueMap_.emplace(lookup, record);
    return true;
}

void MutableHashData::removeAllData() {
    keyList_.clear();
    valueMap_.clear();
}

void MutableHashData::removeData(const base::Value& record, const std::string& dataKey) {
    const base::Value key = record[dataKey];
    if (key.isNull()) return;
    const std::string lookup = lookupKey(key);
    // Nothing is held under that key, so the key list is left untouched.
    if (!valueMap_.erase(lookup)) return;
    // Every key entry with the same lookup text goes; addData lets only one in.
    if (base::Array* keys = keyList_.mutableItems())
        std::erase_if(*keys, [&](const base::Value& k) { return lookupKey(k) == lookup; });
}

base::Value MutableHashData::allValues() const {
    base::Value out = base::Value::array();
    // map::at relies on keyList_ and valueMap_ holding the same keys.
    for (const auto& key : keyList_.items()) out.append(valueMap_.at(lookupKey(key)));
    return out;
}

base::Value MutableHashData::dataAtIndex(size_t index) const {
    if (index >= keyList_.size()) return {};
    return valueMap_.at(lookupKey(keyList_[index]));
}
