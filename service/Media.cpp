#include "service/Media.h"

#include <zlib.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace service {

namespace {

// A prime block length, so that a chunk written at a wrong offset shows.
constexpr std::int64_t kBlock = 65521;

std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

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

void put32(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v >> 24);
    s += static_cast<char>(v >> 16);
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v);
}

void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    std::string td = std::string(type, 4) + data;
    png += td;
    put32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(td.data()), td.size())));
}

}  // namespace

void fillMedia(const std::string& path, std::int64_t offset, char* out, std::int64_t length) {
    auto block = blockFor(path);
    const char* b = block->data();
    while (length > 0) {
        std::int64_t at = offset % kBlock;
        std::int64_t n = std::min(length, kBlock - at);
        std::memcpy(out, b + at, static_cast<size_t>(n));
        out += n;
        offset += n;
        length -= n;
    }
}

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
    ihdr += std::string(3, '\0');
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace service
