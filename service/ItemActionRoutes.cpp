// The item actions: favouriting an MV or a 澜单 (kept per user in the user
// store) and the consent to download an MV. A few fixture MVs are refused for
// download (download_refusals.json), with the refusal's message.

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

namespace {

// The "id" of the request as a positive whole number, or 0.
long long requestedId(ApiCall& call) {
    if (!call.has("id")) return 0;
    const long long id = call.intParam("id");
    return id > 0 ? id : 0;
}

Reply favourite(ApiCall& call, UserStore::FavKind kind) {
    const long long id = requestedId(call);
    if (id == 0) return Reply::error(20001, "id is missing", "参数错误");
    const bool mv = kind == UserStore::FavKind::Mv;
    const auto& catalogue = call.service.catalogue();
    if (mv ? catalogue.mv(id).isNull() : catalogue.playlist(id).isNull())
        return mv ? Reply::error(20404, "video does not exist", "对不起，您所访问的视频已不存在!")
                  : Reply::error(20202, "playlist not found", "该澜单不存在");
    // A second favourite of one item is taken without a second entry.
    call.service.userStore().addFavourite(call.user.longLongValue("id"), kind, id);
    return Reply::json(base::Value::dict({{"id", id}}));
}

}  // namespace

Reply videoFavoritesCreate(ApiCall& call) { return favourite(call, UserStore::FavKind::Mv); }
Reply playlistFavoritesCreate(ApiCall& call) { return favourite(call, UserStore::FavKind::Playlist); }

// {} when the MV may be downloaded.
Reply downloadVideo(ApiCall& call) {
    const long long id = requestedId(call);
    if (id == 0) return Reply::error(20001, "id is missing", "参数错误");
    const auto& catalogue = call.service.catalogue();
    if (catalogue.mv(id).isNull()) return Reply::error(20404, "video does not exist", "对不起，您所访问的视频已不存在!");
    for (const auto& refusal : catalogue.file("download_refusals.json").items()) {
        if (refusal.longLongValue("id") != id) continue;
        return Reply::error(static_cast<int>(refusal.longLongValue("error_code")), refusal.stringValue("error"),
                            refusal.stringValue("display_message"));
    }
    return Reply::json(base::Value::dict());
}

}  // namespace service
