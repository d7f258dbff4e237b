/*
 * Implements the access layer as a singleton that getInstance binds to the current shared context
 * and model, rebinding the same object when that context changes. Reads build a
 * store::FetchRequest and either fetch directly or wrap it in a performed controller through
 * makeController. Writes insert or delete on the context and then go through save, which logs with
 * the caller's format and keeps the reason in `error`. Download and history records are removed
 * through releaseVideo, which keeps or deletes their linked MV, and trimHistoryForNewEntry uses
 * the same path to bound the history.
 */
#include "core/CoreDataObject.h"

#include <mutex>

#include "base/SharedState.h"
#include "Logging/TraceLog.h"
#include "core/RecentlyVideo.h"
#include "core/VideoDataStore.h"
#include "core/VideoInfo.h"

namespace {

// Guards gInstance and gInstanceContext, which getInstance and resetForTesting both read and
// replace.
std::mutex gLock;
CoreDataObject* gInstance = nullptr;
// Held weakly so the singleton does not keep a replaced context alive; once that context is
// destroyed, lock() yields null, which never equals a live context, so the next getInstance
// rebinds.
std::weak_ptr<store::Context> gInstanceContext;

// Relationships of an MV whose records keep it alive.
const char* const kHolders[] = {"downVideo", "recentlyVideo", "storeVideo"};

}  // namespace

CoreDataObject* CoreDataObject::getInstance() {
    std::lock_guard<std::mutex> g(gLock);
    auto ctx = VideoDataStore::sharedContext();
    if (!ctx) return nullptr;
    // The instance is reused only while bound to the very context now shared; for a new context
    // the same object is kept and only context and model are replaced, so earlier pointers stay
    // valid and act on the new context, with `error` left as it was.
    if (gInstance && gInstanceContext.lock() == ctx) return gInstance;
    if (!gInstance) gInstance = new CoreDataObject();
    gInstance->context = ctx;
    gInstance->model = VideoDataStore::model();
    gInstanceContext = ctx;
    return gInstance;
}

// Deletes the object, so any pointer an earlier getInstance returned must no longer be used.
void CoreDataObject::resetForTesting() {
    std::lock_guard<std::mutex> g(gLock);
    delete gInstance;
    gInstance = nullptr;
    gInstanceContext.reset();
}

// failureFormat must take exactly one %s, which receives the store's reason. `error` is written
// only on failure, so after a successful save it still holds the previous failure.
bool CoreDataObject::save(const char* failureFormat) {
    std::string why;
    if (context->save(&why)) return true;
    error = why;
    TraceLog::log().logWithFormat(failureFormat, why.c_str());
    return false;
}

std::optional<std::vector<CoreDataObject::Object>> CoreDataObject::queryResultsByEntityName(
    const std::string& entityName, const std::optional<store::Predicate>& searchText, const std::string& field,
    bool ascending) {
    store::FetchRequest request(entityName);
    if (searchText) request.where(*searchText);
    if (!field.empty()) request.sortBy(field, ascending);
    std::string why;
    auto found = context->fetch(request, &why);
    // Failure is told by a non-empty reason, not by the result: a fetch that finds nothing returns
    // an empty vector, not nullopt.
    if (!why.empty()) {
        error = why;
        return std::nullopt;
    }
    return found;
}

std::optional<std::vector<base::Value>> CoreDataObject::queryResultsByEntityName(const std::string& entityName,
                                                                                const std::string& field) {
    // No predicate and no sort key, so the values come in whatever order the store fetches the
    // objects; each is converted through VideoDataStore::toValue.
    auto found = queryResultsByEntityName(entityName, std::nullopt, {}, true);
    if (!found) return std::nullopt;
    std::vector<base::Value> values;
    for (const auto& o : *found) values.push_back(VideoDataStore::toValue(o->value(field)));
    return values;
}

void CoreDataObject::saveData() { save("CoreData _Don't Save, %s"); }

// The delegate is attached before performFetch runs. nullOnFailure picks between null and the
// controller whose fetch failed; the failure is logged either way.
CoreDataObject::Controller CoreDataObject::makeController(store::FetchRequest request, std::string cacheName,
                                                          const Delegate& target, bool nullOnFailure) {
    auto c = store::FetchedResultsController::create(std::move(request), context, {}, std::move(cacheName));
    c->setDelegate(target);
    std::string why;
    if (!c->performFetch(&why)) {
        error = why;
        TraceLog::log().logWithFormat("CoreData _Don't queryResults, %s", why.c_str());
        if (nullOnFailure) return nullptr;
    }
    return c;
}

