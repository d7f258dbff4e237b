#pragma once
// The user defaults: small settings kept across runs in a plist file in
// Library/Preferences. Values set here live in memory until synchronize()
// writes the file (atomically); the registration domain answers keys that were
// never set and is never written. reload() is a restart as the tests see it.
// Values are copied in and out, so changing a returned dictionary changes
// nothing stored.

#include <string>

#include "base/Value.h"

namespace base {

class UserDefaults {
public:
    // The defaults of the current sandbox home (a new home gives a fresh object).
    static UserDefaults& standard();
    static UserDefaults& getInstance() { return standard(); }
    // Tests: forget the object; the next standard() reads the file again, with no registrations.
    static void reset();

    // The stored value, else the registered one, else null.
    Value objectForKey(const std::string& key) const;
    bool exists(const std::string& key) const { return !objectForKey(key).isNull(); }
    bool boolForKey(const std::string& key) const { return objectForKey(key).boolValue(); }
    long long integerForKey(const std::string& key) const { return objectForKey(key).longLongValue(); }
    double doubleForKey(const std::string& key) const { return objectForKey(key).doubleValue(); }
    // Text, or a number as text; "" otherwise.
    std::string stringForKey(const std::string& key) const;
    std::string dataForKey(const std::string& key) const;  // bytes of data (or text), "" otherwise
    Value arrayForKey(const std::string& key) const;       // an array or null
    Value dictionaryForKey(const std::string& key) const;  // a dictionary or null

    // Setting null removes the key.
    void setObject(const std::string& key, const Value& v);
    void setBool(const std::string& key, bool v) { setObject(key, Value(v)); }
    void setInteger(const std::string& key, long long v) { setObject(key, Value(v)); }
    void setDouble(const std::string& key, double v) { setObject(key, Value(v)); }
    void setString(const std::string& key, const std::string& v) { setObject(key, Value(v)); }
    void setData(const std::string& key, const std::string& bytes) { setObject(key, Value::data(bytes)); }
    void setDate(const std::string& key, double secondsSince1970) { setObject(key, Value::date(secondsSince1970)); }
    void removeObjectForKey(const std::string& key);

    // Registration domain: answers for keys not set; kept in memory only. Later registrations win.
    void registerDefaults(const Value& dict);

    // Writes the set values to the file. Answers success.
    bool synchronize();
    // A restart: unsaved changes are written first (unless discardUnsaved),
    // then memory and the registration domain are dropped and the file is read again.
    void reload(bool discardUnsaved = false);

    std::string filePath() const { return path_; }
    // Every stored (not registered) key and value, for the shell and tests.
    Value dictionaryRepresentation() const;

    explicit UserDefaults(std::string path);

private:
    void load();
    std::string path_;
    Value stored_ = Value::dict();
    Value registered_ = Value::dict();
    bool dirty_ = false;
};

}  // namespace base
