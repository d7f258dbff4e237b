// Changes to a user's own 澜单: the rename, removals and new order saved in one
// request ("playlist/update.json") and the delete ("playlist/delete.json").
// Only the owner changes a 澜单; an unknown one, another user's, or a bad
// "videoData" is an error reply that changes nothing.

#include <algorithm>
#include <optional>
#include <vector>

#include "net/FormEncoding.h"
#include "service/Routes.h"
#include "service/Service.h"

namespace service {

namespace {

long long uidOf(const ApiCall& call) { return call.user.longLongValue("id"); }

Reply badParameter(const std::string& what) { return Reply::error(20001, what, "参数错误"); }

Reply refused(UserStore::EditResult result) {
    if (result == UserStore::EditResult::NotOwner)
        return Reply::error(20203, "playlist of another user", "您不能修改他人的澜单");
    return Reply::error(20202, "playlist not found", "该澜单不存在");
}

// "videoData": a JSON array of {"vid", "description", "displayOrder"}; the MV
// ids by "displayOrder". nullopt when it is no such array, names an MV the
// catalogue does not hold, or names one twice.
std::optional<std::vector<long long>> orderedVideos(const Catalogue& catalogue, const std::string& text) {
    const base::Value data = base::Value::parseJSON(text);
    if (!data.isArray()) return std::nullopt;
    std::vector<std::pair<long long, long long>> items;  // order, MV id
    for (const auto& item : data.items()) {
        if (!item.isDict() || !item.has("vid") || !item.has("displayOrder")) return std::nullopt;
        const long long vid = item.longLongValue("vid");
        if (vid <= 0 || catalogue.mv(vid).isNull()) return std::nullopt;
        for (const auto& [order, id] : items)
            if (id == vid) return std::nullopt;
        items.emplace_back(item.longLongValue("displayOrder"), vid);
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<long long> ids;
    for (const auto& item : items) ids.push_back(item.second);
    return ids;
}

}  // namespace

// "id", "title" URL-escaped inside the form field (the escapes come off here)
// and "videoData". {"id"} when saved.
Reply playlistUpdate(ApiCall& call) {
    const long long id = call.intParam("id");
    if (id <= 0) return badParameter("id is missing");
    const std::string title = net::removePercentEscapes(call.param("title"));
    if (title.empty()) return badParameter("title is missing");
    const auto ids = orderedVideos(call.service.catalogue(), call.param("videoData"));
    if (!ids) return badParameter("videoData is invalid");
    const auto result = call.service.userStore().updatePlaylist(uidOf(call), id, title, *ids);
    if (result != UserStore::EditResult::Done) return refused(result);
    return Reply::json(base::Value::dict({{"id", id}}));
}

// "id": one of the user's own 澜单. {"id"} when deleted.
Reply playlistDelete(ApiCall& call) {
    const long long id = call.intParam("id");
    if (id <= 0) return badParameter("id is missing");
    const auto result = call.service.userStore().deletePlaylist(uidOf(call), id);
    if (result != UserStore::EditResult::Done) return refused(result);
    return Reply::json(base::Value::dict({{"id", id}}));
}

}  // namespace service
