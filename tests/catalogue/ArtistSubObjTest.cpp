// The subscribe action against the stand-in over real HTTP, on the manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "catalogue/ArtistSubObj.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "service/UserStore.h"
#include "support/Harness.h"

using base::Value;
using service::Fault;

namespace {

// Exercises ArtistSubObj::subArtist against the harness service over HTTP and observes its reports
// through a Recorder delegate. Each test may log in and may set faults on the create or delete
// path, then calls subArtist with an artist Value and runs the clock until the expected number of
// reports arrives. It then checks the request the service saw, the caller's Value (sub and
// subCount changed in place), the shared ShareMemCache entries and retryCount. SetUp gives every
// test a fresh action wired to a fresh recorder, and TearDown clears faults and held requests so
// none of them reach the next test.
constexpr const char* kCreate = "artist/subscribe/create.json";
constexpr const char* kDelete = "artist/subscribe/delete.json";

// A transfer that fails before the service acts on it (a dropped reply would
// come after the subscription was made).
Fault lostTransfer() { return Fault::redirect("https://elsewhere.krm.test/", 307); }

// Keeps every delegate callback, and outcomes() sums all three kinds so a test can wait for the
// n-th report whatever its kind.
struct Recorder : SubResultDelegate {
    std::vector<Value> successes, errors;
    int unknown = 0;
    void subSuccess(const Value& success) override { successes.push_back(success); }
    void subError(const Value& error) override { errors.push_back(error); }
    void subOutcomeUnknown() override { ++unknown; }
    size_t outcomes() const { return successes.size() + errors.size() + unknown; }
};

class ArtistSubObjTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        // The fixture keeps its own shared_ptr to the recorder, so results stay readable whatever
        // the action holds on to.
        action = std::make_shared<ArtistSubObj>();
        recorder = std::make_shared<Recorder>();
        action->setDelegate(recorder);
    }
    void TearDown() override {
        // Faults and held requests live in the shared harness service, so they must be cleared
        // here or they would act on the next test's requests.
        harness.service().clearFaults();
        harness.service().releaseHeld();
    }
    // Logs the tester (who subscribes 503 and 507 on the stand-in) in on the device.
    std::string logIn() {
        // The token is kept so that requests can be checked for it; user 1001 is the account for
        // which the service already holds 503 and 507.
        token = harness.service().accounts().issueToken(1001);
        // Storing the login dictionary is what makes later requests carry access_token; the
        // logged-out test skips this step and sees no token.
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            Value::dict({{"access_token", token}, {"user", Value::dict({{"uid", 1001}})}}));
        return token;
    }
    // Passing nullopt leaves the sub key out entirely, so the action has to read a missing flag as
    // not subscribed, as the second case of the first test checks.
    static Value artist(long long id, std::optional<bool> sub, long long subCount = 100) {
        Value a = Value::dict({{"id", id}, {"name", "艺人"}, {"subCount", subCount}});
        if (sub) a.set("sub", *sub);
        return a;
    }
    // The check is "at least n in total", so tests that reuse one recorder pass the running total
    // (1, 2, 3…) rather than clearing it between calls.
    bool waitOutcomes(const Recorder& r, size_t n) {
        return harness.runUntil([&] { return r.outcomes() >= n; });
    }
    // Counts the requests made on the path since the last clearRequests; the retry tests use it to
    // count the first send plus its resends.
    size_t sent(const char* path) { return harness.service().requestCount(path); }

    std::shared_ptr<ArtistSubObj> action;
    std::shared_ptr<Recorder> recorder;
    std::string token;
};

