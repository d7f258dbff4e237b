/*
 * Reads, writes and removes a login value under a prefixed key in the credential store. get falls
 * back to the user default of the same key and moves that value over, while set and remove also
 * clear the defaults copy, so one place holds the value.
 */
#include "sharing/ShareAuthStore.h"

#include <cstdio>

#include "base/CredentialStore.h"
#include "base/UserDefaults.h"

namespace {

// A user default as the libraries keep it: text, numbers as their text, a
// date as seconds since 1970.
std::optional<std::string> legacyText(const base::Value& value) {
    // A date becomes seconds with three decimals, e.g. 1.5 s becomes "1.500".
    if (value.isDate()) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", value.dateValue());
        return std::string(text);
    }
    std::string text = value.stringValue();
    // An empty stringValue counts as unreadable.
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

std::shared_ptr<ShareAuthStore> ShareAuthStore::qzone() { return std::make_shared<ShareAuthStore>(kQzonePrefix); }
std::shared_ptr<ShareAuthStore> ShareAuthStore::tencent() { return std::make_shared<ShareAuthStore>(kTencentPrefix); }

std::optional<std::string> ShareAuthStore::get(const std::string& name) const {
    const std::string key = prefix_ + name;
    if (auto stored = base::CredentialStore::get(key)) return stored;
    auto& defaults = base::UserDefaults::standard();
    const base::Value old = defaults.objectForKey(key);
    if (old.isNull()) return std::nullopt;
    const std::optional<std::string> text = legacyText(old);
    if (!text) return std::nullopt;  // unreadable: counts as none, and stays as it was
    // When the protected write fails, the value is still returned and the default stays, so a
    // later read tries the move again.
    if (!base::CredentialStore::set(key, *text)) return text;  // moves on a later read
    // The default is removed only after the protected copy has been written.
    defaults.removeObjectForKey(key);
    defaults.synchronize();
    return text;
}

void ShareAuthStore::set(const std::string& name, const std::string& value) {
    // An empty value goes through remove, so it clears both places.
    if (value.empty()) {
        remove(name);
        return;
    }
    const std::string key = prefix_ + name;
    base::CredentialStore::set(key, value);
    auto& defaults = base::UserDefaults::standard();
    // The defaults are touched only when a copy is there.
    if (defaults.exists(key)) {
        defaults.removeObjectForKey(key);
        defaults.synchronize();
    }
}

void ShareAuthStore::remove(const std::string& name) {
    const std::string key = prefix_ + name;
    base::CredentialStore::remove(key);
    auto& defaults = base::UserDefaults::standard();
    if (defaults.exists(key)) {
        defaults.removeObjectForKey(key);
        defaults.synchronize();
    }
}
