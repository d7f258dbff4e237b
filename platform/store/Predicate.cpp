/*
 * Builds the predicate tree of a fetch: a Compare leaf holds a key, an operator and a field value,
 * and And, Or and Not nodes hold their operands in parts_.
 */
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"

namespace store {

Predicate Predicate::compare(std::string key, Op op, Field value) {
    Predicate p;
    p.kind_ = Kind::Compare;
    p.key_ = std::move(key);
    p.op_ = op;
    p.value_ = std::move(value);
    return p;
}

// Compares the relationship key with the object's primary key; a null object gives a comparison
// against a null field.
Predicate Predicate::relatedTo(std::string relationship, const std::shared_ptr<ManagedObject>& object) {
    return compare(std::move(relationship), Op::Equal, object ? Field{object->primaryKey()} : Field{});
}

Predicate Predicate::allOf(std::vector<Predicate> parts) {
    Predicate p;
    p.kind_ = Kind::And;
    p.parts_ = std::move(parts);
    return p;
}

Predicate Predicate::anyOf(std::vector<Predicate> parts) {
    Predicate p;
    p.kind_ = Kind::Or;
    p.parts_ = std::move(parts);
    return p;
}

// Not keeps its single operand as the one element of parts_, the list And and Or also use.
Predicate Predicate::negate(Predicate inner) {
    Predicate p;
    p.kind_ = Kind::Not;
    p.parts_.push_back(std::move(inner));
    return p;
}

}  // namespace store
