// The user's library on the stand-in: favourite lists paged, batch uploads
// and deletes, own 澜单 listed, created and given MVs, all per user and all
// or nothing.

#include <gtest/gtest.h>

#include <algorithm>

#include "ServiceCall.h"
#include "net/FormEncoding.h"
#include "service/UserStore.h"
#include "support/Harness.h"

using krmtest::HarnessTest;
using krmtest::json;
using krmtest::post;
using Kind = service::UserStore::FavKind;

namespace {

// Two fixture users: one with an empty library and one with a full one. The uids in the comments
// are the ones the tests read from the store.
class LibraryRoutesTest : public HarnessTest {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp ends the test before its body runs, so every test can rely on
        // both tokens.
        tester = harness.service().accounts().login("18600000000", "subs1234");      // 1004: an empty library
        collector = harness.service().accounts().login("18600000045", "favs1234");  // 1009: a full one
        ASSERT_FALSE(tester.empty());
        ASSERT_FALSE(collector.empty());
    }
    // form is taken by value, so the token is added to a copy and the caller's list stays
    // unchanged. An empty token leaves the field out, which tests the 20300 refusal.
    base::Value ask(const std::string& path, const std::string& token,
                    std::vector<std::pair<std::string, std::string>> form = {}) {
        if (!token.empty()) form.emplace_back("access_token", token);
        return json(post(harness, {path, form, true}));
    }
    // Keeps the row order, because the tests compare these lists with newest-first store order.
    static std::vector<long long> ids(const base::Value& rows) {
        std::vector<long long> out;
        for (const auto& row : rows.items()) out.push_back(row.longLongValue("id"));
        return out;
    }
    service::UserStore& store() { return harness.service().userStore(); }
    std::string tester, collector;
};

TEST_F(LibraryRoutesTest, FavouriteListsPageByOffsetAndSize) {
    struct Case {
        const char* path;
        const char* key;
        long long total;
    } cases[] = {{"video/favorites.json", "videos", 45}, {"playlist/favorites.json", "playLists", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ask(c.path, "").longLongValue("error_code"), 20300) << "a token is required";
        std::vector<long long> all;
        // Three pages of 20 cover up to 60 rows. For 45 MVs the pages hold 20, 20 and 5; for 4 澜单
        // they hold 4, 0 and 0. So the joined list holds each favourite exactly once.
        for (const char* offset : {"0", "20", "40"}) {
            const base::Value page = ask(c.path, collector, {{"offset", offset}, {"size", "20"}});
            EXPECT_EQ(page.longLongValue("totalCount"), c.total);
            const auto got = ids(page.arrayValue(c.key));
            all.insert(all.end(), got.begin(), got.end());
        }
        // Maps the reply key back to the store kind, so that both cases can be checked against the
        // same store call.
        const Kind kind = std::string(c.key) == "videos" ? Kind::Mv : Kind::Playlist;
        // Comparing with the store checks paging and order together: a page that overlaps, skips
        // or reorders rows breaks equality.
        EXPECT_EQ(all, store().favourites(1009, kind)) << "every favourite once, newest first";
        EXPECT_EQ(ask(c.path, tester).longLongValue("totalCount"), 0);
    }
    // Rows carry what the lists show.
    const base::Value mv = ask("video/favorites.json", collector).arrayValue("videos")[0];
    EXPECT_FALSE(mv.stringValue("title").empty());
    EXPECT_FALSE(mv.stringValue("thumbnailPic").empty());
    const base::Value list = ask("playlist/favorites.json", collector).arrayValue("playLists")[0];
    EXPECT_FALSE(list.stringValue("title").empty());
    EXPECT_GT(list.longLongValue("videoCount"), 0);
}