TEST_F(ArtistSubObjTest, SubscribesOrCancelsByTheSubFlagWithTheLoginAndFlipsTheCallersArtist) {
    logIn();
    // Each case names the endpoint it expects and the row's state after success; subCount moves
    // one step toward the new state, e.g. 1203 to 1204 on subscribing and 40 to 39 on cancelling.
    struct Case {
        const char* what;
        Value artist;
        const char* path;
        bool subAfter;
        long long subCountAfter;
    };
    const Case cases[] = {
        {"sub false subscribes", artist(501, false, 1203), kCreate, true, 1204},
        {"no sub subscribes", artist(502, std::nullopt, 7), kCreate, true, 8},
        {"sub true cancels", artist(503, true, 40), kDelete, false, 39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the call because subArtist flips the caller's Value in place; the success
        // report's subState must equal this earlier value.
        const bool subBefore = c.artist.boolValue("sub");
        // No error or unknown report is expected, so clearing successes brings outcomes() back to
        // zero, and each case then waits for its own report.
        recorder->successes.clear();
        action->subArtist(c.artist);
        ASSERT_TRUE(waitOutcomes(*recorder, 1));
        ASSERT_EQ(recorder->successes.size(), 1u);
        EXPECT_TRUE(recorder->errors.empty());
        const Value& success = recorder->successes[0];
        ASSERT_TRUE(success["subState"].isBool());
        EXPECT_EQ(success.boolValue("subState"), subBefore) << "the sub before the flip";
        EXPECT_EQ(c.artist.boolValue("sub"), c.subAfter) << "the caller's own object changed";
        EXPECT_EQ(c.artist.longLongValue("subCount"), c.subCountAfter);

        // The last request on the chosen path shows a POST over https carrying the row's artistId,
        // the login token and a Basic Authorization header; rfind with position 0 is used as a
        // starts-with test.
        auto seen = harness.service().lastRequest(c.path);
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.scheme, "https");
        EXPECT_EQ(seen.field("artistId"), c.artist.stringValue("id"));
        EXPECT_EQ(seen.field("access_token"), token);
        EXPECT_EQ(seen.header("Authorization").rfind("Basic ", 0), 0u);
    }
    // None of the cases needed a resend, so the counter is still 0.
    EXPECT_EQ(action->retryCount(), 0);
}

TEST_F(ArtistSubObjTest, LoggedOutTheRequestCarriesNoTokenAndTheServersRefusalIsReported) {
    Value a = artist(501, false, 1203);
    action->subArtist(a);
    ASSERT_TRUE(waitOutcomes(*recorder, 1));
    ASSERT_EQ(recorder->errors.size(), 1u);
    // Without a token the error report carries the service's code 20300 and a non-empty
    // display_message, and the row keeps sub false and subCount 1203.
    EXPECT_EQ(recorder->errors[0].intValue("error_code"), 20300);
    EXPECT_FALSE(recorder->errors[0].stringValue("display_message").empty());
    EXPECT_FALSE(harness.service().lastRequest(kCreate).hasField("access_token"));
    EXPECT_FALSE(a.boolValue("sub"));
    EXPECT_EQ(a.longLongValue("subCount"), 1203);
}

TEST_F(ArtistSubObjTest, TheCachedSubscribedListAndArtistReplyFollowTheCallersObject) {
    logIn();
    auto& cache = ShareMemCache::getInstance();
    Value row503 = artist(503, true, 40);
    Value row501 = artist(501, true, 1203);  // listed here though the stand-in has no such subscription
    // The managed list starts with 503 and 501 and totalCount 2; 501 is listed although the
    // service holds no such subscription, which sets up the case below where the list already
    // holds the artist.
    cache.setArtistManageModuleCacheData(Value::dict({{"artist", Value::array({row503, row501})}, {"totalCount", 2}}));
    Value detail502 = Value::dict({{"artist", artist(502, false, 7)}, {"videos", Value::array()}});
    // The cached detail reply for 502 holds a different object than new502; after subscribing, it
    // holds the caller's object instead.
    cache.setDetailArtistCache(detail502, 502);
    auto list = [&] { return cache.artistManageModuleCacheData().arrayValue("artist"); };
    auto total = [&] { return cache.artistManageModuleCacheData().longLongValue("totalCount"); };

    // Subscribing appends the caller's own object and updates its cached reply.
    Value new502 = artist(502, false, 7);
    action->subArtist(new502);
    ASSERT_TRUE(waitOutcomes(*recorder, 1));
    ASSERT_EQ(list().size(), 3u);
    // sameObject compares identity, not contents: the list gains the caller's own Value, so later
    // changes to that row show in the cache as well.
    EXPECT_TRUE(list()[2].sameObject(new502));
    EXPECT_EQ(total(), 3);
    EXPECT_TRUE(cache.detailArtistInfoArtistId(502)["artist"].sameObject(new502));
    EXPECT_TRUE(new502.boolValue("sub"));

    // Cancelling the listed row removes it.
    action->subArtist(row503);
    ASSERT_TRUE(waitOutcomes(*recorder, 2));
    EXPECT_EQ(list().size(), 2u);
    EXPECT_EQ(total(), 2);
    EXPECT_FALSE(row503.boolValue("sub"));
    EXPECT_EQ(row503.longLongValue("subCount"), 39);

    // Subscribing to an artist the cached list already holds leaves the list,
    // while the caller's own row takes the new state.
    Value again501 = artist(501, false, 1203);
    action->subArtist(again501);
    ASSERT_TRUE(waitOutcomes(*recorder, 3));
    ASSERT_EQ(recorder->successes.size(), 3u);
    // subState false is the state before the flip; because the list already has a 501 row, nothing
    // is appended and totalCount stays at 2.
    EXPECT_FALSE(recorder->successes[2].boolValue("subState"));
    EXPECT_TRUE(again501.boolValue("sub"));
    EXPECT_EQ(again501.longLongValue("subCount"), 1204);
    EXPECT_EQ(list().size(), 2u);
    EXPECT_EQ(total(), 2);

    // Cancelling an artist the cached pages do not hold (yet): the caller's row
    // takes the state all the same, and the list stays.
    Value row507 = artist(507, true, 12);
    // 507 is subscribed on the service but absent from the cached list, so cancelling changes only
    // the row (12 becomes 11) and the list keeps its two entries.
    action->subArtist(row507);
    ASSERT_TRUE(waitOutcomes(*recorder, 4));
    ASSERT_EQ(recorder->successes.size(), 4u);
    EXPECT_TRUE(recorder->successes[3].boolValue("subState"));
    EXPECT_FALSE(row507.boolValue("sub"));
    EXPECT_EQ(row507.longLongValue("subCount"), 11);
    EXPECT_EQ(list().size(), 2u);
    EXPECT_EQ(total(), 2);
}

