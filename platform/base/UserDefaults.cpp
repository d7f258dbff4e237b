/*
 * Holds the standard settings object for each sandbox generation, and for each object a stored
 * dictionary loaded from a plist file. Reads look in the stored values, then in the registration
 * domain, and always hand out deep copies. Writes only change memory and mark the object dirty.
 * synchronize() writes the file atomically, with mode 0600, when there are unsaved changes or the
 * file is missing.
 */
#include "base/UserDefaults.h"

#include <memory>
#include <vector>

#include "base/Files.h"
#include "base/Plist.h"
#include "base/Sandbox.h"

namespace base {

namespace {

constexpr const char* kFileName = "krm.plist";

struct Standard {
    std::unique_ptr<UserDefaults> defaults;
    // 0 never equals Sandbox's first generation of 1, so the first standard() call always creates
    // the object.
    std::uint64_t generation = 0;
    // Objects replaced by a new home or a reset stay alive, so a reference
    // someone kept does not dangle; they are small and only tests replace them.
    std::vector<std::unique_ptr<UserDefaults>> retired;
};

Standard& standardSlot() {
    static Standard s;
    return s;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    Standard& s = standardSlot();
    std::uint64_t generation = Sandbox::generation();
    // Example: after setHome moves the home, the generation goes from 1 to 2; the next call
    // retires the old object and reads the preferences file of the new home.
    if (!s.defaults || s.generation != generation) {
        if (s.defaults) s.retired.push_back(std::move(s.defaults));
        s.defaults = std::make_unique<UserDefaults>(Sandbox::preferences() + "/" + kFileName);
        s.generation = generation;
    }
    return *s.defaults;
}

void UserDefaults::reset() {
    Standard& s = standardSlot();
    // Leaves defaults empty, so the next standard() builds a new object; registrations made on the
    // old one are not carried over.
    if (s.defaults) s.retired.push_back(std::move(s.defaults));
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) { load(); }

void UserDefaults::load() {
    // Clearing first makes a missing or unreadable file come out as an empty, clean dictionary
    // rather than as leftovers from before.
    stored_ = Value::dict();
    dirty_ = false;
    auto bytes = files::read(path_);
    if (!bytes) return;
    // A damaged file reads as empty defaults; the next synchronize() replaces it.
    Value v = plist::parse(*bytes);
    if (v.isDict()) stored_ = v;
}

Value UserDefaults::objectForKey(const std::string& key) const {
    // A stored value wins over a registered one under the same key, even when the stored value is
    // of another kind.
    if (stored_.has(key)) return stored_[key].deepCopy();
    return registered_[key].deepCopy();
}

std::string UserDefaults::stringForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return (v.isString() || v.isNumber()) ? v.stringValue() : std::string();
}

std::string UserDefaults::dataForKey(const std::string& key) const { return objectForKey(key).dataValue(); }

Value UserDefaults::arrayForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return v.isArray() ? v : Value();
}

Value UserDefaults::dictionaryForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return v.isDict() ? v : Value();
}

void UserDefaults::setObject(const std::string& key, const Value& v) {
    if (v.isNull()) {
        // Setting null is the same as removing, so null is never stored.
        removeObjectForKey(key);
        return;
    }
    stored_.set(key, v.deepCopy());
    dirty_ = true;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    // Removing an absent key leaves dirty_ as it was, so it causes no needless write.
    if (!stored_.has(key)) return;
    stored_.remove(key);
    dirty_ = true;
}

void UserDefaults::registerDefaults(const Value& dict) {
    for (const auto& [k, v] : dict.entries()) registered_.set(k, v.deepCopy());
}

bool UserDefaults::synchronize() {
    // A clean object still writes when the file is missing, so the first synchronize() always
    // creates the file.
    if (!dirty_ && files::exists(path_)) return true;
    if (!files::writeAtomically(path_, plist::toBinary(stored_), 0600)) return false;
    dirty_ = false;
    return true;
}

void UserDefaults::reload(bool discardUnsaved) {
    // Runs before the registration domain is cleared; load() then resets stored_ and dirty_ from
    // the file.
    if (!discardUnsaved && dirty_) synchronize();
    registered_ = Value::dict();
    load();
}

Value UserDefaults::dictionaryRepresentation() const { return stored_.deepCopy(); }

}  // namespace base
