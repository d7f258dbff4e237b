#pragma once
// The device profile the product reports and decides by: hardware model, system
// name and version, device name, screen, carrier, locale, application name and
// version, time zone, and a stable device identifier kept in the sandbox. Every
// field is settable, for tests and the shell; reset() restores the defaults.

#include <cstdint>
#include <string>

namespace base {

class Device {
public:
    static Device& current();
    // Back to the defaults; the stored identifier stays in the sandbox.
    static void reset();

    std::string machine = "iPhone4,1";   // the raw hardware model value ("hw.machine")
    std::string systemName = "iPhone OS";
    std::string systemVersion = "6.1";
    std::string name = "KRM Device";     // the name the user gave the device
    double screenWidth = 320;            // points
    double screenHeight = 480;
    double screenScale = 2;              // pixels per point
    bool screenHasMode = true;           // false: the screen reports no current mode
    std::string carrierName = "Telvia";  // "" when there is no cellular provider
    std::string localeIdentifier = "zh_CN";
    // The time zone the device shows its clock in (a zone name of the tz
    // database); a name the database lacks counts as UTC, as on the phone.
    std::string timeZone = "Asia/Shanghai";
    std::string appName = "KRM";         // display name
    std::string appVersion = "1.0";      // short version string
    std::string appBuild = "1.0";        // build number
    // The system's own unique identifier, when it gives one ("" otherwise).
    std::string systemUniqueIdentifier;
    long long freeDiskBytes = -1;        // -1: ask the file system of the sandbox
    bool freeDiskUnreadable = false;     // the free space cannot be read (answered as -1)

    // Pixel size of the screen's current mode, 0 x 0 when it has none.
    int screenPixelWidth() const;
    int screenPixelHeight() const;

    // A stable identifier for this installation: made once (random, 32 hex
    // digits) and kept in the sandbox, so it survives restarts. Settable.
    std::string identifier();
    void setIdentifier(const std::string& id);

    // Free bytes of the file system holding the sandbox (or the set value); -1 when unreadable.
    long long freeDiskSpaceInBytes() const;

    // ---- The clock in the device's time zone (over the main run loop's wall clock) ----
    // Seconds east of UTC in the time zone at a wall time (seconds since 1970).
    int utcOffsetAt(double wallSeconds) const;
    // The local hour, 0 to 23, at a wall time; localHour() at the wall clock's now.
    int localHourAt(double wallSeconds) const;
    int localHour() const;
    // Sets the device's clock, as its user would, to hour:minute:00 of the
    // current local day: the run loop's wall clock is shifted, time keeps
    // running from there. False (nothing changed) outside 0-23 and 0-59.
    bool setLocalTime(int hour, int minute = 0);

private:
    std::string identifier_;
    std::uint64_t identifierGeneration_ = 0;
};

}  // namespace base
