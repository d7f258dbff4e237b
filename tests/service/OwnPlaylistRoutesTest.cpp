// Saving and deleting a user's own 澜单 on the stand-in: only the owner's,
// all or nothing.

#include <gtest/gtest.h>

#include "ServiceCall.h"
#include "net/FormEncoding.h"
#include "service/UserStore.h"
#include "support/Harness.h"

using krmtest::HarnessTest;
using krmtest::json;
using krmtest::post;

namespace {

// ask adds the token unless it is empty. title and mvs return "(gone)" or an empty list for a
// missing 澜单, so checks stay plain comparisons even after a delete.
class OwnPlaylistRoutesTest : public HarnessTest {
protected:
    base::Value ask(const std::string& path, const std::string& token,
                    std::vector<std::pair<std::string, std::string>> form) {
        if (!token.empty()) form.emplace_back("access_token", token);
        return json(post(harness, {path, form, true}));
    }
    service::UserStore& store() { return harness.service().userStore(); }
    std::string title(long long id) {
        auto own = store().ownPlaylist(id);
        return own ? own->title : "(gone)";
    }
    std::vector<long long> mvs(long long id) {
        auto own = store().ownPlaylist(id);
        return own ? own->videoIds : std::vector<long long>{};
    }
};

TEST_F(OwnPlaylistRoutesTest, AnUpdateRenamesAndOrdersOrChangesNothing) {
    // The token is issued straight for uid 1004 without a login, because these tests need only a
    // user id.
    const std::string token = harness.service().accounts().issueToken(1004);
    // The 澜单 are made in the store directly, so the test controls their owners and their MVs.
    const long long mine = store().createPlaylist(1004, "旧", "", "", {100001, 100002, 100003});
    const long long theirs = store().createPlaylist(1002, "别人的", "", "", {100001});
    const std::string id = std::to_string(mine);
    // displayOrder, not array position, sets the saved order: 100001 (order 0) comes before 100003
    // (order 1).
    const std::string good = R"([{"vid":100003,"description":"","displayOrder":1},{"vid":100001,"description":"","displayOrder":0}])";
    struct Case {
        const char* what;
        std::string id, title, videoData;
        long long errorCode;  // 0: saved
    };
    // All cases act on the same 澜单 in order. The refusals come first, while the title is still
    // "旧". "saved" renames it, and "emptied" then leaves title "x" with no MVs.
    const Case cases[] = {
        {"bad JSON", id, "x%20y", "[{\"vid\":1", 20001},
        {"not an array", id, "x%20y", "{}", 20001},
        {"an unknown MV", id, "x%20y", R"([{"vid":5,"description":"","displayOrder":0}])", 20001},
        {"an MV twice", id, "x%20y", R"([{"vid":100001,"displayOrder":0},{"vid":100001,"displayOrder":1}])", 20001},
        {"no title", id, "", good, 20001},
        {"unknown", "88888", "x%20y", good, 20202},
        {"another user's", std::to_string(theirs), "x%20y", good, 20203},
        {"saved", id, net::percentEncode("新 名&%"), good, 0},
        {"emptied", id, "x", "[]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = title(mine);
        const base::Value reply = ask("playlist/update.json", token,
                                      {{"id", c.id}, {"title", c.title}, {"videoData", c.videoData}});
        EXPECT_EQ(reply.longLongValue("error_code"), c.errorCode) << reply.toJSON();
        // A refused update must leave the title as it was before that call.
        if (c.errorCode) {
            EXPECT_EQ(title(mine), before);
        }
    }
    EXPECT_EQ(title(theirs), "别人的");
    EXPECT_EQ(mvs(theirs), std::vector<long long>{100001});
    EXPECT_EQ(title(mine), "x");
    EXPECT_TRUE(mvs(mine).empty());
    // The order of "displayOrder", the name with its escapes undone.
    ask("playlist/update.json", token, {{"id", id}, {"title", net::percentEncode("新 名&%")}, {"videoData", good}});
    EXPECT_EQ(title(mine), "新 名&%");
    EXPECT_EQ(mvs(mine), (std::vector<long long>{100001, 100003}));
    EXPECT_EQ(ask("playlist/update.json", "", {{"id", id}, {"title", "x"}, {"videoData", "[]"}}).longLongValue("error_code"),
              20300)
        << "a token is required";
}

TEST_F(OwnPlaylistRoutesTest, OnlyTheOwnerDeletes) {
    const std::string token = harness.service().accounts().issueToken(1004);
    const long long mine = store().createPlaylist(1004, "我的", "", "", {});
    const long long theirs = store().createPlaylist(1002, "别人的", "", "", {});
    // The refusals run before the real delete: another user's id, an unknown id, and no token.
    // Then the owner's delete succeeds, and a second delete of the same id answers 20202 because
    // the 澜单 is gone.
    EXPECT_EQ(ask("playlist/delete.json", token, {{"id", std::to_string(theirs)}}).longLongValue("error_code"), 20203);
    EXPECT_EQ(ask("playlist/delete.json", token, {{"id", "88888"}}).longLongValue("error_code"), 20202);
    EXPECT_EQ(ask("playlist/delete.json", "", {{"id", std::to_string(mine)}}).longLongValue("error_code"), 20300);
    EXPECT_TRUE(store().ownPlaylist(theirs));
    EXPECT_FALSE(ask("playlist/delete.json", token, {{"id", std::to_string(mine)}}).has("error"));
    EXPECT_FALSE(store().ownPlaylist(mine));
    EXPECT_EQ(ask("playlist/delete.json", token, {{"id", std::to_string(mine)}}).longLongValue("error_code"), 20202);
}

}  // namespace
