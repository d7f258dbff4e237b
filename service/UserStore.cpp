/*
 * Holds per-user state in maps and vectors guarded by one mutex, seeded from the catalogue's users
 * and changed by the route handlers. Each public method locks mu_ before touching these members,
 * and seed assumes it is held, which is why the constructor and reset both lock before calling it.
 * Lists shown newest first get new entries inserted at the front, while subscriptions and feedback
 * are appended. Subscriber counts are the catalogue's "subCount" plus a per-artist change counted
 * here, so the catalogue is only read.
 */
#include "service/UserStore.h"

#include <algorithm>

#include "service/Catalogue.h"

namespace service {

UserStore::UserStore(const Catalogue& catalogue) : catalogue_(catalogue) {
    std::lock_guard<std::mutex> lock(mu_);
    seed();
}

void UserStore::seed() {
    subscriptions_.clear();
    subCountChange_.clear();
    favourites_.clear();
    // The favourite ordering is reset too, so a setFavouriteAgain made by one test does not
    // outlive reset().
    favAgain_ = FavAgain::KeptInPlace;
    playlists_.clear();
    nextPlaylistId_ = kFirstOwnPlaylistId;
    devices_.clear();
    badges_.clear();
    pushSettings_.clear();
    unread_.clear();
    feedbacks_.clear();
    for (const auto& user : catalogue_.users().items()) {
        auto& list = subscriptions_[user.longLongValue("id")];
        for (const auto& id : user.arrayValue("subscriptions").items()) {
            const long long artistId = id.longLongValue();
            // A subscription listed twice in the fixture is kept once, so a single erase in
            // unsubscribe removes it entirely.
            if (std::find(list.begin(), list.end(), artistId) == list.end()) list.push_back(artistId);
        }
        auto& counts = unread_[user.longLongValue("id")];
        for (const auto& message : user.arrayValue("messages").items())
            counts.emplace_back(message.stringValue("source"), message["count"]);
        const long long uid = user.longLongValue("id");
        for (const auto& id : user.arrayValue("favouriteMvs").items())
            favourites_[{uid, FavKind::Mv}].push_back(id.longLongValue());
        for (const auto& id : user.arrayValue("favouritePlaylists").items())
            favourites_[{uid, FavKind::Playlist}].push_back(id.longLongValue());
        for (const auto& list : user.arrayValue("ownPlaylists").items()) {
            OwnPlaylist own{list.longLongValue("id"), uid, list.stringValue("title"), "", "", {}};
            for (const auto& id : list.arrayValue("videoIds").items()) own.videoIds.push_back(id.longLongValue());
            // Ids handed out by createPlaylist start after the highest fixture id: fixture ids
            // 20001 and 20004 make the next one 20005; with no fixture playlists it stays at
            // kFirstOwnPlaylistId.
            nextPlaylistId_ = std::max(nextPlaylistId_, own.id + 1);
            playlists_.push_back(std::move(own));
        }
    }
    // Newest first: the fixture lists them oldest first.
    std::reverse(playlists_.begin(), playlists_.end());
}

void UserStore::setFavouriteAgain(FavAgain order) {
    std::lock_guard<std::mutex> lock(mu_);
    favAgain_ = order;
}

bool UserStore::addFavourite(long long uid, FavKind kind, long long id) {
    std::lock_guard<std::mutex> lock(mu_);
    auto& list = favourites_[{uid, kind}];
    auto held = std::find(list.begin(), list.end(), id);
    if (held != list.end()) {
        // rotate moves the held item to the front and shifts the ones before it back: [7, 8, 9]
        // with 9 made again becomes [9, 7, 8]. The result is false in both orders.
        if (favAgain_ == FavAgain::MovedFirst) std::rotate(list.begin(), held, held + 1);
        return false;
    }
    list.insert(list.begin(), id);
    return true;
}

std::vector<long long> UserStore::favourites(long long uid, FavKind kind) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = favourites_.find({uid, kind});
    // The list is returned by value, so callers use it after the lock is released; an unknown user
    // or kind gives an empty list.
    return it == favourites_.end() ? std::vector<long long>{} : it->second;
}

