#pragma once
// An ordered set of records keyed by one of their values: a record is added
// only when it has a value under the key name and no record with an equal
// value is held. Values compare as the platform compares them: 1 and 1.0 are
// one key, 1 and "1" are two.

#include <map>
#include <string>

#include "base/Value.h"

class MutableHashData {
public:
    MutableHashData() = default;

    // False (nothing added) for a record that is not a dictionary, an empty key
    // name, a record without that key, or a key already held.
    bool addData(const base::Value& record, const std::string& dataKey);
    void removeAllData();
    // Drops the record held under the record's value of the key, if any.
    void removeData(const base::Value& record, const std::string& dataKey);
    // The records in the order they were added.
    base::Value allValues() const;
    // The index-th record; null past the end.
    base::Value dataAtIndex(size_t index) const;
    size_t dataCount() const { return keyList_.size(); }

private:
    // The lookup form of a key value: equal values, equal text.
    static std::string lookupKey(const base::Value& value);

    base::Value keyList_ = base::Value::array();
    std::map<std::string, base::Value> valueMap_;
};
