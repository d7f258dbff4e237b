/*
 * Converts Field values between integer, double and text, and builds and checks the entity
 * descriptions of a model. Entities are added with attributes and relationships, and each name is
 * indexed by its position for lookup. validate then checks that every relationship's destination
 * and inverse agree with each other.
 */
#include "store/Model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "store/ManagedObject.h"

namespace store {

std::int64_t toInt(const Field& f) {
    if (auto i = std::get_if<std::int64_t>(&f)) return *i;
    if (auto d = std::get_if<double>(&f)) {
        // NaN and infinities read as 0; other doubles are truncated toward zero, so -2.7 gives -2.
        if (!std::isfinite(*d)) return 0;
        return static_cast<std::int64_t>(*d);
    }
    // Only leading digits count: "12abc" reads as 12 and "abc" as 0.
    if (auto s = std::get_if<std::string>(&f)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

double toDouble(const Field& f) {
    if (auto i = std::get_if<std::int64_t>(&f)) return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&f)) return *d;
    if (auto s = std::get_if<std::string>(&f)) return std::strtod(s->c_str(), nullptr);
    return 0;
}

std::string toText(const Field& f) {
    if (auto i = std::get_if<std::int64_t>(&f)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&f)) {
        char buf[64];
        // Seventeen significant digits let the text read back as the same double, so 0.1 is
        // written as "0.10000000000000001".
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    if (auto s = std::get_if<std::string>(&f)) return *s;
    return {};
}

// Booleans are stored as the integers 1 and 0.
Field fieldFromBool(bool b) { return Field{std::int64_t{b ? 1 : 0}}; }

EntityDescription::EntityDescription(std::string name, Factory factory)
    : name_(std::move(name)), factory_(std::move(factory)) {}

EntityDescription& EntityDescription::attribute(std::string name, AttributeType type, bool memoryOnly) {
    // The index is taken before the push, so it equals the new attribute's position in
    // attributes_.
    attrIndex_[name] = static_cast<int>(attributes_.size());
    attributes_.push_back({std::move(name), type, memoryOnly});
    return *this;
}

EntityDescription& EntityDescription::toOne(std::string name, std::string destination, std::string inverse) {
    relIndex_[name] = static_cast<int>(relationships_.size());
    relationships_.push_back({std::move(name), std::move(destination), false, std::move(inverse)});
    return *this;
}

EntityDescription& EntityDescription::toMany(std::string name, std::string destination, std::string inverse) {
    relIndex_[name] = static_cast<int>(relationships_.size());
    relationships_.push_back({std::move(name), std::move(destination), true, std::move(inverse)});
    return *this;
}

int EntityDescription::attributeIndex(const std::string& name) const {
    auto it = attrIndex_.find(name);
    return it == attrIndex_.end() ? -1 : it->second;
}

int EntityDescription::relationshipIndex(const std::string& name) const {
    auto it = relIndex_.find(name);
    return it == relIndex_.end() ? -1 : it->second;
}

// A factory that returns null falls back to a plain ManagedObject, so make never returns null.
std::shared_ptr<ManagedObject> EntityDescription::make() const {
    if (factory_) {
        if (auto o = factory_()) return o;
    }
    return std::make_shared<ManagedObject>();
}

EntityDescription& Model::addEntity(std::string name, EntityDescription::Factory factory) {
    // Entities are held by shared_ptr, so the returned reference stays valid when later additions
    // grow the vector.
    entities_.push_back(std::make_shared<EntityDescription>(std::move(name), std::move(factory)));
    return *entities_.back();
}

// Linear search returning the first entity with that name, or null.
const EntityDescription* Model::entity(const std::string& name) const {
    for (const auto& e : entities_)
        if (e->name() == name) return e.get();
    return nullptr;
}

// Returns the first problem as text, such as "Book.author: no inverse Person.books", or an empty
// string when every check passes. An inverse must name a relationship of the destination that
// points back to this entity under this relationship's name. No attribute may share its name with
// a relationship of the same entity.
std::string Model::validate() const {
    for (const auto& e : entities_) {
        for (const auto& r : e->relationships()) {
            const EntityDescription* d = entity(r.destination);
            if (!d) return e->name() + "." + r.name + ": no entity " + r.destination;
            if (r.inverse.empty()) continue;
            int i = d->relationshipIndex(r.inverse);
            if (i < 0) return e->name() + "." + r.name + ": no inverse " + r.destination + "." + r.inverse;
            const auto& inv = d->relationships()[static_cast<size_t>(i)];
            if (inv.destination != e->name() || inv.inverse != r.name)
                return e->name() + "." + r.name + ": inverse does not point back";
        }
        for (const auto& a : e->attributes())
            if (e->relationshipIndex(a.name) >= 0) return e->name() + "." + a.name + ": used twice";
    }
    return {};
}

}  // namespace store