bool UserStore::removeFavourite(long long uid, FavKind kind, long long id) {
    std::lock_guard<std::mutex> lock(mu_);
    auto& list = favourites_[{uid, kind}];
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

long long UserStore::createPlaylist(long long uid, const std::string& title, const std::string& category,
                                    const std::string& tags, const std::vector<long long>& videoIds) {
    std::lock_guard<std::mutex> lock(mu_);
    // The id is taken and advanced under the lock, so concurrent creations get distinct ids.
    OwnPlaylist own{nextPlaylistId_++, uid, title, category, tags, {}};
    for (long long id : videoIds)
        if (std::find(own.videoIds.begin(), own.videoIds.end(), id) == own.videoIds.end()) own.videoIds.push_back(id);
    playlists_.insert(playlists_.begin(), own);
    return own.id;
}

std::vector<UserStore::OwnPlaylist> UserStore::ownPlaylists(long long uid) const {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<OwnPlaylist> out;
    // Filtering keeps the order of playlists_, so the result is newest first, fixtures and created
    // ones alike.
    for (const auto& list : playlists_)
        if (list.owner == uid) out.push_back(list);
    return out;
}

std::optional<UserStore::OwnPlaylist> UserStore::ownPlaylist(long long id) const {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& list : playlists_)
        if (list.id == id) return list;
    return std::nullopt;
}

UserStore::AddResult UserStore::addToPlaylist(long long uid, long long playlistId, long long videoId) {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& list : playlists_) {
        if (list.id != playlistId) continue;
        // Ownership is checked before membership, so a user who is not the owner gets NotOwner
        // even for an MV already in the list.
        if (list.owner != uid) return AddResult::NotOwner;
        if (std::find(list.videoIds.begin(), list.videoIds.end(), videoId) != list.videoIds.end())
            return AddResult::AlreadyThere;
        // The newest first, where the client's patch of its cached detail puts it too.
        list.videoIds.insert(list.videoIds.begin(), videoId);
        return AddResult::Done;
    }
    return AddResult::UnknownPlaylist;
}

UserStore::EditResult UserStore::updatePlaylist(long long uid, long long playlistId, const std::string& title,
                                                const std::vector<long long>& videoIds) {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& list : playlists_) {
        if (list.id != playlistId) continue;
        if (list.owner != uid) return EditResult::NotOwner;
        // Title and MV list replace the old ones as given; the duplicate filtering of
        // createPlaylist is not applied here.
        list.title = title;
        list.videoIds = videoIds;
        return EditResult::Done;
    }
    return EditResult::UnknownPlaylist;
}

UserStore::EditResult UserStore::deletePlaylist(long long uid, long long playlistId) {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = playlists_.begin(); it != playlists_.end(); ++it) {
        if (it->id != playlistId) continue;
        if (it->owner != uid) return EditResult::NotOwner;
        // Returning right after erase keeps the invalidated iterator from being advanced.
        playlists_.erase(it);
        return EditResult::Done;
    }
    return EditResult::UnknownPlaylist;
}

base::Value UserStore::unreadCounts(long long uid) const {
    std::lock_guard<std::mutex> lock(mu_);
    base::Value out = base::Value::array();
    auto it = unread_.find(uid);
    // A user with no fixture messages and no set count answers an empty array, the same shape
    // messageNotify sends without a login.
    if (it == unread_.end()) return out;
    for (const auto& [source, count] : it->second)
        out.append(base::Value::dict({{"count", count}, {"source", source}}));
    return out;
}

long long UserStore::unreadCount(long long uid, const std::string& source) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = unread_.find(uid);
    // An unknown user and an unknown source both read as 0, so 0 cannot tell an absent source from
    // a zero count.
    if (it == unread_.end()) return 0;
    for (const auto& [s, count] : it->second)
        if (s == source) return count.longLongValue();
    return 0;
}

void UserStore::setUnreadCount(long long uid, const std::string& source, long long count) {
    std::lock_guard<std::mutex> lock(mu_);
    auto& counts = unread_[uid];
    for (auto& [s, value] : counts) {
        if (s == source) {
            value = count;
            return;
        }
    }
    counts.emplace_back(source, count);
}

