/*
 * Generates every media byte on demand instead of reading files: mediaHeader builds a small ISO
 * media header, and fillMediaData repeats a per-path pseudo-random block after it, so any byte
 * range can be produced from its offset alone. makePng builds a one-colour PNG in the same spirit.
 * MediaHost decides which paths exist, from files added to it and MVs in the catalogue, and serves
 * them with Range support, per-path rate limits and scripted faults. Each host registers itself in
 * a process-wide list for its lifetime, which lets findAnywhere search all live hosts. The host's
 * own mutex guards its added files and rates.
 */
#include "service/Media.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Value.h"
#include "service/Catalogue.h"

namespace service {

namespace {

// A prime block length, so that a chunk written at a wrong offset shows.
constexpr std::int64_t kBlock = 65521;

// 64-bit FNV-1a with the standard offset basis and prime; it seeds the filler and picks the PNG
// colour.
std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// One block per path, filled by an xorshift generator seeded from the path's hash. The "| 1" keeps
// the seed nonzero, because xorshift never leaves an all-zero state. When the cache passes 256
// paths it is emptied all at once. Callers still holding a block keep it through their shared_ptr.
std::shared_ptr<const std::vector<char>> blockFor(const std::string& path) {
    static std::mutex mu;
    static std::map<std::string, std::shared_ptr<const std::vector<char>>> cache;
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    auto block = std::make_shared<std::vector<char>>(kBlock);
    std::uint64_t x = fnv1a(path) | 1;
    for (auto& c : *block) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 24);
    }
    if (cache.size() > 256) cache.clear();
    cache[path] = block;
    return block;
}

// Big-endian, as both ISO media boxes and PNG chunks store their integers.
void put32(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v >> 24);
    s += static_cast<char>(v >> 16);
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v);
}

// A PNG chunk's length counts the data only, while its CRC covers the type and the data.
void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    std::string td = std::string(type, 4) + data;
    png += td;
    put32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(td.data()), td.size())));
}

}  // namespace

// Box sizes: ftyp 24 (8 header, brand, version, 8 bytes of compatible brands), moov 116 wrapping a
// 108-byte mvhd, then an mdat header of 8 bytes, or 16 with a 64-bit size. The header is therefore
// 148 bytes in the usual case.
std::string mediaHeader(const MediaFile& file) {
    std::string h;
    // ftyp: brand, version, compatible brands.
    put32(h, 24);
    h += "ftypisom";
    put32(h, 0x200);
    h += "isommp41";
    // moov with a version 0 mvhd: time scale in milliseconds.
    std::uint64_t ms = file.duration > 0 ? static_cast<std::uint64_t>(file.duration * 1000.0 + 0.5) : 0;
    put32(h, 8 + 108);
    h += "moov";
    put32(h, 108);
    h += "mvhd";
    put32(h, 0);  // version and flags
    put32(h, 0);  // creation
    put32(h, 0);  // modification
    put32(h, 1000);
    // A version 0 mvhd holds the duration in 32 bits, so longer durations are capped just below
    // all-ones.
    put32(h, static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, 0xFFFFFFFEu)));
    put32(h, 0x00010000);  // rate 1.0
    h += '\x01';           // volume 1.0
    h += '\0';
    h += std::string(10, '\0');
    // The identity matrix: 1.0 in 16.16 fixed point on the diagonal, and 0x40000000 (1.0 in 2.30)
    // in the last cell.
    for (std::uint32_t m : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u}) put32(h, m);
    h += std::string(24, '\0');
    put32(h, 2);  // next track id
    // mdat to the end of the file (a 64-bit size when it does not fit in 32 bits).
    std::int64_t rest = file.size - static_cast<std::int64_t>(h.size());
    if (rest > 0xFFFFFFFFLL) {
        // A size of 1 tells readers that a 64-bit size follows the type.
        put32(h, 1);
        h += "mdat";
        put32(h, static_cast<std::uint32_t>(static_cast<std::uint64_t>(rest) >> 32));
        put32(h, static_cast<std::uint32_t>(rest));
    } else {
        put32(h, static_cast<std::uint32_t>(std::max<std::int64_t>(8, rest)));
        h += "mdat";
    }
    return h;
}

