// The stand-in service, spoken to through the HTTP client as the product does.

#include <gtest/gtest.h>

#include <set>

#include "base/Crypto.h"
#include "net/Request.h"
#include "ServiceCall.h"
#include "support/Harness.h"

using krmtest::Harness;
using krmtest::Call;
using krmtest::HarnessTest;
using krmtest::json;
using krmtest::post;
using net::Request;
using service::Fault;

namespace {

// Any byte of 0x80 or above counts, so any multi-byte UTF-8 character makes this true. It is used
// to check that MV titles are not plain ASCII.
bool hasNonAscii(const std::string& s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return true;
    }
    return false;
}

}  // namespace

TEST_F(HarnessTest, StartupPathsAnswerTheShapesTheClientReads) {
    auto resources = json(post(harness, {"common/resources.json"}));
    // The client reads these two keys from "custom" at startup.
    EXPECT_EQ(resources.dictValue("custom").stringValue("TELVIA_FREE_TRAFFIC_IP"), "10.200.0.2");
    EXPECT_FALSE(resources.dictValue("custom").stringValue("GET_REAL_IMGURL_BY_TELVIA_REGEX").empty());

    auto network = json(post(harness, {"operators/network.json"}));
    EXPECT_TRUE(network["netFreeTraffic"].isBool());
    EXPECT_TRUE(network["wapFreeTraffic"].isBool());

    // The area list comes from the content host, not the API host, and starts with "ML".
    auto areas = json(post(harness, {"video/get_mv_areas.json", {}, false, krmtest::kContentHost}));
    ASSERT_GE(areas.size(), 5u);
    EXPECT_EQ(areas[0].stringValue("code"), "ML");
    EXPECT_EQ(areas[0].stringValue("name"), "内地");

    struct Case {
        Call call;
        bool success;
    };
    // A call counts as a success when its reply has no error_code key. Each route is tried once
    // with its needed field and once without it.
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
        // With no network type set, every reply carries "WIFI".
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
        // total starts at -1 so the first page is always fetched. Then offsets step by 20 until
        // they reach totalCount. For a total of 61: offsets 0, 20, 40, 60, and the last page holds
        // one MV.
        for (long long offset = 0; total < 0 || offset < total; offset += 20) {
            auto reply = json(post(harness, {"video/list.json", {{"area", code}, {"offset", std::to_string(offset)}},
                                             false, krmtest::kContentHost}));
            total = reply.longLongValue("totalCount");
            // At least 60 MVs per area means at least three full pages are walked.
            ASSERT_GE(total, 60);
            auto videos = reply.arrayValue("videos");
            // Each page holds 20 MVs, or whatever remains on the last page.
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
        // The set drops duplicates, so equality with totalCount means no MV repeats across pages
        // and none is skipped.
        EXPECT_EQ(static_cast<long long>(ids.size()), total);  // no MV twice, none left out
    }
}

TEST_F(HarnessTest, MvRecordCarriesItsRelatedMvsAndAnUnknownIdIsAnError) {
    auto& catalogue = harness.service().catalogue();
    auto reply = json(post(harness, {"video/show.json", {{"id", "100001"}}, false, krmtest::kContentHost}));
    EXPECT_EQ(reply.longLongValue("id"), 100001);
    for (const char* key : {"title", "artistName", "thumbnailPic", "description", "url", "hdUrl", "videoSize",
                            "hdVideoSize", "uhdVideoSize"})
        EXPECT_TRUE(reply.has(key)) << key;
    auto related = reply.arrayValue("relatedVideos");
    // Six is the most related MVs served; 100001 has a full set, all from its own area.
    ASSERT_EQ(related.size(), 6u);  // the most the page is given
    for (const auto& mv : related.items()) {
        EXPECT_EQ(mv.stringValue("area"), "ML");
        EXPECT_NE(mv.longLongValue("id"), 100001);
        // Related records are flat: none carries its own related list.
        EXPECT_FALSE(mv.has("relatedVideos"));
    }
    // The catalogue's own record is not changed by serving it.
    EXPECT_FALSE(catalogue.mv(100001).has("relatedVideos"));

    // Every MV has 0 to 6 related MVs; some have none.
    size_t without = 0;
    for (const auto& mv : catalogue.mvs().items()) {
        const size_t n = catalogue.relatedMvs(mv.longLongValue("id")).size();
        EXPECT_LE(n, 6u);
        // The bool adds 1 for each MV with no related MVs.
        without += n == 0;
    }
    EXPECT_GT(without, 0u);

    // A non-existent id, a non-numeric id and an empty id each get a reply with both an error text
    // and a display message.
    for (const char* id : {"1", "abc", ""}) {
        auto error = json(post(harness, {"video/show.json", {{"id", id}}, false, krmtest::kContentHost}));
        EXPECT_FALSE(error.stringValue("error").empty()) << id;
        EXPECT_FALSE(error.stringValue("display_message").empty()) << id;
    }
}

