#pragma once
// What to fetch: an entity, an optional typed predicate, sort order, limit and
// offset. A predicate names a stored attribute or to-one relationship of the
// entity, an operator and a value; the value only ever reaches SQL as a bound
// parameter, and an unknown key is an error, never text in the query.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/Model.h"

namespace store {

class ManagedObject;

class Predicate {
public:
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
    enum class Kind { Compare, And, Or, Not };

    // key <op> value. With a null value, Equal means "is null" and NotEqual "is not null".
    static Predicate compare(std::string key, Op op, Field value);
    static Predicate equal(std::string key, Field value) { return compare(std::move(key), Op::Equal, std::move(value)); }
    static Predicate notEqual(std::string key, Field value) { return compare(std::move(key), Op::NotEqual, std::move(value)); }
    // A to-one relationship pointing at the object (null: pointing nowhere).
    static Predicate relatedTo(std::string relationship, const std::shared_ptr<ManagedObject>& object);
    static Predicate allOf(std::vector<Predicate> parts);
    static Predicate anyOf(std::vector<Predicate> parts);
    static Predicate negate(Predicate p);

    Kind kind() const { return kind_; }
    const std::string& key() const { return key_; }
    Op op() const { return op_; }
    const Field& value() const { return value_; }
    const std::vector<Predicate>& parts() const { return parts_; }

private:
    Kind kind_ = Kind::Compare;
    std::string key_;
    Op op_ = Op::Equal;
    Field value_;
    std::vector<Predicate> parts_;
};

inline Predicate operator&&(Predicate a, Predicate b) { return Predicate::allOf({std::move(a), std::move(b)}); }
inline Predicate operator||(Predicate a, Predicate b) { return Predicate::anyOf({std::move(a), std::move(b)}); }
inline Predicate operator!(Predicate a) { return Predicate::negate(std::move(a)); }

struct SortDescriptor {
    std::string key;
    bool ascending = true;
};

struct FetchRequest {
    std::string entityName;
    std::shared_ptr<const Predicate> predicate;  // null: every object
    std::vector<SortDescriptor> sort;            // ties fall back to insertion order
    std::int64_t limit = 0;                      // 0: no limit
    std::int64_t offset = 0;
    std::vector<std::string> prefetch;           // to-one relationships whose objects are read in the same fetch

    FetchRequest() = default;
    explicit FetchRequest(std::string entity) : entityName(std::move(entity)) {}
    FetchRequest& where(Predicate p) { predicate = std::make_shared<Predicate>(std::move(p)); return *this; }
    FetchRequest& sortBy(std::string key, bool ascending = true) { sort.push_back({std::move(key), ascending}); return *this; }
    FetchRequest& withLimit(std::int64_t n) { limit = n; return *this; }
    FetchRequest& withOffset(std::int64_t n) { offset = n; return *this; }
    FetchRequest& prefetching(std::string relationship) { prefetch.push_back(std::move(relationship)); return *this; }
};

}  // namespace store