CoreDataObject::Controller CoreDataObject::queryResultsControllerByEntityName(
    const std::string& entityName, const std::optional<store::Predicate>& searchText, const std::string& field,
    bool ascending, const Delegate& target) {
    // A missing sort key gives null without any fetch or log.
    if (field.empty()) return nullptr;
    store::FetchRequest request(entityName);
    if (searchText) request.where(*searchText);
    request.sortBy(field, ascending);
    return makeController(std::move(request), {}, target, true);
}

CoreDataObject::Controller CoreDataObject::queryResultsByNSDictionary(
    const base::Value& description, const Delegate& target, const std::optional<store::Predicate>& searchText) {
    if (!description.isDict()) return nullptr;
    store::FetchRequest request(description.stringValue("entityName"));
    if (searchText) request.where(*searchText);
    std::string field = description.stringValue("field");
    if (!field.empty()) request.sortBy(field, description.boolValue("ascending"));
    // Only positive values are applied: a limit of 0 or -5, or a missing key, means no limit; the
    // offset key is read as "offSet".
    long long limit = description.longLongValue("limit");
    long long offset = description.longLongValue("offSet");
    if (limit > 0) request.withLimit(limit);
    if (offset > 0) request.withOffset(offset);
    return makeController(std::move(request), "DATA", target, false);
}

CoreDataObject::Controller CoreDataObject::queryResultsByEntityNameOlderByField(const std::string& entityName,
                                                                                const std::string& field,
                                                                                bool ascending,
                                                                                const Delegate& target) {
    store::FetchRequest request(entityName);
    if (!field.empty()) request.sortBy(field, ascending);
    return makeController(std::move(request), "DATA", target, false);
}

// A negative count marks failure; only then is `error` set, and the negative value is passed to
// the caller.
std::int64_t CoreDataObject::queryCountByNSDictionary(const std::string& entityName) {
    std::string why;
    std::int64_t n = context->count(store::FetchRequest(entityName), &why);
    if (n < 0) error = why;
    return n;
}

void CoreDataObject::addDatasByEntityName(const std::string& entityName, const base::Value& datas) {
    // On a failed insert nothing is set or saved and the reason comes from context->lastError().
    auto o = context->insertObject(entityName);
    if (!o) {
        error = context->lastError();
        return;
    }
    for (const auto& [key, v] : datas.entries()) o->setValue(key, VideoDataStore::toField(v));
    saveData();
}

void CoreDataObject::addDatasByEntityNameAndOffEntity(const std::string& entityName, const base::Value& datas,
                                                      const std::string& offEntityName, const base::Value& offDatas,
                                                      const std::string& field) {
    auto o = context->insertObject(entityName);
    auto off = context->insertObject(offEntityName);
    // Both objects are inserted before any values are set, so when either insert fails the other
    // one is deleted again and neither reaches the store. Otherwise off is linked into o under
    // field and a single save covers both.
    if (!o || !off) {
        error = context->lastError();
        if (o) context->deleteObject(o);
        if (off) context->deleteObject(off);
        return;
    }
    for (const auto& [key, v] : datas.entries()) o->setValue(key, VideoDataStore::toField(v));
    for (const auto& [key, v] : offDatas.entries()) off->setValue(key, VideoDataStore::toField(v));
    o->setObject(field, off);
    saveData();
}

// Does not save: each caller saves once after all its releases. A null or already-deleted record
// is skipped. Example: a history record whose MV is also linked by another downVideo and
// storeVideo record gives held with remaining 1, since storeVideo holds without counting; with no
// other link at all the MV is deleted. The record itself is deleted in every case that gets past
// the first check.
void CoreDataObject::releaseVideo(const Object& record, const std::string& field) {
    if (!record || record->isDeleted()) return;
    auto video = std::dynamic_pointer_cast<VideoInfo>(record->object(field));
    if (video) {
        // videoRef is advisory: the MV stays while any other record still
        // points at it, and its count is set to the records that remain.
        std::int64_t remaining = 0;
        bool held = false;
        for (const char* rel : kHolders) {
            auto other = video->object(rel);
            // The record being released is excluded, so its own link never keeps the MV alive.
            if (other && other != record) {
                held = true;
                if (std::string(rel) != "storeVideo") ++remaining;
            }
        }
        // Entries of addVideos keep the MV but are not counted in videoRef.
        for (const auto& entry : video->objects("addVideos"))
            if (entry != record) held = true;
        if (held) {
            video->setVideoRef(remaining);
        } else {
            context->deleteObject(video);
        }
    }
    context->deleteObject(record);
}