TEST_F(LibraryRoutesTest, BatchUploadsAddInTheGivenOrderSkipUnknownIdsAndRefuseMalformedOnesWhole) {
    struct Case {
        const char* path;
        Kind kind;
        const char* sent;  // 77 is no MV nor 澜单 of the catalogue
        const char* taken;
        std::vector<long long> newestFirst;
    } cases[] = {
        {"video/favorites/create_batch.json", Kind::Mv, "100011,77,100007,100030", "100011,100007,100030",
         {100030, 100007, 100011}},
        {"playlist/favorites/create_batch.json", Kind::Playlist, "9030,77,9012", "9030,9012", {9012, 9030}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each malformed list is refused as a whole: an empty list, an empty element, a
        // non-number, a trailing comma, or a zero. In "77,0", the 77 alone would only be skipped,
        // but the 0 refuses the batch.
        for (const char* bad : {"", "1,,2", "a", "5,", "77,0"})
            EXPECT_EQ(ask(c.path, tester, {{"ids", bad}}).longLongValue("error_code"), 20001) << bad;
        // Runs after all five refusals, so none of them left a partial batch in the store.
        EXPECT_TRUE(store().favourites(1004, c.kind).empty()) << "a refused batch adds nothing";
        const base::Value reply = ask(c.path, tester, {{"ids", c.sent}});
        ASSERT_FALSE(reply.has("error")) << reply.toJSON();
        // The reply echoes the ids it took, comma-joined in the order sent, with the unknown 77
        // taken out.
        EXPECT_EQ(reply.stringValue("ids"), c.taken);
        ASSERT_EQ(reply.arrayValue("skipped").size(), 1u);
        EXPECT_EQ(reply.arrayValue("skipped")[0].longLongValue(), 77);
        // Ids are added in the order sent and each becomes the newest. So 100011, 100007, 100030
        // are stored as {100030, 100007, 100011}.
        EXPECT_EQ(store().favourites(1004, c.kind), c.newestFirst);
        // Nothing the catalogue knows: taken as an empty batch.
        const base::Value none = ask(c.path, collector, {{"ids", "77,78"}});
        EXPECT_FALSE(none.has("error")) << none.toJSON();
        EXPECT_EQ(none.arrayValue("skipped").size(), 2u);
    }
}

TEST_F(LibraryRoutesTest, DeletesTakeOutOnlyAFavourite) {
    struct Case {
        const char* path;
        Kind kind;
        long long held;
    } cases[] = {{"video/favorites/delete.json", Kind::Mv, 100005},
                 {"playlist/favorites/delete.json", Kind::Playlist, 9004}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The size is taken before the calls, so exactly one removal can be checked at the end.
        const size_t before = store().favourites(1009, c.kind).size();
        // The tester holds neither favourite, so the delete is refused even though the id exists.
        EXPECT_TRUE(ask(c.path, tester, {{"id", std::to_string(c.held)}}).has("error")) << "not the tester's";
        EXPECT_EQ(ask(c.path, collector, {}).longLongValue("error_code"), 20001);
        // The first delete succeeds. The same delete again is refused because the favourite is
        // gone, which also shows that the first call really removed it.
        EXPECT_FALSE(ask(c.path, collector, {{"id", std::to_string(c.held)}}).has("error"));
        EXPECT_TRUE(ask(c.path, collector, {{"id", std::to_string(c.held)}}).has("error")) << "gone already";
        const auto after = store().favourites(1009, c.kind);
        EXPECT_EQ(after.size(), before - 1);
        EXPECT_EQ(std::find(after.begin(), after.end(), c.held), after.end());
    }
}

TEST_F(LibraryRoutesTest, OwnPlaylistsAreListedNewestFirstAndSizeZeroAnswersAll) {
    // A size of 0 means no limit, so all three of the collector's 澜单 come back.
    const base::Value all = ask("playlist/me.json", collector, {{"offset", "0"}, {"size", "0"}});
    EXPECT_EQ(all.longLongValue("totalCount"), 3);
    EXPECT_EQ(ids(all.arrayValue("playLists")), (std::vector<long long>{20003, 20002, 20001}));
    // Newest first puts the oldest, 20001, last, at index 2.
    const base::Value first = all.arrayValue("playLists")[2];
    EXPECT_EQ(first.stringValue("title"), "通勤路上");
    EXPECT_EQ(first.longLongValue("videoCount"), 5);
    // The quotes and backslash must survive the reply's JSON escaping unchanged.
    EXPECT_EQ(all.arrayValue("playLists")[1].stringValue("title"), "周末 \"派对\" \\ 合集");
    EXPECT_EQ(all.arrayValue("playLists")[0].longLongValue("videoCount"), 0);
    // Without an offset, size 2 gives the two newest.
    EXPECT_EQ(ask("playlist/me.json", collector, {{"size", "2"}}).arrayValue("playLists").size(), 2u);
    EXPECT_EQ(ask("playlist/me.json", tester).arrayValue("playLists").size(), 0u);
    EXPECT_EQ(ask("playlist/me.json", "").longLongValue("error_code"), 20300);
}

TEST_F(LibraryRoutesTest, CreateBatchReadsPlaylistDataAsJson) {
    struct Bad {
        const char* data;
    } bad[] = {{""}, {"not json"}, {"{}"}, {"[]"}, {R"([{"title":"ok","vids":[100001,-1]}])"},
               {R"([{"title":"ok","vids":[100001,77]},{"title":"","vids":[]}])"},
               {R"([{"title":"","vids":[]}])"}, {R"([{"title":"ok","vids":"100001"}])"}, {R"([1])"}};
    for (const auto& b : bad) {
        EXPECT_EQ(ask("playlist/create_batch.json", tester, {{"playlistData", b.data}}).longLongValue("error_code"),
                  20001)
            << b.data;
    }
    // The partly valid batch above left nothing behind, so creation is all or nothing.
    EXPECT_TRUE(store().ownPlaylists(1004).empty()) << "a refused batch creates nothing";

    // An MV the catalogue no longer knows (77) is left out of its 澜单 and named.
    const std::string data =
        R"([{"title":"早","category":"","tags":"","vids":[100002,77,100001]},)"
        R"({"title":"a \"q\" \\ b","category":"","tags":"","vids":[]}])";
    const base::Value reply = ask("playlist/create_batch.json", tester, {{"playlistData", data}});
    ASSERT_EQ(reply.arrayValue("playLists").size(), 2u) << reply.toJSON();
    ASSERT_EQ(reply.arrayValue("skipped").size(), 1u) << reply.toJSON();
    EXPECT_EQ(reply.arrayValue("skipped")[0].longLongValue(), 77);
    // ownPlaylists lists newest first, so the batch's last entry is at own[0].
    const auto own = store().ownPlaylists(1004);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].title, "a \"q\" \\ b");
    EXPECT_TRUE(own[0].videoIds.empty());
    EXPECT_EQ(own[1].title, "早");
    // The unknown 77 is dropped, and the other MVs keep their order from the request.
    EXPECT_EQ(own[1].videoIds, (std::vector<long long>{100002, 100001}));
    for (const auto& list : own) EXPECT_GT(list.id, 20003) << "clear of the fixtures' and the catalogue's ids";
    // The collector's three fixture 澜单 are untouched by the tester's batch.
    EXPECT_EQ(store().ownPlaylists(1009).size(), 3u);
}

