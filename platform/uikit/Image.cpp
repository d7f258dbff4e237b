/*
 * Keeps one process-wide manifest of image sizes and caps, read lazily from the bundle's
 * images.json the first time a look-up needs it. Images are built from that manifest or from raw
 * bytes. A named look-up normalizes the name, then either copies size and caps from the matching
 * entry or records the name as unknown. A byte image gets its pixel size from a PNG, GIF or JPEG
 * header, divided by its scale. The copy-making methods duplicate the whole image and change only
 * sizes, caps or the cut.
 */
#include "uikit/Image.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/Value.h"
#include "uikit/Diagnostics.h"
#include "krm_paths.h"

#ifndef KRM_RESOURCES_DIR
#define KRM_RESOURCES_DIR "resources"
#endif

namespace uikit {

namespace {

struct ManifestEntry {
    Size size;
    int leftCap = 0;
    int topCap = 0;
};

struct Manifest {
    // Set even when reading fails, so a missing or broken file is tried once and not again until
    // resetManifest().
    bool loaded = false;
    std::map<std::string, ManifestEntry> entries;
    // Unknown names asked for, in order, and the same as a set for the look-up.
    std::vector<std::string> unknown;
    // Lets named() log a name only the first time. Neither readManifest() nor resetManifest()
    // touches these two members; only clearUnknownNames() does.
    std::set<std::string> unknownSet;
};

// A function-local static, so the manifest is created on first use.
Manifest& manifest() {
    static Manifest m;
    return m;
}

// Why the member `key` of an entry cannot serve, or "" when it can. A size must be
// above zero; a cap may be absent, and otherwise zero or more.
std::string problemOf(const base::Value& entry, const char* key, bool required) {
    if (!entry.has(key)) return required ? std::string(key) + " is missing" : "";
    base::Value v = entry[key];
    // Integer and floating values both pass, so a width of 12.5 is accepted.
    if (!v.isInt() && !v.isDouble()) return std::string(key) + " is not a number";
    double d = v.doubleValue();
    if (required && d <= 0) return std::string(key) + " is not above zero";
    if (d < 0) return std::string(key) + " is negative";
    return "";
}

void refuse(const std::string& path, const std::string& what) {
    logWarning("image manifest " + path + ": " + what);
}

void readManifest(const std::string& path, Manifest& m) {
    // Entries are cleared first. Loading a file therefore replaces what was loaded or registered
    // before instead of merging with it, and a failed read leaves the manifest empty.
    m.entries.clear();
    m.loaded = true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        refuse(path, "cannot be read; every named image is zero-size");
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    base::Value root = base::Value::parseJSON(ss.str());
    if (!root.isDict()) {
        refuse(path, "is not a JSON object; every named image is zero-size");
        return;
    }
    // Each top-level member is one image. A refused entry is logged and skipped while the rest
    // still load.
    for (const auto& [key, v] : root.entries()) {
        std::string problem = v.isDict() ? "" : "is not an object";
        static const std::pair<const char*, bool> kMembers[] = {
            {"width", true}, {"height", true}, {"leftCap", false}, {"topCap", false}};
        // Checks stop at the first problem. A non-object entry never reaches problemOf(), and an
        // entry missing its width reports only that.
        for (const auto& [member, required] : kMembers) {
            if (problem.empty()) problem = problemOf(v, member, required);
        }
        if (!problem.empty()) {
            refuse(path, "entry \"" + key + "\" refused: " + problem);
            continue;
        }
        ManifestEntry e;
        e.size = {v.doubleValue("width"), v.doubleValue("height")};
        e.leftCap = v.intValue("leftCap");
        e.topCap = v.intValue("topCap");
        m.entries[Image::normalizeName(key)] = e;
    }
}

Manifest& loadedManifest() {
    Manifest& m = manifest();
    // Reads the bundle file only while nothing has been loaded. After loadManifest() or a failed
    // read, loaded is already true.
    if (!m.loaded) readManifest(std::string(KRM_RESOURCES_DIR) + "/images.json", m);
    return m;
}

// Big-endian: bytes 0x01 0x2C give 300. The caller must keep i + 1 inside the string.
unsigned be16(const std::string& s, size_t i) {
    return (static_cast<unsigned char>(s[i]) << 8) | static_cast<unsigned char>(s[i + 1]);
}
unsigned be32(const std::string& s, size_t i) { return (be16(s, i) << 16) | be16(s, i + 2); }
unsigned le16(const std::string& s, size_t i) {
    return static_cast<unsigned char>(s[i]) | (static_cast<unsigned char>(s[i + 1]) << 8);
}

// Pixel size from the header; false when the bytes are no image we know.
bool pixelSize(const std::string& b, unsigned& w, unsigned& h) {
    // PNG: width and height sit big-endian at offsets 16 and 20, so at least 24 bytes are needed.
    if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0) {
        w = be32(b, 16);
        h = be32(b, 20);
        return w > 0 && h > 0;
    }
    // GIF: the 16-bit little-endian width and height follow the six-byte tag, at offsets 6 and 8.
    if (b.size() >= 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) {
        w = le16(b, 6);
        h = le16(b, 8);
        return w > 0 && h > 0;
    }
    if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) {
        // Walks segments starting after the first two bytes; a segment that does not begin with
        // 0xFF rejects the header. The loop bound keeps the length bytes at i + 2 and i + 3 in
        // range.
        size_t i = 2;
        while (i + 4 <= b.size()) {
            if (static_cast<unsigned char>(b[i]) != 0xFF) return false;
            unsigned char marker = static_cast<unsigned char>(b[i + 1]);
            if (marker == 0xFF) {  // fill byte
                ++i;
                continue;
            }
            // These markers carry no length field, so only their two bytes are stepped over.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                i += 2;
                continue;
            }
            unsigned len = be16(b, i + 2);
            if (len < 2) return false;
            bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) {
                // Height comes before width, at i + 5 and i + 7, so bytes up to i + 8 must exist.
                if (i + 9 > b.size()) return false;
                h = be16(b, i + 5);
                w = be16(b, i + 7);
                return w > 0 && h > 0;
            }
            // Any other segment is skipped whole: its two marker bytes plus its length.
            i += 2 + len;
        }
    }
    return false;
}

}  // namespace

