#include "core/ShareMemCache.h"

#include "base/SharedState.h"
#include <algorithm>
#include <mutex>

using base::Value;

namespace {

std::string idKey(long long id) { return std::to_string(id); }

// Detail replies are kept by id; a negative id (or no reply) stores nothing and reads null.
void storeById(Value table, const Value& reply, long long id) {
    if (reply.isNull() || id < 0) return;
    table.set(idKey(id), reply);
}
Value readById(const Value& table, long long id) { return id < 0 ? Value() : table[idKey(id)]; }

// Ids arrive as numbers or as text depending on the reply; both name one entry.
bool sameId(const Value& a, const Value& b) {
    Value ia = a["id"], ib = b["id"];
    if (ia.isNull() || ib.isNull()) return false;
    return ia.isEqual(ib) || ia.stringValue() == ib.stringValue();
}

void addToCount(Value dict, const char* key, long long delta) {
    dict.set(key, Value(dict.longLongValue(key) + delta));
}

// The list under key, created when the reply has none, so a patch is never lost.
Value listOf(Value reply, const char* key) {
    Value list = reply.arrayValue(key);
    if (list.isNull()) {
        list = Value::array();
        reply.set(key, list);
    }
    return list;
}

}  // namespace

ShareMemCache& ShareMemCache::getInstance() {
    static std::once_flag once;
    static ShareMemCache* instance = nullptr;
    std::call_once(once, [] { instance = new ShareMemCache(); });
    return *instance;
}

void ShareMemCache::resetForTests() {
    ShareMemCache& c = getInstance();
    c.clearCacheData();
    c.currentMvArea_.clear();
    c.currentQListArea_.clear();
}

// ---- detail caches

void ShareMemCache::setDetailVideoCache(const Value& reply, long long videoId) {
    storeById(detailVideoCacheData_, reply, videoId);
}
Value ShareMemCache::detailInfoVideoId(long long videoId) const { return readById(detailVideoCacheData_, videoId); }

void ShareMemCache::setDetailVideoListCache(const Value& reply, long long videoListId) {
    storeById(detailVideoListCacheData_, reply, videoListId);
}
Value ShareMemCache::detailInfoVideoListId(long long videoListId) const {
    return readById(detailVideoListCacheData_, videoListId);
}

void ShareMemCache::removeDetailVideoListCache(long long videoListId) {
    if (videoListId >= 0) detailVideoListCacheData_.remove(idKey(videoListId));
}

void ShareMemCache::detailVideoListCacheInsertVieoInfo(const Value& video, long long videoListId) {
    if (video.isNull() || videoListId <= 0) return;
    Value reply = detailInfoVideoListId(videoListId);
    if (!reply.isDict()) return;
    Value videos = listOf(reply, "videos");
    for (const Value& v : videos.items())
        if (v.isEqual(video)) return;
    videos.insert(0, video);
    addToCount(reply, "videoCount", 1);
}

void ShareMemCache::setDetailArtistCache(const Value& reply, long long artistId) {
    storeById(detailArtistCacheData_, reply, artistId);
}
Value ShareMemCache::detailArtistInfoArtistId(long long artistId) const {
    return readById(detailArtistCacheData_, artistId);
}

void ShareMemCache::removeDetailArtistCache(long long artistId) {
    if (artistId >= 0) detailArtistCacheData_.remove(idKey(artistId));
}

void ShareMemCache::updateDetailArtistInfo(const Value& artist) {
    if (!artist.isDict() || !artist.has("id")) return;
    Value reply = detailArtistInfoArtistId(artist.longLongValue("id"));
    if (reply.isDict()) reply.set("artist", artist);
}

// ---- shared module operations

bool ShareMemCache::setAreaModuleCacheData(const Value& data, const std::string& area, const std::string& moduleName) {
    if (data.isNull() || area.empty() || moduleName.empty()) return false;
    Value areas = moduleCacheData_.dictValue(moduleName);
    if (areas.isNull()) {
        areas = Value::dict();
        moduleCacheData_.set(moduleName, areas);
    }
    areas.set(area, data);
    return true;
}

Value ShareMemCache::moduleAreaData(const std::string& area, const std::string& moduleName) const {
    if (area.empty() || moduleName.empty()) return {};
    return moduleCacheData_.dictValue(moduleName)[area];
}

bool ShareMemCache::moduleData(const Value& cached, const Value& reply, const std::string& dataKey) {
    if (cached.isNull() || reply.isNull() || dataKey.empty()) return false;
    Value target = cached.arrayValue(dataKey);
    if (target.isNull()) return true;
    // Copy the rows first: the new page may be the cached page itself.
    const base::Array rows = reply.arrayValue(dataKey).items();
    for (const Value& row : rows) target.append(row);
    return true;
}