TEST_F(HarnessTest, One澜单AndPlayStatisticsAnswerTheShapesThePlayerReads) {
    auto& catalogue = harness.service().catalogue();
    auto mv = json(post(harness, {"video/show.json", {{"id", "100001"}}, false, krmtest::kContentHost}));
    EXPECT_TRUE(mv.stringValue("url").rfind("http://media.krm.test/", 0) == 0);

    auto playlist = json(post(harness, {"playlist/show.json", {{"id", "9002"}}, false, krmtest::kContentHost}));
    EXPECT_EQ(playlist.stringValue("title"), "深夜电台");
    // The reply swaps the 澜单's stored id list for full MV records. The first record must equal the
    // catalogue's own record for 100090.
    EXPECT_FALSE(playlist.has("videoIds"));
    ASSERT_EQ(playlist.arrayValue("videos").size(), 6u);
    EXPECT_EQ(playlist.intValue("videoCount"), 6);
    EXPECT_EQ(playlist.arrayValue("videos")[0], catalogue.mv(100090));

    // An unknown 澜单 id answers 20202; a missing id answers 20001.
    EXPECT_EQ(json(post(harness, {"playlist/show.json", {{"id", "42"}}, false, krmtest::kContentHost})).intValue("error_code"),
              20202);
    EXPECT_EQ(json(post(harness, {"playlist/show.json", {}, false, krmtest::kContentHost})).intValue("error_code"), 20001);

    auto stats = json(post(harness, {"video/statistics.json", {{"id", "100001"}, {"progress", "0"}}}));
    auto thresholds = stats.arrayValue("doStatistics");
    ASSERT_GT(thresholds.size(), 1u);
    for (size_t i = 0; i < thresholds.size(); ++i) {
        // The first threshold is compared with 0.0 and each later one with the one before. So the
        // list rises strictly and stays within (0, 1).
        EXPECT_GT(thresholds[i].doubleValue(), i ? thresholds[i - 1].doubleValue() : 0.0);
        EXPECT_LT(thresholds[i].doubleValue(), 1.0);
    }
    EXPECT_GE(stats.stringValue("s").size(), 6u);
    // The same call without "progress" answers 20001.
    EXPECT_EQ(json(post(harness, {"video/statistics.json", {{"id", "100001"}}})).intValue("error_code"), 20001);
}

TEST_F(HarnessTest, AnyPrefixBeforeTheApiPathAndTheGatewayHostAreAccepted) {
    auto r = post(harness, {"/api/v2/video/list.json", {{"area", "KR"}, {"size", "5"}}, false, "127.0.0.2"});
    EXPECT_EQ(json(r).arrayValue("videos").size(), 5u);
    // lastRequest is looked up by API path, but it records the full path and host as received.
    auto seen = harness.service().lastRequest("video/list.json");
    EXPECT_EQ(seen.host, "127.0.0.2");
    EXPECT_EQ(seen.path, "/api/v2/video/list.json");
    EXPECT_EQ(seen.field("area"), "KR");

    // A path that matches no route gets HTTP 404, not a JSON error.
    auto unknown = post(harness, {"/no/such/path.json"});
    EXPECT_EQ(unknown->responseStatusCode(), 404);
}