// Strips at most one listed extension, then a trailing "@2x". A suffix must be shorter than the
// name, so ".png" or "@2x" on its own stays as is.
std::string Image::normalizeName(const std::string& name) {
    std::string n = name;
    for (const char* ext : {".png", ".PNG", ".jpg", ".jpeg", ".JPG", ".gif"}) {
        std::string e = ext;
        if (n.size() > e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0) {
            n.resize(n.size() - e.size());
            break;
        }
    }
    if (n.size() > 3 && n.compare(n.size() - 3, 3, "@2x") == 0) n.resize(n.size() - 3);
    return n;
}

// Every name gets an image with the normalized name and scale 2. An unlisted name keeps size zero
// and no caps.
std::shared_ptr<Image> Image::named(const std::string& name) {
    auto img = std::make_shared<Image>();
    img->name_ = normalizeName(name);
    Manifest& m = loadedManifest();
    auto it = m.entries.find(img->name_);
    if (it == m.entries.end()) {
        // insert() reports a name as new only once, so each unknown name is listed and logged a
        // single time until clearUnknownNames().
        if (m.unknownSet.insert(img->name_).second) {
            m.unknown.push_back(img->name_);
            logWarning(std::string(kUnknownNameWarning) + " \"" + img->name_ + "\"; it is drawn at size 0");
        }
    } else {
        img->size_ = it->second.size;
        img->leftCap_ = it->second.leftCap;
        img->topCap_ = it->second.topCap;
        // Built as stretchableImage() does: the top and left caps plus a one-point far cap for
        // each nonzero one. With both caps zero, caps_ stays default.
        if (img->leftCap_ || img->topCap_)
            img->caps_ = {static_cast<double>(img->topCap_), static_cast<double>(img->leftCap_),
                          img->topCap_ ? 1.0 : 0.0, img->leftCap_ ? 1.0 : 0.0};
    }
    img->scale_ = 2;
    return img;
}

