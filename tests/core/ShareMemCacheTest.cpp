#include <gtest/gtest.h>

#include <vector>

#include "core/ShareMemCache.h"

using base::Value;

namespace {

Value mv(long long id) { return Value::dict({{"id", id}, {"title", "MV " + std::to_string(id)}}); }
Value page(const char* key, std::initializer_list<long long> ids, long long total) {
    Value rows = Value::array();
    for (long long id : ids) rows.append(mv(id));
    return Value::dict({{key, rows}, {"totalCount", total}});
}
Value artist(long long id, bool sub, long long subCount) {
    return Value::dict({{"id", id}, {"name", "A"}, {"sub", sub}, {"subCount", subCount}});
}

class ShareMemCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ShareMemCache::resetForTests(); }
    void TearDown() override { ShareMemCache::resetForTests(); }
    ShareMemCache& cache = ShareMemCache::getInstance();
};

TEST_F(ShareMemCacheTest, DetailCachesIgnoreNegativeIdsAndNullReplies) {
    cache.setDetailVideoCache(mv(1), -1);
    EXPECT_TRUE(cache.detailInfoVideoId(-1).isNull());
    cache.setDetailVideoCache(mv(0), 0);
    EXPECT_EQ(cache.detailInfoVideoId(0).longLongValue("id"), 0);
    cache.setDetailVideoCache(Value(), 5);
    EXPECT_TRUE(cache.detailInfoVideoId(5).isNull());

    Value artistReply = Value::dict({{"artist", artist(9, false, 1)}});
    cache.setDetailArtistCache(artistReply, 9);
    EXPECT_TRUE(cache.detailArtistInfoArtistId(9).sameObject(artistReply));
}

TEST_F(ShareMemCacheTest, AddingAnMvToACachedPlaylistPutsItFirstOnce) {
    Value playlist = Value::dict({{"videos", Value::array({mv(1)})}, {"videoCount", 1}});
    cache.setDetailVideoListCache(playlist, 7);
    cache.setDetailVideoListCache(playlist.deepCopy(), 0);

    cache.detailVideoListCacheInsertVieoInfo(mv(2), 7);
    cache.detailVideoListCacheInsertVieoInfo(mv(2), 7);  // equal dictionary already there
    cache.detailVideoListCacheInsertVieoInfo(mv(3), 0);  // id 0 is never patched
    cache.detailVideoListCacheInsertVieoInfo(mv(4), 8);  // nothing cached

    EXPECT_EQ(playlist.arrayValue("videos").size(), 2u);
    EXPECT_EQ(playlist.arrayValue("videos")[0].longLongValue("id"), 2);
    EXPECT_EQ(playlist.intValue("videoCount"), 2);
    EXPECT_EQ(cache.detailInfoVideoListId(0).arrayValue("videos").size(), 1u);
}

TEST_F(ShareMemCacheTest, LaterPagesAppendToTheFirstAndKeepItsTotal) {
    // The first page of an area with no entry becomes the entry and the current area.
    Value first = page("videos", {1, 2}, 40);
    cache.addMvCacheData(first, "HK");
    EXPECT_EQ(cache.currentMvArea(), "HK");
    EXPECT_TRUE(cache.mvModuleCacheData("HK").sameObject(first));

    cache.addMvCacheData(page("videos", {3}, 99), "HK");
    EXPECT_EQ(first.arrayValue("videos").size(), 3u);  // the screen's own reply sees the rows
    EXPECT_EQ(first.intValue("totalCount"), 40);

    cache.setMvModuleCacheData(page("videos", {5}, 1), "ML");
    EXPECT_EQ(cache.currentMvArea(), "ML");
    cache.setMvModuleCacheData(page("videos", {6}, 1), "");  // no area: nothing
    EXPECT_EQ(cache.currentMvArea(), "ML");

    cache.setQListModuleCacheData(page("videos", {1}, 1), "HK&201301");
    EXPECT_EQ(cache.currentQListArea(), "HK&201301");
    EXPECT_FALSE(cache.qListModuleCacheData("HK&201301").isNull());

    Value lists = page("playLists", {1}, 30);
    cache.addMusicListCacheData(lists);
    cache.addMusicListCacheData(page("playLists", {2, 3}, 30));
    EXPECT_EQ(cache.musicListModuleCacheData().arrayValue("playLists").size(), 3u);

    // A cached reply without the list key takes nothing but the append still counts as done.
    Value odd = Value::dict({{"totalCount", 2}});
    EXPECT_TRUE(cache.moduleData(odd, page("videos", {1}, 2), "videos"));
    EXPECT_FALSE(odd.has("videos"));
    EXPECT_FALSE(cache.moduleData(Value(), page("videos", {1}, 2), "videos"));
}

