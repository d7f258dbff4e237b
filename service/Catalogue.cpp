/*
 * Serves the fixture catalogue: file() reads a JSON file from the data directory on first use,
 * parses it and caches the result under one mutex, and every accessor and lookup goes through it.
 * The lookups (mv, artist, playlist) scan the cached array in order and return the first record
 * with the id, so a duplicate id only ever yields its first record. page() slices any array for
 * the route handlers.
 */
#include "service/Catalogue.h"

#include <fstream>
#include <sstream>

namespace service {

Catalogue::Catalogue(std::string dataDir) : dataDir_(std::move(dataDir)) {}

base::Value Catalogue::file(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = cache_.find(name);
    // A cached name returns at once, so each file is opened and parsed at most once per Catalogue.
    if (it != cache_.end()) return it->second;
    std::ifstream in(dataDir_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that fails to open gives null, and that null is cached like any result, so the file
    // is not read again later.
    base::Value v = in ? base::Value::parseJSON(ss.str()) : base::Value();
    cache_[name] = v;
    return v;
}

base::Value Catalogue::mvsInArea(const std::string& areaCode) const {
    base::Value all = mvs();
    if (areaCode.empty()) return all;
    base::Value out = base::Value::array();
    for (const auto& mv : all.items()) {
        if (mv.stringValue("area") == areaCode) out.append(mv);
    }
    return out;
}

base::Value Catalogue::mv(long long id) const {
    for (const auto& mv : mvs().items()) {
        if (mv.longLongValue("id") == id) return mv;
    }
    return {};
}

base::Value Catalogue::relatedMvs(long long id) const {
    base::Value out = base::Value::array();
    for (const auto& entry : file("related.json").items()) {
        if (entry.longLongValue("id") != id) continue;
        for (const auto& relatedId : entry.arrayValue("relatedIds").items()) {
            base::Value row = mv(relatedId.longLongValue());
            if (!row.isNull()) out.append(row);
        }
        // Only the first related.json entry with this id counts; related ids that name no MV are
        // skipped.
        break;
    }
    return out;
}

base::Value Catalogue::artist(long long id) const {
    for (const auto& artist : artists().items()) {
        if (artist.longLongValue("id") == id) return artist;
    }
    return {};
}

base::Value Catalogue::playlist(long long id) const {
    for (const auto& playlist : playlists().items()) {
        if (playlist.longLongValue("id") == id) return playlist;
    }
    return {};
}

base::Value Catalogue::mvsOfArtist(long long artistId) const {
    base::Value out = base::Value::array();
    for (const auto& mv : mvs().items()) {
        if (mv.longLongValue("artistId") == artistId) out.append(mv);
    }
    return out;
}

// Example: 5 items with offset 3 and size 4 give items 3 and 4; offset -2 counts as 0; a size of 0
// or less gives an empty array.
base::Value Catalogue::page(const base::Value& items, long long offset, long long size) {
    base::Value out = base::Value::array();
    if (offset < 0) offset = 0;
    long long n = static_cast<long long>(items.size());
    for (long long i = offset; i < n && i < offset + size; ++i) out.append(items[static_cast<size_t>(i)]);
    return out;
}

}  // namespace service
