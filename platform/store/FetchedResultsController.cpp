/*
 * Keeps a controller's list of fetched objects up to date and turns each change into delegate
 * calls. create only stores the request, the context and the two names. performFetch fills the
 * list and registers the controller with the context, and from then on the context calls
 * contextChanged. That method fetches again and compares the old and new lists. The context is
 * held weakly, so each step first locks it and gives up if it is gone. Objects are matched between
 * lists by pointer, which the context's one-object-per-row map makes stand for row identity.
 */
#include "store/FetchedResultsController.h"

#include <unordered_map>
#include <unordered_set>

#include "store/Context.h"
#include "store/ManagedObject.h"

namespace store {

std::shared_ptr<FetchedResultsController> FetchedResultsController::create(FetchRequest request,
                                                                           std::shared_ptr<Context> context,
                                                                           std::string sectionNameKeyPath,
                                                                           std::string cacheName) {
    std::shared_ptr<FetchedResultsController> c(new FetchedResultsController());
    c->request_ = std::move(request);
    c->context_ = context;
    c->sectionNameKeyPath_ = std::move(sectionNameKeyPath);
    c->cacheName_ = std::move(cacheName);
    return c;
}

void FetchedResultsController::deleteCacheWithName(const std::string&) {}

// A failure is detected by a non-empty reason, not by an empty list, so a query matching nothing
// still succeeds and marks the controller fetched.
bool FetchedResultsController::performFetch(std::string* error) {
    auto ctx = context_.lock();
    if (!ctx) {
        if (error) *error = "the context is gone";
        objects_.clear();
        return false;
    }
    std::string why;
    auto found = ctx->fetch(request_, &why);
    if (!why.empty()) {
        if (error) *error = why;
        objects_.clear();
        return false;
    }
    objects_ = std::move(found);
    fetched_ = true;
    // Registration happens only after a successful fetch, so the context never asks an unfetched
    // controller to compare lists.
    ctx->registerController(shared_from_this());
    return true;
}

std::vector<SectionInfo> FetchedResultsController::sections() const {
    if (!fetched_) return {};
    // The single section is unnamed and counts every fetched object; sectionNameKeyPath is stored
    // but not used for grouping.
    return {SectionInfo{{}, static_cast<std::int64_t>(objects_.size())}};
}

std::shared_ptr<ManagedObject> FetchedResultsController::objectAtIndexPath(const IndexPath& path) const {
    if (path.section != 0 || path.row < 0 || path.row >= static_cast<std::int64_t>(objects_.size())) return nullptr;
    return objects_[static_cast<size_t>(path.row)];
}

// Linear scan by pointer identity: an object equal in values but not the registered instance is
// not found.
std::optional<IndexPath> FetchedResultsController::indexPathForObject(const std::shared_ptr<ManagedObject>& object) const {
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i] == object) return IndexPath{0, static_cast<std::int64_t>(i)};
    return std::nullopt;
}

void FetchedResultsController::contextChanged(const std::set<std::string>& entities,
                                              const std::vector<const ManagedObject*>& updated) {
    // Returns without touching the list when nothing was fetched yet, the request's entity is not
    // among the changed ones, the context is gone or the new fetch fails.
    if (!fetched_ || !entities.count(request_.entityName)) return;
    auto ctx = context_.lock();
    if (!ctx) return;
    std::string why;
    auto fresh = ctx->fetch(request_, &why);
    if (!why.empty()) return;
    // The list is replaced before the delegate is looked up, so it stays current even when no
    // delegate is set.
    auto old = std::move(objects_);
    objects_ = std::move(fresh);

    std::unordered_map<const ManagedObject*, std::int64_t> oldIndex, newIndex;
    for (size_t i = 0; i < old.size(); ++i) oldIndex[old[i].get()] = static_cast<std::int64_t>(i);
    for (size_t i = 0; i < objects_.size(); ++i) newIndex[objects_[i].get()] = static_cast<std::int64_t>(i);
    std::unordered_set<const ManagedObject*> changed(updated.begin(), updated.end());

    struct Report {
        std::shared_ptr<ManagedObject> object;
        std::optional<IndexPath> from, to;
        ChangeType type;
    };
    std::vector<Report> deletes, inserts, moves, updates;
    for (size_t i = 0; i < old.size(); ++i)
        if (!newIndex.count(old[i].get()))
            deletes.push_back({old[i], IndexPath{0, static_cast<std::int64_t>(i)}, std::nullopt, ChangeType::Delete});
    for (size_t i = 0; i < objects_.size(); ++i)
        if (!oldIndex.count(objects_[i].get()))
            inserts.push_back({objects_[i], std::nullopt, IndexPath{0, static_cast<std::int64_t>(i)}, ChangeType::Insert});

    // An updated object moved when the unchanged objects around it are no longer the same:
    // compare how many unchanged survivors stand before it in the old and the new order.
    auto isAnchor = [&](const ManagedObject* o) { return oldIndex.count(o) && newIndex.count(o) && !changed.count(o); };
    // An anchor's rank is the number of anchors before it, counted before its own increment.
    // Example: old A B C with C updated and now sorting first (C A B): old ranks are A 0, B 1, C
    // 2. In the new pass C is met at rank 0, so 2 differs and it is a move. If instead B were
    // updated and stayed between A and C, its rank is 1 in both passes, so it is an update.
    std::unordered_map<const ManagedObject*, std::int64_t> oldRank;
    std::int64_t rank = 0;
    for (const auto& o : old) {
        oldRank[o.get()] = rank;
        if (isAnchor(o.get())) ++rank;
    }
    rank = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
        const ManagedObject* o = objects_[i].get();
        // Only objects present in both lists and named as updated are checked; new arrivals were
        // already reported as inserts.
        if (oldIndex.count(o) && changed.count(o)) {
            IndexPath from{0, oldIndex[o]}, to{0, static_cast<std::int64_t>(i)};
            if (oldRank[o] != rank)
                moves.push_back({objects_[i], from, to, ChangeType::Move});
            else
                updates.push_back({objects_[i], from, to, ChangeType::Update});
        }
        if (isAnchor(o)) ++rank;
    }
    // Nothing is sent, not even will-change and did-change, when the lists differ in no reported
    // way.
    if (deletes.empty() && inserts.empty() && moves.empty() && updates.empty()) return;
    auto d = delegate_.lock();
    if (!d) return;
    d->controllerWillChangeContent(*this);
    // Reports go out grouped as all deletes, then inserts, moves and updates. An update gets no
    // new index path even though its old one is known.
    for (auto* list : {&deletes, &inserts, &moves, &updates})
        for (auto& r : *list) d->controller(*this, r.object, r.from, r.type, r.type == ChangeType::Update ? std::nullopt : r.to);
    d->controllerDidChangeContent(*this);
}

}  // namespace store
