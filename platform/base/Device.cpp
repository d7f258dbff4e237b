/*
 * Keeps one process-wide Device profile and derives values from its fields: pixel sizes, free disk
 * space, and local time through ICU zones over the main run loop's wall clock. The installation
 * identifier is read from a file in the sandbox library. When that file is missing or implausible,
 * a new identifier is made from 16 random bytes, and it is cached until Sandbox::generation
 * changes. setLocalTime moves the run loop's wall clock rather than any stored time, so localHour
 * reads the new hour afterwards.
 */
#include "base/Device.h"

#include <sys/statvfs.h>

#include <cmath>
#include <memory>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "base/Crypto.h"
#include "base/Files.h"
#include "base/Random.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"

namespace base {

namespace {

Device& slot() {
    static Device d;
    return d;
}

std::string identifierFile() { return Sandbox::library() + "/device-identifier"; }

// Accepts 1 to 128 printable ASCII characters with no spaces; anything else in the file leads to a
// fresh identifier.
bool plausibleIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 128) return false;
    for (unsigned char c : s)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

// The zone of a name, kept for the last name asked (main run loop only).
const icu::TimeZone* zoneNamed(const std::string& name) {
    // Only one zone is cached, so asking for another name replaces it and the pointer from an
    // earlier call no longer holds.
    static std::string cachedName;
    static std::unique_ptr<icu::TimeZone> cached;
    if (!cached || cachedName != name) {
        cached.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
        cachedName = name;
    }
    return cached.get();
}

// Rounds down to a multiple of by, negatives included: floorDiv(-10, 86400) is -86400.
double floorDiv(double value, double by) { return std::floor(value / by) * by; }

}  // namespace

Device& Device::current() { return slot(); }

void Device::reset() { slot() = Device(); }

int Device::screenPixelWidth() const {
    // trunc drops the fraction: 321.3 points at scale 2 give 642 pixels.
    return screenHasMode ? static_cast<int>(std::trunc(screenWidth * screenScale)) : 0;
}

int Device::screenPixelHeight() const {
    return screenHasMode ? static_cast<int>(std::trunc(screenHeight * screenScale)) : 0;
}

std::string Device::identifier() {
    std::uint64_t generation = Sandbox::generation();
    // A change of sandbox generation drops the cache, so a new sandbox reads its own file.
    if (!identifier_.empty() && identifierGeneration_ == generation) return identifier_;
    std::string path = identifierFile();
    auto stored = files::read(path, 4096);
    std::string id = stored ? *stored : std::string();
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    if (!plausibleIdentifier(id)) {
        // 16 random bytes give the 32 upper-case hex digits.
        id = crypto::hex(Random::secureBytes(16), /*upper=*/true);
        files::writeAtomically(path, id, 0600);
    }
    identifier_ = id;
    identifierGeneration_ = generation;
    return identifier_;
}

void Device::setIdentifier(const std::string& id) {
    identifier_ = id;
    identifierGeneration_ = Sandbox::generation();
    files::writeAtomically(identifierFile(), id, 0600);
}

long long Device::freeDiskSpaceInBytes() const {
    if (freeDiskUnreadable) return -1;
    if (freeDiskBytes >= 0) return freeDiskBytes;
    struct statvfs s {};
    if (::statvfs(Sandbox::home().c_str(), &s) != 0) return -1;
    // Available blocks times the block size.
    return static_cast<long long>(s.f_bsize) * static_cast<long long>(s.f_bavail);
}

int Device::utcOffsetAt(double wallSeconds) const {
    const icu::TimeZone* zone = zoneNamed(timeZone);
    if (!zone || !std::isfinite(wallSeconds)) return 0;
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(wallSeconds * 1000.0, false, raw, dst, status);
    // ICU gives the raw and daylight offsets in milliseconds; a failure counts as UTC.
    return U_FAILURE(status) ? 0 : (raw + dst) / 1000;
}

int Device::localHourAt(double wallSeconds) const {
    const double local = wallSeconds + utcOffsetAt(wallSeconds);
    // Seconds into the local day over 3600: local 1,000,000,000 leaves 6400 after floorDiv, giving
    // hour 1.
    return static_cast<int>((local - floorDiv(local, 86400)) / 3600) % 24;
}

int Device::localHour() const { return localHourAt(RunLoop::main().wallNow()); }

bool Device::setLocalTime(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
    auto& loop = RunLoop::main();
    const double wall = loop.wallNow();
    const double local = wall + utcOffsetAt(wall);
    // Midnight of the current local day plus the asked hour and minute.
    const double target = floorDiv(local, 86400) + hour * 3600.0 + minute * 60.0;
    double shift = target - local;
    // Across a change of the zone's offset (summer time) the target's own offset holds.
    shift += utcOffsetAt(wall) - utcOffsetAt(wall + shift);
    // For example, from 10:00 local to a 12:00 target the shift is 7200; if the offset at wall +
    // 7200 is 3600 larger, the shift drops to 3600.
    loop.shiftWallClock(shift);
    return true;
}

}  // namespace base