bool ShareMemCache::addCacheData(const Value& reply, const std::string& area, const std::string& moduleName,
                                 const std::string& dataKey) {
    if (reply.isNull() || area.empty() || moduleName.empty() || dataKey.empty()) return false;
    Value cached = moduleAreaData(area, moduleName);
    if (!cached.isNull()) return moduleData(cached, reply, dataKey);
    return setAreaModuleCacheData(reply, area, moduleName);
}

void ShareMemCache::setModule(const char* name, const Value& reply) {
    if (reply.isNull()) return;
    moduleCacheData_.set(name, reply);
}

Value ShareMemCache::module(const char* name) const { return moduleCacheData_[name]; }

void ShareMemCache::appendModule(const char* name, const Value& reply, const char* dataKey) {
    if (reply.isNull()) return;
    Value cached = module(name);
    if (cached.isNull())
        setModule(name, reply);
    else
        moduleData(cached, reply, dataKey);
}

void ShareMemCache::setCountedModule(const char* name, const Value& reply, const char* listKey) {
    if (reply.isNull()) return;
    setModule(name, reply);
    pageCounts_[name].restart(reply.arrayValue(listKey).size());
}

void ShareMemCache::delCountedModule(const char* name) {
    moduleCacheData_.remove(name);
    pageCounts_.erase(name);
}

void ShareMemCache::appendCountedPage(const char* name, const Value& reply, const char* listKey) {
    if (reply.isNull()) return;
    Value cached = module(name);
    if (cached.isNull()) {
        setCountedModule(name, reply, listKey);
        return;
    }
    PageCount& count = pageCounts_[name];
    Value list = listOf(cached, listKey);
    // Copy the rows first: the new page may be the cached page itself.
    const base::Array rows = reply.arrayValue(listKey).items();
    for (const Value& row : rows) {
        if (PageCount::holds(list, row))
            count.arrived(row);  // never twice in the list
        else
            list.append(row);
    }
    count.received(rows.size());
    // The server's total as it is now, whatever the patches since the first
    // page guessed (a favourite made again that it already held, say).
    if (reply.has("totalCount")) cached.set("totalCount", Value(reply.longLongValue("totalCount")));
}

void ShareMemCache::insertAtFront(const char* name, const Value& item, const char* listKey) {
    Value cached = module(name);
    if (item.isNull() || !cached.isDict()) return;
    Value list = listOf(cached, listKey);
    // A favourite again is no new one: the server keeps it where it was, once,
    // so the pages keep their rows and their total.
    if (PageCount::holds(list, item)) return;
    list.insert(0, item);
    addToCount(cached, "totalCount", 1);
    // The server lists a new favourite first, but this may be one it already
    // holds further on, kept there or moved first: where is not known, so
    // the next page may overlap the pages read rather than skip a favourite.
    pageCounts_[name].added(item, PageCount::Place::Unknown);
}

void ShareMemCache::removeEqual(const char* name, const Value& item, const char* listKey) {
    Value cached = module(name);
    if (item.isNull() || !cached.isDict()) return;
    Value list = cached.arrayValue(listKey);
    if (base::Array* rows = list.mutableItems()) {
        // Every entry of it (a page may have repeated it); the server deleted one record.
        if (std::erase_if(*rows, [&](const Value& row) { return sameId(row, item); }) > 0)
            pageCounts_[name].deleted(item);
    }
    // Lowered also when the item was not among the loaded pages: it was on the server.
    addToCount(cached, "totalCount", -1);
}

// ---- modules

void ShareMemCache::setFirstModuleCacheData(const Value& reply) { setModule(kFirstModule, reply); }
Value ShareMemCache::firstModuleCacheData() const { return module(kFirstModule); }

void ShareMemCache::setMvModuleCacheData(const Value& reply, const std::string& area) {
    if (setAreaModuleCacheData(reply, area, kMvModule)) currentMvArea_ = area;
}

Value ShareMemCache::mvModuleCacheData(const std::string& area) const { return moduleAreaData(area, kMvModule); }

void ShareMemCache::addMvCacheData(const Value& reply, const std::string& area) {
    if (addCacheData(reply, area, kMvModule, "videos")) currentMvArea_ = area;
}

void ShareMemCache::setQListModuleCacheData(const Value& reply, const std::string& area) {
    if (setAreaModuleCacheData(reply, area, kQListModule)) currentQListArea_ = area;
}

Value ShareMemCache::qListModuleCacheData(const std::string& area) const { return moduleAreaData(area, kQListModule); }

void ShareMemCache::setMusicModuleCacheData(const Value& reply) { setModule(kMusicListModule, reply); }
Value ShareMemCache::musicListModuleCacheData() const { return module(kMusicListModule); }
void ShareMemCache::addMusicListCacheData(const Value& reply) { appendModule(kMusicListModule, reply, "playLists"); }

