#pragma once
// A playlist record kept by an earlier version as a favourite; read once for
// the upload of favourite playlists, never created any more.

#include <cstdint>
#include <string>

#include "base/Value.h"
#include "store/ManagedObject.h"

class PlayVideoList : public store::ManagedObject {
public:
    static constexpr const char* kEntityName = "PlayVideoList";

    // "playlistId", "title", "videoNum", "headImg"; a missing key empties its field.
    void setDataForDict(const base::Value& dict);
    base::Value playListInfoDict() const;

    std::int64_t listId() const { return intValue("listId"); }
    std::string listTitle() const { return stringValue("listTitle"); }
    std::string imageUrl() const { return stringValue("imageUrl"); }
    std::int64_t videoCount() const { return intValue("videoCount"); }
};