// The header is rebuilt on each call and copied only where the range overlaps it. For example,
// offset 100 with length 100 copies the header's last 48 bytes, then 52 filler bytes starting at
// offset 148.
void fillMedia(const std::string& path, const MediaFile& file, std::int64_t offset, char* out, std::int64_t length) {
    std::string header = mediaHeader(file);
    auto headerSize = static_cast<std::int64_t>(header.size());
    if (offset < headerSize && length > 0) {
        std::int64_t n = std::min(length, headerSize - offset);
        std::memcpy(out, header.data() + offset, static_cast<size_t>(n));
        out += n;
        offset += n;
        length -= n;
    }
    // The filler is indexed by absolute file offset, so the bytes at a position are the same
    // however the reply is split into chunks.
    fillMediaData(path, offset, out, length);
}

void fillMediaData(const std::string& path, std::int64_t offset, char* out, std::int64_t length) {
    auto block = blockFor(path);
    const char* b = block->data();
    while (length > 0) {
        // For example, offset 70000 reads the block from 70000 % 65521 = 4479.
        std::int64_t at = offset % kBlock;
        std::int64_t n = std::min(length, kBlock - at);
        std::memcpy(out, b + at, static_cast<size_t>(n));
        out += n;
        offset += n;
        length -= n;
    }
}

// The size is clamped to 1..2048 on each side. The colour comes from the hash's three low bytes.
// Each row is a filter-type byte of 0 followed by RGB triples.
std::string makePng(const std::string& name, int width, int height) {
    width = std::max(1, std::min(width, 2048));
    height = std::max(1, std::min(height, 2048));
    std::uint64_t h = fnv1a(name);
    unsigned char r = static_cast<unsigned char>(h), g = static_cast<unsigned char>(h >> 8),
                  bl = static_cast<unsigned char>(h >> 16);
    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * width));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < width; ++x) {
            raw += static_cast<char>(r);
            raw += static_cast<char>(g);
            raw += static_cast<char>(bl);
        }
    }
    // compressBound gives a buffer large enough for any input, and compress2 overwrites zlen with
    // the length it actually used.
    uLongf zlen = compressBound(raw.size());
    std::string z(zlen, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
    z.resize(zlen);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, static_cast<std::uint32_t>(width));
    put32(ihdr, static_cast<std::uint32_t>(height));
    ihdr += '\x08';  // bit depth
    ihdr += '\x02';  // RGB
    // IHDR's last three bytes are compression, filter and interlace, all 0.
    ihdr += std::string(3, '\0');
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

// ---- the media host ----

namespace {

// Function-local statics are created on first use, so hosts built during static initialisation
// still find the list.
std::mutex& hostsMutex() {
    static std::mutex mu;
    return mu;
}

std::vector<const MediaHost*>& hosts() {
    static std::vector<const MediaHost*> all;
    return all;
}

// Parses "bytes=a-b", "bytes=a-" and "bytes=-n" against a size. False when
// there is no single usable range (the whole file is sent then).
bool parseRange(const std::string& range, std::int64_t size, std::int64_t& first, std::int64_t& last) {
    // Only one range is accepted. For a size of 1000: "bytes=500-" gives 500..999,
    // "bytes=900-2000" is clamped to 900..999, and "bytes=-200" gives 800..999. Text that is not a
    // number reads as 0 through atoll. "bytes=-0" sets first to 1000, which serve answers with
    // 416.
    if (range.rfind("bytes=", 0) != 0 || range.find(',') != std::string::npos) return false;
    std::string spec = range.substr(6);
    auto dash = spec.find('-');
    if (dash == std::string::npos) return false;
    std::string a = spec.substr(0, dash), b = spec.substr(dash + 1);
    first = 0;
    last = size - 1;
    if (!a.empty()) {
        first = std::atoll(a.c_str());
        if (!b.empty()) last = std::min(size - 1, static_cast<std::int64_t>(std::atoll(b.c_str())));
        return true;
    }
    if (b.empty()) return false;
    first = std::max<std::int64_t>(0, size - std::atoll(b.c_str()));
    return true;
}

}  // namespace

