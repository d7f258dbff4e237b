/*
 * Builds the store model once, opens the store file and keeps one shared context in file-level
 * state tied to the sandbox generation it was opened under. sharedContext() opens lazily and
 * reopens after the sandbox changes. openedContext() and saveContext() only use a context already
 * open for the current generation. A file the store reports unusable is moved aside with its
 * sidecar files, and the open is tried again on a fresh file. The helpers copy values between
 * server dictionaries and record fields through a KeyMap.
 */
#include "core/VideoDataStore.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "Logging/TraceLog.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/SharedState.h"
#include "core/DownVideo.h"
#include "core/PlayVideoList.h"
#include "core/RecentlyVideo.h"
#include "core/VideoInfo.h"

using store::AttributeType;

namespace {

// Compared with base::Sandbox::generation() on each access. A mismatch makes sharedContext()
// reopen and openedContext() answer null.
std::shared_ptr<store::Context> gContext;
std::uint64_t gGeneration = 0;

// Entities given a factory are made as their own classes. Each relationship's last argument names
// the relationship on the other side, and every pair here names each other, such as addVideos and
// ListVideo.addVideo.
std::shared_ptr<const store::Model> makeModel() {
    auto m = std::make_shared<store::Model>("VideoData", 1);
    // The five attributes flagged true are the high-definition addresses and sizes that VideoInfo
    // keeps in memory only.
    m->addEntity(VideoInfo::kEntityName, [] { return std::make_shared<VideoInfo>(); })
        .attribute("videoId", AttributeType::Integer)
        .attribute("videoTitle", AttributeType::String)
        .attribute("artistName", AttributeType::String)
        .attribute("videoImageUrl", AttributeType::String)
        .attribute("videoUrl", AttributeType::String)
        .attribute("videoRef", AttributeType::Integer)
        .attribute("videoHdUrl", AttributeType::String, true)
        .attribute("videoUhdUrl", AttributeType::String, true)
        .attribute("videoSize", AttributeType::Integer, true)
        .attribute("videoHdSize", AttributeType::Integer, true)
        .attribute("videoUhdSize", AttributeType::Integer, true)
        .toOne("downVideo", DownVideo::kEntityName, "downVideo")
        .toOne("recentlyVideo", RecentlyVideo::kEntityName, "recentlyVideo")
        .toOne("storeVideo", "StoreVideo", "storeVideo")
        .toMany("addVideos", "ListVideo", "addVideo");
    m->addEntity(DownVideo::kEntityName, [] { return std::make_shared<DownVideo>(); })
        .attribute("downDate", AttributeType::Date)
        .attribute("finishDate", AttributeType::Date)
        .attribute("downState", AttributeType::Integer)
        .attribute("downedSize", AttributeType::Integer)
        .attribute("fileSize", AttributeType::Integer)
        .attribute("retryCount", AttributeType::Integer)
        .attribute("isAfresh", AttributeType::Boolean)
        .attribute("definition", AttributeType::Integer)
        .attribute("sourceUrl", AttributeType::String)
        .toOne("downVideo", VideoInfo::kEntityName, "downVideo");
    m->addEntity(RecentlyVideo::kEntityName, [] { return std::make_shared<RecentlyVideo>(); })
        .attribute("recentlyDate", AttributeType::Date)
        .toOne("recentlyVideo", VideoInfo::kEntityName, "recentlyVideo");
    // Records of an earlier version, read once for the uploads.
    m->addEntity("StoreVideo")
        .attribute("favoritesDate", AttributeType::Date)
        .toOne("storeVideo", VideoInfo::kEntityName, "storeVideo");
    m->addEntity("FavoritesList")
        .attribute("favoritesDate", AttributeType::Date)
        .toOne("favoritesList", PlayVideoList::kEntityName, "favoritesList");
    m->addEntity(PlayVideoList::kEntityName, [] { return std::make_shared<PlayVideoList>(); })
        .attribute("listId", AttributeType::Integer)
        .attribute("listTitle", AttributeType::String)
        .attribute("imageUrl", AttributeType::String)
        .attribute("videoCount", AttributeType::Integer)
        .toOne("favoritesList", "FavoritesList", "favoritesList");
    m->addEntity("UserPlayVideoList")
        .attribute("createDate", AttributeType::Date)
        .attribute("listTitle", AttributeType::String)
        .attribute("videoCount", AttributeType::Integer)
        .toMany("listVideos", "ListVideo", "playVideoLists");
    m->addEntity("ListVideo")
        .attribute("addDate", AttributeType::Date)
        .attribute("displayOrder", AttributeType::Integer)
        .toOne("addVideo", VideoInfo::kEntityName, "addVideos")
        .toMany("playVideoLists", "UserPlayVideoList", "listVideos");
    return m;
}

}  // namespace

std::shared_ptr<const store::Model> VideoDataStore::model() {
    static const std::shared_ptr<const store::Model> m = makeModel();
    return m;
}

