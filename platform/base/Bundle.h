#pragma once
// The application bundle: the read-only resources folder (Config.plist,
// "Property List.plist", images and the files the product reads by name).
// Settings that are secrets or hosts live in Config.plist, never in code.
// The folder is the build's resources/ unless set (the shell, tests).

#include <optional>
#include <string>
#include <string_view>

#include "base/Value.h"

namespace base {

class Bundle {
public:
    static std::string resourcesDir();
    static void setResourcesDir(const std::string& dir);
    // Path of a named resource ("Config.plist", "img/x.png"), or "" when it does not
    // exist or the name would leave the bundle (absolute, or with "..").
    static std::string pathForResource(std::string_view name);
    static std::optional<std::string> read(std::string_view name);
    // A plist resource (XML or binary) as a Value; null when absent or unreadable.
    static Value plist(std::string_view name);
    // "Config.plist", read once per resources folder; an empty dictionary when missing.
    static Value config();
};

}  // namespace base
