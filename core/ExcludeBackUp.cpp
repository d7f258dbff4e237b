#include "core/ExcludeBackUp.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Logging/TraceLog.h"
#include "base/Device.h"

namespace {

// "5.1.1" >= "5.1"
bool versionAtLeast(const std::string& version, int major, int minor) {
    char* end = nullptr;
    long a = std::strtol(version.c_str(), &end, 10);
    long b = (end && *end == '.') ? std::strtol(end + 1, nullptr, 10) : 0;
    return a > major || (a == major && b >= minor);
}

}  // namespace

bool ExcludeBackUp::excludeBackUpAtURL(const std::string& path) {
    if (versionAtLeast(base::Device::current().systemVersion, 5, 1)) return addSkipBackupAttributeToItemAtURLLater(path);
    return addSkipBackupAttributeToItemAtURL(path);
}

bool ExcludeBackUp::addSkipBackupAttributeToItemAtURLLater(const std::string& path) {
    if (::setxattr(path.c_str(), kResourceAttribute, "1", 1, 0) == 0) return true;
    std::string reason = std::strerror(errno);
    std::string name = std::filesystem::path(path).filename().string();
    if (name.empty()) name = std::filesystem::path(path).parent_path().filename().string();
    TraceLog::log().logWithFormat("Error excluding %s from backup %s", name.c_str(), reason.c_str());
    return false;
}

bool ExcludeBackUp::addSkipBackupAttributeToItemAtURL(const std::string& path) {
    const unsigned char one = 1;
    return ::setxattr(path.c_str(), kMobileBackupAttribute, &one, 1, 0) == 0;
}