// The constructor registers the host and the destructor removes it, so findAnywhere sees only
// hosts that are alive.
MediaHost::MediaHost(const Catalogue& catalogue) : catalogue_(catalogue) {
    std::lock_guard<std::mutex> lock(hostsMutex());
    hosts().push_back(this);
}

MediaHost::~MediaHost() {
    std::lock_guard<std::mutex> lock(hostsMutex());
    std::erase(hosts(), this);
}

void MediaHost::addFile(const std::string& path, std::int64_t size, double duration) {
    std::lock_guard<std::mutex> lock(mu_);
    // A negative size is stored as 0. Adding the same path again replaces the earlier entry.
    added_[path] = MediaFile{std::max<std::int64_t>(0, size), duration};
}

// Added files win over catalogue MVs. The lock is released before the catalogue is consulted.
std::optional<MediaFile> MediaHost::file(const std::string& path) const {
    {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = added_.find(path);
        if (it != added_.end()) return it->second;
    }
    // Catalogue files: /mv/<id>.mp4, /mv/<id>_hd.mp4, /mv/<id>_uhd.mp4, while the MV lists that address.
    if (!path.ends_with(".mp4")) return std::nullopt;
    // For example, "/mv/42_hd.mp4" becomes "42_hd", which selects hdUrl and hdVideoSize and leaves
    // the id "42".
    std::string name = path.substr(path.rfind('/') + 1);
    name.resize(name.size() - 4);
    std::string urlKey = "url", sizeKey = "videoSize";
    if (name.size() > 3 && name.ends_with("_hd")) {
        urlKey = "hdUrl";
        sizeKey = "hdVideoSize";
        name.resize(name.size() - 3);
    } else if (name.size() > 4 && name.ends_with("_uhd")) {
        urlKey = "uhdUrl";
        sizeKey = "uhdVideoSize";
        name.resize(name.size() - 4);
    }
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    base::Value mv = catalogue_.mv(base::Value(name).longLongValue());
    std::string url = mv.stringValue(urlKey);
    // The MV's address must end with exactly this path, so "/x/42.mp4" does not match an MV listed
    // at "/mv/42.mp4".
    if (mv.isNull() || !mv.has(sizeKey) || url.empty() || !url.ends_with(path)) return std::nullopt;
    return MediaFile{mv.longLongValue(sizeKey), mv.doubleValue("duration")};
}

// hostsMutex is held while each host's mu_ is taken, so the two locks are always taken in that
// order.
std::optional<MediaFile> MediaHost::findAnywhere(const std::string& path) {
    std::lock_guard<std::mutex> lock(hostsMutex());
    for (auto it = hosts().rbegin(); it != hosts().rend(); ++it) {
        if (auto f = (*it)->file(path)) return f;
    }
    return std::nullopt;
}

void MediaHost::setRate(const std::string& path, std::int64_t bytesPerSecond) {
    std::lock_guard<std::mutex> lock(mu_);
    // A rate of zero or less removes the limit.
    if (bytesPerSecond > 0) rates_[path] = bytesPerSecond;
    else rates_.erase(path);
}

std::int64_t MediaHost::rate(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = rates_.find(path);
    return it == rates_.end() ? 0 : it->second;
}

void MediaHost::clearRates() {
    std::lock_guard<std::mutex> lock(mu_);
    rates_.clear();
}

