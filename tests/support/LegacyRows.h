#pragma once
// Rows an earlier version of the client kept in the local store, as the
// one-time uploads find them: favourite MVs, favourite 澜单 and own 澜单.
// Header only: for the binaries that link the product's store (krm_core).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreDataObject.h"
#include "core/PlayVideoList.h"
#include "core/VideoInfo.h"

namespace krmtest::legacy {

inline CoreDataObject& store() { return *CoreDataObject::getInstance(); }

inline std::shared_ptr<VideoInfo> mvRecord(std::int64_t id) {
    auto mv = store().initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
    mv->setVideoId(id);
    mv->setValue("videoTitle", store::Field{std::string("MV ") + std::to_string(id)});
    return mv;
}

// A favourite MV, favoured at `date` (seconds); id 0: its MV record is gone.
inline void favouriteMv(std::int64_t id, double date) {
    auto row = store().initManagedObjectByEntityName("StoreVideo");
    row->setValue("favoritesDate", store::Field{date});
    if (id) row->setObject("storeVideo", mvRecord(id));
    store().saveData();
}

// A favourite 澜单; id 0: its 澜单 record is gone.
inline void favouritePlaylist(std::int64_t id, double date) {
    auto row = store().initManagedObjectByEntityName("FavoritesList");
    row->setValue("favoritesDate", store::Field{date});
    if (id) {
        auto list = store().initManagedObjectByEntityNameAs<PlayVideoList>(PlayVideoList::kEntityName);
        list->setValue("listId", store::Field{id});
        list->setValue("listTitle", store::Field{std::string("List ") + std::to_string(id)});
        row->setObject("favoritesList", list);
    }
    store().saveData();
}

// An own 澜单 created at `date`, holding the MVs (0: an entry whose MV record is gone).
inline void ownPlaylist(const std::string& title, double date, const std::vector<std::int64_t>& mvIds) {
    auto row = store().initManagedObjectByEntityName("UserPlayVideoList");
    row->setValue("listTitle", store::Field{title});
    row->setValue("createDate", store::Field{date});
    row->setValue("videoCount", store::Field{static_cast<std::int64_t>(mvIds.size())});
    for (auto id : mvIds) {
        auto entry = store().initManagedObjectByEntityName("ListVideo");
        entry->setValue("addDate", store::Field{date});
        if (id) entry->setObject("addVideo", mvRecord(id));
        row->addObject("listVideos", entry);
    }
    store().saveData();
}

}  // namespace krmtest::legacy
