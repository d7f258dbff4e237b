#include "core/PageCount.h"

#include <algorithm>

void PageCount::restart(size_t records) {
    sent_ = static_cast<long long>(records);
    deleted_ = 0;
    ended_ = records == 0;
    pending_.clear();
}

void PageCount::received(size_t records) {
    sent_ += static_cast<long long>(records);
    if (records == 0) ended_ = true;
}

void PageCount::added(const base::Value& row, bool listedAmongSent) {
    if (listedAmongSent) {
        ++sent_;
        return;
    }
    const std::string id = idOf(row);
    if (!id.empty() && std::find(pending_.begin(), pending_.end(), id) == pending_.end()) pending_.push_back(id);
}

void PageCount::deleted(const base::Value& row) {
    // A row the server has not sent yet leaves its pages as they were.
    if (!takePending(row)) ++deleted_;
}

void PageCount::arrived(const base::Value& row) { takePending(row); }

bool PageCount::takePending(const base::Value& row) {
    const std::string id = idOf(row);
    auto it = std::find(pending_.begin(), pending_.end(), id);
    if (id.empty() || it == pending_.end()) return false;
    pending_.erase(it);
    return true;
}

std::string PageCount::idOf(const base::Value& row) {
    const base::Value id = row["id"];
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
