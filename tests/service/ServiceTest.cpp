// The stand-in service, spoken to through the HTTP client as the product does.

#include <gtest/gtest.h>

#include <set>

#include "base/Crypto.h"
#include "net/Request.h"
#include "support/Harness.h"

using krmtest::Harness;
using krmtest::HarnessTest;
using net::Request;
using service::Fault;

namespace {

struct Call {
    Call(std::string p, std::vector<std::pair<std::string, std::string>> f = {}, bool auth = false,
         std::string h = krmtest::kApiHost)
        : path(std::move(p)), form(std::move(f)), basicAuth(auth), host(std::move(h)) {}
    std::string path;
    std::vector<std::pair<std::string, std::string>> form;
    bool basicAuth;
    std::string host;
};

Request::Ptr post(Harness& h, const Call& c) {
    auto r = Request::create(Harness::url(c.host, c.path));
    r->addPostValue("deviceinfo", "{}");
    for (const auto& [k, v] : c.form) r->addPostValue(k, v);
    if (c.basicAuth) r->setBasicAuth("appkey", "appsecret");
    r->startAsynchronous();
    EXPECT_TRUE(h.waitFor(r)) << c.path;
    return r;
}

base::Value json(const Request::Ptr& r) { return base::Value::parseJSON(r->responseString()); }

bool hasNonAscii(const std::string& s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return true;
    }
    return false;
}

}  // namespace

TEST_F(HarnessTest, StartupPathsAnswerTheShapesTheClientReads) {
    auto resources = json(post(harness, {"common/resources.json"}));
    EXPECT_EQ(resources.dictValue("custom").stringValue("TELVIA_FREE_TRAFFIC_IP"), "10.200.0.2");
    EXPECT_FALSE(resources.dictValue("custom").stringValue("GET_REAL_IMGURL_BY_TELVIA_REGEX").empty());

    auto network = json(post(harness, {"operators/network.json"}));
    EXPECT_TRUE(network["netFreeTraffic"].isBool());
    EXPECT_TRUE(network["wapFreeTraffic"].isBool());

    auto areas = json(post(harness, {"video/get_mv_areas.json", {}, false, krmtest::kContentHost}));
    ASSERT_GE(areas.size(), 5u);
    EXPECT_EQ(areas[0].stringValue("code"), "ML");
    EXPECT_EQ(areas[0].stringValue("name"), "内地");

    struct Case {
        Call call;
        bool success;
    };
    const std::vector<Case> cases = {
        {{"tools/device/change_uniqueid.json", {{"old", "a"}, {"new", "b"}}}, true},
        {{"tools/device/change_uniqueid.json", {{"old", "a"}}}, false},
        {{"apns/bind.json", {{"device_token", "abc"}}, true}, true},
        {{"apns/bind.json", {}, true}, false},
        {{"account/message_notify.json", {}, true}, true},
    };
    for (const auto& c : cases) {
        auto r = post(harness, c.call);
        ASSERT_EQ(r->state(), Request::State::Finished) << c.call.path << r->error().message;
        auto reply = json(r);
        EXPECT_FALSE(reply.isNull()) << c.call.path;
        EXPECT_EQ(!reply.has("error_code"), c.success) << c.call.path << " " << r->responseString();
        EXPECT_EQ(r->responseHeader("Network-Type"), "WIFI");
    }
    // Without a login there are no unread counts.
    EXPECT_EQ(json(post(harness, {"account/message_notify.json", {}, true})).size(), 0u);
}