TEST_F(ShareMemCacheTest, SubscribingPatchesTheArtistTheListAndTheDetail) {
    Value detail = Value::dict({{"artist", artist(5, false, 10)}});
    cache.setDetailArtistCache(detail, 5);

    // No list cached: only the artist and its detail change.
    Value a5 = artist(5, false, 10);
    cache.artistManageCacheDataInsertArtistInfo(a5);
    EXPECT_TRUE(a5.boolValue("sub"));
    EXPECT_EQ(a5.intValue("subCount"), 11);
    EXPECT_TRUE(detail["artist"].sameObject(a5));

    Value list = Value::dict({{"artist", Value::array({artist(1, true, 3)})}, {"totalCount", 1}});
    cache.setArtistManageModuleCacheData(list);

    // Already in the list: the list stays, while the caller's own artist takes the new state.
    Value again = artist(1, false, 3);
    cache.artistManageCacheDataInsertArtistInfo(again);
    EXPECT_TRUE(again.boolValue("sub"));
    EXPECT_EQ(again.intValue("subCount"), 4);
    EXPECT_EQ(list.intValue("totalCount"), 1);
    EXPECT_EQ(list.arrayValue("artist").size(), 1u);

    // Ids given as text name the same artist.
    Value textId = Value::dict({{"id", "1"}, {"sub", false}, {"subCount", 3}});
    cache.artistManageCacheDataInsertArtistInfo(textId);
    EXPECT_EQ(list.arrayValue("artist").size(), 1u);
    EXPECT_TRUE(textId.boolValue("sub"));

    Value a7 = artist(7, false, 0);
    cache.artistManageCacheDataInsertArtistInfo(a7);
    EXPECT_EQ(list.arrayValue("artist").size(), 2u);
    EXPECT_TRUE(list.arrayValue("artist")[1].sameObject(a7));
    EXPECT_EQ(list.intValue("totalCount"), 2);
    EXPECT_TRUE(a7.boolValue("sub"));
    EXPECT_EQ(a7.intValue("subCount"), 1);
}

TEST_F(ShareMemCacheTest, UnsubscribingRemovesAnArtistFromTheListAndChangesTheCallersArtistInAnyCase) {
    Value list = Value::dict({{"artist", Value::array({artist(1, true, 3), artist(2, true, 8)})}, {"totalCount", 2}});
    cache.setArtistManageModuleCacheData(list);
    Value detail2 = Value::dict({{"artist", artist(2, true, 8)}});
    cache.setDetailArtistCache(detail2, 2);
    Value detail9 = Value::dict({{"artist", artist(9, true, 4)}});
    cache.setDetailArtistCache(detail9, 9);

    // Not among the pages loaded: the list stays, the artist and its detail change.
    Value stranger = artist(9, true, 4);
    cache.artistManageModuleCacheDataDelArtistInfo(stranger);
    EXPECT_FALSE(stranger.boolValue("sub"));
    EXPECT_EQ(stranger.intValue("subCount"), 3);
    EXPECT_EQ(list.intValue("totalCount"), 2);
    EXPECT_EQ(list.arrayValue("artist").size(), 2u);
    EXPECT_TRUE(detail9["artist"].sameObject(stranger));

    Value a2 = artist(2, true, 8);
    cache.artistManageModuleCacheDataDelArtistInfo(a2);
    EXPECT_EQ(list.arrayValue("artist").size(), 1u);
    EXPECT_EQ(list.intValue("totalCount"), 1);
    EXPECT_FALSE(a2.boolValue("sub"));
    EXPECT_EQ(a2.intValue("subCount"), 7);
    EXPECT_TRUE(detail2["artist"].sameObject(a2));  // the artist's detail shows the change

    cache.delArtistManageModuleCacheData();
    EXPECT_TRUE(cache.artistManageModuleCacheData().isNull());
    Value loose = artist(3, true, 1);
    cache.artistManageModuleCacheDataDelArtistInfo(loose);  // no list: the artist alone changes
    EXPECT_FALSE(loose.boolValue("sub"));
    EXPECT_EQ(loose.intValue("subCount"), 0);
}

