/*
 * Reads and writes a managed object's attribute values and relationship keys, and passes each
 * change the store must see to the owning context. Values are coerced to the attribute's type
 * before they are stored and compared, so only real changes are reported. The relationship methods
 * check the name, the destination entity and the context, then leave the bookkeeping to the
 * context's setToOne and addToMany. Reads turn stored keys back into objects through the context's
 * load.
 */
#include "store/ManagedObject.h"

#include "store/Context.h"

namespace store {

namespace {

// A null value stays null whatever the type, so clearing an attribute never turns it into 0 or an
// empty string.
Field coerce(AttributeType type, Field v) {
    if (isNull(v)) return v;
    switch (type) {
    case AttributeType::Integer:
        return Field{toInt(v)};
    case AttributeType::Boolean:
        // The double test catches fractions that toInt truncates to 0. For example 0.5 becomes
        // true rather than false, and the text "2" becomes true through toInt.
        return fieldFromBool(toInt(v) != 0 || (std::holds_alternative<double>(v) && toDouble(v) != 0));
    case AttributeType::Double:
    case AttributeType::Date:
        return Field{toDouble(v)};
    case AttributeType::String:
        return Field{toText(v)};
    }
    return v;
}

}  // namespace

bool ManagedObject::isValid() const { return !detached_ && entity_ && !ctx_.expired(); }

Field ManagedObject::value(const std::string& key) const {
    if (!entity_) return {};
    int i = entity_->attributeIndex(key);
    if (i < 0) return {};
    return values_[static_cast<size_t>(i)];
}

void ManagedObject::setValue(const std::string& key, Field v) {
    if (!entity_ || deleted_) return;
    int i = entity_->attributeIndex(key);
    if (i < 0) return;
    const auto& a = entity_->attributes()[static_cast<size_t>(i)];
    Field c = coerce(a.type, std::move(v));
    Field& slot = values_[static_cast<size_t>(i)];
    // Comparing after coercion means that setting "5" on an integer attribute already holding 5 is
    // no change and marks nothing.
    if (slot == c) return;
    slot = std::move(c);
    // Memory-only attributes and detached objects still take the new value but are never reported
    // to the context.
    if (a.memoryOnly || detached_) return;
    if (auto ctx = ctx_.lock()) ctx->touch(*this);
}

std::shared_ptr<ManagedObject> ManagedObject::object(const std::string& relationship) const {
    if (!entity_) return nullptr;
    int i = entity_->relationshipIndex(relationship);
    if (i < 0 || entity_->relationships()[static_cast<size_t>(i)].toMany) return nullptr;
    std::int64_t pk = toOne_[static_cast<size_t>(i)];
    // Key 0 means the relationship points nowhere, so no load is tried.
    if (pk == 0) return nullptr;
    auto ctx = ctx_.lock();
    if (!ctx || detached_) return nullptr;
    const auto* dest = ctx->model().entity(entity_->relationships()[static_cast<size_t>(i)].destination);
    return ctx->load(dest, pk);
}

void ManagedObject::setObject(const std::string& relationship, const std::shared_ptr<ManagedObject>& other) {
    if (!entity_ || deleted_ || detached_) return;
    int i = entity_->relationshipIndex(relationship);
    if (i < 0) return;
    const auto& r = entity_->relationships()[static_cast<size_t>(i)];
    if (r.toMany) return;
    // A null other is allowed and clears the relationship. A non-null one must be of the
    // destination entity, in the same context and not deleted, or the call is ignored.
    if (other && (other->entityName() != r.destination || other->context() != context() || other->deleted_)) return;
    if (auto ctx = ctx_.lock()) ctx->setToOne(*this, static_cast<size_t>(i), other);
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObject::objects(const std::string& relationship) const {
    std::vector<std::shared_ptr<ManagedObject>> out;
    if (!entity_ || detached_) return out;
    int i = entity_->relationshipIndex(relationship);
    if (i < 0) return out;
    const auto& r = entity_->relationships()[static_cast<size_t>(i)];
    if (!r.toMany) return out;
    auto ctx = ctx_.lock();
    if (!ctx) return out;
    // The key set is read only on first use; if that load fails the result is empty and the set
    // stays unloaded, so a later call tries again.
    if (!toMany_[static_cast<size_t>(i)] && !ctx->loadToMany(*this, static_cast<size_t>(i))) return out;
    const auto* dest = ctx->model().entity(r.destination);
    // Keys come out of the set in ascending order; keys whose object cannot be loaded are skipped
    // rather than returned as null.
    for (std::int64_t pk : *toMany_[static_cast<size_t>(i)])
        if (auto o = ctx->load(dest, pk)) out.push_back(std::move(o));
    return out;
}

void ManagedObject::addObject(const std::string& relationship, const std::shared_ptr<ManagedObject>& other) {
    if (!entity_ || deleted_ || detached_ || !other || other->deleted_) return;
    int i = entity_->relationshipIndex(relationship);
    if (i < 0) return;
    const auto& r = entity_->relationships()[static_cast<size_t>(i)];
    if (!r.toMany || other->entityName() != r.destination || other->context() != context()) return;
    if (auto ctx = ctx_.lock()) ctx->addToMany(*this, static_cast<size_t>(i), other, true);
}

void ManagedObject::removeObject(const std::string& relationship, const std::shared_ptr<ManagedObject>& other) {
    // Unlike addObject, this does not refuse a deleted member or check its context before handing
    // it to addToMany.
    if (!entity_ || deleted_ || detached_ || !other) return;
    int i = entity_->relationshipIndex(relationship);
    if (i < 0) return;
    const auto& r = entity_->relationships()[static_cast<size_t>(i)];
    if (!r.toMany || other->entityName() != r.destination) return;
    if (auto ctx = ctx_.lock()) ctx->addToMany(*this, static_cast<size_t>(i), other, false);
}

}  // namespace store