std::string VideoDataStore::defaultPath() { return base::Sandbox::documents() + "/VideoData.sqlite"; }

std::shared_ptr<store::Context> VideoDataStore::open(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    // Makes the parent directory so a first launch can create the file there. The result is not
    // checked, so a failure shows up as a failed open below.
    if (p.has_parent_path()) base::Sandbox::createDirectory(p.parent_path().string());
    std::string error;
    bool unusable = false;
    if (auto ctx = store::Context::open(model(), path, &error, &unusable)) return ctx;
    TraceLog::log().logWithFormat("Unresolved error %s, %s", error.c_str(), path.c_str());
    // A sound file that is only locked or unreadable now stays where it is.
    if (!unusable && std::filesystem::exists(path)) return nullptr;
    // Keep the unreadable file for inspection and start over, rather than
    // failing at every launch.
    char stamp[32];
    // Names the aside file by the main run loop's wall-clock time in UTC, down to the second. If
    // that name is taken, "-1", "-2" and so on are added.
    std::time_t now = static_cast<std::time_t>(base::RunLoop::main().wallNow());
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string aside = path + ".damaged-" + stamp;
    for (int i = 1; fs::exists(aside, ec); ++i) aside = path + ".damaged-" + stamp + "-" + std::to_string(i);
    // The journal, WAL and shared-memory files move under the same new name, so the fresh store is
    // not opened next to the damaged one's leftovers. Rename failures are swallowed by ec.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, aside + suffix, ec);
    }
    TraceLog::log().logWithFormat("CoreData store moved aside to %s", aside.c_str());
    // This open passes no unusable flag, so a failure is only logged and null is returned. The
    // file is moved at most once per call.
    auto ctx = store::Context::open(model(), path, &error);
    if (!ctx) TraceLog::log().logWithFormat("Unresolved error %s, %s", error.c_str(), path.c_str());
    return ctx;
}

std::shared_ptr<store::Context> VideoDataStore::sharedContext() {
    // The old context is released before the new one opens at the same path. gGeneration is stored
    // first, so a failed open leaves gContext null and the next call tries again.
    if (!gContext || gGeneration != base::Sandbox::generation()) {
        gContext.reset();
        gGeneration = base::Sandbox::generation();
        gContext = open(defaultPath());
    }
    return gContext;
}

std::shared_ptr<store::Context> VideoDataStore::openedContext() {
    // After a sandbox change the old context is still held but is not handed out.
    if (gGeneration != base::Sandbox::generation()) return nullptr;
    return gContext;
}

bool VideoDataStore::saveContext() {
    auto ctx = openedContext();
    // No open context, or no changes, counts as success, so saving never opens the store.
    if (!ctx || !ctx->hasChanges()) return true;
    std::string error;
    if (ctx->save(&error)) return true;
    TraceLog::log().logWithFormat("Unresolved error %s, %s", error.c_str(), ctx->path().c_str());
    return false;
}

void VideoDataStore::resetForTesting() {
    gContext.reset();
    gGeneration = 0;
}

store::Field VideoDataStore::toField(const base::Value& v) {
    // Int is widened to int64. Any other type, such as the value of a missing key, gives an empty
    // field.
    switch (v.type()) {
    case base::Value::Type::Bool:
        return store::fieldFromBool(v.boolValue());
    case base::Value::Type::Int:
        return store::Field{static_cast<std::int64_t>(v.longLongValue())};
    case base::Value::Type::Double:
        return store::Field{v.doubleValue()};
    case base::Value::Type::String:
        return store::Field{v.stringValue()};
    case base::Value::Type::Date:
        return store::Field{v.dateValue()};
    default:
        return {};
    }
}

base::Value VideoDataStore::toValue(const store::Field& f) {
    // Only int64, double and string alternatives come back as values. Any other gives an empty
    // Value.
    if (auto i = std::get_if<std::int64_t>(&f)) return base::Value(static_cast<long long>(*i));
    if (auto d = std::get_if<double>(&f)) return base::Value(*d);
    if (auto s = std::get_if<std::string>(&f)) return base::Value(*s);
    return {};
}

void VideoDataStore::setFieldsFromDict(store::ManagedObject& object, const KeyMap& keys, const base::Value& dict) {
    if (!dict.isDict()) return;
    // Every pair is written, so a key absent from dict clears its field.
    for (const auto& [field, key] : keys) object.setValue(field, toField(dict[key]));
}

base::Value VideoDataStore::dictFromFields(const store::ManagedObject& object, const KeyMap& keys) {
    base::Value out = base::Value::dict();
    for (const auto& [field, key] : keys) {
        store::Field f = object.value(field);
        if (!store::isNull(f)) out.set(key, toValue(f));
    }
    return out;
}

namespace {
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&VideoDataStore::resetForTesting);
}  // namespace