// The subscribed artists' next page: the offset counts what the server sent,
// less the artists cancelled since; an artist subscribed since (listed last by
// the server) counts once a page brings it, and is never listed twice.
TEST_F(ShareMemCacheTest, TheSubscribedPagesCountWhatTheServerSentLessCancellations) {
    auto offset = [&] { return cache.pageCount(ShareMemCache::kArtistManageModule).offset(); };
    auto ids = [&] {
        std::vector<long long> out;
        for (const auto& a : cache.artistManageModuleCacheData().arrayValue("artist").items()) out.push_back(a.longLongValue("id"));
        return out;
    };
    EXPECT_EQ(offset(), 0);
    cache.setArtistManageModuleCacheData(
        Value::dict({{"artist", Value::array({artist(1, true, 1), artist(2, true, 1), artist(3, true, 1)})}, {"totalCount", 5}}));
    EXPECT_EQ(offset(), 3);
    Value added = artist(9, false, 0);
    cache.artistManageCacheDataInsertArtistInfo(added);
    EXPECT_EQ(offset(), 3) << "listed after the pages sent";
    cache.artistManageModuleCacheDataDelArtistInfo(artist(2, true, 1));
    EXPECT_EQ(offset(), 2) << "the server deleted it too";
    Value gone = artist(8, false, 0);
    cache.artistManageCacheDataInsertArtistInfo(gone);
    cache.artistManageModuleCacheDataDelArtistInfo(gone);
    EXPECT_EQ(offset(), 2) << "added and cancelled: the pages sent never held it";
    // The next page (from 2) brings 4, 5 and the artist added: it is not listed twice.
    cache.addArtistManageModuleCacheData(
        Value::dict({{"artist", Value::array({artist(4, true, 1), artist(5, true, 1), artist(9, true, 1)})}}));
    EXPECT_EQ(ids(), (std::vector<long long>{1, 3, 9, 4, 5}));
    EXPECT_EQ(offset(), 5);
    cache.artistManageModuleCacheDataDelArtistInfo(added);
    EXPECT_EQ(offset(), 4) << "sent by now: its cancellation counts";
    cache.clearCacheData();
    EXPECT_EQ(offset(), 0);
}

TEST_F(ShareMemCacheTest, FavouritePatchesFollowTheServersPaging) {
    cache.favMvMoudleCacheDataInsertVieoInfo(mv(1));  // nothing cached: nothing
    EXPECT_TRUE(cache.favMvModuleCacheData().isNull());

    Value favs = page("videos", {1, 2, 1}, 30);
    cache.setFavMvModuleCacheData(favs);
    // Favoured again, by the dictionary of a detail page and with its id as text:
    // the server keeps it where it was, so rows and total stay.
    for (const Value& again : {mv(2), Value::dict({{"id", "2"}, {"title", "detail"}})}) {
        cache.favMvMoudleCacheDataInsertVieoInfo(again);
        EXPECT_EQ(favs.arrayValue("videos").size(), 3u);
        EXPECT_EQ(favs.arrayValue("videos")[1].stringValue("title"), "MV 2");
        EXPECT_EQ(favs.intValue("totalCount"), 30);
    }
    cache.favMvMoudleCacheDataInsertVieoInfo(mv(3));  // a new favourite leads
    EXPECT_EQ(favs.arrayValue("videos")[0].longLongValue("id"), 3);
    EXPECT_EQ(favs.intValue("totalCount"), 31);

    cache.favMvMoudleCacheDataDelVieoInfo(mv(1));  // every equal entry goes
    EXPECT_EQ(favs.arrayValue("videos").size(), 2u);
    EXPECT_EQ(favs.intValue("totalCount"), 30);
    cache.favMvMoudleCacheDataDelVieoInfo(mv(77));  // not on a loaded page: the total still drops
    EXPECT_EQ(favs.intValue("totalCount"), 29);
    EXPECT_EQ(favs.arrayValue("videos").size(), 2u);

    Value lists = page("playLists", {4}, 1);
    cache.setFavMusicListModuleCacheData(lists);
    cache.favMusicListMoudleCacheDataInsertVieoListInfo(mv(5));
    cache.favMusicListMoudleCacheDataInsertVieoListInfo(mv(4));
    EXPECT_EQ(lists.arrayValue("playLists")[0].longLongValue("id"), 5);
    EXPECT_EQ(lists.arrayValue("playLists").size(), 2u);
    EXPECT_EQ(lists.intValue("totalCount"), 2);
    cache.favMusicListMoudleCacheDataDelVieoInfo(mv(4));
    EXPECT_EQ(lists.arrayValue("playLists").size(), 1u);
    EXPECT_EQ(lists.intValue("totalCount"), 1);

    cache.delFavMvModuleCacheData();
    cache.delFavMusicListModuleCacheData();
    EXPECT_TRUE(cache.favMvModuleCacheData().isNull());
    EXPECT_TRUE(cache.favMusicListModuleCacheData().isNull());
}

