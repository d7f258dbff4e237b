#pragma once
// The reply cache: parsed replies of the catalogue and library screens, kept in
// memory for the life of the process. It stores the very Values it is given
// (arrays and dictionaries are shared), so a screen showing a cached reply sees
// the patches made here after a favour, an unfavour, a subscribe or an
// unsubscribe. Main run loop only.
//
// A null Value stands for "nil"; an empty area text counts as no area.

#include <cstdint>
#include <map>
#include <string>

#include "base/Value.h"
#include "core/PageCount.h"

class ShareMemCache {
public:
    static ShareMemCache& getInstance();
    // Tests: back to an empty cache with no current areas.
    static void resetForTests();

    // Module names of moduleCacheData.
    static constexpr const char* kFirstModule = "FIRSTMODULECACHE";
    static constexpr const char* kMvModule = "MVMODULECACHE";
    static constexpr const char* kQListModule = "QLISTMODULECACHE";
    static constexpr const char* kMusicListModule = "MUSICLISTMODULECACHE";
    static constexpr const char* kArtistManageModule = "ARTISTMANAGEMODULECACHE";
    static constexpr const char* kFavMvModule = "FAVMVMODULECACHE";
    static constexpr const char* kFavMusicListModule = "FAVMUSICLISTMODULECACHE";

    // Detail replies by id; a negative id stores nothing and reads null.
    void setDetailVideoCache(const base::Value& reply, long long videoId);
    base::Value detailInfoVideoId(long long videoId) const;
    void setDetailVideoListCache(const base::Value& reply, long long videoListId);
    base::Value detailInfoVideoListId(long long videoListId) const;
    // Forgets a playlist's detail: the next reader asks the server.
    void removeDetailVideoListCache(long long videoListId);
    // After an MV was added to a playlist: puts it at the front of the cached
    // playlist's "videos" (unless an equal one is there) and raises "videoCount".
    void detailVideoListCacheInsertVieoInfo(const base::Value& video, long long videoListId);
    void setDetailArtistCache(const base::Value& reply, long long artistId);
    base::Value detailArtistInfoArtistId(long long artistId) const;
    // Replaces the cached artist reply's "artist" with the given dictionary.
    void updateDetailArtistInfo(const base::Value& artist);
    // Forgets an artist's page: the next reader asks the server.
    void removeDetailArtistCache(long long artistId);

    // Home page.
    void setFirstModuleCacheData(const base::Value& reply);
    base::Value firstModuleCacheData() const;

    // MV tab by area.
    void setMvModuleCacheData(const base::Value& reply, const std::string& area);
    base::Value mvModuleCacheData(const std::string& area) const;
    void addMvCacheData(const base::Value& reply, const std::string& area);
    void setCurrentMvArea(std::string area) { currentMvArea_ = std::move(area); }
    const std::string& currentMvArea() const { return currentMvArea_; }

    // Chart by chart key (area code, "&", datecode).
    void setQListModuleCacheData(const base::Value& reply, const std::string& area);
    base::Value qListModuleCacheData(const std::string& area) const;
    void setCurrentQListArea(std::string area) { currentQListArea_ = std::move(area); }
    const std::string& currentQListArea() const { return currentQListArea_; }

    // Playlists tab.
    void setMusicModuleCacheData(const base::Value& reply);
    base::Value musicListModuleCacheData() const;
    void addMusicListCacheData(const base::Value& reply);

    // Subscribed artists. A later page appends only the artists the module
    // does not hold yet. After a subscription (Insert) or a cancellation (Del)
    // the caller's own artist dictionary takes the new "sub" (and "subCount"),
    // whether or not the pages loaded so far hold the artist; the cached list
    // is patched where it holds the artist, or (a subscription) gets it at its
    // end, where the server lists it.
    void setArtistManageModuleCacheData(const base::Value& reply);
    base::Value artistManageModuleCacheData() const;
    void delArtistManageModuleCacheData();
    void addArtistManageModuleCacheData(const base::Value& reply);
    void artistManageCacheDataInsertArtistInfo(const base::Value& artist);
    void artistManageModuleCacheDataDelArtistInfo(const base::Value& artist);
    // An artist dictionary takes the state: its "sub", and its "subCount"
    // when the state changes. Answers whether it changed.
    static bool setArtistSubscribed(base::Value artist, bool sub);

    // How far the server's pages of a module's list have been read, with the
    // rows added and deleted since: its next page's offset. Kept for the
    // modules whose pages the cache counts (the subscribed artists, the
    // favourites); a module without a count answers offset 0.
    const PageCount& pageCount(const char* moduleName) const;

    // Favourite MVs and playlists: a later page appends only the rows the
    // module does not hold yet, and its total is the server's. The insert
    // puts a favourite first and raises the total; one the pages hold already
    // changes nothing. Whether the server lists it first or where it was is
    // the server's to say, so the next page's offset counts it only once a
    // page brings it, and its delete before then as one among the pages read
    // (PageCount::Place::Unknown): a page may repeat rows, never skip one.
    void setFavMvModuleCacheData(const base::Value& reply);
    base::Value favMvModuleCacheData() const;
    void delFavMvModuleCacheData();
    void addFavMvMoudleCacheData(const base::Value& reply);
    void favMvMoudleCacheDataInsertVieoInfo(const base::Value& video);
    void favMvMoudleCacheDataDelVieoInfo(const base::Value& video);

    // Favourite playlists.
    void setFavMusicListModuleCacheData(const base::Value& reply);
    base::Value favMusicListModuleCacheData() const;
    void delFavMusicListModuleCacheData();
    void addFavMusicListMoudleCacheData(const base::Value& reply);
    void favMusicListMoudleCacheDataInsertVieoListInfo(const base::Value& playlist);
    void favMusicListMoudleCacheDataDelVieoInfo(const base::Value& playlist);

    // Empties the detail caches and every module; the two current areas stay.
    void clearCacheData();
    // Drops what belongs to one login: the favourite lists, the subscribed
    // artists, and the artists' pages (their "sub" is the login's).
    void delLoginCacheData();

    // The shared operations the module operations rest on.
    bool setAreaModuleCacheData(const base::Value& data, const std::string& area, const std::string& moduleName);
    base::Value moduleAreaData(const std::string& area, const std::string& moduleName) const;
    bool moduleData(const base::Value& cached, const base::Value& reply, const std::string& dataKey);
    bool addCacheData(const base::Value& reply, const std::string& area, const std::string& moduleName,
                      const std::string& dataKey);

private:
    ShareMemCache() = default;
    ShareMemCache(const ShareMemCache&) = delete;
    ShareMemCache& operator=(const ShareMemCache&) = delete;

    void setModule(const char* name, const base::Value& reply);
    base::Value module(const char* name) const;
    void appendModule(const char* name, const base::Value& reply, const char* dataKey);
    // A module whose pages are counted (pageCount): a first page, the module
    // gone, a further page (its rows held already are not listed again).
    void setCountedModule(const char* name, const base::Value& reply, const char* listKey);
    void delCountedModule(const char* name);
    void appendCountedPage(const char* name, const base::Value& reply, const char* listKey);
    void insertAtFront(const char* name, const base::Value& item, const char* listKey);
    void removeEqual(const char* name, const base::Value& item, const char* listKey);

    base::Value detailVideoCacheData_ = base::Value::dict();
    base::Value detailVideoListCacheData_ = base::Value::dict();
    base::Value detailArtistCacheData_ = base::Value::dict();
    base::Value moduleCacheData_ = base::Value::dict();
    std::map<std::string, PageCount> pageCounts_;
    std::string currentMvArea_;
    std::string currentQListArea_;
};
