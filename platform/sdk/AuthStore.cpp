/*
 * Maps a library's short names onto the credential store by putting the prefix in front of each
 * one. Every call forwards directly, so an empty prefix uses the names unchanged.
 */
#include "sdk/AuthStore.h"

#include "base/CredentialStore.h"

namespace sdk {

std::optional<std::string> CredentialAuthStore::get(const std::string& name) const {
    return base::CredentialStore::get(prefix_ + name);
}

void CredentialAuthStore::set(const std::string& name, const std::string& value) {
    base::CredentialStore::set(prefix_ + name, value);
}

void CredentialAuthStore::remove(const std::string& name) { base::CredentialStore::remove(prefix_ + name); }

}  // namespace sdk
