#pragma once
// Protected storage of small secrets by name (the stored login): one file per
// entry, mode 0600, in a 0700 folder of the sandbox (Library/Keychain).
// Contents are never logged.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class CredentialStore {
public:
    static std::optional<std::string> get(std::string_view name);
    // Replaces the entry atomically. Answers success.
    static bool set(std::string_view name, std::string_view bytes);
    // Answers whether an entry was removed.
    static bool remove(std::string_view name);
    static bool exists(std::string_view name) { return get(name).has_value(); }
    // The names of the entries, sorted (never their contents).
    static std::vector<std::string> names();
    // The folder holding the entries (created 0700).
    static std::string folder();
};

}  // namespace base
