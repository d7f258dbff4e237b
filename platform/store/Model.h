#pragma once
// The description of what a store holds: entities with typed attributes and
// relationships, and a schema version. Entities map to C++ classes through a
// factory, so a fetched row comes back as the class its entity names.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace store {

class ManagedObject;

// One attribute value: null, a 64-bit integer, a real number or text.
// Booleans are integers 0/1; dates are seconds since 1970 as a real number.
using Field = std::variant<std::monostate, std::int64_t, double, std::string>;

inline bool isNull(const Field& f) { return std::holds_alternative<std::monostate>(f); }
std::int64_t toInt(const Field& f);      // 0 for null; reals truncate; text parses leniently
double toDouble(const Field& f);         // 0 for null
std::string toText(const Field& f);      // "" for null; numbers as their text
Field fieldFromBool(bool b);

enum class AttributeType { Integer, Double, Boolean, String, Date };

struct AttributeDescription {
    std::string name;
    AttributeType type = AttributeType::String;
    // Kept on the object while it is in memory, never written to the file.
    bool memoryOnly = false;
};

struct RelationshipDescription {
    std::string name;
    std::string destination;  // entity name
    bool toMany = false;
    std::string inverse;      // relationship name on the destination, or empty
};

class EntityDescription {
public:
    using Factory = std::function<std::shared_ptr<ManagedObject>()>;

    EntityDescription(std::string name, Factory factory = {});

    EntityDescription& attribute(std::string name, AttributeType type, bool memoryOnly = false);
    EntityDescription& toOne(std::string name, std::string destination, std::string inverse = {});
    EntityDescription& toMany(std::string name, std::string destination, std::string inverse = {});

    const std::string& name() const { return name_; }
    const std::vector<AttributeDescription>& attributes() const { return attributes_; }
    const std::vector<RelationshipDescription>& relationships() const { return relationships_; }
    // Index of the attribute or relationship with that name, or -1.
    int attributeIndex(const std::string& name) const;
    int relationshipIndex(const std::string& name) const;
    std::shared_ptr<ManagedObject> make() const;

private:
    std::string name_;
    Factory factory_;
    std::vector<AttributeDescription> attributes_;
    std::vector<RelationshipDescription> relationships_;
    std::map<std::string, int> attrIndex_;
    std::map<std::string, int> relIndex_;
};

class Model {
public:
    explicit Model(std::string name, int version = 1) : name_(std::move(name)), version_(version) {}

    EntityDescription& addEntity(std::string name, EntityDescription::Factory factory = {});
    const EntityDescription* entity(const std::string& name) const;
    const std::vector<std::shared_ptr<EntityDescription>>& entities() const { return entities_; }
    const std::string& name() const { return name_; }
    int version() const { return version_; }

    // Checks that every relationship names an existing destination and that
    // inverses point back at each other. Answers an empty text when sound.
    std::string validate() const;

private:
    std::string name_;
    int version_;
    std::vector<std::shared_ptr<EntityDescription>> entities_;
};

}  // namespace store
