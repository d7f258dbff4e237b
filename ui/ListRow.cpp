/*
 * Resolves a key path on a row one dot-separated segment at a time, either through nested
 * dictionary members or through a store record's to-one relationships before reading the last
 * segment as an attribute.
 */
#include "ui/ListRow.h"

#include "core/VideoDataStore.h"
#include "store/ManagedObject.h"

base::Value ListRow::value(std::string_view keyPath) const {
    if (!record_) {
        base::Value v = dictionary_;
        size_t start = 0;
        for (;;) {
            const size_t dot = keyPath.find('.', start);
            v = v[keyPath.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)];
            if (dot == std::string_view::npos) return v;
            start = dot + 1;
        }
    }
    std::shared_ptr<store::ManagedObject> object = record_;
    size_t start = 0;
    for (size_t dot = keyPath.find('.'); dot != std::string_view::npos; dot = keyPath.find('.', start)) {
        const std::string relationship(keyPath.substr(start, dot - start));
        const int index = object->entity().relationshipIndex(relationship);
        // A to-many relationship has no single object to follow, so a path through it reads null,
        // as does a name the entity has no relationship for.
        if (index < 0 || object->entity().relationships()[static_cast<size_t>(index)].toMany) return {};
        object = object->object(relationship);
        if (!object) return {};
        start = dot + 1;
    }
    // Unknown keys read null.
    return VideoDataStore::toValue(object->value(std::string(keyPath.substr(start))));
}
