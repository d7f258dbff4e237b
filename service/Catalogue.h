#pragma once
// The fixture catalogue of the stand-in: JSON files under service/data/, read
// once. Values handed out are shared; handlers that change a reply deep-copy first.

#include <map>
#include <mutex>
#include <string>

#include "base/Value.h"

namespace service {

class Catalogue {
public:
    explicit Catalogue(std::string dataDir);

    const std::string& dataDir() const { return dataDir_; }
    // A whole fixture file ("mvs.json"); null when missing or unreadable.
    base::Value file(const std::string& name) const;

    base::Value areas() const { return file("areas.json"); }
    base::Value mvs() const { return file("mvs.json"); }
    base::Value artists() const { return file("artists.json"); }
    base::Value playlists() const { return file("playlists.json"); }
    base::Value chartPeriods() const { return file("chart_periods.json"); }
    base::Value users() const { return file("users.json"); }
    // Ids of the artists suggested to a user who subscribes to nobody, in order.
    base::Value suggestions() const { return file("suggestions.json"); }

    // MVs of one area code in catalogue order; every MV when the code is empty.
    base::Value mvsInArea(const std::string& areaCode) const;
    // The MV with this id, or null.
    base::Value mv(long long id) const;
    // The MVs related to an MV (related.json), in order; an empty array when none.
    base::Value relatedMvs(long long id) const;
    // The artist with this id, or null.
    base::Value artist(long long id) const;
    // The catalogue's 澜单 with this id (with its "videoIds"), or null.
    base::Value playlist(long long id) const;
    // The MVs of one artist in catalogue order.
    base::Value mvsOfArtist(long long artistId) const;

    // items[offset, offset+size) of an array (offset below 0 counts as 0).
    static base::Value page(const base::Value& items, long long offset, long long size);

private:
    std::string dataDir_;
    mutable std::mutex mu_;
    mutable std::map<std::string, base::Value> cache_;
};

}  // namespace service
