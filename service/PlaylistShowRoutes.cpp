// The 澜单 list, page by page, and one 澜单 by its id with its MVs in order.

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

base::Value playlistListEntry(const base::Value& playlist) {
    return base::Value::dict({{"id", playlist["id"]},
                              {"title", playlist["title"]},
                              {"thumbnailPic", playlist["thumbnailPic"]},
                              {"videoCount", playlist["videoCount"]}});
}

// A page of the 澜单 in the fixture's order, each as the list shows it.
Reply playlistList(ApiCall& call) {
    base::Value rows = base::Value::array();
    for (const auto& playlist : call.service.catalogue().playlists().items()) rows.append(playlistListEntry(playlist));
    return Reply::json(base::Value::dict({
        {"playLists", Catalogue::page(rows, call.offset(), call.size())},
        {"totalCount", static_cast<long long>(rows.size())},
    }));
}

// The fixture's 澜单 (or a user's own one) without its "videoIds", with
// "videos" holding the MVs.
Reply playlistShow(ApiCall& call) {
    if (!call.has("id")) return Reply::error(20001, "id is missing", "参数错误");
    const long long id = call.intParam("id");
    auto& catalogue = call.service.catalogue();
    base::Value found = catalogue.playlist(id);
    if (found.isNull()) {
        if (auto own = call.service.userStore().ownPlaylist(id)) {
            base::Value ids = base::Value::array();
            for (long long mv : own->videoIds) ids.append(mv);
            found = base::Value::dict({{"id", own->id}, {"title", own->title}, {"category", own->category},
                                       {"tags", own->tags}, {"videoIds", ids}});
        }
    }
    if (found.isNull()) return Reply::error(20202, "playlist not found", "该澜单不存在");
    base::Value out = found.deepCopy();
    out.remove("videoIds");
    base::Value videos = base::Value::array();
    for (const auto& mvId : found.arrayValue("videoIds").items()) {
        base::Value mv = catalogue.mv(mvId.longLongValue());
        if (!mv.isNull()) videos.append(mv);
    }
    // The sizes of the whole 澜单 in each quality, as a download of all of it would take.
    long long sizes[3] = {0, 0, 0};
    const char* sizeKeys[3] = {"videoSize", "hdVideoSize", "uhdVideoSize"};
    for (const auto& mv : videos.items())
        for (int i = 0; i < 3; ++i) sizes[i] += mv.longLongValue(sizeKeys[i]);
    for (int i = 0; i < 3; ++i) out.set(sizeKeys[i], sizes[i]);
    out.set("videoCount", static_cast<long long>(videos.size()));
    out.set("videos", videos);
    return Reply::json(out);
}

}  // namespace service
