#pragma once
// One row held by an editable list (CoreDataTableViewController): either a
// dictionary from a server reply or a record of the local store. A screen
// reads both the same way, by key, with the lenient accessors of base::Value:
//  - a dictionary answers its member; a dotted key path goes into nested
//    dictionaries ("artist.name");
//  - a record answers its attribute as a Value (numbers, text; null when
//    unset); a dotted key path follows to-one relationships first
//    ("recentlyVideo.videoTitle" of a history entry).
// Reading never throws; a missing key, relationship or record answers null.
// Copying a row copies the reference: the dictionary or record is shared.

#include <memory>
#include <string>
#include <string_view>

#include "base/Value.h"

namespace store {
class ManagedObject;
}

class ListRow {
public:
    ListRow() = default;
    explicit ListRow(base::Value dictionary) : dictionary_(std::move(dictionary)) {}
    explicit ListRow(std::shared_ptr<store::ManagedObject> record) : record_(std::move(record)) {}

    bool isNull() const { return !record_ && dictionary_.isNull(); }
    bool isRecord() const { return static_cast<bool>(record_); }
    // The dictionary of a reply row (null for a record).
    const base::Value& dictionary() const { return dictionary_; }
    // The record of a store row (null for a dictionary).
    const std::shared_ptr<store::ManagedObject>& record() const { return record_; }
    template <class T>
    std::shared_ptr<T> recordAs() const {
        return std::dynamic_pointer_cast<T>(record_);
    }

    base::Value value(std::string_view keyPath) const;
    bool has(std::string_view keyPath) const { return !value(keyPath).isNull(); }
    int intValue(std::string_view keyPath) const { return value(keyPath).intValue(); }
    long long longLongValue(std::string_view keyPath) const { return value(keyPath).longLongValue(); }
    double doubleValue(std::string_view keyPath) const { return value(keyPath).doubleValue(); }
    bool boolValue(std::string_view keyPath) const { return value(keyPath).boolValue(); }
    std::string stringValue(std::string_view keyPath) const { return value(keyPath).stringValue(); }

    // The same dictionary or record (not an equal one).
    bool sameRow(const ListRow& other) const {
        return record_ ? record_ == other.record_ : !other.record_ && dictionary_.sameObject(other.dictionary_);
    }

private:
    base::Value dictionary_;
    std::shared_ptr<store::ManagedObject> record_;
};
