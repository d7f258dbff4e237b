#pragma once
// Marks a file or folder as excluded from the device's backup. The item must exist.

#include <string>

class ExcludeBackUp {
public:
    // From system version 5.1 through the backup-exclusion resource value, below it through the older attribute.
    static bool excludeBackUpAtURL(const std::string& path);
    // The resource value (extended attribute "user.backup.excluded" = "1"); a failure is logged.
    static bool addSkipBackupAttributeToItemAtURLLater(const std::string& path);
    // The older attribute: "com.apple.MobileBackup" set to the one byte 1.
    static bool addSkipBackupAttributeToItemAtURL(const std::string& path);

    static constexpr const char* kResourceAttribute = "user.backup.excluded";
    static constexpr const char* kMobileBackupAttribute = "user.com.apple.MobileBackup";
};
