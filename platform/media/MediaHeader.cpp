/*
 * Reads just enough of an ISO media file to place its duration and media data. parse walks the
 * top-level boxes from byte 0 within the first kSearchLimit bytes, requires "ftyp" first, hands
 * the first complete "moov" to parseMoov for the "mvhd" duration, and stops at an "mdat" that
 * follows it, recording where its body lies. Missing bytes give NeedMore, Malformed or NoHeader
 * depending on whether more can still come. timeOfByte and byteOfTime then map linearly between
 * file offsets inside the media data and seconds at the constant byteRate. Every error leaves its
 * reason in the optional why string through fail.
 */
#include "media/MediaHeader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace media {

namespace {

using Result = MediaHeader::Result;

// The caller must have checked that four bytes lie at p.
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The high half comes first, as in the file.
std::uint64_t be64(const unsigned char* p) { return (std::uint64_t{be32(p)} << 32) | be32(p + 4); }

// why may be null, in which case only the result is given back.
Result fail(Result r, const char* what, std::string* why) {
    if (why) *why = what;
    return r;
}

// The "mvhd" among the children of "moov", which lie in d[start, end).
Result parseMoov(const unsigned char* d, std::int64_t start, std::int64_t end, MediaHeader& h, std::string* why) {
    std::int64_t p = start;
    // Fewer than 8 bytes left cannot hold a box header, so the loop ends and the search reports no
    // movie header.
    while (end - p >= 8) {
        std::uint64_t size = be32(d + p);
        std::int64_t hdr = 8;
        // A size of 1 means a 64-bit size follows the type, which makes the header 16 bytes.
        if (size == 1) {
            if (end - p < 16) return fail(Result::Malformed, "a box runs past its container", why);
            size = be64(d + p + 8);
            hdr = 16;
        } else if (size == 0) {
            // A size of 0 means the box reaches the end of "moov".
            size = static_cast<std::uint64_t>(end - p);
        }
        // Because size is at least hdr (8 or 16), p always moves forward and never leaves the
        // container, so the loop ends on any input.
        if (size < static_cast<std::uint64_t>(hdr) || size > static_cast<std::uint64_t>(end - p))
            return fail(Result::Malformed, "a box runs past its container", why);
        if (std::string_view(reinterpret_cast<const char*>(d + p + 4), 4) == "mvhd") {
            const unsigned char* body = d + p + hdr;
            auto length = static_cast<std::int64_t>(size) - hdr;
            std::uint64_t timeScale = 0, duration = 0;
            bool unknown = false;
            // Version 0 has a version byte, three flag bytes and 4-byte creation and modification
            // times, so the time scale is at 12 and the duration at 16, which needs 20 bytes.
            if (length >= 1 && body[0] == 0) {
                // version, flags, creation, modification, time scale, duration
                if (length < 20) return fail(Result::Malformed, "the movie header is cut short", why);
                timeScale = be32(body + 12);
                duration = be32(body + 16);
                // A duration of all ones means the length is unknown, which is refused below like
                // a zero duration.
                unknown = duration == 0xFFFFFFFFu;
            } else if (length >= 1 && body[0] == 1) {
                // Version 1 has 8-byte times, so the time scale is at 20 and the 8-byte duration
                // at 24, which needs 32 bytes.
                if (length < 32) return fail(Result::Malformed, "the movie header is cut short", why);
                timeScale = be32(body + 20);
                duration = be64(body + 24);
                unknown = duration == std::numeric_limits<std::uint64_t>::max();
            } else {
                return fail(Result::Malformed, "an unknown movie header version", why);
            }
            if (timeScale == 0) return fail(Result::Malformed, "a zero time scale", why);
            if (duration == 0 || unknown) return fail(Result::Malformed, "no duration", why);
            // For example, a time scale of 600 and a duration of 90000 give 150 seconds.
            h.duration = static_cast<double>(duration) / static_cast<double>(timeScale);
            return Result::Ok;
        }
        p += static_cast<std::int64_t>(size);
    }
    return fail(Result::Malformed, "no movie header", why);
}

}  // namespace

// Offsets before the media data give 0 and offsets past it give the duration. For example,
// dataStart 1000, dataSize 3000000 and duration 150 give a rate of 20000 bytes a second, so byte
// 201000 plays at 10 seconds.
double MediaHeader::timeOfByte(std::int64_t byte) const {
    if (byte <= dataStart) return 0;
    if (byte >= dataStart + dataSize) return duration;
    // The min keeps rounding from giving a time past the duration.
    return std::min(duration, static_cast<double>(byte - dataStart) / byteRate());
}

