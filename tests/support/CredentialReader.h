#pragma once
// Reads the protected credential store as a test sees it: the names of its
// entries, an entry's bytes, and the file modes of an entry and of the folder.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "base/CredentialStore.h"
#include "base/Crypto.h"

namespace krmtest {

struct CredentialReader {
    static std::vector<std::string> names() { return base::CredentialStore::names(); }
    static std::optional<std::string> value(const std::string& name) { return base::CredentialStore::get(name); }
    static std::string path(const std::string& name) {
        return base::CredentialStore::folder() + "/" + (name.empty() ? std::string("_") : base::crypto::hex(name)) +
               ".entry";
    }
    // The permission bits of the entry's file, or -1 when there is none.
    static int fileMode(const std::string& name) { return mode(path(name)); }
    static int folderMode() { return mode(base::CredentialStore::folder()); }
    // Every stored byte, all entries together (to look for a secret anywhere in the store).
    static std::string allBytes() {
        std::string out;
        for (const auto& n : names()) out += n + "\n" + value(n).value_or(std::string()) + "\n";
        return out;
    }

private:
    static int mode(const std::string& p) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) return -1;
        return static_cast<int>(st.st_mode & 0777);
    }
};

}  // namespace krmtest
