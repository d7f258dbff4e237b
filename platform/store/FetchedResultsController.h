#pragma once
// A live, ordered query. After performFetch() it holds the matching objects;
// after every change of its entity the context hands it (on save, or on
// processPendingChanges()) it fetches again and reports the difference to its
// delegate: will-change, deleted rows (old index paths), inserted rows (new
// index paths), moved rows, updated rows, did-change. Rows are not grouped:
// after a fetch there is always exactly one section, so no section changes
// are reported and an emptied list reports its rows deleted.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/FetchRequest.h"

namespace store {

class Context;
class ManagedObject;
class FetchedResultsController;

struct IndexPath {
    std::int64_t section = 0;
    std::int64_t row = 0;
    bool operator==(const IndexPath&) const = default;
};

enum class ChangeType { Insert = 1, Delete = 2, Move = 3, Update = 4 };

struct SectionInfo {
    std::string name;
    std::int64_t numberOfObjects = 0;
};

class FetchedResultsControllerDelegate {
public:
    virtual ~FetchedResultsControllerDelegate() = default;
    virtual void controllerWillChangeContent(FetchedResultsController&) {}
    // An object changed: indexPath is its old place (delete, move, update),
    // newIndexPath its new place (insert, move).
    virtual void controller(FetchedResultsController&, const std::shared_ptr<ManagedObject>& object,
                            std::optional<IndexPath> indexPath, ChangeType type,
                            std::optional<IndexPath> newIndexPath) {
        (void)object, (void)indexPath, (void)type, (void)newIndexPath;
    }
    virtual void controller(FetchedResultsController&, const SectionInfo& section, std::int64_t sectionIndex,
                            ChangeType type) {
        (void)section, (void)sectionIndex, (void)type;
    }
    virtual void controllerDidChangeContent(FetchedResultsController&) {}
};

class FetchedResultsController : public std::enable_shared_from_this<FetchedResultsController> {
public:
    static std::shared_ptr<FetchedResultsController> create(FetchRequest request, std::shared_ptr<Context> context,
                                                            std::string sectionNameKeyPath = {},
                                                            std::string cacheName = {});
    // Runs the query; false with *error on failure (the list is then empty).
    bool performFetch(std::string* error = nullptr);

    const FetchRequest& fetchRequest() const { return request_; }
    FetchRequest& mutableFetchRequest() { return request_; }
    const std::string& cacheName() const { return cacheName_; }
    const std::string& sectionNameKeyPath() const { return sectionNameKeyPath_; }
    std::shared_ptr<Context> managedObjectContext() const { return context_.lock(); }

    const std::vector<std::shared_ptr<ManagedObject>>& fetchedObjects() const { return objects_; }
    std::vector<SectionInfo> sections() const;
    std::shared_ptr<ManagedObject> objectAtIndexPath(const IndexPath& path) const;
    std::optional<IndexPath> indexPathForObject(const std::shared_ptr<ManagedObject>& object) const;

    std::shared_ptr<FetchedResultsControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<FetchedResultsControllerDelegate>& d) { delegate_ = d; }
    // Whether the delegate is the object this reference names, even while
    // that object is being destroyed (its weak references no longer lock).
    template <class T>
    bool namesDelegate(const std::weak_ptr<T>& object) const {
        return !delegate_.owner_before(object) && !object.owner_before(delegate_);
    }

    // Results are not kept between runs, so there is nothing to drop; kept
    // for callers that clear a named cache before changing the store.
    static void deleteCacheWithName(const std::string& name);

private:
    friend class Context;
    FetchedResultsController() = default;
    void contextChanged(const std::set<std::string>& entities, const std::vector<const ManagedObject*>& updated);

    FetchRequest request_;
    std::weak_ptr<Context> context_;
    std::string sectionNameKeyPath_;
    std::string cacheName_;
    std::weak_ptr<FetchedResultsControllerDelegate> delegate_;
    std::vector<std::shared_ptr<ManagedObject>> objects_;
    bool fetched_ = false;
};

}  // namespace store
