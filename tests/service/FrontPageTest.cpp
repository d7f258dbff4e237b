// The stand-in's home-page picks: what the fixture promises the client.

#include <gtest/gtest.h>

#include <set>

#include "net/Request.h"
#include "support/Harness.h"

using krmtest::Harness;
using krmtest::HarnessTest;

namespace {

// Posts to the content host and parses the reply. The "size" field is sent only when non-empty, so
// an empty argument tests the service's default. The wait and status checks are EXPECTs, so a
// failed request still returns a parsed value and the caller's ASSERTs on it report the failure.
base::Value frontPage(Harness& h, const std::string& size) {
    auto r = net::Request::create(Harness::url(krmtest::kContentHost, "suggestions/front_page.json"));
    if (!size.empty()) r->addPostValue("size", size);
    r->startAsynchronous();
    EXPECT_TRUE(h.waitFor(r));
    EXPECT_EQ(r->responseStatusCode(), 200);
    return base::Value::parseJSON(r->responseString());
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

TEST_F(HarnessTest, FrontPagePicksStandForFixtureItemsOfEveryType) {
    // Ten is asked for, but the fixture may return fewer. The bounds below allow 6 to 10 picks,
    // and the later calls compare against this count.
    const base::Value picks = frontPage(harness, "10");
    ASSERT_TRUE(picks.isArray());
    ASSERT_GE(picks.size(), 6u);
    ASSERT_LE(picks.size(), 10u);
    auto& catalogue = harness.service().catalogue();
    std::set<std::string> types;
    for (const auto& pick : picks.items()) {
        const std::string type = pick.stringValue("type");
        SCOPED_TRACE(type + " " + pick.stringValue("title"));
        types.insert(type);
        // Every pick must carry all six keys, whatever its type, because the client reads them
        // from each row.
        for (const char* key : {"id", "type", "title", "description", "posterPic", "url"}) EXPECT_TRUE(pick.has(key)) << key;
        EXPECT_TRUE(startsWith(pick.stringValue("posterPic"), "http://img.krm.test/img/"));
        // A VIDEO pick is checked against the catalogue record of its id: the MV must exist with
        // status 200, and the pick reuses its artist name as the description and its media address
        // as the url.
        if (type == "VIDEO") {
            const base::Value mv = catalogue.mv(pick.longLongValue("id"));
            ASSERT_TRUE(mv.isDict());
            EXPECT_EQ(mv.longLongValue("status"), 200);
            EXPECT_EQ(pick.stringValue("description"), mv.stringValue("artistName"));
            EXPECT_EQ(pick.stringValue("url"), mv.stringValue("url"));
            EXPECT_TRUE(startsWith(pick.stringValue("url"), "http://media.krm.test/"));
        } else if (type == "PLAYLIST") {
            bool known = false;
            // There is no lookup by id for 澜单 here, so the pick is matched by a linear scan of the
            // catalogue's list.
            for (const auto& playlist : catalogue.playlists().items())
                known = known || playlist.longLongValue("id") == pick.longLongValue("id");
            EXPECT_TRUE(known);
        } else {
            EXPECT_TRUE(startsWith(pick.stringValue("url"), "http://"));
        }
    }
    for (const char* type : {"VIDEO", "PLAYLIST", "AD", "ANNOUNCEMENT", "ACTIVITY"}) EXPECT_TRUE(types.count(type)) << type;
    // Five named types plus exactly one more makes six, so the set must hold a type outside the
    // five.
    EXPECT_EQ(types.size(), 6u) << "and one type the client does not know";

    // Fewer when asked for fewer, in the same order; never more than 10.
    const base::Value two = frontPage(harness, "2");
    ASSERT_EQ(two.size(), 2u);
    // Only the second pick is compared; a match there shows that a smaller size cuts the same list
    // rather than choosing anew.
    EXPECT_EQ(two[1].longLongValue("id"), picks[1].longLongValue("id"));
    // Both "50" and an absent size give the same count as "10", so the list is capped and the
    // default is not smaller.
    EXPECT_EQ(frontPage(harness, "50").size(), picks.size());
    EXPECT_EQ(frontPage(harness, "").size(), picks.size());
}
