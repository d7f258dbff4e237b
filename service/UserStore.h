#pragma once
// What the stand-in keeps per user while it runs, so that what one screen
// changes another reads back over HTTP: each user's artist subscriptions (and
// so each artist's subscriber count), favourite MVs and 澜单, unread-message
// counts, own 澜单, the device tokens bound to users, the icon badge numbers
// and the reception settings devices reported, and the feedback sent. Fixture
// users start with the "subscriptions", "messages", "favouriteMvs",
// "favouritePlaylists" and "ownPlaylists" of users.json. reset() goes back to
// the fixtures. Thread-safe.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"

namespace service {

class Catalogue;

class UserStore {
public:
    explicit UserStore(const Catalogue& catalogue);

    // ---- Artist subscriptions ----
    enum class SubResult { Done, UnknownArtist, AlreadySubscribed, NotSubscribed };
    SubResult subscribe(long long uid, long long artistId);
    SubResult unsubscribe(long long uid, long long artistId);
    bool isSubscribed(long long uid, long long artistId) const;
    // The artists a user subscribes, oldest subscription first.
    std::vector<long long> subscriptions(long long uid) const;
    // The artist's fixture "subCount" changed by the subscriptions of this run.
    long long subscriberCount(long long artistId) const;

    // ---- Favourites ----
    enum class FavKind { Mv, Playlist };
    // Where a favourite made again goes: it stays where it was (the default,
    // as the service does), or it moves first as a new one would. Either way
    // it is listed once. reset() goes back to the default.
    enum class FavAgain { KeptInPlace, MovedFirst };
    void setFavouriteAgain(FavAgain order);
    // Adds an item to the user's favourites, first; false when it was one
    // already (it stays once, where setFavouriteAgain says).
    bool addFavourite(long long uid, FavKind kind, long long id);
    // The user's favourites of a kind, newest first.
    std::vector<long long> favourites(long long uid, FavKind kind) const;
    // Takes an item out of the user's favourites; false when it was none.
    bool removeFavourite(long long uid, FavKind kind, long long id);

    // ---- Own 澜单 ----
    struct OwnPlaylist {
        long long id = 0;
        long long owner = 0;
        std::string title, category, tags;
        std::vector<long long> videoIds;  // in the 澜单's order; an MV added goes to the head
    };
    // Ids of own 澜单 start here, clear of the catalogue's 澜单.
    static constexpr long long kFirstOwnPlaylistId = 20001;
    // A new 澜单 of the user, listed first; its id is returned.
    long long createPlaylist(long long uid, const std::string& title, const std::string& category,
                             const std::string& tags, const std::vector<long long>& videoIds);
    // The user's own 澜单, newest first.
    std::vector<OwnPlaylist> ownPlaylists(long long uid) const;
    // Any user's own 澜单 by its id.
    std::optional<OwnPlaylist> ownPlaylist(long long id) const;
    enum class AddResult { Done, UnknownPlaylist, NotOwner, AlreadyThere };
    // Puts the MV at the head of the 澜单.
    AddResult addToPlaylist(long long uid, long long playlistId, long long videoId);
    // The owner renames a 澜单 and gives it these MVs in this order, or deletes it.
    enum class EditResult { Done, UnknownPlaylist, NotOwner };
    EditResult updatePlaylist(long long uid, long long playlistId, const std::string& title,
                              const std::vector<long long>& videoIds);
    EditResult deletePlaylist(long long uid, long long playlistId);

    // ---- Unread-message counts ----
    // The user's counts as "account/message_notify.json" answers them:
    // [{"count", "source"}] in the order of the user's fixture "messages".
    base::Value unreadCounts(long long uid) const;
    long long unreadCount(long long uid, const std::string& source) const;
    // Sets the count of a source (a source the user had none of is added last).
    void setUnreadCount(long long uid, const std::string& source, long long count);

    // ---- Push tokens ----
    // Records that a device token belongs to a user (0: nobody logged in).
    void bindDevice(const std::string& deviceToken, long long uid);
    // The user a device token is bound to (0: bound without a user), or nullopt.
    std::optional<long long> boundUser(const std::string& deviceToken) const;
    // The icon badge number a device last reported, or nullopt.
    void setBadgeNumber(const std::string& deviceToken, long long number);
    std::optional<long long> badgeNumber(const std::string& deviceToken) const;
    // The reception settings a device last sent, as a dictionary of the
    // fields sent ("start_hour", "end_hour", the four "allow_*"), or nullopt.
    void setPushSettings(const std::string& deviceToken, const base::Value& settings);
    std::optional<base::Value> pushSettings(const std::string& deviceToken) const;

    // ---- Feedback ----
    // One feedback as the user wrote it; a contact field the form left out is nullopt.
    struct Feedback {
        std::string content;
        std::optional<std::string> qq, email;
    };
    void addFeedback(Feedback feedback);
    // Oldest first.
    std::vector<Feedback> feedbacks() const;

    // Back to the fixtures.
    void reset();

private:
    void seed();  // call with mu_ held

    const Catalogue& catalogue_;
    mutable std::mutex mu_;
    std::map<long long, std::vector<long long>> subscriptions_;  // by user
    std::map<long long, long long> subCountChange_;             // by artist
    std::map<std::pair<long long, FavKind>, std::vector<long long>> favourites_;  // by user and kind, newest first
    FavAgain favAgain_ = FavAgain::KeptInPlace;
    std::vector<OwnPlaylist> playlists_;  // every user's, newest first
    long long nextPlaylistId_ = kFirstOwnPlaylistId;
    std::map<long long, std::vector<std::pair<std::string, base::Value>>> unread_;  // by user, in order
    std::map<std::string, long long> devices_;
    std::map<std::string, long long> badges_;  // by device token
    std::map<std::string, base::Value> pushSettings_;  // by device token
    std::vector<Feedback> feedbacks_;
};

}  // namespace service