UserStore::SubResult UserStore::subscribe(long long uid, long long artistId) {
    // The catalogue lookup runs before taking mu_; the mutex guards only the store's own members.
    if (catalogue_.artist(artistId).isNull()) return SubResult::UnknownArtist;
    std::lock_guard<std::mutex> lock(mu_);
    auto& list = subscriptions_[uid];
    if (std::find(list.begin(), list.end(), artistId) != list.end()) return SubResult::AlreadySubscribed;
    list.push_back(artistId);
    // Fixture subscriptions are not counted here; subCountChange_ holds only the net change made
    // during this run.
    ++subCountChange_[artistId];
    return SubResult::Done;
}

UserStore::SubResult UserStore::unsubscribe(long long uid, long long artistId) {
    if (catalogue_.artist(artistId).isNull()) return SubResult::UnknownArtist;
    std::lock_guard<std::mutex> lock(mu_);
    auto& list = subscriptions_[uid];
    auto it = std::find(list.begin(), list.end(), artistId);
    if (it == list.end()) return SubResult::NotSubscribed;
    list.erase(it);
    // The change can drop below zero when fixture subscribers leave; subscriberCount adds it to
    // the fixture's "subCount".
    --subCountChange_[artistId];
    return SubResult::Done;
}

bool UserStore::isSubscribed(long long uid, long long artistId) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = subscriptions_.find(uid);
    return it != subscriptions_.end() && std::find(it->second.begin(), it->second.end(), artistId) != it->second.end();
}

std::vector<long long> UserStore::subscriptions(long long uid) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = subscriptions_.find(uid);
    return it == subscriptions_.end() ? std::vector<long long>{} : it->second;
}

long long UserStore::subscriberCount(long long artistId) const {
    const long long fixture = catalogue_.artist(artistId).longLongValue("subCount");
    std::lock_guard<std::mutex> lock(mu_);
    auto it = subCountChange_.find(artistId);
    // Clamped at zero: a "subCount" of 1 with a change of -2 gives 0, not -1.
    return std::max(0LL, fixture + (it == subCountChange_.end() ? 0 : it->second));
}

void UserStore::bindDevice(const std::string& deviceToken, long long uid) {
    std::lock_guard<std::mutex> lock(mu_);
    // A later bind of the same token replaces the user, so the last bind wins; uid 0 is stored
    // like any other.
    devices_[deviceToken] = uid;
}

std::optional<long long> UserStore::boundUser(const std::string& deviceToken) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = devices_.find(deviceToken);
    if (it == devices_.end()) return std::nullopt;
    return it->second;
}

void UserStore::setBadgeNumber(const std::string& deviceToken, long long number) {
    std::lock_guard<std::mutex> lock(mu_);
    badges_[deviceToken] = number;
}

std::optional<long long> UserStore::badgeNumber(const std::string& deviceToken) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = badges_.find(deviceToken);
    if (it == badges_.end()) return std::nullopt;
    return it->second;
}

void UserStore::setPushSettings(const std::string& deviceToken, const base::Value& settings) {
    std::lock_guard<std::mutex> lock(mu_);
    pushSettings_[deviceToken] = settings.deepCopy();
}

std::optional<base::Value> UserStore::pushSettings(const std::string& deviceToken) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = pushSettings_.find(deviceToken);
    if (it == pushSettings_.end()) return std::nullopt;
    return it->second.deepCopy();
}

void UserStore::addFeedback(Feedback feedback) {
    std::lock_guard<std::mutex> lock(mu_);
    feedbacks_.push_back(std::move(feedback));
}

std::vector<UserStore::Feedback> UserStore::feedbacks() const {
    std::lock_guard<std::mutex> lock(mu_);
    // All feedback is returned as a copy taken under the lock, oldest first.
    return feedbacks_;
}

void UserStore::reset() {
    std::lock_guard<std::mutex> lock(mu_);
    seed();
}

}  // namespace service
