#include "base/Device.h"

#include <sys/statvfs.h>

#include <cmath>

#include "base/Crypto.h"
#include "base/Files.h"
#include "base/Random.h"
#include "base/Sandbox.h"

namespace base {

namespace {

Device& slot() {
    static Device d;
    return d;
}

std::string identifierFile() { return Sandbox::library() + "/device-identifier"; }

bool plausibleIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 128) return false;
    for (unsigned char c : s)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

}  // namespace

Device& Device::current() { return slot(); }

void Device::reset() { slot() = Device(); }

int Device::screenPixelWidth() const {
    return screenHasMode ? static_cast<int>(std::trunc(screenWidth * screenScale)) : 0;
}

int Device::screenPixelHeight() const {
    return screenHasMode ? static_cast<int>(std::trunc(screenHeight * screenScale)) : 0;
}

std::string Device::identifier() {
    std::uint64_t generation = Sandbox::generation();
    if (!identifier_.empty() && identifierGeneration_ == generation) return identifier_;
    std::string path = identifierFile();
    auto stored = files::read(path, 4096);
    std::string id = stored ? *stored : std::string();
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    if (!plausibleIdentifier(id)) {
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
    return static_cast<long long>(s.f_bsize) * static_cast<long long>(s.f_bavail);
}

}  // namespace base
