// Artist pages, subscriptions and the feed of the subscribed artists' MVs.
// "sub" and "subCount" come from the per-user store: "sub" is the subscription
// of the user of the request's token (false without one).

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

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

// {"artist": one page of the user's artists from "offset", oldest subscription first, "totalCount"}.
Reply artistSubscribeMe(ApiCall& call) {
    const auto ids = call.service.userStore().subscriptions(call.user.longLongValue("id"));
    base::Value artists = base::Value::array();
    for (long long id : ids) {
        base::Value artist = call.service.catalogue().artist(id);
        if (!artist.isNull()) artists.append(artistForUser(call, artist));
    }
    return Reply::json(base::Value::dict({{"artist", Catalogue::page(artists, call.offset(), call.size())},
                                          {"totalCount", static_cast<long long>(artists.size())}}));
}

namespace {

// The user's feed: the fixture's own list when the user has one, else the MVs
// of the artists the user subscribes to, newest first.
base::Value feedOf(ApiCall& call) {
    const Catalogue& catalogue = call.service.catalogue();
    base::Value fixed = call.user.arrayValue("feed");
    base::Value feed = base::Value::array();
    if (!fixed.isNull()) {
        for (const auto& id : fixed.items()) {
            base::Value mv = catalogue.mv(id.longLongValue());
            if (!mv.isNull()) feed.append(mv);
        }
        return feed;
    }
    const auto ids = call.service.userStore().subscriptions(call.user.longLongValue("id"));
    const std::set<long long> artists(ids.begin(), ids.end());
    std::vector<base::Value> mvs;
    for (const auto& mv : catalogue.mvs().items())
        if (artists.count(mv.longLongValue("artistId"))) mvs.push_back(mv);
    std::stable_sort(mvs.begin(), mvs.end(), [](const base::Value& a, const base::Value& b) {
        const std::string da = a.stringValue("regdate"), db = b.stringValue("regdate");
        return da != db ? da > db : a.longLongValue("id") > b.longLongValue("id");
    });
    for (auto& mv : mvs) feed.append(mv);
    return feed;
}

}  // namespace

// {"data": one page of the feed from "offset", "totalCount", "unreadCount": the
// user's "sub_artist" count}. Reading the first page reads the feed: the count
// goes to 0 (after being answered).
Reply boxSubscribeMe(ApiCall& call) {
    constexpr const char* kSource = "sub_artist";
    auto& store = call.service.userStore();
    const long long uid = call.user.longLongValue("id");
    const long long unread = store.unreadCount(uid, kSource);
    base::Value feed = feedOf(call);
    if (call.offset() == 0 && unread != 0) store.setUnreadCount(uid, kSource, 0);
    return Reply::json(base::Value::dict({{"data", Catalogue::page(feed, call.offset(), call.size())},
                                          {"totalCount", static_cast<long long>(feed.size())},
                                          {"unreadCount", unread}}));
}

// "artistIds": ids joined by "," ("3,7,9"). Subscribes the user to each not
// yet subscribed; one id that is empty, not a number or of no artist fails the
// whole list, and none is subscribed. {"artist": the artists of the list}.
Reply artistSubscribeCreateBatch(ApiCall& call) {
    const std::string list = call.param("artistIds");
    std::vector<long long> ids;
    size_t start = 0;
    while (!list.empty()) {
        const size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const bool numeric = !item.empty() && item.size() <= 18 &&
                             std::all_of(item.begin(), item.end(), [](unsigned char c) { return std::isdigit(c); });
        if (!numeric || call.service.catalogue().artist(std::stoll(item)).isNull())
            return Reply::error(20001, "artistIds is invalid", "参数错误");
        if (std::find(ids.begin(), ids.end(), std::stoll(item)) == ids.end()) ids.push_back(std::stoll(item));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (ids.empty()) return Reply::error(20001, "artistIds is missing", "参数错误");
    auto& store = call.service.userStore();
    const long long uid = call.user.longLongValue("id");
    base::Value artists = base::Value::array();
    for (long long id : ids) {
        if (!store.isSubscribed(uid, id)) store.subscribe(uid, id);
        artists.append(artistForUser(call, call.service.catalogue().artist(id)));
    }
    return Reply::json(base::Value::dict({{"artist", artists}}));
}

// {"artist": "size" (20) suggested artists from "offset", "totalCount"}.
Reply suggestionsArtist(ApiCall& call) {
    base::Value artists = base::Value::array();
    const long long limit = call.service.suggestionCount();
    for (const auto& id : call.service.catalogue().suggestions().items()) {
        if (limit >= 0 && static_cast<long long>(artists.size()) >= limit) break;
        base::Value artist = call.service.catalogue().artist(id.longLongValue());
        if (!artist.isNull()) artists.append(artistForUser(call, artist));
    }
    return Reply::json(base::Value::dict({{"artist", Catalogue::page(artists, call.offset(), call.size())},
                                          {"totalCount", static_cast<long long>(artists.size())}}));
}

namespace {

const std::set<std::string> kAreaCodes = {"HT", "ML", "US", "KR", "JP"};

bool isLetter(const std::string& text) { return text.size() == 1 && std::isupper(static_cast<unsigned char>(text[0])); }

// The artist finder's filters; an absent or empty one lets every artist through.
// "Other" is the rest: a kind "Other", an initial that is no letter, an area
// outside the five.
bool passesFilters(const ApiCall& call, const base::Value& artist) {
    const std::string type = call.param("singerType"), initial = call.param("initial"), area = call.param("area");
    if (!type.empty() && artist.stringValue("singerType") != type) return false;
    if (!initial.empty()) {
        const std::string own = artist.stringValue("initial");
        if (initial == "Other" ? isLetter(own) : own != initial) return false;
    }
    if (!area.empty()) {
        const std::string own = artist.stringValue("area");
        if (area == "Other" ? kAreaCodes.count(own) > 0 : own != area) return false;
    }
    return true;
}

}  // namespace

// {"artist": one page from "offset" of the artists whose name holds "keyword"
// and who pass the finder's filters, "totalCount"}.
Reply searchArtist(ApiCall& call) {
    const std::string keyword = searchKeyword(call);
    base::Value artists = base::Value::array();
    for (const auto& artist : call.service.catalogue().artists().items()) {
        if (!keyword.empty() && artist.stringValue("name").find(keyword) == std::string::npos) continue;
        if (passesFilters(call, artist)) artists.append(artistForUser(call, artist));
    }
    return Reply::json(base::Value::dict({{"artist", Catalogue::page(artists, call.offset(), call.size())},
                                          {"totalCount", static_cast<long long>(artists.size())}}));
}

}  // namespace service
