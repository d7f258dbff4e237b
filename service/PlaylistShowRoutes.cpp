// The 澜单 list, page by page, and one 澜单 by its id with its MVs in order.

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

// A page of the 澜单 in the fixture's order, each as the list shows it.
Reply playlistList(ApiCall& call) {
    base::Value rows = base::Value::array();
    for (const auto& playlist : call.service.catalogue().playlists().items())
        rows.append(base::Value::dict({{"id", playlist["id"]},
                                       {"title", playlist["title"]},
                                       {"thumbnailPic", playlist["thumbnailPic"]},
                                       {"videoCount", playlist["videoCount"]}}));
    return Reply::json(base::Value::dict({
        {"playLists", Catalogue::page(rows, call.offset(), call.size())},
        {"totalCount", static_cast<long long>(rows.size())},
    }));
}

// The fixture's 澜单 without its "videoIds", with "videos" holding the MVs.
Reply playlistShow(ApiCall& call) {
    if (!call.has("id")) return Reply::error(20001, "id is missing", "参数错误");
    const long long id = call.intParam("id");
    auto& catalogue = call.service.catalogue();
    for (const auto& playlist : catalogue.playlists().items()) {
        if (playlist.longLongValue("id") != id) continue;
        base::Value out = playlist.deepCopy();
        out.remove("videoIds");
        base::Value videos = base::Value::array();
        for (const auto& mvId : playlist.arrayValue("videoIds").items()) {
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
    return Reply::error(20202, "playlist not found", "该澜单不存在");
}

}  // namespace service
