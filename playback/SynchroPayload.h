#pragma once
// What the one-time uploads send, read from the rows an earlier version kept
// in the local store. A row whose MV or 澜单 record is gone (or carries no id)
// is left out; an empty result means there is nothing to upload.

#include <string>

#include "base/Value.h"

class SynchroPayload {
public:
    // "ids" of the favourite MVs (StoreVideo), oldest favourite first, joined by ",".
    static std::string favouriteMvIds();
    // "ids" of the favourite 澜单 (FavoritesList → PlayVideoList.listId), oldest first.
    static std::string favouritePlaylistIds();
    // The own 澜单 (UserPlayVideoList) as they go up, oldest first: one
    // {"title", "category", "tags", "vids"} each, "vids" holding the MV ids as
    // numbers. An empty array when there are none.
    static base::Value playlists();
    // A stored title as uploaded: one of 0 or 1 characters gets "*" appended,
    // a longer one than 50 is cut to 50 (UTF-16 units, never inside a character).
    static std::string uploadTitle(const std::string& title);

    static constexpr size_t kMaxTitleLength = 50;
};
