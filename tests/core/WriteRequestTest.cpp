// The user's own writes, keyed by the items they change, against the stand-in
// over real HTTP: at most one write of an item on its way in the process, a
// later one going out once every write of its items made before it has
// ended, composed then from what they left; the end of each tells its items
// and the login it was sent under.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/NotificationCenter.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "core/WriteRequest.h"
#include "net/Queue.h"
#include "service/Service.h"
#include "support/Harness.h"

using base::Value;

namespace {

constexpr const char* kPath = "video/favorites/create.json";

class WriteRequestTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        ShareConfig::resetForTests();
        UserAccountInfo::resetForTests();
        UserAccountInfo::getInstance()->storeAccessToken(harness.service().accounts().issueToken(1001));
        ended = base::NotificationCenter::defaultCenter().addObserver(
            WriteRequest::kEndedNotification, [this](const base::Notification& note) { endings.push_back(note.userInfo); });
    }
    void TearDown() override {
        harness.service().clearFaults();
        harness.service().releaseHeld();
        ShareConfig::resetForTests();
        UserAccountInfo::resetForTests();
    }
    // A favourite of the MV `id` as a write of the items `keys`.
    std::shared_ptr<WriteRequest> write(WriteRequest::Keys keys, long long id, WriteRequest::Compose compose = {}) {
        return WriteRequest::send(std::move(keys), ShareConfig::apiBase() + kPath + "#POST#TOKEN", Value::dict({{"id", id}}),
                                  [](WriteRequest&, const Value&) {}, [](WriteRequest&, const std::shared_ptr<net::Request>&) {},
                                  std::move(compose));
    }
    // The MVs the stand-in was asked to favourite, in the order the requests came.
    std::vector<long long> sent() {
        std::vector<long long> ids;
        for (const auto& r : harness.service().requests(kPath)) ids.push_back(std::stoll(r.field("id")));
        return ids;
    }
    // The requests from the n-th to the m-th, in no order (those sent together may come in any).
    std::vector<long long> sentTogether(size_t from, size_t to) {
        auto ids = sent();
        if (ids.size() < to) return ids;
        std::vector<long long> part(ids.begin() + static_cast<std::ptrdiff_t>(from), ids.begin() + static_cast<std::ptrdiff_t>(to));
        std::sort(part.begin(), part.end());
        return part;
    }
    // Lets whatever would go out go out.
    void settle() { harness.runUntil([] { return false; }, 0.3); }

    std::vector<Value> endings;
    base::NotificationCenter::ObserverToken ended;
};

TEST_F(WriteRequestTest, AWriteWaitsForEveryEarlierWriteOfItsItemsAndIsComposedFromWhatTheyLeft) {
    harness.service().setFault(kPath, service::Fault::hold());
    write({"a", "b"}, 100001);
    bool composedAfterTheFirst = false;
    auto b = write({"b"}, 0, [&](Value& params) {
        composedAfterTheFirst = std::any_of(endings.begin(), endings.end(),
                                            [](const Value& end) { return WriteRequest::endedHeld(end, "b"); });
        params.set("id", 100002);
    });
    write({"c"}, 100003);
    auto a = write({"a"}, 100004);
    auto bAgain = write({"b"}, 100005);
    ASSERT_TRUE(harness.waitForHeld(2));
    settle();
    EXPECT_EQ(sentTogether(0, 2), (std::vector<long long>{100001, 100003})) << "an item of no write on its way goes at once";
    EXPECT_TRUE(b->inFlight() && a->inFlight() && bAgain->inFlight()) << "waiting is being on the way";
    EXPECT_TRUE(WriteRequest::inFlight("b"));
    EXPECT_FALSE(WriteRequest::inFlight("d"));

    // The write of a and b ends (so does c's): the next write of each item goes, not the one behind it.
    harness.service().releaseHeld();
    ASSERT_TRUE(harness.waitForHeld(2));
    settle();
    ASSERT_EQ(sent().size(), 4u);
    EXPECT_EQ(sentTogether(2, 4), (std::vector<long long>{100002, 100004}));
    EXPECT_TRUE(composedAfterTheFirst) << "composed once the write before it had ended";

    harness.service().clearFaults();
    harness.service().releaseHeld();
    ASSERT_TRUE(harness.runUntil([&] { return endings.size() == 5; }));
    ASSERT_EQ(sent().size(), 5u);
    EXPECT_EQ(sent()[4], 100005) << "the second write of b after the first";
    EXPECT_FALSE(WriteRequest::inFlight("a") || WriteRequest::inFlight("b") || WriteRequest::inFlight("c"));
    const auto first = std::find_if(endings.begin(), endings.end(), [](const Value& end) {
        return end.arrayValue(WriteRequest::kKeysInfo).size() == 2;
    });
    ASSERT_NE(first, endings.end());
    EXPECT_TRUE(WriteRequest::endedHeld(*first, "a") && WriteRequest::endedHeld(*first, "b"));
    EXPECT_FALSE(WriteRequest::endedHeld(*first, "c"));
    EXPECT_EQ(first->stringValue(WriteRequest::kOutcomeInfo), WriteRequest::kOutcomeDone);
    for (const Value& end : endings)
        EXPECT_EQ(end.longLongValue(WriteRequest::kLoginInfo), static_cast<long long>(UserAccountInfo::loginChanges()));
}

// A write that waited across a change of login is not sent with the new
// login's token; its end tells the login it was made under.
TEST_F(WriteRequestTest, AWriteThatWaitedAcrossAChangeOfLoginEndsUnsentUnderItsOwnLogin) {
    harness.service().setFault(kPath, service::Fault::hold());
    const auto former = static_cast<long long>(UserAccountInfo::loginChanges());
    write({"a"}, 100001);
    write({"a"}, 100002);
    ASSERT_TRUE(harness.waitForHeld(1));
    UserAccountInfo::getInstance()->storeAccessToken(harness.service().accounts().issueToken(1002));
    write({"a"}, 100003);
    harness.service().clearFaults();
    harness.service().releaseHeld();
    ASSERT_TRUE(harness.runUntil([&] { return endings.size() == 3; }));
    EXPECT_EQ(sent(), (std::vector<long long>{100001, 100003})) << "the former login's second write went nowhere";
    ASSERT_EQ(endings.size(), 3u);
    EXPECT_EQ(endings[0].longLongValue(WriteRequest::kLoginInfo), former);
    EXPECT_EQ(endings[1].longLongValue(WriteRequest::kLoginInfo), former);
    EXPECT_EQ(endings[1].stringValue(WriteRequest::kOutcomeInfo), WriteRequest::kOutcomeFailed);
    EXPECT_EQ(endings[2].longLongValue(WriteRequest::kLoginInfo), static_cast<long long>(UserAccountInfo::loginChanges()));
    EXPECT_NE(former, static_cast<long long>(UserAccountInfo::loginChanges()));
}

}  // namespace
