/*
 * Keeps each named secret as its own file in a Keychain folder under the sandbox library. The file
 * name is the hex of the name plus ".entry", with "_" for the empty name. get, set and remove map
 * a name to that path, and names reverses the mapping by listing the folder and decoding. folder
 * runs on every path lookup, so it creates the folder and sets mode 0700 each time. Writes are
 * atomic with mode 0600, and reads stop at 16 MiB.
 */
#include "base/CredentialStore.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/Crypto.h"
#include "base/Files.h"
#include "base/Sandbox.h"

namespace base {

namespace {

// Names become hex so that no name can reach outside the folder.
std::string entryPath(std::string_view name) {
    // An empty name gives no hex digits, hence the "_" file name.
    std::string file = crypto::hex(name);
    return CredentialStore::folder() + "/" + (file.empty() ? std::string("_") : file) + ".entry";
}

}  // namespace

std::string CredentialStore::folder() {
    std::string dir = Sandbox::library() + "/Keychain";
    files::createDirectories(dir, 0700);
    ::chmod(dir.c_str(), 0700);  // tighten a folder made earlier with wider rights
    return dir;
}

std::optional<std::string> CredentialStore::get(std::string_view name) {
    return files::read(entryPath(name), 16u << 20);
}

bool CredentialStore::set(std::string_view name, std::string_view bytes) {
    return files::writeAtomically(entryPath(name), bytes, 0600);
}

std::vector<std::string> CredentialStore::names() {
    std::vector<std::string> out;
    const std::string dir = folder();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    const std::string suffix = ".entry";
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    while (dirent* e = ::readdir(d)) {
        std::string file = e->d_name;
        if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        file.resize(file.size() - suffix.size());
        if (file == "_") {  // the empty name
            out.emplace_back();
            continue;
        }
        // A base of odd length cannot be whole hex pairs, so it is skipped.
        if (file.size() % 2) continue;
        std::string name;
        bool ok = true;
        for (size_t i = 0; i < file.size() && ok; i += 2) {
            const int hi = nibble(file[i]), lo = nibble(file[i + 1]);
            ok = hi >= 0 && lo >= 0;
            // For example, "6b6579.entry" decodes to "key"; upper-case digits are accepted too.
            name.push_back(static_cast<char>(hi * 16 + lo));
        }
        if (ok) out.push_back(std::move(name));  // a stray file is no entry
    }
    ::closedir(d);
    // readdir returns files in no set order, so sorting makes the list repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

bool CredentialStore::remove(std::string_view name) { return files::remove(entryPath(name)); }

}  // namespace base