TEST_F(HarnessTest, MvListPagesEveryAreaTwentyAtATime) {
    auto areas = harness.service().catalogue().areas();
    ASSERT_GE(areas.size(), 5u);
    for (const auto& area : areas.items()) {
        std::string code = area.stringValue("code");
        SCOPED_TRACE(code);
        std::set<long long> ids;
        long long total = -1;
        for (long long offset = 0; total < 0 || offset < total; offset += 20) {
            auto reply = json(post(harness, {"video/list.json", {{"area", code}, {"offset", std::to_string(offset)}},
                                             false, krmtest::kContentHost}));
            total = reply.longLongValue("totalCount");
            ASSERT_GE(total, 60);
            auto videos = reply.arrayValue("videos");
            EXPECT_EQ(static_cast<long long>(videos.size()), std::min<long long>(20, total - offset));
            for (const auto& mv : videos.items()) {
                EXPECT_EQ(mv.stringValue("area"), code);
                EXPECT_TRUE(hasNonAscii(mv.stringValue("title"))) << mv.stringValue("title");
                for (const char* key : {"id", "title", "artistName", "thumbnailPic", "videoSize", "status"}) {
                    EXPECT_TRUE(mv.has(key)) << key;
                }
                // One MV has only the high-definition address.
                EXPECT_TRUE(mv.has("url") || mv.has("hdUrl")) << mv.longLongValue("id");
                ids.insert(mv.longLongValue("id"));
            }
        }
        EXPECT_EQ(static_cast<long long>(ids.size()), total);  // no MV twice, none left out
    }
}

TEST_F(HarnessTest, OneMvOne澜单AndPlayStatisticsAnswerTheShapesThePlayerReads) {
    auto& catalogue = harness.service().catalogue();
    auto mv = json(post(harness, {"video/show.json", {{"id", "100001"}}, false, krmtest::kContentHost}));
    EXPECT_EQ(mv, catalogue.mv(100001));
    EXPECT_TRUE(mv.stringValue("url").rfind("http://media.krm.test/", 0) == 0);

    auto playlist = json(post(harness, {"playlist/show.json", {{"id", "9002"}}, false, krmtest::kContentHost}));
    EXPECT_EQ(playlist.stringValue("title"), "深夜电台");
    EXPECT_FALSE(playlist.has("videoIds"));
    ASSERT_EQ(playlist.arrayValue("videos").size(), 6u);
    EXPECT_EQ(playlist.intValue("videoCount"), 6);
    EXPECT_EQ(playlist.arrayValue("videos")[0], catalogue.mv(100090));

    for (const char* path : {"video/show.json", "playlist/show.json"}) {
        EXPECT_EQ(json(post(harness, {path, {{"id", "42"}}, false, krmtest::kContentHost})).intValue("error_code") / 100, 202)
            << path;
        EXPECT_EQ(json(post(harness, {path, {}, false, krmtest::kContentHost})).intValue("error_code"), 20001) << path;
    }

    auto stats = json(post(harness, {"video/statistics.json", {{"id", "100001"}, {"progress", "0"}}}));
    auto thresholds = stats.arrayValue("doStatistics");
    ASSERT_GT(thresholds.size(), 1u);
    for (size_t i = 0; i < thresholds.size(); ++i) {
        EXPECT_GT(thresholds[i].doubleValue(), i ? thresholds[i - 1].doubleValue() : 0.0);
        EXPECT_LT(thresholds[i].doubleValue(), 1.0);
    }
    EXPECT_GE(stats.stringValue("s").size(), 6u);
    EXPECT_EQ(json(post(harness, {"video/statistics.json", {{"id", "100001"}}})).intValue("error_code"), 20001);
}

TEST_F(HarnessTest, AnyPrefixBeforeTheApiPathAndTheGatewayHostAreAccepted) {
    auto r = post(harness, {"/api/v2/video/list.json", {{"area", "KR"}, {"size", "5"}}, false, "127.0.0.2"});
    EXPECT_EQ(json(r).arrayValue("videos").size(), 5u);
    auto seen = harness.service().lastRequest("video/list.json");
    EXPECT_EQ(seen.host, "127.0.0.2");
    EXPECT_EQ(seen.path, "/api/v2/video/list.json");
    EXPECT_EQ(seen.field("area"), "KR");

    auto unknown = post(harness, {"/no/such/path.json"});
    EXPECT_EQ(unknown->responseStatusCode(), 404);
}

