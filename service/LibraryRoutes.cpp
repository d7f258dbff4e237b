// The user's library kept in the user store: favourite MVs and 澜单 (paged,
// deleted one by one, and taken over in a batch from a device's local
// store), and the user's own 澜单 (listed, created alone or in a batch, and
// given MVs). Every change is all or nothing: a request with one bad item is
// an error reply and changes nothing. The batches a device sends of what it
// kept bend this once: an MV or 澜单 the catalogue no longer knows is skipped
// and named in the reply, so that it cannot block the rest.

#include <algorithm>
#include <cctype>
#include <optional>

#include "net/FormEncoding.h"
#include "service/Routes.h"
#include "service/Service.h"

namespace service {

namespace {

using FavKind = UserStore::FavKind;

long long uidOf(const ApiCall& call) { return call.user.longLongValue("id"); }

Reply badParameter(const std::string& what) { return Reply::error(20001, what, "参数错误"); }

Reply playlistNotFound() { return Reply::error(20202, "playlist not found", "该澜单不存在"); }

// "1,2,3" as numbers in order; nullopt when an item is not a positive whole number.
std::optional<std::vector<long long>> idList(const std::string& text) {
    std::vector<long long> ids;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const bool numeric = !item.empty() && item.size() <= 18 &&
                             std::all_of(item.begin(), item.end(), [](unsigned char c) { return std::isdigit(c); });
        if (!numeric || std::stoll(item) == 0) return std::nullopt;
        ids.push_back(std::stoll(item));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

bool exists(const Catalogue& catalogue, FavKind kind, long long id) {
    return kind == FavKind::Mv ? !catalogue.mv(id).isNull() : !catalogue.playlist(id).isNull();
}

Reply unknownItem(FavKind kind) {
    return kind == FavKind::Mv ? Reply::error(20404, "video does not exist", "对不起，您所访问的视频已不存在!")
                               : playlistNotFound();
}

// {"videos" | "playLists": one page from "offset", "totalCount"}.
Reply favouritePage(ApiCall& call, FavKind kind) {
    const auto& catalogue = call.service.catalogue();
    base::Value items = base::Value::array();
    for (long long id : call.service.userStore().favourites(uidOf(call), kind)) {
        if (kind == FavKind::Mv) {
            base::Value mv = catalogue.mv(id);
            if (!mv.isNull()) items.append(mv);
        } else {
            base::Value playlist = catalogue.playlist(id);
            if (!playlist.isNull()) items.append(playlistListEntry(playlist));
        }
    }
    return Reply::json(base::Value::dict({
        {kind == FavKind::Mv ? "videos" : "playLists", Catalogue::page(items, call.offset(), call.size())},
        {"totalCount", static_cast<long long>(items.size())},
    }));
}

// "ids" favoured one after the other, so that the last is the newest; ids
// that are favourites already go where one made again goes (UserStore::
// setFavouriteAgain; by default they stay where they are). {"ids": those taken,
// "skipped": the ids the catalogue does not know}.
Reply favouriteBatch(ApiCall& call, FavKind kind) {
    const auto ids = idList(call.param("ids"));
    if (!ids) return badParameter("ids is invalid");
    std::string taken;
    base::Value skipped = base::Value::array();
    for (long long id : *ids) {
        if (!exists(call.service.catalogue(), kind, id)) {
            skipped.append(id);
            continue;
        }
        call.service.userStore().addFavourite(uidOf(call), kind, id);
        taken += (taken.empty() ? "" : ",") + std::to_string(id);
    }
    return Reply::json(base::Value::dict({{"ids", taken}, {"skipped", skipped}}));
}

Reply favouriteDelete(ApiCall& call, FavKind kind) {
    const long long id = call.intParam("id");
    if (id <= 0) return badParameter("id is missing");
    if (!call.service.userStore().removeFavourite(uidOf(call), kind, id))
        return Reply::error(20207, "not a favourite", kind == FavKind::Mv ? "该MV未被收藏" : "该澜单未被收藏");
    return Reply::json(base::Value::dict({{"id", id}}));
}

// An own 澜单 as lists show it: its picture is its first MV's.
base::Value ownEntry(const Catalogue& catalogue, const UserStore::OwnPlaylist& list) {
    std::string picture;
    if (!list.videoIds.empty()) picture = catalogue.mv(list.videoIds.front()).stringValue("thumbnailPic");
    return base::Value::dict({{"id", list.id},
                              {"title", list.title},
                              {"category", list.category},
                              {"tags", list.tags},
                              {"thumbnailPic", picture},
                              {"videoCount", static_cast<long long>(list.videoIds.size())}});
}

// The MV ids of a "vids" value: a JSON array of numbers (or texts of numbers);
// ids the catalogue does not know go to `skipped` instead.
std::optional<std::vector<long long>> videoIdsOf(const Catalogue& catalogue, const base::Value& vids,
                                                 base::Value& skipped) {
    if (!vids.isArray()) return std::nullopt;
    std::vector<long long> ids;
    for (const auto& v : vids.items()) {
        const long long id = v.longLongValue();
        if (id <= 0) return std::nullopt;
        if (catalogue.mv(id).isNull())
            skipped.append(id);
        else
            ids.push_back(id);
    }
    return ids;
}

}  // namespace

Reply videoFavorites(ApiCall& call) { return favouritePage(call, FavKind::Mv); }
Reply playlistFavorites(ApiCall& call) { return favouritePage(call, FavKind::Playlist); }
Reply videoFavoritesCreateBatch(ApiCall& call) { return favouriteBatch(call, FavKind::Mv); }
Reply playlistFavoritesCreateBatch(ApiCall& call) { return favouriteBatch(call, FavKind::Playlist); }
Reply videoFavoritesDelete(ApiCall& call) { return favouriteDelete(call, FavKind::Mv); }
Reply playlistFavoritesDelete(ApiCall& call) { return favouriteDelete(call, FavKind::Playlist); }

// {"playLists": the user's own 澜单 newest first from "offset" ("size" 0: all of them), "totalCount"}.
Reply playlistMe(ApiCall& call) {
    base::Value items = base::Value::array();
    for (const auto& list : call.service.userStore().ownPlaylists(uidOf(call)))
        items.append(ownEntry(call.service.catalogue(), list));
    const long long size = call.has("size") && call.intParam("size") == 0 ? static_cast<long long>(items.size()) : call.size();
    return Reply::json(base::Value::dict({{"playLists", Catalogue::page(items, call.offset(), size)},
                                          {"totalCount", static_cast<long long>(items.size())}}));
}

// "playlistData": a JSON array of {"title", "category", "tags", "vids"}, created
// in the array's order (so the last is listed first). {"playLists": the new
// ones, "skipped": the MV ids the catalogue does not know, left out}.
Reply playlistCreateBatch(ApiCall& call) {
    const base::Value data = base::Value::parseJSON(call.param("playlistData"));
    if (!data.isArray() || data.size() == 0) return badParameter("playlistData is invalid");
    struct New {
        std::string title, category, tags;
        std::vector<long long> ids;
    };
    std::vector<New> lists;
    base::Value skipped = base::Value::array();
    for (const auto& item : data.items()) {
        const auto ids = videoIdsOf(call.service.catalogue(), item["vids"], skipped);
        if (!item.isDict() || !item["title"].isString() || item.stringValue("title").empty() || !ids)
            return badParameter("playlistData is invalid");
        lists.push_back({item.stringValue("title"), item.stringValue("category"), item.stringValue("tags"), *ids});
    }
    auto& store = call.service.userStore();
    base::Value created = base::Value::array();
    for (const auto& list : lists) {
        const long long id = store.createPlaylist(uidOf(call), list.title, list.category, list.tags, list.ids);
        created.append(ownEntry(call.service.catalogue(), *store.ownPlaylist(id)));
    }
    return Reply::json(base::Value::dict({{"playLists", created}, {"skipped", skipped}}));
}

// "title" arrives URL-escaped inside the form field (the form is decoded
// already; the escapes come off here), "vids" the MV ids joined by ",".
Reply playlistCreate(ApiCall& call) {
    const std::string title = net::removePercentEscapes(call.param("title"));
    if (title.find_first_not_of(" \t") == std::string::npos) return badParameter("title is missing");
    std::vector<long long> ids;
    if (!call.param("vids").empty()) {
        const auto parsed = idList(call.param("vids"));
        if (!parsed) return badParameter("vids is invalid");
        for (long long id : *parsed)
            if (call.service.catalogue().mv(id).isNull()) return unknownItem(FavKind::Mv);
        ids = *parsed;
    }
    auto& store = call.service.userStore();
    const long long id = store.createPlaylist(uidOf(call), title, "", "", ids);
    return Reply::json(ownEntry(call.service.catalogue(), *store.ownPlaylist(id)));
}

// "id": one of the user's own 澜单, "vid": the MV to add at its head.
Reply playlistAddVideo(ApiCall& call) {
    const long long id = call.intParam("id"), vid = call.intParam("vid");
    if (id <= 0 || vid <= 0) return badParameter("id or vid is missing");
    if (call.service.catalogue().mv(vid).isNull()) return unknownItem(FavKind::Mv);
    auto& store = call.service.userStore();
    switch (store.addToPlaylist(uidOf(call), id, vid)) {
        case UserStore::AddResult::UnknownPlaylist:
        case UserStore::AddResult::NotOwner: return playlistNotFound();
        case UserStore::AddResult::AlreadyThere:
            return Reply::error(20206, "video already in playlist", "该MV已在澜单中");
        case UserStore::AddResult::Done: break;
    }
    return Reply::json(ownEntry(call.service.catalogue(), *store.ownPlaylist(id)));
}

}  // namespace service