// A favourite put first may be one the server lists first or one it holds
// beyond the pages read: the next offset never passes a record not read. A
// further page's total is the server's.
TEST_F(ShareMemCacheTest, TheFavouritePagesNeverCountPastARecordNotRead) {
    auto offset = [&] { return cache.pageCount(ShareMemCache::kFavMvModule).offset(); };
    Value favs = page("videos", {1, 2, 3}, 9);
    cache.setFavMvModuleCacheData(favs);
    cache.favMvMoudleCacheDataInsertVieoInfo(mv(7));
    EXPECT_EQ(offset(), 3) << "it may lie beyond the pages read";
    // The next page from 3 repeats 3 (7 was new, listed first) and brings 4 and 5.
    cache.addFavMvMoudleCacheData(page("videos", {3, 4, 5}, 10));
    EXPECT_EQ(offset(), 6);
    EXPECT_EQ(favs.intValue("totalCount"), 10);
    cache.favMvMoudleCacheDataDelVieoInfo(mv(7));
    EXPECT_EQ(offset(), 5) << "it may have led the pages read: one repeat rather than one skipped";
    cache.favMvMoudleCacheDataDelVieoInfo(mv(2));
    EXPECT_EQ(offset(), 4);
    // One made again that the server keeps beyond the pages: a page brings it, it counts once.
    cache.favMvMoudleCacheDataInsertVieoInfo(mv(8));
    cache.addFavMvMoudleCacheData(page("videos", {6, 8}, 8));
    EXPECT_EQ(offset(), 6);
    EXPECT_EQ(favs.arrayValue("videos").size(), 6u) << "8 once";
    EXPECT_EQ(favs.intValue("totalCount"), 8) << "the server's, not the guess of the insert";
    cache.favMvMoudleCacheDataDelVieoInfo(mv(8));
    EXPECT_EQ(offset(), 5);
}

TEST_F(ShareMemCacheTest, ClearingKeepsOnlyTheCurrentAreas) {
    cache.setMvModuleCacheData(page("videos", {1}, 1), "HK");
    cache.setQListModuleCacheData(page("videos", {1}, 1), "HK&1");
    cache.setFirstModuleCacheData(Value::array({mv(1)}));
    cache.setDetailVideoCache(mv(1), 1);
    cache.setFavMvModuleCacheData(page("videos", {1}, 1));

    cache.clearCacheData();

    EXPECT_EQ(cache.currentMvArea(), "HK");
    EXPECT_EQ(cache.currentQListArea(), "HK&1");
    EXPECT_TRUE(cache.mvModuleCacheData("HK").isNull());
    EXPECT_TRUE(cache.qListModuleCacheData("HK&1").isNull());
    EXPECT_TRUE(cache.firstModuleCacheData().isNull());
    EXPECT_TRUE(cache.detailInfoVideoId(1).isNull());
    EXPECT_TRUE(cache.favMvModuleCacheData().isNull());
}

}  // namespace