TEST_F(HarnessTest, TokensAreCheckedAndAGoneTokenAnswers20314) {
    auto& accounts = harness.service().accounts();
    // Logging in by e-mail gives a token for the user whose fixture has unread counts.
    std::string token = accounts.login("tester@krm.test", "secret123");
    ASSERT_FALSE(token.empty());

    auto counts = json(post(harness, {"account/message_notify.json", {{"access_token", token}}, true}));
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].stringValue("source"), "sub_artist");
    EXPECT_EQ(counts[0].intValue("count"), 3);

    // After revoke, the same token answers 20314 with a display message.
    accounts.revoke(token);
    auto gone = json(post(harness, {"account/message_notify.json", {{"access_token", token}}, true}));
    EXPECT_EQ(gone.intValue("error_code"), 20314);
    EXPECT_FALSE(gone.stringValue("display_message").empty());

    // Without basic auth, the client fails with AuthenticationNeeded before any JSON reply is
    // read.
    auto noBasic = post(harness, {"account/message_notify.json", {{"access_token", token}}, false});
    EXPECT_EQ(noBasic->errorCode(), net::AuthenticationNeeded);
}

TEST_F(HarnessTest, LoginByPhoneOrEmailAnswersTheUserAndAFreshTokenNeverThePassword) {
    auto& accounts = harness.service().accounts();
    struct Case {
        const char* username;
        const char* password;
        long long uid;  // 0: refused
    } cases[] = {
        {"13012345678", "secret123", 1001},
        {"reader@krm.test", "p@ss w0rd+&=", 1002},
        {"15611112222", "mobile1234", 1003},
        {"13012345678", "secret1234", 0},
        {"13199999999", "secret123", 0},
        {"", "mobile1234", 0},  // the mobile-only user has no e-mail to match
    };
    std::set<std::string> tokens;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.username);
        auto r = post(harness, {"account/login.json", {{"username", c.username}, {"password", c.password}}, true});
        EXPECT_EQ(r->responseHeader("Network-Type"), "WIFI");
        auto reply = json(r);
        if (c.uid == 0) {
            EXPECT_EQ(reply.stringValue("display_message"), "手机号或密码错误") << "one message, whichever part is wrong";
            EXPECT_FALSE(reply.has("access_token"));
            continue;
        }
        auto user = reply.dictValue("user");
        EXPECT_EQ(user.longLongValue("uid"), c.uid);
        // The reply's phone must match the stored account that this username finds.
        EXPECT_EQ(user.stringValue("phone"), accounts.findUser(c.username).stringValue("phone"));
        for (const char* key : {"nickName", "email", "bindStatus"}) EXPECT_TRUE(user.has(key)) << key;
        // Searches the raw reply text, so the password must not appear in any field.
        EXPECT_FALSE(r->responseString().find(c.password) != std::string::npos) << "no password in the reply";
        for (const char* key : {"token_type", "expires_in", "refresh_token"}) EXPECT_TRUE(reply.has(key)) << key;
        const std::string token = reply.stringValue("access_token");
        // Every token must differ from all earlier ones, including those given to other users.
        EXPECT_TRUE(tokens.insert(token).second) << "fresh each time";
        // The token is checked with the service's own token lookup, so it also works for later
        // TOKEN requests.
        EXPECT_EQ(accounts.userForToken(token).longLongValue("id"), c.uid) << "checked as a TOKEN request's token";
    }
    EXPECT_EQ(accounts.findUser("15611112222").intValue("bindStatus"), 1);
    EXPECT_EQ(accounts.findUser("13012345678").intValue("bindStatus"), 3);
}

