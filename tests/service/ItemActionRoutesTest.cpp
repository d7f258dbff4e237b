// Favouriting MVs and 澜单 per user, and the download consent with its refusals.

#include <gtest/gtest.h>

#include "ServiceCall.h"
#include "service/UserStore.h"
#include "support/Harness.h"

using krmtest::HarnessTest;
using krmtest::json;
using krmtest::post;
using Kind = service::UserStore::FavKind;

namespace {

// ask leaves out an empty token or id, which lets the cases below test a missing field. It always
// sends basic auth, because these routes need it.
class ItemActionRoutesTest : public HarnessTest {
protected:
    base::Value ask(const std::string& path, const std::string& token, const std::string& id) {
        std::vector<std::pair<std::string, std::string>> form;
        if (!token.empty()) form.emplace_back("access_token", token);
        if (!id.empty()) form.emplace_back("id", id);
        return json(post(harness, {path, form, true}));
    }
    // Reads the store directly, not over HTTP, so the test checks what was recorded rather than
    // what a route reports.
    std::vector<long long> favourites(long long uid, Kind kind) {
        return harness.service().userStore().favourites(uid, kind);
    }
};

TEST_F(ItemActionRoutesTest, FavouritesAreKeptPerUserNewestFirstAndOnce) {
    // This phone logs in as user 1001; the checks below read that uid's lists.
    const std::string tester = harness.service().accounts().login("13012345678", "secret123");
    ASSERT_FALSE(tester.empty());
    struct Case {
        const char* path;
        Kind kind;
        const char* first;
        const char* second;
        long long unknownCode;
    } cases[] = {
        {"video/favorites/create.json", Kind::Mv, "100001", "100002", 20404},
        {"playlist/favorites/create.json", Kind::Playlist, "9001", "9002", 20202},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The refusals run in this order: no token, then no id, then an id the catalogue lacks,
        // and each route gives its own code for the unknown id.
        EXPECT_EQ(ask(c.path, "", c.first).longLongValue("error_code"), 20300) << "a token is required";
        EXPECT_EQ(ask(c.path, tester, "").longLongValue("error_code"), 20001);
        EXPECT_EQ(ask(c.path, tester, "77").longLongValue("error_code"), c.unknownCode);
        EXPECT_TRUE(favourites(1001, c.kind).empty()) << "refusals store nothing";

        // The first id is sent twice. The repeat is accepted without error but neither adds nor
        // moves it, so sending 100001, 100002, 100001 leaves {100002, 100001}.
        for (const char* id : {c.first, c.second, c.first}) EXPECT_FALSE(ask(c.path, tester, id).has("error")) << id;
        EXPECT_EQ(favourites(1001, c.kind),
                  (std::vector<long long>{std::stoll(c.second), std::stoll(c.first)}));
        EXPECT_TRUE(favourites(1002, c.kind).empty()) << "another user's list is untouched";
    }
    // reset clears the favourites added above, so later tests start from the fixture state.
    harness.service().userStore().reset();
    EXPECT_TRUE(favourites(1001, Kind::Mv).empty());
}

// Consent is asked for with the id in the query string, not in a form. The empty id case leaves
// the query out altogether.
TEST_F(ItemActionRoutesTest, TheDownloadConsentRefusesSomeMvsWithTheirMessage) {
    struct Case {
        const char* id;
        long long errorCode;  // 0: consent
        const char* message;
    } cases[] = {
        {"100001", 0, ""},
        {"100030", 20701, "该视频暂不提供下载"},
        {"100045", 20702, "对不起，您所在的区域因版权问题无法下载该视频!"},
        {"424242", 20404, "对不起，您所访问的视频已不存在!"},
        {"", 20001, "参数错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto r = net::Request::create(krmtest::Harness::url(krmtest::kContentHost,
                                                            std::string("download/video.json") +
                                                                (*c.id ? std::string("?id=") + c.id : "")));
        r->startAsynchronous();
        ASSERT_TRUE(harness.waitFor(r));
        const base::Value reply = json(r);
        ASSERT_TRUE(reply.isDict()) << r->responseString();
        EXPECT_EQ(reply.longLongValue("error_code"), c.errorCode);
        EXPECT_EQ(reply.stringValue("display_message"), c.message);
        // A consent is an empty dictionary, with no error_code or message key.
        if (!c.errorCode) {
            EXPECT_EQ(reply.size(), 0u);
        }
    }
}

}  // namespace
