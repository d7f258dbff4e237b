#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "media/MediaHeader.h"

using media::MediaHeader;

// Times map to bytes inside the media data and back, however long the media
// claims to be: a file of unknown length may hold data up to the largest offset.
TEST(MediaHeaderMappingTest, TimesAndBytesStayInsideTheMediaData) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t start, size;
        double duration;
    } cases[] = {{40, 1000, 10},
                 {64, kMax - 64, 1000},
                 {156, kMax - 156, 926.72413793103453},  // the last instant's byte rounds past the largest offset
                 {1, kMax - 1, 1e-9},
                 {0, 1, 1e12}};
    for (const Case& c : cases) {
        MediaHeader h;
        h.dataStart = c.start;
        h.dataSize = c.size;
        h.duration = c.duration;
        const std::int64_t end = c.start + c.size;
        // Later times never map to earlier bytes.
        std::int64_t last = c.start;
        for (double t : {-1.0, 0.0, c.duration / 3, std::nextafter(c.duration, 0.0), c.duration, c.duration * 4,
                         std::numeric_limits<double>::infinity()}) {
            const std::int64_t b = h.byteOfTime(t);
            EXPECT_GE(b, last) << c.size << " at " << t;
            EXPECT_LE(b, end) << c.size << " at " << t;
            last = b;
        }
        EXPECT_EQ(h.byteOfTime(std::numeric_limits<double>::quiet_NaN()), c.start);
        EXPECT_EQ(h.byteOfTime(c.duration), end);
        EXPECT_EQ(h.byteOfTime(0), c.start);
        EXPECT_DOUBLE_EQ(h.timeOfByte(end), c.duration);
        EXPECT_EQ(h.timeOfByte(c.start), 0);
    }
    MediaHeader plain;
    plain.dataStart = 40;
    plain.dataSize = 1000;
    plain.duration = 10;
    EXPECT_EQ(plain.byteOfTime(2.5), 40 + 250);
    EXPECT_DOUBLE_EQ(plain.timeOfByte(40 + 500), 5);
}
