#include "ui/ListDeletes.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/PageCount.h"
#include "ui/ListPageFlow.h"
#include "ui/TableViewControl.h"

namespace {

constexpr const char* kListInfo = "list";
constexpr const char* kRowInfo = "row";

// The deletes sent from each list, by whichever screen: a screen opened after
// its sender went still sees them on their way. The writes themselves, not
// their keys: another write of the item (a favourite made again) is no delete.
std::map<std::string, std::vector<std::weak_ptr<WriteRequest>>>& sentDeletes() {
    static auto* sent = new std::map<std::string, std::vector<std::weak_ptr<WriteRequest>>>();
    return *sent;
}

bool onItsWay(const std::weak_ptr<WriteRequest>& write) {
    auto w = write.lock();
    return w && w->inFlight();
}

}  // namespace

ListDeletes::ListDeletes(std::string list, ListPageFlow& pages, std::shared_ptr<TableViewControl> engine,
                         std::function<void(size_t)> rowRemoved, std::function<void()> askRest)
    : list_(std::move(list)),
      pages_(pages),
      engine_(std::move(engine)),
      rowRemoved_(std::move(rowRemoved)),
      askRest_(std::move(askRest)) {
    observer_ = base::NotificationCenter::defaultCenter().addObserver(
        kDeletedNotification, [this](const base::Notification& note) {
            if (note.userInfo.stringValue(kListInfo) == list_) drop(note.userInfo[kRowInfo]);
        });
}

void ListDeletes::sending(const base::Value& row, const std::shared_ptr<WriteRequest>& write) {
    pages_.drop();
    deleting_ = row;
    auto& writes = sentDeletes()[list_];
    std::erase_if(writes, [](const std::weak_ptr<WriteRequest>& w) { return !onItsWay(w); });
    writes.push_back(write);
}

std::string ListDeletes::busyKey() const {
    auto it = sentDeletes().find(list_);
    if (it == sentDeletes().end()) return {};
    for (const auto& write : it->second)
        if (auto w = write.lock(); w && w->inFlight() && !w->keys().empty()) return w->keys().front();
    return {};
}

bool ListDeletes::busy() const { return deleting_ || !busyKey().empty(); }

bool ListDeletes::waits(std::function<void()> load) {
    if (!busy()) return false;
    pending_ = std::move(load);
    // This screen's own delete ends through ended(); one sent from a screen
    // the user has left, through its write's end.
    const std::string key = busyKey();
    if (!key.empty()) wait_.waitFor(key, [this] { runPending(); });
    return true;
}

void ListDeletes::ended() {
    deleting_.reset();
    runPending();
}

void ListDeletes::runPending() {
    // Another delete of the list may still be on its way.
    auto load = std::exchange(pending_, nullptr);
    if (load && !waits(load)) load();
}

void ListDeletes::deleted(const std::string& list, const base::Value& row) {
    base::NotificationCenter::defaultCenter().post(kDeletedNotification, nullptr,
                                                   base::Value::dict({{kListInfo, list}, {kRowInfo, row}}));
}

void ListDeletes::drop(const base::Value& row) {
    auto engine = engine_.lock();
    if (!engine) return;
    // Also when the pages read so far do not hold it: the server held it.
    if (engine->totalCount > 0) engine->totalCount -= 1;
    const std::string id = PageCount::idOf(row);
    base::Value& rows = engine->dataAry;
    std::optional<size_t> removed;
    for (size_t i = 0; i < rows.size() && !id.empty(); ++i) {
        if (PageCount::idOf(rows[i]) != id) continue;
        rows.removeAt(i);
        removed = i;
        break;
    }
    if (removed && rowRemoved_)
        rowRemoved_(*removed);
    else if (auto& table = engine->theTableView())
        table->reloadData();
    fillIfEmptied();
}

void ListDeletes::fillIfEmptied() {
    auto engine = engine_.lock();
    if (!engine || !askRest_ || !pages_.emptiedWithMore(engine->totalCount)) return;
    if (!waits(askRest_)) askRest_();
}