TEST_F(HarnessTest, ResetByASmsCodeWithinItsIntervalAndLifetime) {
    auto& accounts = harness.service().accounts();
    auto sendCode = [&](const std::string& phone, const std::string& type = "resetPassword") {
        return json(post(harness, {"product/send_code.json", {{"phone", phone}, {"type", type}}}));
    };
    auto resetWith = [&](const std::string& code, const std::string& password) {
        return json(post(harness, {"account/reset/password.json",
                                   {{"phone", "13012345678"}, {"code", code}, {"password", password}}}));
    };
    // An unknown phone and the type "register" are both refused with a message, and neither puts a
    // code in the outbox.
    EXPECT_FALSE(sendCode("13199999999").stringValue("display_message").empty()) << "unknown phone";
    EXPECT_FALSE(sendCode("13012345678", "register").stringValue("display_message").empty());
    EXPECT_TRUE(accounts.outbox().empty());

    EXPECT_EQ(sendCode("13012345678").intValue("actionInterval"), 60);
    ASSERT_EQ(accounts.outbox().size(), 1u);
    const std::string first = accounts.outbox()[0].code;
    EXPECT_EQ(first.size(), 6u);
    EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos);
    // A second send within the 60-second interval is refused, and the outbox still holds one code.
    auto tooSoon = sendCode("13012345678");
    EXPECT_EQ(tooSoon.stringValue("display_message"), "验证码已发送,请60秒后再试");
    EXPECT_EQ(accounts.outbox().size(), 1u);

    // Ninety seconds passes the 60-second interval. The interval is then set to 90, which the next
    // send reports.
    accounts.passTime(90);
    accounts.setCodeInterval(90);
    EXPECT_EQ(sendCode("13012345678").intValue("actionInterval"), 90);
    ASSERT_EQ(accounts.outbox().size(), 2u);
    const std::string code = accounts.outbox()[1].code;

    // The first code must fail now that a newer one exists. If the two codes happen to be equal, a
    // different code is sent instead, so this check still tests a wrong code.
    EXPECT_EQ(resetWith(first == code ? "000000" : first, "newpass1").stringValue("display_message"), "验证码错误")
        << "a new code replaces the old one";
    // A three-character password is refused. The code is not used up by this, so the next line can
    // still use it.
    EXPECT_EQ(resetWith(code, "abc").stringValue("display_message"), "密码须为4到20位");
    auto done = resetWith(code, "newpass1");
    EXPECT_TRUE(done.isDict() && done.empty()) << done.toJSON();
    EXPECT_FALSE(accounts.login("13012345678", "newpass1").empty());
    EXPECT_TRUE(accounts.login("13012345678", "secret123").empty());
    EXPECT_EQ(resetWith(code, "again123").stringValue("display_message"), "验证码错误") << "a used code is gone";

    // Ninety seconds clears the 90-second interval so that a new code can be sent. The 601 seconds
    // after that make it expired.
    accounts.passTime(90);
    sendCode("13012345678");
    accounts.passTime(601);
    EXPECT_EQ(resetWith(accounts.outbox().back().code, "later123").stringValue("display_message"),
              "验证码已过期,请重新获取");

    // reset empties the outbox and restores fixture passwords, undoing the reset to "newpass1".
    accounts.reset();
    EXPECT_TRUE(accounts.outbox().empty());
    EXPECT_FALSE(accounts.login("13012345678", "secret123").empty()) << "back to the fixtures";
}

TEST_F(HarnessTest, BindingRecordsWhichUserADeviceTokenBelongsTo) {
    auto& accounts = harness.service().accounts();
    const std::string token = accounts.login("13012345678", "secret123");
    // The first bind has no access_token, so the device is recorded with user 0.
    post(harness, {"apns/bind.json", {{"device_token", "aaaa"}}, true});
    post(harness, {"apns/bind.json", {{"device_token", "bbbb"}, {"access_token", token}}, true});
    auto& store = harness.service().userStore();
    EXPECT_EQ(store.boundUser("aaaa"), 0) << "bound with nobody logged in";
    EXPECT_EQ(store.boundUser("bbbb"), 1001);
    // A device that was never bound gives a falsy result, unlike "aaaa", which is bound to 0.
    EXPECT_FALSE(store.boundUser("cccc"));
    store.reset();
    EXPECT_FALSE(store.boundUser("bbbb")) << "back to the fixtures";
}