TEST_F(ArtistSubObjTest, AnEqualDictionaryFromAnotherRowIsTheOneChanged) {
    logIn();
    Value first = artist(504, false, 10);
    // once() confines the error reply to the next request, so the first call fails and the second
    // one succeeds.
    harness.service().setFault(kCreate, Fault::errorReply(20500, "busy", "服务器忙").once());
    action->subArtist(first);
    ASSERT_TRUE(waitOutcomes(*recorder, 1));
    ASSERT_EQ(recorder->errors.size(), 1u);

    // The second call passes equal contents in another object; the action keeps and changes that
    // object, so the earlier equal row is not the one that gets flipped.
    Value second = first.deepCopy();  // equal contents, another row's object
    action->subArtist(second);
    ASSERT_TRUE(waitOutcomes(*recorder, 2));
    ASSERT_EQ(recorder->successes.size(), 1u);
    EXPECT_TRUE(action->artistInfoData().sameObject(second));
    EXPECT_TRUE(second.boolValue("sub")) << "the row the user pressed shows the change";
    EXPECT_FALSE(first.boolValue("sub"));
}

TEST_F(ArtistSubObjTest, FailedTransfersAreSentAgainThreeTimesForEachCall) {
    logIn();
    // Two failures, then a success: one report, the counter back at 0.
    harness.service().setFault(kCreate, lostTransfer().count(2));
    Value a = artist(501, false, 1203);
    action->subArtist(a);
    ASSERT_TRUE(waitOutcomes(*recorder, 1));
    EXPECT_EQ(recorder->successes.size(), 1u);
    EXPECT_EQ(sent(kCreate), 3u);
    EXPECT_EQ(action->retryCount(), 0);
    EXPECT_TRUE(a.boolValue("sub"));

    // Four failures: three resends, then the built-in network error; nothing changes.
    harness.service().clearRequests();
    harness.service().setFault(kDelete, lostTransfer());
    action->subArtist(a);
    ASSERT_TRUE(waitOutcomes(*recorder, 2));
    ASSERT_EQ(recorder->errors.size(), 1u);
    // The first send plus three resends; after that the action gives up and reports its built-in
    // network error, leaving the row as the first part left it (sub true, subCount 1204).
    EXPECT_EQ(sent(kDelete), 4u);
    const Value& error = recorder->errors[0];
    EXPECT_EQ(error.stringValue("display_message"), ArtistSubObj::kNetworkErrorText);
    EXPECT_TRUE(error["error_code"].isInt());
    EXPECT_EQ(error.longLongValue("error_code"), 300000);
    EXPECT_EQ(error.stringValue("error"), "netWork Error!");
    EXPECT_TRUE(a.boolValue("sub"));
    EXPECT_EQ(a.longLongValue("subCount"), 1204);
    EXPECT_EQ(action->retryCount(), 0);

    // One action fails twice and waits on its third send; another action's
    // failures meanwhile are its own: it is told after its fourth send.
    harness.service().clearRequests();
    // The wait below catches the first action in the middle of its resends, with three sends made
    // and retryCount at 2 while the third send is held.
    harness.service().setFault(kCreate, lostTransfer().count(2));
    harness.service().setFault(std::string("/") + kCreate, Fault::hold());
    action->subArtist(artist(505, false));
    ASSERT_TRUE(harness.runUntil([&] { return sent(kCreate) == 3 && action->retryCount() == 2; }));
    // The unlimited delete fault set above is still in place, so this second action's cancel fails
    // on all four of its sends, while the first action's count stays at 2.
    auto other = std::make_shared<ArtistSubObj>();
    auto otherRecorder = std::make_shared<Recorder>();
    other->setDelegate(otherRecorder);
    other->subArtist(artist(506, true));
    ASSERT_TRUE(waitOutcomes(*otherRecorder, 1));
    ASSERT_EQ(otherRecorder->errors.size(), 1u);
    EXPECT_EQ(sent(kDelete), 4u);
    EXPECT_EQ(other->retryCount(), 0);
    EXPECT_EQ(action->retryCount(), 2) << "the first action's count is its own";
    // Releasing the held send lets the first action succeed, which is its second success in this
    // test.
    harness.service().releaseHeld();
    ASSERT_TRUE(waitOutcomes(*recorder, 3));
    EXPECT_EQ(recorder->successes.size(), 2u) << "the held send succeeds at last";
}

