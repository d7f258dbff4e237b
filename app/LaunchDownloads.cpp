/*
 * Each routine fetches download records through one shared query, newest downDate first, and acts
 * on them through the shared download engine. When the store instance is unavailable, each one
 * returns without doing anything. The move and the size re-read do not save the store. Resume and
 * pause save once, after their loops have finished.
 */
#include "app/LaunchDownloads.h"

#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
#include "core/VideoInfo.h"
#include "playback/ShareDownFileObj.h"
#include "store/FetchedResultsController.h"

namespace {

constexpr const char* kCacheName = "DATA";

// Returns the records matching which, or all records when which is nullopt, sorted by downDate
// with the newest first. Objects that are not DownVideo are dropped, and a failed query yields an
// empty list.
std::vector<std::shared_ptr<DownVideo>> downloads(CoreDataObject& store, std::optional<store::Predicate> which) {
    std::vector<std::shared_ptr<DownVideo>> out;
    if (auto found = store.queryResultsByEntityName(DownVideo::kEntityName, which, "downDate", false))
        for (const auto& o : *found)
            if (auto d = std::dynamic_pointer_cast<DownVideo>(o)) out.push_back(d);
    return out;
}

// Builds a predicate matching records whose downState equals state exactly.
store::Predicate inState(std::int64_t state) { return store::Predicate::equal("downState", store::Field{state}); }

}  // namespace

bool LaunchDownloads::moveOldLayoutDownloads() {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store) return false;  // try again at the next launch
    bool allMoved = true;
    auto& engine = ShareDownFileObj::shareDownFileObj();
    for (const auto& download : downloads(*store, std::nullopt)) {
        // The cache named DATA is deleted once per record, even when that record's move later
        // fails.
        store::FetchedResultsController::deleteCacheWithName(kCacheName);
        auto video = download->downVideo();
        // A record without its video is skipped and does not count as a failed move.
        if (video && !engine.moveOldPathToNewPath(video->videoId())) allMoved = false;
    }
    return allMoved;
}

void LaunchDownloads::rereadPartialSizes() {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store) return;
    auto& engine = ShareDownFileObj::shareDownFileObj();
    for (const auto& download :
         downloads(*store, store::Predicate::notEqual("downState", store::Field{std::int64_t{DownVideo::Finished}}))) {
        auto video = download->downVideo();
        if (!video) continue;
        std::int64_t size = engine.downedFileSize(video->videoId());
        // A size of 0 keeps the stored size, so a missing partial file does not reset progress.
        if (size != 0) download->setDownedSize(size);
    }
}

void LaunchDownloads::resumeUnfinishedDownloads() {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store) return;
    auto& engine = ShareDownFileObj::shareDownFileObj();
    // There are two passes, so every running download reaches the engine before any waiting one.
    // Within each pass, the newest comes first.
    for (std::int64_t state : {std::int64_t{DownVideo::Running}, std::int64_t{DownVideo::Waiting}}) {
        for (const auto& download : downloads(*store, inState(state))) {
            store::FetchedResultsController::deleteCacheWithName(kCacheName);
            if (!download->downVideo()) {
                download->setDownState(DownVideo::Paused);  // nothing to download
                continue;
            }
            // The record is given back the same state it was queried by and marked afresh before
            // the engine takes it.
            download->setDownState(state);
            download->setIsAfresh(true);
            // The engine resumes from the address the partial file was begun
            // from, and pauses a download whose address a route change emptied.
            engine.downfileWithVideoInfo(download);
        }
    }
    // One save covers the state changes of both passes.
    store->saveData();
}

void LaunchDownloads::pauseUnfinishedDownloads() {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store) return;
    // A single query with an OR predicate, so running and waiting records are mixed together,
    // newest first.
    for (const auto& download : downloads(*store, inState(DownVideo::Running) || inState(DownVideo::Waiting))) {
        store::FetchedResultsController::deleteCacheWithName(kCacheName);
        download->setDownState(DownVideo::Paused);
    }
    store->saveData();
}
