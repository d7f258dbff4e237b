// The media header parser on the first bytes of a file, as the player hands
// them over: with the file's size known or not, and more bytes to come or
// not. An accepted header describes media inside the file, and the mapping
// between bytes and times stays within the media data and its duration.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "FuzzProcess.h"
#include "media/MediaHeader.h"

using media::MediaHeader;

namespace {

void checkMapping(const MediaHeader& h) {
    const std::int64_t end = h.dataStart + h.dataSize;
    // Media of unknown length may end at the largest offset there is.
    const std::int64_t past = end < std::numeric_limits<std::int64_t>::max() ? end + 1 : end;
    const std::int64_t bytes[] = {std::numeric_limits<std::int64_t>::min(), -1, 0, h.dataStart,
                                  h.dataStart + h.dataSize / 2, end - 1, end, past,
                                  std::numeric_limits<std::int64_t>::max()};
    for (std::int64_t b : bytes) {
        const double t = h.timeOfByte(b);
        FUZZ_CHECK(t >= 0 && t <= h.duration);
    }
    const double times[] = {-1.0, 0.0, h.duration / 3, h.duration / 2, std::nextafter(h.duration, 0.0), h.duration,
                            h.duration * 2, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (double t : times) {
        const std::int64_t b = h.byteOfTime(t);
        FUZZ_CHECK(b >= h.dataStart && b <= end);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::int64_t size64 = static_cast<std::int64_t>(size);
    // The file's size as a server might declare it: unknown, these bytes, or a larger file.
    const std::int64_t totals[] = {-1, size64, size64 + 1000000};
    for (std::int64_t total : totals) {
        for (bool final : {false, true}) {
            MediaHeader h;
            std::string why;
            const auto result = MediaHeader::parse(bytes, total, final, h, &why);
            if (result == MediaHeader::Result::NeedMore) {
                FUZZ_CHECK(!final);
                continue;
            }
            if (result != MediaHeader::Result::Ok) {
                FUZZ_CHECK(!why.empty());
                continue;
            }
            FUZZ_CHECK(std::isfinite(h.duration) && h.duration > 0);
            FUZZ_CHECK(h.dataStart >= 0 && h.dataSize > 0);
            FUZZ_CHECK(h.dataStart <= std::numeric_limits<std::int64_t>::max() - h.dataSize);
            if (total >= 0) FUZZ_CHECK(h.dataStart + h.dataSize <= total);
            checkMapping(h);
        }
    }
    return 0;
}
