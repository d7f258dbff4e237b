// Artist pages and subscriptions. "sub" and "subCount" come from the per-user
// store: "sub" is the subscription of the user of the request's token (false
// without one).

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

namespace {

Reply unknownArtist() { return Reply::error(20404, "artist does not exist", "该艺人不存在"); }

// The artist named by "artistId", or null with the error reply to answer.
base::Value requestedArtist(ApiCall& call, Reply* error) {
    const std::string id = call.param("artistId");
    if (id.empty()) {
        *error = Reply::error(20001, "artistId is missing", "参数错误");
        return {};
    }
    base::Value artist = call.service.catalogue().artist(base::Value(id).longLongValue());
    if (artist.isNull()) *error = unknownArtist();
    return artist;
}

base::Value artistForUser(ApiCall& call, const base::Value& artist) {
    auto& store = call.service.userStore();
    const long long id = artist.longLongValue("id");
    const long long uid = call.user.longLongValue("id");
    return base::Value::dict({{"id", id},
                              {"name", artist.stringValue("name")},
                              {"videoCount", artist.longLongValue("videoCount")},
                              {"subCount", store.subscriberCount(id)},
                              {"smallAvatar", artist.stringValue("smallAvatar")},
                              {"sub", !call.user.isNull() && store.isSubscribed(uid, id)}});
}

Reply subscription(ApiCall& call, bool subscribe) {
    Reply error;
    base::Value artist = requestedArtist(call, &error);
    if (artist.isNull()) return error;
    auto& store = call.service.userStore();
    const long long id = artist.longLongValue("id");
    const long long uid = call.user.longLongValue("id");
    switch (subscribe ? store.subscribe(uid, id) : store.unsubscribe(uid, id)) {
        case UserStore::SubResult::UnknownArtist: return unknownArtist();
        case UserStore::SubResult::AlreadySubscribed:
            return Reply::error(20601, "artist is already subscribed", "你已经订阅了该艺人");
        case UserStore::SubResult::NotSubscribed:
            return Reply::error(20602, "artist is not subscribed", "你还没有订阅该艺人");
        case UserStore::SubResult::Done: break;
    }
    return Reply::json(base::Value::dict({{"artistId", id}, {"sub", subscribe}, {"subCount", store.subscriberCount(id)}}));
}

}  // namespace

// {"artist", "videos": the first page, "totalCount"}.
Reply artistShow(ApiCall& call) {
    Reply error;
    base::Value artist = requestedArtist(call, &error);
    if (artist.isNull()) return error;
    base::Value all = call.service.catalogue().mvsOfArtist(artist.longLongValue("id"));
    return Reply::json(base::Value::dict({{"artist", artistForUser(call, artist)},
                                          {"videos", Catalogue::page(all, 0, call.size())},
                                          {"totalCount", static_cast<long long>(all.size())}}));
}

// {"videos": one page from "offset", "totalCount"}.
Reply videoListByArtist(ApiCall& call) {
    Reply error;
    base::Value artist = requestedArtist(call, &error);
    if (artist.isNull()) return error;
    base::Value all = call.service.catalogue().mvsOfArtist(artist.longLongValue("id"));
    return Reply::json(base::Value::dict({{"videos", Catalogue::page(all, call.offset(), call.size())},
                                          {"totalCount", static_cast<long long>(all.size())}}));
}

Reply artistSubscribeCreate(ApiCall& call) { return subscription(call, true); }
Reply artistSubscribeDelete(ApiCall& call) { return subscription(call, false); }

}  // namespace service
