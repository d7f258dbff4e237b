/*
 * Looks the device's raw hardware model value up in a fixed table of marketing names, answering
 * the raw value itself when the table has no entry for it.
 */
#include "core/UIDeviceHardware.h"

#include <utility>

#include "base/Device.h"

std::string UIDeviceHardware::platform() { return base::Device::current().machine; }

std::string UIDeviceHardware::platformString() { return platformString(platform()); }

std::string UIDeviceHardware::platformString(const std::string& machine) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"iPhone1,1", "iPhone 1G"},     {"iPhone1,2", "iPhone 3G"},     {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},      {"iPhone4,1", "iPhone 4S"},     {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},   {"iPod3,1", "iPod Touch 3G"},   {"iPod4,1", "iPod Touch 4G"},
        {"iPad1,1", "iPad"},            {"i386", "iPhone Simulator"},   {"x86_64", "iPhone Simulator"},
    };
    // The match is exact and case-sensitive, and the first matching pair wins.
    for (const auto& [raw, name] : kNames)
        if (machine == raw) return name;
    // An unlisted or empty value comes back unchanged, e.g. "iPad2,1" gives "iPad2,1".
    return machine;
}
