// The one-time upload flags and what the uploads send, read from the rows an
// earlier version kept in the local store.

#include <gtest/gtest.h>

#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "playback/SynchroFlags.h"
#include "playback/SynchroPayload.h"
#include "support/Harness.h"
#include "support/LegacyRows.h"

using base::Value;
namespace legacy = krmtest::legacy;

namespace {

// The flags are stored as a keyed archive of a dictionary held as data under one defaults key.
class SynchroPayloadTest : public krmtest::HarnessTest {
protected:
    static void storeFlags(const Value& flags) {
        auto& ud = base::UserDefaults::standard();
        ud.setObject(SynchroFlags::kDefaultsKey, Value::data(base::KeyedArchive::archive(flags)));
    }
    // Reads the archive directly, not through SynchroFlags, so the checks see what was actually
    // stored.
    static Value storedFlags() {
        return base::KeyedArchive::unarchive(base::UserDefaults::standard().dataForKey(SynchroFlags::kDefaultsKey));
    }
};

TEST_F(SynchroPayloadTest, FlagsAreClearedOneByOneAndOnlyWhereTheyCanBeRead) {
    auto& ud = base::UserDefaults::standard();
    EXPECT_FALSE(SynchroFlags::needsUpload(SynchroFlags::kFavMv)) << "absent: nothing to upload";
    SynchroFlags::clear(SynchroFlags::kFavMv);
    EXPECT_FALSE(ud.exists(SynchroFlags::kDefaultsKey)) << "absent: nothing written";

    // Bytes that are not an archive: needsUpload answers false, and clear leaves the bytes exactly
    // as they were.
    ud.setData(SynchroFlags::kDefaultsKey, "not an archive");
    EXPECT_FALSE(SynchroFlags::needsUpload(SynchroFlags::kFavMv));
    SynchroFlags::clear(SynchroFlags::kFavMv);
    EXPECT_EQ(ud.dataForKey(SynchroFlags::kDefaultsKey), "not an archive");

    storeFlags(Value::dict({{"FAVMV", true}, {"FAVPLAYLIST", true}}));
    EXPECT_TRUE(SynchroFlags::needsUpload(SynchroFlags::kFavMv));
    EXPECT_FALSE(SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist)) << "a missing key counts as NO";
    SynchroFlags::clear(SynchroFlags::kFavMv);
    EXPECT_FALSE(SynchroFlags::needsUpload(SynchroFlags::kFavMv));
    EXPECT_TRUE(SynchroFlags::needsUpload(SynchroFlags::kFavPlaylist)) << "the other flags stay";
    // Stored and synchronised: a fresh read of the defaults file sees it.
    ud.reload(true);
    EXPECT_TRUE(storedFlags().isDict());
    EXPECT_FALSE(storedFlags().boolValue("FAVMV"));
    EXPECT_TRUE(storedFlags().boolValue("FAVPLAYLIST"));
}

TEST_F(SynchroPayloadTest, FavouriteIdsGoOldestFirstAndRowsWithoutARecordAreLeftOut) {
    EXPECT_EQ(SynchroPayload::favouriteMvIds(), "");
    EXPECT_EQ(SynchroPayload::favouritePlaylistIds(), "");
    // Ordered by the second argument, smallest first: 11 (100), 0 (150), 7 (200), 30 (300). Id 0
    // is dropped, which gives "11,7,30". For playlists the same rule gives 300 (10), 0 (15), 12
    // (20), which becomes "300,12".
    legacy::favouriteMv(30, 300);
    legacy::favouriteMv(11, 100);
    legacy::favouriteMv(0, 150);  // its MV record is gone
    legacy::favouriteMv(7, 200);
    EXPECT_EQ(SynchroPayload::favouriteMvIds(), "11,7,30");
    legacy::favouritePlaylist(12, 20);
    legacy::favouritePlaylist(300, 10);
    legacy::favouritePlaylist(0, 15);
    EXPECT_EQ(SynchroPayload::favouritePlaylistIds(), "300,12");
}

TEST_F(SynchroPayloadTest, PlaylistDataIsJsonWithTitlesPaddedOrCut) {
    EXPECT_EQ(SynchroPayload::playlists().size(), 0u) << "no local 澜单: nothing to upload";
    const std::string sixty(60, 'a');
    std::string emojiAt49(48, 'b');
    emojiAt49 += "\xF0\x9F\x8E\xB5xyz";  // 🎵 takes units 49 and 50
    std::string emojiAcross(49, 'c');
    emojiAcross += "\xF0\x9F\x8E\xB5";  // 🎵 would take units 50 and 51
    struct Case {
        std::string stored, uploaded;
        std::vector<std::int64_t> mvs, vids;
    } cases[] = {
        {"x", "x*", {5}, {5}},
        {"", "*", {}, {}},
        {"ab", "ab", {1, 2}, {1, 2}},
        {"雨", "雨*", {}, {}},
        {sixty, std::string(50, 'a'), {}, {}},
        {emojiAt49, std::string(48, 'b') + "\xF0\x9F\x8E\xB5", {}, {}},
        {emojiAcross, std::string(49, 'c'), {}, {}},
        {"say \"hi\" \\ \n\t", "say \"hi\" \\ \n\t", {3, 0, 4}, {3, 4}},
    };
    double date = 1000;
    // Dates count down from 1000, so the first case is the newest in the store and the last item
    // in the upload.
    for (const auto& c : cases) legacy::ownPlaylist(c.stored, date--, c.mvs);  // newest first in the store

    // Round-tripped through JSON, so quotes, the backslash, newline and tab in a title must
    // survive escaping.
    const Value data = Value::parseJSON(SynchroPayload::playlists().toJSON());  // as the upload sends it
    ASSERT_TRUE(data.isArray());
    ASSERT_EQ(data.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[std::size(cases) - 1 - i];  // oldest first
        const Value item = data[i];
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(item.stringValue("title"), c.uploaded);
        EXPECT_TRUE(item["category"].isString() && item.stringValue("category").empty());
        EXPECT_TRUE(item["tags"].isString() && item.stringValue("tags").empty());
        ASSERT_TRUE(item["vids"].isArray());
        std::vector<std::int64_t> vids;
        for (const auto& v : item["vids"].items()) {
            EXPECT_TRUE(v.isInt()) << "numbers, not texts";
            vids.push_back(v.longLongValue());
        }
        // Both lists are sorted, so only which ids are sent is checked, not their order.
        std::sort(vids.begin(), vids.end());
        auto want = c.vids;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(vids, want);
    }
}

}  // namespace
