#include "base/CredentialStore.h"

#include <sys/stat.h>

#include "base/Crypto.h"
#include "base/Files.h"
#include "base/Sandbox.h"

namespace base {

namespace {

// Names become hex so that no name can reach outside the folder.
std::string entryPath(std::string_view name) {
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

bool CredentialStore::remove(std::string_view name) { return files::remove(entryPath(name)); }

}  // namespace base
