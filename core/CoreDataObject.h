#pragma once
// The access layer every user of the local store goes through: fetch, count,
// insert, delete and save over the one context. It never raises: failures
// are logged through TraceLog, the last one is kept in `error`, and the
// caller receives nothing, an empty optional or null.
//
// Predicates are typed (store::Predicate): values are always bound, so an MV
// id or a title can never change the query.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"
#include "store/Context.h"
#include "store/FetchedResultsController.h"

class CoreDataObject {
public:
    using Object = std::shared_ptr<store::ManagedObject>;
    using Controller = std::shared_ptr<store::FetchedResultsController>;
    using Delegate = std::shared_ptr<store::FetchedResultsControllerDelegate>;

    // The history keeps at most this many entries.
    static constexpr std::int64_t kHistoryLimit = 100;

    // The singleton over the product's context; null when no store can be opened.
    static CoreDataObject* getInstance();
    // Tests: forgets the singleton (the next getInstance takes the current context).
    static void resetForTesting();

    std::shared_ptr<store::Context> context;
    std::shared_ptr<const store::Model> model;
    std::string error;  // the last failure

    // Matching objects, sorted by field when it is not empty; nullopt on failure (not logged).
    std::optional<std::vector<Object>> queryResultsByEntityName(const std::string& entityName,
                                                               const std::optional<store::Predicate>& searchText,
                                                               const std::string& field, bool ascending);
    // The values of field over every object of the entity; nullopt on failure.
    std::optional<std::vector<base::Value>> queryResultsByEntityName(const std::string& entityName,
                                                                    const std::string& field);
    void saveData();
    // A performed controller without a cache; null without a sort key or when the fetch fails.
    Controller queryResultsControllerByEntityName(const std::string& entityName,
                                                  const std::optional<store::Predicate>& searchText,
                                                  const std::string& field, bool ascending, const Delegate& target);
    // From {"entityName", "field", "ascending", "limit", "offSet"} (0 or missing: no limit, no offset),
    // over the objects that match searchText when one is given; cache "DATA". Null for a
    // non-dictionary; a failed fetch is logged and the controller returned.
    Controller queryResultsByNSDictionary(const base::Value& description, const Delegate& target,
                                          const std::optional<store::Predicate>& searchText = std::nullopt);
    Controller queryResultsByEntityNameOlderByField(const std::string& entityName, const std::string& field,
                                                    bool ascending, const Delegate& target);
    // Number of objects of the entity; -1 when the count fails.
    std::int64_t queryCountByNSDictionary(const std::string& entityName);
    void addDatasByEntityName(const std::string& entityName, const base::Value& datas);
    void addDatasByEntityNameAndOffEntity(const std::string& entityName, const base::Value& datas,
                                          const std::string& offEntityName, const base::Value& offDatas,
                                          const std::string& field);
    // Deletes a download or history record (field "downVideo" or "recentlyVideo")
    // and lowers its MV's videoRef; the MV goes with the last record pointing at it.
    void deleteEntityByObjectAndField(const Object& object, const std::string& field);
    void deleteEntityAllObjByObject(const Object& object, const std::string& fieldOne, const std::string& fieldTwo);
    void deleteEntityByObject(const Object& object);
    void updateEntityByContext(const std::shared_ptr<store::Context>& ctx);
    void deleteFetchedResultsControllerByIndexPath(const Controller& controller, const store::IndexPath& indexPath);
    void deleteAllByFetchedResultsController(const Controller& controller);
    // Inserts a new object and saves at once; the object is returned even when the save fails.
    Object initManagedObjectByEntityName(const std::string& entityName);
    template <class T>
    std::shared_ptr<T> initManagedObjectByEntityNameAs(const std::string& entityName) {
        return std::dynamic_pointer_cast<T>(initManagedObjectByEntityName(entityName));
    }

    // Makes room for one more history entry: while the history holds
    // kHistoryLimit entries or more, the oldest goes through the
    // reference-counted delete. Saves when something was removed.
    void trimHistoryForNewEntry();

private:
    CoreDataObject() = default;
    bool save(const char* failureFormat);
    void releaseVideo(const Object& record, const std::string& field);
    Controller makeController(store::FetchRequest request, std::string cacheName, const Delegate& target,
                              bool nullOnFailure);
};