TEST_F(HarnessTest, TokensAreCheckedAndAGoneTokenAnswers20314) {
    auto& accounts = harness.service().accounts();
    std::string token = accounts.login("tester@krm.test", "secret123");
    ASSERT_FALSE(token.empty());
    EXPECT_TRUE(accounts.login("tester@krm.test", "wrong").empty());

    auto counts = json(post(harness, {"account/message_notify.json", {{"access_token", token}}, true}));
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].stringValue("source"), "sub_artist");
    EXPECT_EQ(counts[0].intValue("count"), 3);

    accounts.revoke(token);
    auto gone = json(post(harness, {"account/message_notify.json", {{"access_token", token}}, true}));
    EXPECT_EQ(gone.intValue("error_code"), 20314);
    EXPECT_FALSE(gone.stringValue("display_message").empty());

    auto noBasic = post(harness, {"account/message_notify.json", {{"access_token", token}}, false});
    EXPECT_EQ(noBasic->errorCode(), net::AuthenticationNeeded);
}

TEST_F(HarnessTest, ScriptedFaultsAndNetworkType) {
    auto& svc = harness.service();
    const std::string path = "operators/network.json";

    svc.setFault(path, Fault::errorReply(20314, "token gone", "登录已失效").once());
    auto error = json(post(harness, {path}));
    EXPECT_EQ(error.intValue("error_code"), 20314);
    EXPECT_EQ(error.stringValue("display_message"), "登录已失效");
    EXPECT_TRUE(json(post(harness, {path})).has("netFreeTraffic"));  // once only

    svc.setFault(path, Fault::emptyBody().once());
    auto empty = post(harness, {path});
    EXPECT_EQ(empty->state(), Request::State::Finished);
    EXPECT_TRUE(empty->responseData().empty());

    svc.setFault(path, Fault::html(500).once());
    auto html = post(harness, {path});
    EXPECT_EQ(html->responseStatusCode(), 500);
    EXPECT_EQ(html->responseHeader("Content-Type").rfind("text/html", 0), 0u);

    svc.setFault(path, Fault::withBody("{\"broken\": ").once());
    EXPECT_TRUE(json(post(harness, {path})).isNull());

    svc.setFault(path, Fault::withNetworkType("WAP").once());
    EXPECT_EQ(post(harness, {path})->responseHeader("Network-Type"), "WAP");
    EXPECT_EQ(post(harness, {path})->responseHeader("Network-Type"), "WIFI");
    svc.setNetworkType("3G");
    EXPECT_EQ(post(harness, {path})->responseHeader("Network-Type"), "3G");

    svc.setFault(path, Fault::drop(0).once());
    EXPECT_EQ(post(harness, {path})->errorCode(), net::ConnectionFailure);

    EXPECT_EQ(svc.requestCount(path), 9u);
}

TEST_F(HarnessTest, MediaAndImageHosts) {
    auto mv = harness.service().catalogue().mv(100001);
    const long long size = mv.longLongValue("videoSize");
    ASSERT_GT(size, 1000);

    auto ranged = Request::create(mv.stringValue("url"));
    ranged->addHeader("Range", "bytes=1000-1999");
    ranged->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(ranged));
    EXPECT_EQ(ranged->responseStatusCode(), 206);
    EXPECT_EQ(ranged->responseHeader("Content-Range"), "bytes 1000-1999/" + std::to_string(size));
    EXPECT_EQ(ranged->responseData(), service::Service::mediaBytes("/mv/100001.mp4", 1000, 1000));
    EXPECT_EQ(harness.service().lastRequest("/mv/100001.mp4").hostName(), "media.krm.test");

    auto past = Request::create(mv.stringValue("url"));
    past->addHeader("Range", "bytes=" + std::to_string(size) + "-");
    auto missing = Request::create(Harness::url(krmtest::kMediaHost, "/mv/1.mp4"));
    auto image = Request::create(mv.stringValue("thumbnailPic"));
    for (auto& r : {past, missing, image}) r->startAsynchronous();
    ASSERT_TRUE(harness.waitForAll({past, missing, image}));
    EXPECT_EQ(past->responseStatusCode(), 416);
    EXPECT_EQ(missing->responseStatusCode(), 404);
    EXPECT_EQ(image->responseHeader("Content-Type"), "image/png");
    EXPECT_EQ(image->responseData().substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}