// A call whose resend was under way when its action went with its screen, or
// when the user made a new call on it, leaves nothing counted: the next call
// is sent once and resent three times.
TEST_F(ArtistSubObjTest, ACallLeftWhileResendingLeavesTheNextCallItsOwnResends) {
    logIn();
    struct Case {
        const char* what;
        bool actionGoes;
    };
    // In one case the first action is dropped and a new one takes the next call; in the other, the
    // same action takes it.
    const Case cases[] = {{"the action went with its screen", true}, {"a new call replaced it", false}};
    long long id = 510;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto first = std::make_shared<ArtistSubObj>();
        first->setDelegate(recorder);
        // Its send fails; its resend is held on the way.
        harness.service().clearRequests();
        // The first send fails once and its resend is held; waitForServiceRequests with 2 confirms
        // that the resend reached the service before the next call starts.
        harness.service().setFault(kCreate, lostTransfer().once());
        harness.service().setFault(std::string("/") + kCreate, Fault::hold());
        first->subArtist(artist(++id, false));
        ASSERT_TRUE(harness.waitForServiceRequests(kCreate, 2));
        auto next = first;
        if (c.actionGoes) {
            // This drops the test's reference to the first action while its resend is still held.
            first.reset();
            next = std::make_shared<ArtistSubObj>();
        }
        auto told = std::make_shared<Recorder>();
        next->setDelegate(told);
        harness.service().clearRequests();
        // Every send of the next call fails, so it must make exactly four sends of its own,
        // whatever the held resend did.
        harness.service().setFault(kCreate, lostTransfer());
        Value other = artist(++id, false);
        next->subArtist(other);
        ASSERT_TRUE(waitOutcomes(*told, 1));
        ASSERT_EQ(told->errors.size(), 1u);
        EXPECT_EQ(told->errors[0].stringValue("display_message"), ArtistSubObj::kNetworkErrorText);
        EXPECT_EQ(sent(kCreate), 4u) << "once and three resends";
        EXPECT_FALSE(other.boolValue("sub"));
        // Clear faults, release the held resend, and let 0.3 s pass so its late answer settles
        // before the next case; a predicate that is always false simply waits out the timeout.
        harness.service().clearFaults();
        harness.service().releaseHeld();
        harness.runUntil([] { return false; }, 0.3);
    }
}

