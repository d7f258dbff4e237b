/*
 * Seeds the local store with 26 favourite MV rows, 3 favourite playlist rows and 2 user lists,
 * then saves everything with one `saveData` call. Every row points at a newly created VideoInfo or
 * PlayVideoList object. A single running timestamp, advanced by one day for each favourite and
 * each list, gives those rows distinct dates that rise in insertion order.
 */
#include "shell/LegacyStore.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/CoreDataObject.h"
#include "core/PlayVideoList.h"
#include "core/VideoInfo.h"

namespace shell {

namespace {

// Favourite IDs run from kFirstMv to kFirstMv + kFavouriteMvs - 1, which is 100060 to 100084.
constexpr std::int64_t kFirstMv = 100060;
constexpr int kFavouriteMvs = 25;
// An MV the service has dropped since the earlier version kept it.
constexpr std::int64_t kGoneMv = 100999;
const std::int64_t kFavouritePlaylists[] = {9010, 9011, 9012};

// Each call creates a new VideoInfo object, even for an id created before. kGoneMv therefore ends
// up as two separate records, one under its favourite row and one inside the first own list. Each
// title is "MV " followed by the id.
std::shared_ptr<VideoInfo> mvRecord(CoreDataObject& store, std::int64_t id) {
    auto mv = store.initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
    mv->setVideoId(id);
    mv->setValue("videoTitle", store::Field{"MV " + std::to_string(id)});
    return mv;
}

}  // namespace

bool seedLegacyStore() {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store) return false;
    // Favoured one a day, oldest first.
    double day = 1.3e9;
    // The lambda adds 86400 to `day` before storing it, so the first favourite gets 1.3e9 + 86400
    // and each later row one more day.
    auto favourite = [&](std::int64_t id) {
        auto row = store->initManagedObjectByEntityName("StoreVideo");
        row->setValue("favoritesDate", store::Field{day += 86400});
        row->setObject("storeVideo", mvRecord(*store, id));
    };
    for (int i = 0; i < kFavouriteMvs; ++i) {
        favourite(kFirstMv + i);
        // 25 / 2 is 12, so the dropped MV is favoured right after the 13th MV (i == 12). That
        // gives 26 favourite rows with kGoneMv in the middle by date.
        if (i == kFavouriteMvs / 2) favourite(kGoneMv);
    }
    for (std::int64_t id : kFavouritePlaylists) {
        auto row = store->initManagedObjectByEntityName("FavoritesList");
        row->setValue("favoritesDate", store::Field{day += 86400});
        auto list = store->initManagedObjectByEntityNameAs<PlayVideoList>(PlayVideoList::kEntityName);
        list->setValue("listId", store::Field{id});
        list->setValue("listTitle", store::Field{"澜单 " + std::to_string(id)});
        row->setObject("favoritesList", list);
    }
    struct Own {
        const char* title;
        std::vector<std::int64_t> mvs;
    } own[] = {{"旧时光", {100090, kGoneMv, 100091, 100092}}, {"空的澜单", {}}};
    for (const auto& o : own) {
        auto row = store->initManagedObjectByEntityName("UserPlayVideoList");
        row->setValue("listTitle", store::Field{std::string(o.title)});
        row->setValue("createDate", store::Field{day += 86400});
        // videoCount comes from the vector size: 4 for the first list and 0 for the second, which
        // gets no ListVideo rows at all.
        row->setValue("videoCount", store::Field{static_cast<std::int64_t>(o.mvs.size())});
        for (auto id : o.mvs) {
            auto entry = store->initManagedObjectByEntityName("ListVideo");
            // Entries reuse their list's createDate, because `day` is not advanced inside this
            // loop.
            entry->setValue("addDate", store::Field{day});
            entry->setObject("addVideo", mvRecord(*store, id));
            row->addObject("listVideos", entry);
        }
    }
    store->saveData();
    return true;
}

}  // namespace shell
