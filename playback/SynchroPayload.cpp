/*
 * Builds the upload payloads from the rows the local store keeps. rowsOldestFirst fetches one
 * entity's rows, ascending by a date field, through the store's shared instance. joinedIds and
 * playlists follow each row's relationship to the related record and read its id, skipping rows
 * whose record or id is missing.
 */
#include "playback/SynchroPayload.h"

#include "base/Value.h"
#include "core/CoreDataObject.h"
#include "ui/AlertInputRules.h"

namespace {

std::vector<CoreDataObject::Object> rowsOldestFirst(const std::string& entity, const std::string& dateField) {
    auto* cdo = CoreDataObject::getInstance();
    // Without the store instance, or without a query result, there are no rows, so callers get an
    // empty payload.
    if (!cdo) return {};
    auto rows = cdo->queryResultsByEntityName(entity, std::nullopt, dateField, true);
    return rows ? *rows : std::vector<CoreDataObject::Object>{};
}

// Each row's related record's id field, joined by ","; rows without one are left out.
std::string joinedIds(const std::string& entity, const std::string& relationship, const std::string& idField) {
    std::string ids;
    for (const auto& row : rowsOldestFirst(entity, "favoritesDate")) {
        auto record = row->object(relationship);
        if (!record || !record->hasValue(idField)) continue;
        // The comma goes before every id but the first: ids 5 and 9 give "5,9".
        if (!ids.empty()) ids += ",";
        ids += std::to_string(record->intValue(idField));
    }
    return ids;
}

}  // namespace

std::string SynchroPayload::favouriteMvIds() { return joinedIds("StoreVideo", "storeVideo", "videoId"); }

std::string SynchroPayload::favouritePlaylistIds() { return joinedIds("FavoritesList", "favoritesList", "listId"); }

std::string SynchroPayload::uploadTitle(const std::string& title) {
    // An empty title becomes "*" and "a" becomes "a*", with length counted by alert_input's rule.
    if (alert_input::length(title) <= 1) return title + "*";
    return alert_input::cutToLength(title, kMaxTitleLength);
}

base::Value SynchroPayload::playlists() {
    base::Value lists = base::Value::array();
    for (const auto& row : rowsOldestFirst("UserPlayVideoList", "createDate")) {
        base::Value vids = base::Value::array();
        for (const auto& entry : row->objects("listVideos")) {
            auto mv = entry->object("addVideo");
            if (mv && mv->hasValue("videoId")) vids.append(static_cast<long long>(mv->intValue("videoId")));
        }
        // "category" and "tags" always go up empty.
        lists.append(base::Value::dict({{"title", uploadTitle(row->stringValue("listTitle"))},
                                        {"category", ""},
                                        {"tags", ""},
                                        {"vids", vids}}));
    }
    return lists;
}

