/*
 * Resolves resource names against a resources folder held in a global under one mutex, and caches
 * Config.plist once per folder. Every name passes safeName before a path is built. read and plist
 * build on pathForResource, so a missing, non-regular or escaping name gives nullopt or a null
 * Value. setResourcesDir clears the cache, so the next config call reads from the new folder.
 */
#include "base/Bundle.h"

#include <filesystem>
#include <mutex>

#include "base/Files.h"
#include "base/Plist.h"
#include "krm_paths.h"

#ifndef KRM_RESOURCES_DIR
#define KRM_RESOURCES_DIR "resources"
#endif

namespace base {

namespace {

std::mutex gMutex;
std::string gDir = KRM_RESOURCES_DIR;
Value gConfig;

bool safeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    for (const auto& part : std::filesystem::path(name)) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

std::string Bundle::resourcesDir() {
    std::lock_guard lock(gMutex);
    return gDir;
}

void Bundle::setResourcesDir(const std::string& dir) {
    std::lock_guard lock(gMutex);
    gDir = dir;
    gConfig = Value();
}

std::string Bundle::pathForResource(std::string_view name) {
    if (!safeName(name)) return {};
    std::string path = resourcesDir() + "/" + std::string(name);
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

std::optional<std::string> Bundle::read(std::string_view name) {
    std::string path = pathForResource(name);
    if (path.empty()) return std::nullopt;
    return files::read(path);
}

Value Bundle::plist(std::string_view name) {
    auto bytes = read(name);
    return bytes ? plist::parse(*bytes) : Value();
}

Value Bundle::config() {
    {
        std::lock_guard lock(gMutex);
        if (!gConfig.isNull()) return gConfig.deepCopy();
    }
    // The file is read outside the lock, so two threads may both read it; the last one to store
    // its result wins.
    Value v = plist("Config.plist");
    // A missing or non-dictionary file caches an empty dictionary, which is not null, so the file
    // is not read again until setResourcesDir.
    if (!v.isDict()) v = Value::dict();
    std::lock_guard lock(gMutex);
    gConfig = v;
    return gConfig.deepCopy();
}

}  // namespace base
