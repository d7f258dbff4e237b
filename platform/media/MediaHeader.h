#pragma once
// The header of an ISO media file, as far as a player that does not decode
// needs it: the duration (from "moov"/"mvhd", versions 0 and 1) and where the
// media data ("mdat") lie, from which a time maps to a byte and back at a
// constant byte rate.
//
// The header is outside input: parsing reads only the bytes it is given,
// never sizes anything by what a box claims, and answers garbage with an
// error, never a crash or a wait for bytes that cannot come.

#include <cstdint>
#include <string>
#include <string_view>

namespace media {

struct MediaHeader {
    // The header must lie in this many first bytes of the file.
    static constexpr std::int64_t kSearchLimit = 64 * 1024;

    double duration = 0;         // seconds, above 0
    std::int64_t dataStart = 0;  // first byte of the media data
    std::int64_t dataSize = 0;   // bytes of media data, above 0

    double byteRate() const { return static_cast<double>(dataSize) / duration; }
    // The time a byte of the file plays at, within 0...duration.
    double timeOfByte(std::int64_t byte) const;
    // The byte a time starts at, within the media data.
    std::int64_t byteOfTime(double seconds) const;

    enum class Result {
        Ok,
        NeedMore,   // the bytes so far are a good start: more may finish it
        NoHeader,   // not a media file, or no header within kSearchLimit
        Malformed,  // a header that contradicts itself or the file
    };
    // Parses the first bytes of a file. `total` is the file's size (-1 when
    // unknown); `final` says no further bytes will come (the file ends there,
    // or the caller will read no more). Answers NeedMore only when not final.
    // On an error `why` says what is wrong, in a few words.
    static Result parse(std::string_view bytes, std::int64_t total, bool final, MediaHeader& out, std::string* why);
};

}  // namespace media