TEST_F(HarnessTest, TheBadgeSettingRecordsTheNumberADeviceShows) {
    auto& accounts = harness.service().accounts();
    const std::string token = accounts.login("13012345678", "secret123");
    auto& store = harness.service().userStore();
    struct Case {
        Call call;
        int errorCode;  // 0: success
    };
    // number must be a non-negative integer and device_token must be present. A forged token is
    // refused with 20314 even when the other fields are valid.
    const std::vector<Case> cases = {
        {{"apns/badge/setting.json", {{"number", "0"}, {"device_token", "aaaa"}}}, 0},
        {{"apns/badge/setting.json", {{"number", "3"}, {"device_token", "bbbb"}, {"access_token", token}}, true}, 0},
        {{"apns/badge/setting.json", {{"number", "0"}}}, 20001},
        {{"apns/badge/setting.json", {{"number", "-1"}, {"device_token", "cccc"}}}, 20001},
        {{"apns/badge/setting.json", {{"number", "two"}, {"device_token", "cccc"}}}, 20001},
        {{"apns/badge/setting.json", {{"device_token", "cccc"}}}, 20001},
        {{"apns/badge/setting.json", {{"number", "0"}, {"device_token", "cccc"}, {"access_token", "forged"}}}, 20314},
    };
    for (const auto& c : cases) {
        // Each case is traced by its last form value, which tells the cases apart.
        SCOPED_TRACE(c.call.form.empty() ? "" : c.call.form.back().second);
        auto reply = json(post(harness, c.call));
        if (c.errorCode == 0) {
            EXPECT_TRUE(reply.isDict() && reply.empty()) << reply.toJSON();
        } else {
            EXPECT_EQ(reply.intValue("error_code"), c.errorCode) << reply.toJSON();
        }
    }
    EXPECT_EQ(store.badgeNumber("aaaa"), 0);
    EXPECT_EQ(store.badgeNumber("bbbb"), 3);
    // "cccc" appears only in refused calls, so no badge number is recorded for it.
    EXPECT_FALSE(store.badgeNumber("cccc")) << "a refused call records nothing";
    store.reset();
    EXPECT_FALSE(store.badgeNumber("aaaa"));
}

TEST_F(HarnessTest, ThePushSettingRecordsADevicesHoursAndChannels) {
    const std::string token = harness.service().accounts().login("13012345678", "secret123");
    auto& store = harness.service().userStore();
    using Form = std::vector<std::pair<std::string, std::string>>;
    // Builds the push form. An empty device leaves device_token out, which tests its refusal.
    auto form = [](const std::string& device, const std::string& start, const std::string& end, const std::string& video) {
        Form f = {{"start_hour", start}, {"end_hour", end}, {"allow_frontpage", "true"}, {"allow_qchart", "false"},
                  {"allow_video", video}, {"allow_playlist", "true"}};
        if (!device.empty()) f.push_back({"device_token", device});
        return f;
    };
    struct Case {
        Form form;
        std::string accessToken;
        int errorCode;  // 0: success
    };
    const std::vector<Case> cases = {
        {form("aaaa", "22", "8", "false"), "", 0},
        {form("bbbb", "0", "24", "true"), token, 0},
        {form("", "8", "22", "true"), "", 20001},
        {form("cccc", "25", "8", "true"), "", 20001},
        {form("cccc", "eight", "22", "true"), "", 20001},
        {form("cccc", "8", "22", "yes"), "", 20001},
        {form("cccc", "8", "22", "true"), "forged", 20314},
    };
    for (const auto& c : cases) {
        Call call{"apns/setting.json", c.form, true};
        if (!c.accessToken.empty()) call.form.push_back({"access_token", c.accessToken});
        auto reply = json(post(harness, call));
        if (c.errorCode == 0) {
            EXPECT_TRUE(reply.isDict() && reply.empty()) << reply.toJSON();
        } else {
            EXPECT_EQ(reply.intValue("error_code"), c.errorCode) << reply.toJSON();
        }
    }
    auto night = store.pushSettings("aaaa");
    ASSERT_TRUE(night);
    // The settings are stored as the strings sent, so the hours read back as "22" and "8".
    EXPECT_EQ(night->stringValue("start_hour"), "22");
    EXPECT_EQ(night->stringValue("end_hour"), "8");
    EXPECT_EQ(night->stringValue("allow_video"), "false");
    EXPECT_EQ(night->stringValue("allow_qchart"), "false");
    EXPECT_EQ(store.pushSettings("bbbb")->stringValue("start_hour"), "0");
    EXPECT_FALSE(store.pushSettings("cccc")) << "a refused call records nothing";
    store.reset();
    EXPECT_FALSE(store.pushSettings("aaaa"));
}