void MediaHost::serve(const httplib::Request& req, httplib::Response& res, const Faults& faults, Hooks hooks) const {
    std::optional<MediaFile> found = file(req.path);
    if (!found) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
    }
    MediaFile media = *found;
    // Extra bytes enlarge the size that goes into the mdat header, the body length and
    // Content-Range alike.
    media.size += faults.extraBytes;
    std::int64_t size = media.size;
    // Ranges are answered here, not by the HTTP library.
    const_cast<httplib::Request&>(req).ranges.clear();
    if (faults.endless) {
        res.status = 200;
        res.set_chunked_content_provider(
            "video/mp4", [this, path = req.path, media, hooks = std::move(hooks), at = std::int64_t{0}](
                             size_t, httplib::DataSink& sink) mutable {
                // 256 KiB per call when there is no limit. Under a limit, each call sends bps/10
                // clamped to 1..256 KiB and sleeps for that chunk's share of a second. For
                // example, 1,000,000 B/s sends 100,000 bytes after a 0.1 s sleep. Without a limit,
                // sleep(0) still lets a stopping service end the reply.
                std::int64_t n = 256 * 1024;
                if (std::int64_t bps = rate(path); bps > 0) {
                    n = std::clamp<std::int64_t>(bps / 10, 1, n);
                    if (!hooks.sleep(static_cast<double>(n) / static_cast<double>(bps))) return false;
                } else if (!hooks.sleep(0)) {
                    return false;  // the service stops
                }
                std::string buf(static_cast<size_t>(n), '\0');
                // at keeps growing past the file's size, and fillMedia simply continues the
                // filler.
                fillMedia(path, media, at, buf.data(), n);
                if (!sink.write(buf.data(), buf.size())) return false;
                at += n;
                hooks.sent(at);
                return true;
            });
        return;
    }
    std::int64_t first = 0, last = size - 1;
    bool ranged = !faults.ignoreRange && parseRange(req.get_header_value("Range"), size, first, last);
    res.set_header("Accept-Ranges", "bytes");
    if (ranged && (first >= size || first > last)) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    // parseRange may have written first and last before returning false, so they are reset to the
    // whole file here.
    if (!ranged) first = 0, last = size - 1;
    res.status = ranged ? 206 : 200;
    if (ranged) {
        res.set_header("Content-Range",
                       "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    }
    std::string path = req.path;
    std::int64_t length = last - first + 1;
    std::int64_t dropAfter = faults.dropAfter, holdAfter = faults.holdAfter;
    res.set_content_provider(
        static_cast<size_t>(length), "video/mp4",
        [this, path, media, first, dropAfter, holdAfter, hooks = std::move(hooks), held = false](
            size_t offset, size_t len, httplib::DataSink& sink) mutable {
            // offset counts bytes within the reply body, so dropAfter and holdAfter are body
            // counts. The file offset is first + at.
            auto at = static_cast<std::int64_t>(offset);
            if (dropAfter >= 0 && at >= dropAfter) return false;
            // held is captured by value and is mutable, so the hold happens at most once per
            // reply.
            if (holdAfter >= 0 && at >= holdAfter && !held) {
                held = true;
                hooks.hold();
            }
            std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(len), 256 * 1024);
            // Chunks are cut so that the body stops exactly at dropAfter or holdAfter. For
            // example, with holdAfter 1000 and len 4096, the first call sends 1000 bytes and the
            // next call holds.
            if (dropAfter >= 0) n = std::min<std::int64_t>(n, dropAfter - at);
            if (holdAfter >= 0 && !held) n = std::min<std::int64_t>(n, holdAfter - at);
            // A rate limit sends a tenth of a second's worth at a time, read
            // afresh each time so that a change applies to a reply under way.
            if (std::int64_t bps = rate(path); bps > 0) {
                n = std::clamp<std::int64_t>(bps / 10, 1, n);
                if (!hooks.sleep(static_cast<double>(n) / static_cast<double>(bps))) return false;
            }
            std::string buf(static_cast<size_t>(n), '\0');
            fillMedia(path, media, first + at, buf.data(), n);
            if (!sink.write(buf.data(), buf.size())) return false;
            // The total reported is the count of body bytes so far, not a file offset.
            hooks.sent(at + n);
            return true;
        });
}

}  // namespace service