TEST_F(ArtistSubObjTest, NilServerErrorsAndOddRepliesAreReportedWithoutCrashing) {
    logIn();
    struct Case {
        const char* what;
        Value artist;
        std::optional<Fault> fault;
        size_t requests;
        std::optional<std::string> message;  // nullopt: a success
        bool subAfter;
    };
    // Nil input and non-dictionary input are refused before any request with kEmptyInfoText. A
    // server error passes on its display message, and a row without an id reaches the service and
    // gets its refusal. A success body that is not a dictionary still counts as a success and
    // flips the row.
    const Case cases[] = {
        {"nil", Value(), std::nullopt, 0, std::string(ArtistSubObj::kEmptyInfoText), false},
        {"not a dictionary", Value("501"), std::nullopt, 0, std::string(ArtistSubObj::kEmptyInfoText), false},
        {"a server error", artist(501, false), Fault::errorReply(20500, "busy", "服务器忙"), 1, std::string("服务器忙"),
         false},
        {"no id", Value::dict({{"name", "无名"}}), std::nullopt, 1, std::string("参数错误"), false},
        {"a success that is not a dictionary", artist(508, false), Fault::withBody("[1,2]"), 1, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness.service().clearRequests();
        harness.service().clearFaults();
        if (c.fault) harness.service().setFault(kCreate, *c.fault);
        // A fresh recorder per case, so each case waits for its own first report.
        auto r = std::make_shared<Recorder>();
        action->setDelegate(r);
        action->subArtist(c.artist);
        ASSERT_TRUE(waitOutcomes(*r, 1));
        // drain() runs pending work so that sent() and the row reflect everything the call
        // started.
        harness.drain();
        EXPECT_EQ(sent(kCreate), c.requests);
        if (c.message) {
            ASSERT_EQ(r->errors.size(), 1u);
            EXPECT_EQ(r->errors[0].stringValue("display_message"), *c.message);
            EXPECT_FALSE(r->errors[0].stringValue("error").empty());
            EXPECT_TRUE(r->errors[0].has("error_code"));
        } else {
            ASSERT_EQ(r->successes.size(), 1u);
            EXPECT_FALSE(r->successes[0].boolValue("subState"));
        }
        // Only the successful case flips the row; in the error cases sub still reads false,
        // including for the non-dictionary input.
        EXPECT_EQ(c.artist.boolValue("sub"), c.subAfter);
    }
    // nil: a number 0 as its code, and the artist kept from before.
    auto r = std::make_shared<Recorder>();
    action->setDelegate(r);
    // The nil error is reported during the call itself, since there is no wait before the assert;
    // its code is an integer 0, and artistInfoData still holds the earlier artist.
    const Value kept = action->artistInfoData();
    action->subArtist(Value());
    ASSERT_EQ(r->errors.size(), 1u);
    EXPECT_TRUE(r->errors[0]["error_code"].isInt());
    EXPECT_EQ(r->errors[0].intValue("error_code"), 0);
    EXPECT_TRUE(action->artistInfoData().sameObject(kept));
}

TEST_F(ArtistSubObjTest, OnlyTheLastCallIsReportedAndNothingAfterTheActionHasGone) {
    logIn();
    auto& cache = ShareMemCache::getInstance();
    cache.setArtistManageModuleCacheData(Value::dict({{"artist", Value::array()}, {"totalCount", 0}}));
    auto listed = [&] {
        std::vector<long long> ids;
        for (const auto& a : cache.artistManageModuleCacheData().arrayValue("artist").items()) ids.push_back(a.longLongValue("id"));
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Every create send is held until released, so both calls below are outstanding at the same
    // time.
    harness.service().setFault(kCreate, Fault::hold());
    Value first = artist(501, false), second = artist(502, false);
    action->subArtist(first);
    ASSERT_TRUE(harness.waitForServiceRequests(kCreate, 1));
    action->subArtist(second);
    ASSERT_TRUE(harness.waitForServiceRequests(kCreate, 2));
    harness.service().releaseHeld();
    // Only the second call, the latest one, reports. Waiting for the first row to flip and then
    // one more second of clock shows that the first call's answer arrived without a report or a
    // resend.
    ASSERT_TRUE(waitOutcomes(*recorder, 1));
    harness.runUntil([&] { return first.boolValue("sub"); });
    harness.advance(1);
    ASSERT_EQ(recorder->successes.size(), 1u);
    EXPECT_TRUE(recorder->errors.empty()) << "the earlier call is neither reported nor retried";
    EXPECT_TRUE(second.boolValue("sub"));
    // The earlier call was not dropped: the stand-in applied it, and so does the device.
    EXPECT_TRUE(harness.service().userStore().isSubscribed(1001, 501));
    EXPECT_TRUE(first.boolValue("sub"));
    // The ids are sorted, so the order in which the list was appended does not matter.
    EXPECT_EQ(listed(), (std::vector<long long>{501, 502}));
    EXPECT_EQ(action->retryCount(), 0);

    // The action goes with its screen: a send under way calls nobody back, and
    // its answer still reaches the artist and the cached list.
    Value third = artist(504, false);
    action->subArtist(third);
    ASSERT_TRUE(harness.waitForServiceRequests(kCreate, 3));
    // The action is dropped while the third send is held; after release the answer still updates
    // the row and the cache, but the recorder's total stays at 1.
    action.reset();
    harness.service().releaseHeld();
    harness.runUntil([&] { return third.boolValue("sub"); });
    harness.runUntil([] { return false; }, 0.3);
    EXPECT_EQ(recorder->outcomes(), 1u);
    EXPECT_TRUE(harness.service().userStore().isSubscribed(1001, 504));
    EXPECT_TRUE(third.boolValue("sub"));
    EXPECT_EQ(listed(), (std::vector<long long>{501, 502, 504}));
}

}  // namespace
