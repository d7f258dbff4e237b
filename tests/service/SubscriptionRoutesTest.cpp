// The subscribed artists and the feed of their MVs, per user, with the unread
// count that reading the feed clears.

#include <gtest/gtest.h>

#include <set>

#include "ServiceCall.h"
#include "support/Harness.h"

using krmtest::HarnessTest;
using krmtest::json;
using krmtest::post;

namespace {

// Test fixture whose helpers post forms through the harness and parse the JSON reply. Every
// fixture user logs in with the one shared password.
class SubscriptionRoutesTest : public HarnessTest {
protected:
    // Builds the form from only what is given: an empty token sends no access_token, and a
    // negative offset (the default -1) sends no offset, so the route's own defaults apply. For
    // example, ask(p, "", 20) posts just offset=20.
    base::Value ask(const std::string& path, const std::string& token, long long offset = -1) {
        std::vector<std::pair<std::string, std::string>> form;
        if (!token.empty()) form.emplace_back("access_token", token);
        if (offset >= 0) form.emplace_back("offset", std::to_string(offset));
        return json(post(harness, {path, form, true}));
    }
    std::string login(const char* user) { return harness.service().accounts().login(user, "subs1234"); }
    // Reads the per-source unread counts and returns the one whose source is "sub_artist". A
    // result of -1 means no such entry was in the reply, which keeps it apart from a real zero.
    long long unread(const std::string& token) {
        const base::Value counts = ask("account/message_notify.json", token);
        for (const auto& c : counts.items())
            if (c.stringValue("source") == "sub_artist") return c.longLongValue("count");
        return -1;
    }
};

// The cases are a user with no subscriptions, one with exactly a page's worth, and one with 21,
// whose first page holds 20 while totalCount still reports 21.
TEST_F(SubscriptionRoutesTest, TheSubscribedArtistsComeTwentyAPageAllSubscribed) {
    struct Case {
        const char* user;
        size_t firstPage;
        long long total;
    } cases[] = {{"nobody@krm.test", 0, 0}, {"twenty@krm.test", 20, 20}, {"fan21@krm.test", 20, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        const std::string token = login(c.user);
        auto page = ask("artist/subscribe/me.json", token);
        EXPECT_EQ(page.arrayValue("artist").size(), c.firstPage);
        EXPECT_EQ(page.longLongValue("totalCount"), c.total);
        for (const auto& a : page.arrayValue("artist").items()) {
            // Requires sub to be a real JSON boolean that is true, not a number or string that
            // merely reads as true.
            EXPECT_TRUE(a["sub"].isBool() && a.boolValue("sub"));
            for (const char* key : {"id", "name", "smallAvatar", "videoCount", "subCount"}) EXPECT_TRUE(a.has(key)) << key;
        }
    }
    const std::string fan = login("fan21@krm.test");
    // Offset 20 on the 21-subscription user leaves exactly one entry, artist 521.
    auto second = ask("artist/subscribe/me.json", fan, 20);
    ASSERT_EQ(second.arrayValue("artist").size(), 1u);
    EXPECT_EQ(second.arrayValue("artist")[0].longLongValue("id"), 521);

    // A cancellation is read back at once.
    ask("artist/subscribe/delete.json", fan);  // no artist: refused, nothing changes
    // Cancelling artist 501 drops the total from 21 to 20 on the very next read.
    std::vector<std::pair<std::string, std::string>> form = {{"access_token", fan}, {"artistId", "501"}};
    EXPECT_FALSE(json(post(harness, {"artist/subscribe/delete.json", form, true})).has("error"));
    EXPECT_EQ(ask("artist/subscribe/me.json", fan).longLongValue("totalCount"), 20);
    // With an empty token no access_token is posted, so the route answers with error_code 20300
    // instead of a page.
    EXPECT_EQ(ask("artist/subscribe/me.json", "").intValue("error_code"), 20300) << "a login is needed";
}

TEST_F(SubscriptionRoutesTest, TheFeedIsTheSubscribedArtistsMvsNewestFirstAndReadingItClearsTheUnreadCount) {
    const std::string fan = login("fan21@krm.test");
    // The fixture gives this user 5 unread. The first feed read must report 5 and only then clear
    // it, so a second read and the notify count both show 0.
    EXPECT_EQ(unread(fan), 5);
    auto first = ask("box/subscribe/me.json", fan);
    EXPECT_EQ(first.longLongValue("unreadCount"), 5) << "answered before it is cleared";
    EXPECT_EQ(unread(fan), 0);
    EXPECT_EQ(ask("box/subscribe/me.json", fan).longLongValue("unreadCount"), 0);

    // Pages through the whole feed 20 at a time. It checks that each artist id stays at or below
    // 521, that regdate never rises when compared as a string, and that no id repeats.
    const long long total = first.longLongValue("totalCount");
    ASSERT_GT(total, 40);
    std::set<long long> ids;
    // This starting bound sorts above the regdates, so the first MV's comparison passes.
    std::string previous = "9999";
    for (long long offset = 0; offset < total; offset += 20) {
        auto page = ask("box/subscribe/me.json", fan, offset);
        for (const auto& mv : page.arrayValue("data").items()) {
            EXPECT_LE(mv.longLongValue("artistId"), 521);
            EXPECT_LE(mv.stringValue("regdate"), previous);
            previous = mv.stringValue("regdate");
            ids.insert(mv.longLongValue("id"));
        }
    }
    // The set size equals the total only if no page repeats an MV and none is skipped.
    EXPECT_EQ(static_cast<long long>(ids.size()), total);

    // A later page leaves the count alone; a new login starts from the fixtures again only after a reset.
    harness.service().userStore().setUnreadCount(1006, "sub_artist", 2);
    ask("box/subscribe/me.json", fan, 20);
    EXPECT_EQ(unread(fan), 2);
    // reset restores the fixture counts, so the fan's unread is back to 5 with no new login.
    harness.service().userStore().reset();
    EXPECT_EQ(unread(fan), 5);
}

// This user's feed has its 20th MV appear again first on page two, while totalCount is still 46.
TEST_F(SubscriptionRoutesTest, OneFixtureFeedRepeatsAnMvAcrossItsFirstTwoPages) {
    const std::string token = login("repeat@krm.test");
    auto first = ask("box/subscribe/me.json", token);
    auto second = ask("box/subscribe/me.json", token, 20);
    ASSERT_EQ(first.arrayValue("data").size(), 20u);
    EXPECT_EQ(second.arrayValue("data")[0].longLongValue("id"), first.arrayValue("data")[19].longLongValue("id"));
    EXPECT_EQ(first.longLongValue("totalCount"), 46);

    // A user with no subscriptions gets an empty data array and a total of 0, not an error.
    auto none = ask("box/subscribe/me.json", login("nobody@krm.test"));
    EXPECT_TRUE(none.arrayValue("data").empty());
    EXPECT_EQ(none.longLongValue("totalCount"), 0);
}

}  // namespace

namespace {

using Form = std::vector<std::pair<std::string, std::string>>;

// ask posts a ready-made form with the harness; ids collects a reply's artist ids in reply order,
// so tests can compare order as well as membership.
class FinderRoutesTest : public HarnessTest {
protected:
    base::Value ask(const std::string& path, Form form) { return json(post(harness, {path, std::move(form), true})); }
    static std::vector<long long> ids(const base::Value& reply) {
        std::vector<long long> out;
        for (const auto& a : reply.arrayValue("artist").items()) out.push_back(a.longLongValue("id"));
        return out;
    }
};

// With 14 suggestions and size 6, offset 0 gives 501 to 506 and offset 12 gives the last 2.
// setSuggestionCount(4) overrides the fixture, so both the page and the total become 4.
TEST_F(FinderRoutesTest, SuggestionsComeInPagesOfTheAskedSizeFromTheFixtureOrASetCount) {
    auto first = ask("suggestions/sug_artist.json", {{"offset", "0"}, {"size", "6"}});
    EXPECT_EQ(ids(first), (std::vector<long long>{501, 502, 503, 504, 505, 506}));
    EXPECT_EQ(first.longLongValue("totalCount"), 14);
    for (const char* key : {"id", "name", "smallAvatar", "sub"}) EXPECT_TRUE(first.arrayValue("artist")[0].has(key)) << key;
    EXPECT_EQ(ids(ask("suggestions/sug_artist.json", {{"offset", "12"}, {"size", "6"}})).size(), 2u);
    harness.service().setSuggestionCount(4);
    auto four = ask("suggestions/sug_artist.json", {{"offset", "0"}, {"size", "6"}});
    EXPECT_EQ(ids(four).size(), 4u);
    EXPECT_EQ(four.longLongValue("totalCount"), 4);
}

// Each bad list must be refused whole and leave user 1004 with no subscription: a non-number, the
// unknown id 999, an empty item, an empty list and a trailing comma. A good list is stored in the
// given order, and a request without a token is refused.
TEST_F(FinderRoutesTest, ABatchSubscribesEveryArtistOfTheListOrNoneWhenOneIdIsBad) {
    const std::string token = harness.service().accounts().login("nobody@krm.test", "subs1234");
    auto& store = harness.service().userStore();
    for (const char* bad : {"501,x", "501,999", "501,,502", "", "501,"}) {
        SCOPED_TRACE(bad);
        auto reply = ask("artist/subscribe/create_batch.json", {{"access_token", token}, {"artistIds", bad}});
        EXPECT_TRUE(reply.has("error"));
        EXPECT_TRUE(store.subscriptions(1004).empty());
    }
    auto reply = ask("artist/subscribe/create_batch.json", {{"access_token", token}, {"artistIds", "503,507,509"}});
    EXPECT_FALSE(reply.has("error"));
    EXPECT_EQ(store.subscriptions(1004), (std::vector<long long>{503, 507, 509}));
    EXPECT_TRUE(ask("artist/subscribe/create_batch.json", {{"artistIds", "510"}}).has("error")) << "needs a login";
}

// The filters combine. Male with JP gives 510, 520, 530 and 540, and adding initial W narrows that
// to 510 and 530. An empty value sets no filter on that field.
TEST_F(FinderRoutesTest, TheArtistSearchFiltersByKindInitialAndArea) {
    struct Case {
        Form filters;
        std::vector<long long> found;
    } cases[] = {
        {{{"singerType", "Male"}, {"area", "JP"}}, {510, 520, 530, 540}},
        {{{"singerType", "Male"}, {"initial", "W"}, {"area", "JP"}}, {510, 530}},
        {{{"singerType", "Band"}, {"area", "KR"}}, {504}},
        {{{"area", "Other"}}, {541}},
        {{{"singerType", "Other"}, {"initial", ""}}, {541}},
        {{{"initial", "Other"}}, {}},
        {{{"singerType", "Band"}, {"area", "Other"}}, {}},
    };
    for (const auto& c : cases) {
        auto reply = ask("search/artist.json", c.filters);
        EXPECT_EQ(ids(reply), c.found);
        EXPECT_EQ(reply.longLongValue("totalCount"), static_cast<long long>(c.found.size()));
    }
    // With every filter empty all 43 artists match, but one page holds only 20.
    auto all = ask("search/artist.json", {{"singerType", ""}, {"initial", ""}, {"area", ""}});
    EXPECT_EQ(all.longLongValue("totalCount"), 43);
    EXPECT_EQ(ids(all).size(), 20u);
}

}  // namespace