void ShareMemCache::setArtistManageModuleCacheData(const Value& reply) {
    setCountedModule(kArtistManageModule, reply, "artist");
}
Value ShareMemCache::artistManageModuleCacheData() const { return module(kArtistManageModule); }
void ShareMemCache::delArtistManageModuleCacheData() { delCountedModule(kArtistManageModule); }
void ShareMemCache::addArtistManageModuleCacheData(const Value& reply) {
    appendCountedPage(kArtistManageModule, reply, "artist");
}

bool ShareMemCache::setArtistSubscribed(Value artist, bool sub) {
    if (!artist.isDict() || artist.boolValue("sub") == sub) return false;
    artist.set("sub", Value(sub));
    addToCount(artist, "subCount", sub ? 1 : -1);
    return true;
}

void ShareMemCache::artistManageCacheDataInsertArtistInfo(const Value& artist) {
    if (!artist.isDict()) return;
    // The caller's own dictionary (the row pressed) takes the new state, whether
    // or not the cached pages hold the artist.
    setArtistSubscribed(artist, true);
    updateDetailArtistInfo(artist);
    Value cached = artistManageModuleCacheData();
    if (!cached.isDict()) return;
    Value list = listOf(cached, "artist");
    for (Value held : list.items()) {
        if (!sameId(held, artist)) continue;
        held.set("sub", Value(true));  // already among the pages: the list stays
        return;
    }
    list.append(artist);
    addToCount(cached, "totalCount", 1);
    // The server lists a new subscription last, after the pages sent so far.
    pageCounts_[kArtistManageModule].added(artist, PageCount::Place::AfterSent);
}

void ShareMemCache::artistManageModuleCacheDataDelArtistInfo(const Value& artist) {
    if (!artist.isDict()) return;
    setArtistSubscribed(artist, false);
    updateDetailArtistInfo(artist);
    Value cached = artistManageModuleCacheData();
    if (!cached.isDict()) return;
    Value list = cached.arrayValue("artist");
    base::Array* rows = list.mutableItems();
    if (!rows) return;
    auto it = std::find_if(rows->begin(), rows->end(), [&](const Value& a) { return sameId(a, artist); });
    if (it == rows->end()) return;
    const Value removed = *it;
    rows->erase(it);
    addToCount(cached, "totalCount", -1);
    pageCounts_[kArtistManageModule].deleted(removed);
}

const PageCount& ShareMemCache::pageCount(const char* moduleName) const {
    static const PageCount none;
    auto it = pageCounts_.find(moduleName);
    return it == pageCounts_.end() ? none : it->second;
}

void ShareMemCache::setFavMvModuleCacheData(const Value& reply) { setCountedModule(kFavMvModule, reply, "videos"); }
Value ShareMemCache::favMvModuleCacheData() const { return module(kFavMvModule); }
void ShareMemCache::delFavMvModuleCacheData() { delCountedModule(kFavMvModule); }
void ShareMemCache::addFavMvMoudleCacheData(const Value& reply) { appendCountedPage(kFavMvModule, reply, "videos"); }
void ShareMemCache::favMvMoudleCacheDataInsertVieoInfo(const Value& video) { insertAtFront(kFavMvModule, video, "videos"); }
void ShareMemCache::favMvMoudleCacheDataDelVieoInfo(const Value& video) { removeEqual(kFavMvModule, video, "videos"); }

void ShareMemCache::setFavMusicListModuleCacheData(const Value& reply) {
    setCountedModule(kFavMusicListModule, reply, "playLists");
}
Value ShareMemCache::favMusicListModuleCacheData() const { return module(kFavMusicListModule); }
void ShareMemCache::delFavMusicListModuleCacheData() { delCountedModule(kFavMusicListModule); }
void ShareMemCache::addFavMusicListMoudleCacheData(const Value& reply) {
    appendCountedPage(kFavMusicListModule, reply, "playLists");
}
void ShareMemCache::favMusicListMoudleCacheDataInsertVieoListInfo(const Value& playlist) {
    insertAtFront(kFavMusicListModule, playlist, "playLists");
}
void ShareMemCache::favMusicListMoudleCacheDataDelVieoInfo(const Value& playlist) {
    removeEqual(kFavMusicListModule, playlist, "playLists");
}

void ShareMemCache::clearCacheData() {
    detailVideoCacheData_.clear();
    detailVideoListCacheData_.clear();
    detailArtistCacheData_.clear();
    moduleCacheData_.clear();
    pageCounts_.clear();
}

void ShareMemCache::delLoginCacheData() {
    delFavMvModuleCacheData();
    delFavMusicListModuleCacheData();
    delArtistManageModuleCacheData();
    detailArtistCacheData_.clear();
}

namespace {
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&ShareMemCache::resetForTests);
}  // namespace
