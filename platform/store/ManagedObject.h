#pragma once
// One record of a store, as an object registered in its context. Entity
// classes derive from it and give typed accessors over value()/setValue().
// Relationships are read and written as objects; setting one side of a pair
// with an inverse keeps the other side in step.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/Model.h"

namespace store {

class Context;

class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
public:
    ManagedObject() = default;
    virtual ~ManagedObject() = default;
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    const EntityDescription& entity() const { return *entity_; }
    const std::string& entityName() const { return entity_->name(); }
    // Permanent row key, unique within the entity; given at insertion.
    std::int64_t primaryKey() const { return pk_; }
    std::shared_ptr<Context> context() const { return ctx_.lock(); }

    // Changes since the last save.
    bool isInserted() const { return inserted_ && !deleted_; }
    bool isUpdated() const { return updated_ && !inserted_ && !deleted_; }
    bool isDeleted() const { return deleted_; }
    // Still registered in a live context (not deleted and saved, not reset away).
    bool isValid() const;

    // Attributes, memory-only ones included. Unknown keys read null and are not written.
    Field value(const std::string& key) const;
    void setValue(const std::string& key, Field v);
    bool hasValue(const std::string& key) const { return !isNull(value(key)); }
    std::int64_t intValue(const std::string& key) const { return toInt(value(key)); }
    double doubleValue(const std::string& key) const { return toDouble(value(key)); }
    bool boolValue(const std::string& key) const { return toInt(value(key)) != 0; }
    std::string stringValue(const std::string& key) const { return toText(value(key)); }

    // To-one relationships.
    std::shared_ptr<ManagedObject> object(const std::string& relationship) const;
    void setObject(const std::string& relationship, const std::shared_ptr<ManagedObject>& other);
    template <class T>
    std::shared_ptr<T> objectAs(const std::string& relationship) const {
        return std::dynamic_pointer_cast<T>(object(relationship));
    }

    // To-many relationships, in primary-key order.
    std::vector<std::shared_ptr<ManagedObject>> objects(const std::string& relationship) const;
    void addObject(const std::string& relationship, const std::shared_ptr<ManagedObject>& other);
    void removeObject(const std::string& relationship, const std::shared_ptr<ManagedObject>& other);

private:
    friend class Context;

    const EntityDescription* entity_ = nullptr;
    std::int64_t pk_ = 0;
    std::weak_ptr<Context> ctx_;
    std::vector<Field> values_;
    std::vector<std::int64_t> toOne_;                           // 0 = none
    mutable std::vector<std::optional<std::set<std::int64_t>>> toMany_;  // loaded on first use

    bool inserted_ = false;   // not yet in the saved file
    bool updated_ = false;
    bool deleted_ = false;
    bool dirty_ = false;      // not yet written into the open transaction
    bool inDb_ = false;       // row exists in the database (transaction included)
    bool committed_ = false;  // row exists in the saved file
    bool tracked_ = false;    // listed among the context's unsaved changes
    bool reported_ = true;    // change already handed to fetched-results controllers
    bool detached_ = false;
};

}  // namespace store