void CoreDataObject::deleteEntityByObjectAndField(const Object& object, const std::string& field) {
    if (!object) return;
    releaseVideo(object, field);
    save("CoreData _Don't Delete -->Down, %s");
}

void CoreDataObject::deleteEntityAllObjByObject(const Object& object, const std::string& fieldOne,
                                                const std::string& fieldTwo) {
    if (!object) return;
    // Each member of the fieldOne relationship is released through its fieldTwo link before the
    // owner is deleted; one save covers them all.
    for (const auto& member : object->objects(fieldOne)) releaseVideo(member, fieldTwo);
    context->deleteObject(object);
    save("CoreData _Don't Delete, %s");
}

void CoreDataObject::deleteEntityByObject(const Object& object) {
    if (!object) return;
    context->deleteObject(object);
    save("CoreData _Don't Delete, %s");
}

// Saves the given context, which need not be `context`, so it logs here instead of going through
// save().
void CoreDataObject::updateEntityByContext(const std::shared_ptr<store::Context>& ctx) {
    if (!ctx) return;
    std::string why;
    if (!ctx->save(&why)) {
        error = why;
        TraceLog::log().logWithFormat("CoreData _Don't update, %s", why.c_str());
    }
}

void CoreDataObject::deleteFetchedResultsControllerByIndexPath(const Controller& controller,
                                                               const store::IndexPath& indexPath) {
    if (!controller) return;
    // The save runs even when the index path names no object.
    if (auto o = controller->objectAtIndexPath(indexPath)) context->deleteObject(o);
    save("CoreData _Don't DeleteFetched %s");
}

void CoreDataObject::deleteAllByFetchedResultsController(const Controller& controller) {
    if (!controller) return;
    // The fetched objects are copied before deleting, so the loop does not walk a list the
    // deletions may change; the fetch is then performed again so the controller shows what
    // remains.
    for (const auto& o : std::vector<Object>(controller->fetchedObjects())) context->deleteObject(o);
    save("CoreData _Don't deleteAll, %s");
    std::string why;
    if (!controller->performFetch(&why)) {
        error = why;
        TraceLog::log().logWithFormat("CoreData _Don't refresh, %s", why.c_str());
    }
}

CoreDataObject::Object CoreDataObject::initManagedObjectByEntityName(const std::string& entityName) {
    auto o = context->insertObject(entityName);
    if (!o) {
        error = context->lastError();
        TraceLog::log().logWithFormat("CoreData _Don't insert, %s", error.c_str());
        return nullptr;
    }
    // A failed save is logged but the inserted object is still returned.
    save("CoreData _Don't Save, %s");
    return o;
}

void CoreDataObject::trimHistoryForNewEntry() {
    bool removed = false;
    for (;;) {
        std::string why;
        std::int64_t n = context->count(store::FetchRequest(RecentlyVideo::kEntityName), &why);
        // A failed count returns a negative value, which is below the limit and ends the loop.
        if (n < kHistoryLimit) break;
        // Example: with 103 entries and a limit of 100, the 4 oldest by recentlyDate go, leaving
        // 99 and room for one new entry.
        auto oldest = context->fetch(
            store::FetchRequest(RecentlyVideo::kEntityName).sortBy("recentlyDate", true).withLimit(n - kHistoryLimit + 1),
            &why);
        // Nothing fetched ends the loop, so a failing fetch cannot make it spin.
        if (oldest.empty()) break;
        for (const auto& entry : oldest) releaseVideo(entry, "recentlyVideo");
        removed = true;
    }
    if (removed) save("CoreData _Don't Delete -->Down, %s");
}

namespace {
// Registered during static initialisation, so a shared-state reset also forgets the singleton.
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&CoreDataObject::resetForTesting);
}  // namespace
