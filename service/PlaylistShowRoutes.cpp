// One 澜单 by its id, with its MVs in order.

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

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
        out.set("videoCount", static_cast<long long>(videos.size()));
        out.set("videos", videos);
        return Reply::json(out);
    }
    return Reply::error(20202, "playlist not found", "该澜单不存在");
}

}  // namespace service
