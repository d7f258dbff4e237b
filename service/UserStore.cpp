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
    devices_.clear();
    badges_.clear();
    pushSettings_.clear();
    unread_.clear();
    feedbacks_.clear();
    for (const auto& user : catalogue_.users().items()) {
        auto& list = subscriptions_[user.longLongValue("id")];
        for (const auto& id : user.arrayValue("subscriptions").items()) {
            const long long artistId = id.longLongValue();
            if (std::find(list.begin(), list.end(), artistId) == list.end()) list.push_back(artistId);
        }
        auto& counts = unread_[user.longLongValue("id")];
        for (const auto& message : user.arrayValue("messages").items())
            counts.emplace_back(message.stringValue("source"), message["count"]);
    }
}

bool UserStore::addFavourite(long long uid, FavKind kind, long long id) {
    std::lock_guard<std::mutex> lock(mu_);
    auto& list = favourites_[{uid, kind}];
    if (std::find(list.begin(), list.end(), id) != list.end()) return false;
    list.insert(list.begin(), id);
    return true;
}

std::vector<long long> UserStore::favourites(long long uid, FavKind kind) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = favourites_.find({uid, kind});
    return it == favourites_.end() ? std::vector<long long>{} : it->second;
}

base::Value UserStore::unreadCounts(long long uid) const {
    std::lock_guard<std::mutex> lock(mu_);
    base::Value out = base::Value::array();
    auto it = unread_.find(uid);
    if (it == unread_.end()) return out;
    for (const auto& [source, count] : it->second)
        out.append(base::Value::dict({{"count", count}, {"source", source}}));
    return out;
}

long long UserStore::unreadCount(long long uid, const std::string& source) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = unread_.find(uid);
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
    if (catalogue_.artist(artistId).isNull()) return SubResult::UnknownArtist;
    std::lock_guard<std::mutex> lock(mu_);
    auto& list = subscriptions_[uid];
    if (std::find(list.begin(), list.end(), artistId) != list.end()) return SubResult::AlreadySubscribed;
    list.push_back(artistId);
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
    return std::max(0LL, fixture + (it == subCountChange_.end() ? 0 : it->second));
}

void UserStore::bindDevice(const std::string& deviceToken, long long uid) {
    std::lock_guard<std::mutex> lock(mu_);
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
    return feedbacks_;
}

void UserStore::reset() {
    std::lock_guard<std::mutex> lock(mu_);
    seed();
}

}  // namespace service