TEST_F(LibraryRoutesTest, CreateUndoesTheNamesOwnEscapingAndAddRefusesRepeatsAndStrangers) {
    const std::string name = "我的 歌单+\"1\"";
    // The title is percent-encoded before it goes into the form, and the service must undo that.
    // The space, '+' and quotes in the name must come back exactly as written.
    const base::Value created =
        ask("playlist/create.json", tester, {{"title", net::percentEncode(name)}, {"vids", "100003"}});
    ASSERT_FALSE(created.has("error")) << created.toJSON();
    EXPECT_EQ(created.stringValue("title"), name);
    const long long id = created.longLongValue("id");
    EXPECT_EQ(store().ownPlaylist(id)->videoIds, (std::vector<long long>{100003}));
    // "%20%20" decodes to two spaces. A title that is blank after decoding is refused.
    EXPECT_EQ(ask("playlist/create.json", tester, {{"title", "%20%20"}}).longLongValue("error_code"), 20001);

    struct Case {
        std::string token, id, vid;
        long long code;  // 0: added
    } cases[] = {
        {tester, std::to_string(id), "100004", 0},
        {tester, std::to_string(id), "100004", 20206},
        {tester, std::to_string(id), "100003", 20206},
        {tester, "20001", "100004", 20202},  // another user's
        {tester, "424242", "100004", 20202},
        {tester, std::to_string(id), "77", 20404},
        {collector, std::to_string(id), "100005", 20202},
    };
    for (const auto& c : cases) {
        const base::Value reply = ask("playlist/add_video.json", c.token, {{"id", c.id}, {"vid", c.vid}});
        EXPECT_EQ(reply.longLongValue("error_code"), c.code) << c.id << " " << c.vid;
        if (c.code == 20206) { EXPECT_FALSE(reply.stringValue("display_message").empty()); }
    }
    // Only the first add changed the list, and it put 100004 ahead of 100003.
    EXPECT_EQ(store().ownPlaylist(id)->videoIds, (std::vector<long long>{100004, 100003})) << "an MV added goes first";
    // The refused add on the fixture 澜单 20001 left its five MVs alone.
    EXPECT_EQ(store().ownPlaylist(20001)->videoIds.size(), 5u);
    // The 澜单 opens like any other.
    const base::Value shown = json(post(harness, {"playlist/show.json", {{"id", std::to_string(id)}}, false,
                                                  krmtest::kContentHost}));
    EXPECT_EQ(shown.stringValue("title"), name);
    EXPECT_EQ(ids(shown.arrayValue("videos")), (std::vector<long long>{100004, 100003}));
}

}  // namespace