std::int64_t MediaHeader::byteOfTime(double seconds) const {
    // The negated test also sends NaN to the start of the data.
    if (!(seconds > 0)) return dataStart;
    if (seconds >= duration) return dataStart + dataSize;
    // Bounded while still a double: media of unknown length can be as long as
    // the largest offset, past which no integer holds the product.
    const double offset = std::floor(seconds * byteRate());
    // The negated test also catches a NaN or infinite product. Continuing the example, 10 seconds
    // gives an offset of 200000, so the answer is byte 201000.
    if (!(offset < static_cast<double>(dataSize))) return dataStart + dataSize;
    return dataStart + std::clamp<std::int64_t>(static_cast<std::int64_t>(offset), 0, dataSize);
}

Result MediaHeader::parse(std::string_view bytes, std::int64_t total, bool final, MediaHeader& out,
                          std::string* why) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    // Only the search window counts, and never more than the declared file size.
    std::int64_t avail = std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), kSearchLimit);
    if (total >= 0) avail = std::min(avail, total);
    // Once nothing more will be looked at (the caller says so, the window is full, or the whole
    // file is here), a header cut short is an error instead of NeedMore.
    bool noMore = final || avail >= kSearchLimit || (total >= 0 && avail >= total);
    // The header goes on up to byte `end`, beyond what is here.
    auto beyond = [&](std::int64_t end) {
        // The order of checks matters: an end past the known file size is Malformed before the
        // search limit can make it NoHeader.
        if (total >= 0 && end > total) return fail(Result::Malformed, "the header runs past the end of the file", why);
        if (end > kSearchLimit) return fail(Result::NoHeader, "no media header in the first 64 KB", why);
        if (noMore) return fail(Result::Malformed, "the header is cut short", why);
        return Result::NeedMore;
    };

    MediaHeader h;
    bool sawMoov = false;
    std::int64_t pos = 0;
    for (;;) {
        // The 8-byte box header must be at hand before its size and type are read.
        if (pos + 8 > avail) return beyond(pos + 8);
        std::uint64_t size = be32(d + pos);
        std::string_view type(bytes.data() + pos + 4, 4);
        std::int64_t hdr = 8;
        // Anything whose first box is not "ftyp" is not taken for a media file.
        if (pos == 0 && type != "ftyp") return fail(Result::NoHeader, "not a media file", why);
        if (size == 1) {
            if (pos + 16 > avail) return beyond(pos + 16);
            size = be64(d + pos + 8);
            hdr = 16;
        } else if (size == 0) {
            // To the end of the file, which must be known.
            if (total < 0) return fail(Result::Malformed, "a box of unknown size", why);
            // pos is below avail, which is at most total, so the size here is positive.
            size = static_cast<std::uint64_t>(total - pos);
        }
        if (size < static_cast<std::uint64_t>(hdr)) return fail(Result::Malformed, "a box smaller than its header", why);
        // The first test keeps pos plus size from overflowing; the second keeps the box inside a
        // known file size.
        if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() - pos) ||
            (total >= 0 && size > static_cast<std::uint64_t>(total - pos)))
            return fail(Result::Malformed, "a box runs past the end of the file", why);
        std::int64_t end = pos + static_cast<std::int64_t>(size);
        // Only the bounds of "mdat" are used, so its body need not be among the given bytes.
        if (type == "mdat") {
            if (!sawMoov) return fail(Result::NoHeader, "the media data come before the movie header", why);
            h.dataStart = pos + hdr;
            h.dataSize = end - h.dataStart;
            if (h.dataSize <= 0) return fail(Result::Malformed, "no media data", why);
            out = h;
            return Result::Ok;
        }
        // Only the first "moov" is parsed, and it must be present in full. Any later one is
        // skipped like any other box.
        if (type == "moov" && !sawMoov) {
            if (end > avail) return beyond(end);
            Result r = parseMoov(d, pos + hdr, end, h, why);
            if (r != Result::Ok) return r;
            sawMoov = true;
        }
        pos = end;
        // A box that starts at or past the window means the header is not in the first
        // kSearchLimit bytes.
        if (pos >= kSearchLimit) return fail(Result::NoHeader, "no media header in the first 64 KB", why);
    }
}

}  // namespace media