TEST_F(HarnessTest, ScriptedFaultsAndNetworkType) {
    auto& svc = harness.service();
    const std::string path = "operators/network.json";

    // once() applies the fault to the next request only, so the following call gets the normal
    // reply.
    svc.setFault(path, Fault::errorReply(20314, "token gone", "登录已失效").once());
    auto error = json(post(harness, {path}));
    EXPECT_EQ(error.intValue("error_code"), 20314);
    EXPECT_EQ(error.stringValue("display_message"), "登录已失效");
    EXPECT_TRUE(json(post(harness, {path})).has("netFreeTraffic"));  // once only

    // An empty body still finishes as a normal request; only the data is empty.
    svc.setFault(path, Fault::emptyBody().once());
    auto empty = post(harness, {path});
    EXPECT_EQ(empty->state(), Request::State::Finished);
    EXPECT_TRUE(empty->responseData().empty());

    svc.setFault(path, Fault::html(500).once());
    auto html = post(harness, {path});
    EXPECT_EQ(html->responseStatusCode(), 500);
    EXPECT_EQ(html->responseHeader("Content-Type").rfind("text/html", 0), 0u);

    // A truncated JSON body parses to null.
    svc.setFault(path, Fault::withBody("{\"broken\": ").once());
    EXPECT_TRUE(json(post(harness, {path})).isNull());

    svc.setFault(path, Fault::withNetworkType("WAP").once());
    // The WAP fault lasts one reply, then the default WIFI returns. setNetworkType changes the
    // header for every reply after it.
    EXPECT_EQ(post(harness, {path})->responseHeader("Network-Type"), "WAP");
    EXPECT_EQ(post(harness, {path})->responseHeader("Network-Type"), "WIFI");
    svc.setNetworkType("3G");
    EXPECT_EQ(post(harness, {path})->responseHeader("Network-Type"), "3G");

    // drop(0) closes the connection, so the client reports a connection failure.
    svc.setFault(path, Fault::drop(0).once());
    EXPECT_EQ(post(harness, {path})->errorCode(), net::ConnectionFailure);

    // Nine calls to this path are counted: error, normal, empty, html, broken, WAP, WIFI, 3G and
    // the dropped one.
    EXPECT_EQ(svc.requestCount(path), 9u);
}

TEST_F(HarnessTest, TheRequestLogKeepsTheNewestAndAMediaReplyStillCountsItsBytes) {
    auto& svc = harness.service();
    // With a limit of 5, twelve posts leave the entries for n = 7 to 11, oldest first.
    svc.setRequestLogLimit(5);
    for (int i = 0; i < 12; ++i) post(harness, {"operators/network.json", {{"n", std::to_string(i)}}});
    auto log = svc.requests();
    ASSERT_EQ(log.size(), 5u);
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].field("n"), std::to_string(7 + i));

    // A media reply that goes on after older entries went still counts its bytes on its own entry.
    const std::string path = "/mv/100001.mp4";
    const long long size = svc.catalogue().mv(100001).longLongValue("videoSize");
    // stall(1000) sends the first 1000 bytes and then holds the reply until releaseHeld.
    svc.setFault(path, Fault::stall(1000));
    auto media = Request::create(Harness::url(krmtest::kMediaHost, path));
    media->startAsynchronous();
    ASSERT_TRUE(harness.runUntil([&] { return svc.lastRequest(path).bytesSent == 1000; }));
    // The log went 8 to 11 plus media, and three more posts give 11, media, 12, 13, 14. So the
    // media entry stays, at index 1.
    for (int i = 12; i < 15; ++i) post(harness, {"operators/network.json", {{"n", std::to_string(i)}}});
    svc.releaseHeld();
    ASSERT_TRUE(harness.waitFor(media, 20));
    // The held reply's later bytes are added to its own entry even after older entries were
    // dropped from the log.
    EXPECT_TRUE(harness.runUntil([&] { return svc.lastRequest(path).bytesSent == size; }));
    log = svc.requests();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[1].path, path);
    EXPECT_EQ(log.back().field("n"), "14");
    for (const auto& r : log) {
        if (r.path != path) {
            // Only media replies count bytes; API entries stay at 0.
            EXPECT_EQ(r.bytesSent, 0) << r.path;
        }
    }
}