std::shared_ptr<Image> Image::fromData(const std::string& bytes, double scale) {
    unsigned w = 0, h = 0;
    if (!pixelSize(bytes, w, h)) return nullptr;
    // A non-positive scale falls back to 1, so the division below stays finite and positive.
    if (scale <= 0) scale = 1;
    auto img = std::make_shared<Image>();
    // Points are pixels over scale: a 100 by 60 PNG at scale 2 is 50 by 30.
    img->size_ = {w / scale, h / scale};
    img->scale_ = scale;
    img->data_ = bytes;
    img->fromBytes_ = true;
    return img;
}

std::shared_ptr<Image> Image::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream ss;
    ss << in.rdbuf();
    auto slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    double scale = base.find("@2x") != std::string::npos ? 2 : 1;
    auto img = fromData(ss.str(), scale);
    if (img) img->name_ = normalizeName(base);
    return img;
}

// The name is kept as given, not normalized, and the scale stays 1.
std::shared_ptr<Image> Image::make(const std::string& name, Size size) {
    auto img = std::make_shared<Image>();
    img->name_ = name;
    img->size_ = size;
    return img;
}

std::shared_ptr<Image> Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
    auto img = std::make_shared<Image>(*this);
    img->leftCap_ = leftCapWidth;
    img->topCap_ = topCapHeight;
    img->caps_ = {static_cast<double>(topCapHeight), static_cast<double>(leftCapWidth),
                  topCapHeight ? 1.0 : 0.0, leftCapWidth ? 1.0 : 0.0};
    return img;
}

std::shared_ptr<Image> Image::imageInRect(const Rect& pixels) const {
    auto img = std::make_shared<Image>(*this);
    // Scale 1 makes each pixel of the rectangle one point. cutRect_ keeps the rectangle exactly as
    // passed.
    img->size_ = pixels.standardized().size;
    img->scale_ = 1;
    img->leftCap_ = img->topCap_ = 0;
    img->caps_ = {};
    img->cut_ = true;
    img->cutRect_ = pixels;
    return img;
}

std::shared_ptr<Image> Image::resizableImage(EdgeInsets caps) const {
    auto img = std::make_shared<Image>(*this);
    img->caps_ = caps;
    // The integer caps follow the insets by truncation toward zero, so a left inset of 4.7 reports
    // leftCapWidth() 4.
    img->leftCap_ = static_cast<int>(caps.left);
    img->topCap_ = static_cast<int>(caps.top);
    return img;
}

// Marks the manifest loaded, so the bundle file is not read until resetManifest().
void Image::loadManifest(const std::string& path) { readManifest(path, manifest()); }

void Image::resetManifest() {
    manifest().loaded = false;
    manifest().entries.clear();
}

void Image::registerNamed(const std::string& name, Size size, int leftCap, int topCap) {
    // Loads first so that a later lazy read cannot clear this entry. A second registration of the
    // same normalized name replaces the first.
    loadedManifest().entries[normalizeName(name)] = {size, leftCap, topCap};
}

bool Image::isInManifest(const std::string& name) {
    return loadedManifest().entries.count(normalizeName(name)) > 0;
}

// Returns a copy and goes through manifest(), so asking never triggers a read of the bundle file.
std::vector<std::string> Image::unknownNames() { return manifest().unknown; }

void Image::clearUnknownNames() {
    manifest().unknown.clear();
    manifest().unknownSet.clear();
}

}  // namespace uikit
