#pragma once
// The object context over one SQLite file: an identity map (one object per
// row while the context lives), insert, delete, fetch and count, and save in
// one transaction. Unsaved changes are written into an open transaction
// before a fetch so that fetches see them; save commits it. A process that
// ends before save leaves the file as it was at the last save.
//
// Used on the main thread only. Failures are answered (false, -1, empty) with
// the reason in lastError(); nothing throws.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/Model.h"

struct sqlite3;
struct sqlite3_stmt;

namespace store {

class FetchedResultsController;

class Context : public std::enable_shared_from_this<Context> {
public:
    // Opens or creates the store at path (":memory:" for a store in memory).
    // A new store gets the model's tables; a store of an older model version
    // gets the missing tables and columns added; a store of a newer version,
    // or a file that is not a sound store, is refused (null, reason in *error).
    // *unusable tells a file that can never be opened as this store (damaged,
    // not a database, newer version) from one that cannot be opened now
    // (locked, unreadable folder).
    static std::shared_ptr<Context> open(std::shared_ptr<const Model> model, const std::string& path,
                                         std::string* error = nullptr, bool* unusable = nullptr);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const Model& model() const { return *model_; }
    const std::string& path() const { return path_; }
    // Schema version found in the file when it was opened (0 for a new file).
    int openedVersion() const { return openedVersion_; }

    // A new object of the entity (null for an unknown entity), registered as inserted.
    std::shared_ptr<ManagedObject> insertObject(const std::string& entityName);
    template <class T>
    std::shared_ptr<T> insert(const std::string& entityName) {
        return std::dynamic_pointer_cast<T>(insertObject(entityName));
    }
    // Marks the object deleted; relationships pointing at it are cleared.
    void deleteObject(const std::shared_ptr<ManagedObject>& object);

    // Objects matching the request in its order; empty with lastError() set on failure.
    std::vector<std::shared_ptr<ManagedObject>> fetch(const FetchRequest& request, std::string* error = nullptr);
    // Number of matching objects (limit and offset applied), -1 on failure.
    std::int64_t count(const FetchRequest& request, std::string* error = nullptr);
    // The object of the entity with that key, or null.
    std::shared_ptr<ManagedObject> objectWithKey(const std::string& entityName, std::int64_t primaryKey);

    bool hasChanges() const { return !changes_.empty(); }
    // Commits every unsaved change in one transaction, then reports the changes
    // to the fetched-results controllers. On failure nothing is written and the
    // changes stay unsaved, so a later save can try again.
    bool save(std::string* error = nullptr);
    // Drops every unsaved change: inserted objects leave the context, changed ones read the file again.
    void rollback();
    // Reports the changes made since the last report to the fetched-results controllers.
    void processPendingChanges();

    const std::string& lastError() const { return lastError_; }

    // Test hook: makes the next commit fail as a full disk would.
    void failNextSaveForTesting(std::string reason) { failNextSave_ = std::move(reason); }

private:
    friend class ManagedObject;
    friend class FetchedResultsController;

    struct Statement;
    struct JoinOp {
        std::string table;
        std::int64_t owner = 0, member = 0;
        bool add = true;
    };

    Context(std::shared_ptr<const Model> model, std::string path);
    bool openDatabase(std::string* error);
    bool migrate(std::string* error);
    bool exec(const std::string& sql, std::string* error = nullptr);
    sqlite3_stmt* prepare(const std::string& sql);
    std::string dbError() const;
    void fail(const std::string& message, std::string* error);

    std::shared_ptr<ManagedObject> registered(const EntityDescription* e, std::int64_t pk) const;
    std::shared_ptr<ManagedObject> load(const EntityDescription* e, std::int64_t pk);
    void prefetch(const EntityDescription* e, const std::string& key,
                  const std::vector<std::shared_ptr<ManagedObject>>& objects);
    std::shared_ptr<ManagedObject> materialize(const EntityDescription* e, sqlite3_stmt* st);
    std::int64_t nextKey(const EntityDescription* e);
    void touch(ManagedObject& o);
    void track(ManagedObject& o);
    bool flush(std::string* error);
    void abortTransaction();
    bool writeObject(ManagedObject& o, std::string* error);
    bool loadToMany(const ManagedObject& o, size_t relIndex);
    void registerController(const std::shared_ptr<FetchedResultsController>& c);
    void pruneControllers();
    struct Report {
        std::vector<std::shared_ptr<ManagedObject>> objects;  // kept alive while reports go out
        std::set<std::string> entities;
        std::vector<const ManagedObject*> updated;
    };
    Report takeReport();
    void deliver(const Report& report);
    void initObject(ManagedObject& o, const EntityDescription* e, std::int64_t pk);
    struct CachedSql;
    struct Cleanup;
    struct EntitySql;
    EntitySql& sqlFor(const EntityDescription* e);
    sqlite3_stmt* statement(CachedSql& sql);
    // Runs a statement that answers no rows; false (with the reason) when it fails.
    bool run(CachedSql& sql, const std::function<void(sqlite3_stmt*)>& bind, std::string* error);
    bool removeRow(ManagedObject& o, std::string* error);
    bool clearReferences(const EntityDescription* e, std::vector<std::int64_t> keys, std::string* error);

    // Relationship upkeep, called by ManagedObject.
    void setToOne(ManagedObject& o, size_t relIndex, const std::shared_ptr<ManagedObject>& target);
    void addToMany(ManagedObject& o, size_t relIndex, const std::shared_ptr<ManagedObject>& member, bool add);
    std::string joinTable(const EntityDescription& e, const RelationshipDescription& r, bool* ownerSide) const;

    std::shared_ptr<const Model> model_;
    std::string path_;
    sqlite3* db_ = nullptr;
    int openedVersion_ = 0;
    bool unusable_ = false;
    std::map<std::string, sqlite3_stmt*> statements_;
    std::unordered_map<const EntityDescription*, std::unordered_map<std::int64_t, std::shared_ptr<ManagedObject>>> registry_;
    std::unordered_map<const EntityDescription*, std::int64_t> nextKey_;
    std::vector<std::shared_ptr<ManagedObject>> changes_;  // objects with unsaved changes
    std::vector<std::shared_ptr<ManagedObject>> dirty_;    // changed since last written into the transaction
    std::vector<std::shared_ptr<ManagedObject>> unreported_;
    std::unordered_map<const EntityDescription*, std::shared_ptr<EntitySql>> entitySql_;
    std::vector<JoinOp> joinOps_;
    size_t joinOpsWritten_ = 0;
    bool inTransaction_ = false;
    bool reportsPending_ = false;
    std::vector<std::weak_ptr<FetchedResultsController>> controllers_;
    std::string lastError_;
    std::string failNextSave_;
};

}  // namespace store
