/*
 * Tracks the offset of the next page of one list query. restart and received add the records the
 * server sent, and deleted lowers the count. A row added at a place not among the pages sent waits
 * in pending_ until arrived or deleted takes it out. The static helpers compare rows by their id
 * text, so a list takes no repeats.
 */
#include "core/PageCount.h"

#include <algorithm>

void PageCount::restart(size_t records) {
    sent_ = static_cast<long long>(records);
    deleted_ = 0;
    // An empty first page ends the list at once, and a non-empty one clears the end left by an
    // earlier query.
    ended_ = records == 0;
    pending_.clear();
}

void PageCount::received(size_t records) {
    sent_ += static_cast<long long>(records);
    if (records == 0) ended_ = true;
}

void PageCount::added(const base::Value& row, Place place) {
    if (place == Place::AmongSent) {
        ++sent_;
        return;
    }
    const std::string id = idOf(row);
    // A row without a usable id cannot be matched to a later page, so it is not kept pending.
    if (id.empty()) return;
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.id == id; });
    // A second add of the same id keeps one entry, and only a move to Unknown overrides the place
    // stored.
    if (it == pending_.end())
        pending_.push_back({id, place});
    else if (place == Place::Unknown)
        it->place = place;  // the less certain place is the one to count by
}

void PageCount::deleted(const base::Value& row) {
    // Only a row the server surely lists after the pages sent leaves them as
    // they were; one that may lie among them counts, at worst as one repeat.
    if (takePending(row) != Place::AfterSent) ++deleted_;
}

void PageCount::arrived(const base::Value& row) { takePending(row); }

std::optional<PageCount::Place> PageCount::takePending(const base::Value& row) {
    const std::string id = idOf(row);
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.id == id; });
    if (id.empty() || it == pending_.end()) return std::nullopt;
    const Place place = it->place;
    pending_.erase(it);
    return place;
}

std::string PageCount::idOf(const base::Value& row) {
    const base::Value id = row["id"];
    // Example: an id of 42 or "42" both give "42". A missing or other-typed id gives "", which
    // holds() never matches.
    return id.isNumber() || id.isString() ? id.stringValue() : std::string();
}

bool PageCount::holds(const base::Value& rows, const base::Value& row) {
    const std::string id = idOf(row);
    if (id.empty()) return false;
    for (const auto& held : rows.items())
        if (idOf(held) == id) return true;
    return false;
}

void PageCount::appendNew(base::Value& rows, const base::Value& held, const base::Value& records) {
    for (const auto& record : records.items())
        if (record.isDict() && !holds(held, record) && !holds(rows, record)) rows.append(record);
}
