#pragma once
// The device model: the raw hardware value and its marketing name.

#include <string>

class UIDeviceHardware {
public:
    // The raw hardware model value ("hw.machine"), e.g. "iPhone3,1".
    static std::string platform();
    // The model's name ("iPhone 4"), or the raw value when it has none.
    static std::string platformString();
    static std::string platformString(const std::string& machine);
};
