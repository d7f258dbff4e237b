// Feedback kept as the user wrote it, and the free-traffic profile served over HTTPS only.

#include <gtest/gtest.h>

#include "ServiceCall.h"
#include "net/FormEncoding.h"
#include "service/UserStore.h"
#include "support/Harness.h"

using krmtest::Harness;
using krmtest::HarnessTest;
using krmtest::json;
using krmtest::post;

namespace {

// Posts feedback and fetches the configuration profile through the harness, checking the stored
// feedback and the HTTP status. The first test expects percent-escaped text to be stored exactly
// as written, blank content after decoding refused with 20001 and not kept, a field not sent left
// unset while an empty one is kept empty, and a store reset to empty the list. The second asks the
// API host for the profile over HTTPS, expecting 200 with the configured gateway address in the
// body, and over plain HTTP, expecting 403.
TEST_F(HarnessTest, FeedbackIsDecodedTwiceAndKeptWithTheContactsThatCame) {
    const std::string text = "好 a+b & 100% #\n";
    EXPECT_EQ(json(post(harness, {"common/feedback.json", {{"content", net::addPercentEscapes(text)}, {"qq", "12a"}}}))
                  .toJSON(),
              "{}");
    EXPECT_EQ(json(post(harness, {"common/feedback.json", {{"content", "x"}, {"qq", ""}, {"email", "a@"}}})).toJSON(),
              "{}");
    // Nothing to read: refused and not kept.
    for (const char* blank : {"", "%20%0A", "  "}) {
        auto reply = json(post(harness, {"common/feedback.json", {{"content", blank}}}));
        EXPECT_EQ(reply.longLongValue("error_code"), 20001) << blank;
        EXPECT_EQ(reply.stringValue("display_message"), "意见建议不能为空!");
    }

    auto kept = harness.service().userStore().feedbacks();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].content, text);
    EXPECT_EQ(kept[0].qq, "12a");
    EXPECT_FALSE(kept[0].email) << "a field that was not sent";
    EXPECT_EQ(kept[1].qq, "") << "an empty field that was sent";
    EXPECT_EQ(kept[1].email, "a@");
    harness.service().userStore().reset();
    EXPECT_TRUE(harness.service().userStore().feedbacks().empty());
}

TEST_F(HarnessTest, TheProfileIsServedOverHttpsOnly) {
    // The last url argument selects HTTPS.
    auto secure = net::Request::create(Harness::url(krmtest::kApiHost, "/downloads/ios-config", true));
    secure->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(secure));
    EXPECT_EQ(secure->responseStatusCode(), 200);
    EXPECT_NE(secure->responseString().find("<string>" + harness.service().options().gatewayAddress + "</string>"),
              std::string::npos)
        << secure->responseString();

    // The same path without it is plain HTTP.
    auto plain = net::Request::create(Harness::url(krmtest::kApiHost, "/downloads/ios-config"));
    plain->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(plain));
    EXPECT_EQ(plain->responseStatusCode(), 403);
}

}  // namespace