TEST_F(HarnessTest, MediaAndImageHosts) {
    auto mv = harness.service().catalogue().mv(100001);
    const long long size = mv.longLongValue("videoSize");
    ASSERT_GT(size, 1000);

    auto ranged = Request::create(mv.stringValue("url"));
    // The range 1000-1999 includes both ends, so the reply is 1000 bytes, which matches the
    // mediaBytes call below.
    ranged->addHeader("Range", "bytes=1000-1999");
    ranged->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(ranged));
    EXPECT_EQ(ranged->responseStatusCode(), 206);
    EXPECT_EQ(ranged->responseHeader("Content-Range"), "bytes 1000-1999/" + std::to_string(size));
    EXPECT_EQ(ranged->responseData(), service::Service::mediaBytes("/mv/100001.mp4", 1000, 1000));
    EXPECT_EQ(harness.service().lastRequest("/mv/100001.mp4").hostName(), "media.krm.test");

    auto past = Request::create(mv.stringValue("url"));
    // A range starting at the file's size lies past the end, so the reply is 416.
    past->addHeader("Range", "bytes=" + std::to_string(size) + "-");
    auto missing = Request::create(Harness::url(krmtest::kMediaHost, "/mv/1.mp4"));
    auto image = Request::create(mv.stringValue("thumbnailPic"));
    for (auto& r : {past, missing, image}) r->startAsynchronous();
    ASSERT_TRUE(harness.waitForAll({past, missing, image}));
    EXPECT_EQ(past->responseStatusCode(), 416);
    EXPECT_EQ(missing->responseStatusCode(), 404);
    EXPECT_EQ(image->responseHeader("Content-Type"), "image/png");
    // The thumbnail is served as a PNG, with the standard 8-byte PNG signature at its start.
    EXPECT_EQ(image->responseData().substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(HarnessTest, ArtistPagesPageTheArtistsMvsAndShowTheCountsOfTheFixtures) {
    auto show = json(post(harness, {"artist/show.json", {{"artistId", "501"}}, true}));
    auto artist = show.dictValue("artist");
    EXPECT_EQ(artist.longLongValue("id"), 501);
    EXPECT_EQ(artist.stringValue("name"), "星光乐队");
    EXPECT_EQ(artist.longLongValue("videoCount"), 45);
    EXPECT_EQ(artist.longLongValue("subCount"), 1203);
    EXPECT_EQ(artist.stringValue("smallAvatar"), "http://img.krm.test/img/artist/501.png");
    // Without a token, "sub" is false.
    EXPECT_FALSE(artist.boolValue("sub")) << "no token, no subscription";
    EXPECT_EQ(show.arrayValue("videos").size(), 20u);
    EXPECT_EQ(show.longLongValue("totalCount"), 45);

    std::set<long long> ids;
    // Offsets 0, 20 and 40 return 20, 20 and 5 MVs, all by artist 501, and together they give 45
    // distinct ids.
    for (long long offset = 0; offset < 45; offset += 20) {
        auto page = json(post(
            harness, {"video/list_by_artist.json", {{"artistId", "501"}, {"offset", std::to_string(offset)}}, true}));
        EXPECT_EQ(page.longLongValue("totalCount"), 45);
        EXPECT_EQ(static_cast<long long>(page.arrayValue("videos").size()), std::min<long long>(20, 45 - offset));
        for (const auto& mv : page.arrayValue("videos").items()) {
            EXPECT_EQ(mv.longLongValue("artistId"), 501);
            ids.insert(mv.longLongValue("id"));
        }
    }
    EXPECT_EQ(ids.size(), 45u);

    // Every artist's count is its MVs; one has none, one has more than two pages.
    long long most = 0, fewest = 1000;
    for (const auto& a : harness.service().catalogue().artists().items()) {
        const long long count = a.longLongValue("videoCount");
        EXPECT_EQ(static_cast<long long>(harness.service().catalogue().mvsOfArtist(a.longLongValue("id")).size()), count)
            << a.longLongValue("id");
        most = std::max(most, count);
        fewest = std::min(fewest, count);
    }
    EXPECT_EQ(most, 45);
    EXPECT_EQ(fewest, 0);
    // Artist 541 is the one with no MVs; its page has an empty list and a count of 0.
    auto none = json(post(harness, {"artist/show.json", {{"artistId", "541"}}, true}));
    EXPECT_TRUE(none.arrayValue("videos").empty());
    EXPECT_EQ(none.dictValue("artist").longLongValue("videoCount"), 0);
}

TEST_F(HarnessTest, SubscriptionsBelongToTheUserOfTheTokenAndMoveTheSubscriberCount) {
    auto& accounts = harness.service().accounts();
    const std::string tester = accounts.login("13012345678", "secret123");
    const std::string reader = accounts.login("18598765432", "p@ss w0rd+&=");
    auto artistAs = [&](const std::string& token, const std::string& id) {
        std::vector<std::pair<std::string, std::string>> form = {{"artistId", id}};
        if (!token.empty()) form.emplace_back("access_token", token);
        return json(post(harness, {"artist/show.json", form, true})).dictValue("artist");
    };
    auto subscription = [&](const std::string& path, const std::string& token, const std::string& id) {
        std::vector<std::pair<std::string, std::string>> form = {{"artistId", id}};
        if (!token.empty()) form.emplace_back("access_token", token);
        return json(post(harness, {path, form, true}));
    };
    // The fixtures already subscribe the tester to 503.
    EXPECT_TRUE(artistAs(tester, "503").boolValue("sub")) << "a subscription of the fixtures";

    auto created = subscription("artist/subscribe/create.json", tester, "501");
    EXPECT_FALSE(created.has("error")) << created.toJSON();
    // Subscribing raises 501's subscriber count from the fixture's 1203 to 1204, and the new count
    // is in the reply.
    EXPECT_EQ(created.longLongValue("subCount"), 1204);
    EXPECT_TRUE(artistAs(tester, "501").boolValue("sub"));
    EXPECT_FALSE(artistAs(reader, "501").boolValue("sub"));
    EXPECT_EQ(artistAs("", "501").longLongValue("subCount"), 1204);
    // A new subscription is added at the end of the list, after the fixture ones 503 and 507.
    EXPECT_EQ(harness.service().userStore().subscriptions(1001), (std::vector<long long>{503, 507, 501}));

    struct Refusal {
        const char* what;
        const char* path;
        std::string token;
        const char* artistId;
        int code;
    };
    // A token is issued and revoked at once, to produce a gone token for 20314.
    const std::string gone = accounts.issueToken(1002);
    accounts.revoke(gone);
    const Refusal refusals[] = {
        {"subscribing twice", "artist/subscribe/create.json", tester, "501", 20601},
        {"cancelling what is not subscribed", "artist/subscribe/delete.json", tester, "502", 20602},
        {"without a login", "artist/subscribe/create.json", "", "502", 20300},
        {"with a token that is gone", "artist/subscribe/create.json", gone, "502", 20314},
        {"without an artist", "artist/subscribe/create.json", tester, "", 20001},
        {"an unknown artist", "artist/subscribe/delete.json", tester, "999", 20404},
    };
    for (const auto& r : refusals) {
        auto reply = subscription(r.path, r.token, r.artistId);
        EXPECT_EQ(reply.intValue("error_code"), r.code) << r.what;
        EXPECT_FALSE(reply.stringValue("display_message").empty()) << r.what;
    }
    // None of the six refusals changed 501's count.
    EXPECT_EQ(artistAs("", "501").longLongValue("subCount"), 1204) << "refusals change no count";

    auto deleted = subscription("artist/subscribe/delete.json", tester, "501");
    EXPECT_EQ(deleted.longLongValue("subCount"), 1203);
    EXPECT_FALSE(artistAs(tester, "501").boolValue("sub"));

    // Deleting the fixture subscription and then resetting the store restores it.
    subscription("artist/subscribe/delete.json", tester, "503");
    harness.service().userStore().reset();
    EXPECT_TRUE(artistAs(tester, "503").boolValue("sub")) << "back to the fixtures";
}
