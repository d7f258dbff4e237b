// The HTTP client against a hostile peer over real loopback HTTP(S): replies
// that inflate without end, bodies that drip, redirects that leave the host.

#include <gtest/gtest.h>

#include <filesystem>

#include "net/FormEncoding.h"
#include "net/NetSettings.h"
#include "net/Queue.h"
#include "net/Request.h"
#include "support/Harness.h"

using krmtest::Harness;
using krmtest::HarnessTest;
using net::Request;
using service::Fault;

namespace {

constexpr const char* kEcho = "test/echo.json";

// Builds the plain or TLS URL for the echo path on the API host; the service itself keys its
// faults and counters by kEcho, which is the same path without the leading slash.
std::string echoUrl(bool https = false) { return Harness::url(krmtest::kApiHost, "/test/echo.json", https); }

}  // namespace

// The process-wide default of 1 MiB applies to every request in the loop. The reply of each case
// is checked against it as the reply arrives, so even a compressed body is counted after it is
// inflated.
TEST_F(HarnessTest, RepliesOverTheSizeLimitFailAsTheyArriveAndAreDropped) {
    // 1 << 20 = 1,048,576 bytes, so the flood cases below are 64 times over it and the last case
    // is one byte under it.
    constexpr std::int64_t kLimit = 1 << 20;
    net::Limits limits;
    limits.maxReplyBytes = kLimit;
    net::setDefaultLimits(limits);
    struct Case {
        const char* what;
        Fault fault;
        int code;
    };
    // The gzip case sends few bytes on the wire, so only a check on inflated bytes catches it. The
    // last case shows the limit is not hit early: 1,048,575 bytes pass whole.
    const std::vector<Case> cases = {
        {"a small gzip body inflating to 64 MB", Fault::gzipBomb(64 << 20), net::ReplyTooLarge},
        {"a 64 MB chunked body", Fault::stream(64 << 20, 256 << 10), net::ReplyTooLarge},
        {"a body just under the limit", Fault::stream(kLimit - 1, 64 << 10), net::NoError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness.service().setFault(kEcho, c.fault);
        auto r = Request::create(echoUrl());
        r->startAsynchronous();
        ASSERT_TRUE(harness.waitFor(r, 20));
        EXPECT_EQ(r->errorCode(), c.code) << r->error().message;
        // A passing body is kept whole, to the byte.
        if (c.code == net::NoError) {
            EXPECT_EQ(static_cast<std::int64_t>(r->responseData().size()), kLimit - 1);
        } else {
            // A failed reply keeps nothing, not even the part that arrived before the limit was
            // crossed.
            EXPECT_TRUE(r->responseData().empty());
        }
    }
    // The client stopped reading the chunked flood long before its end.
    EXPECT_LT(harness.service().streamedBytes(kEcho), (64 << 20) / 2 + kLimit);

    // A request's own limit wins over the default.
    harness.service().setFault(kEcho, Fault::stream(2 * kLimit, 64 << 10));
    // The service now sends 2 MiB, twice the default. Only this request's own 4 MiB bound lets it
    // finish.
    auto larger = Request::create(echoUrl());
    larger->setMaxReplyBytes(4 * kLimit);
    larger->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(larger, 20));
    EXPECT_EQ(larger->errorCode(), net::NoError) << larger->error().message;
    EXPECT_EQ(static_cast<std::int64_t>(larger->responseData().size()), 2 * kLimit);
}

// Files are checked only against the request's own bound. The 1024-byte default set here would
// stop the 2 MiB "no bound" case if it applied, yet that case expects all 2 MiB on disk.
TEST_F(HarnessTest, AFileTakesNoMoreThanTheBoundItsRequestSetsEvenWhileItArrives) {
    constexpr std::int64_t kBound = 1 << 20;
    // No process-wide limit reaches a file: only the request's own bound.
    net::Limits limits;
    limits.maxReplyBytes = 1024;
    net::setDefaultLimits(limits);
    struct Case {
        const char* what;
        bool stream;  // else a download
        Fault fault;
        std::int64_t bound;
        int code;
        // A file that does not exist afterwards counts as 0 bytes; see the file_size check below.
        std::int64_t onDisk;  // bytes in the file afterwards
    };
    // A flood stops with exactly kBound bytes in the file, not more. A declared Content-Length
    // over the bound fails before any byte is written. A body of exactly the bound passes, so the
    // bound is inclusive. A bound of 0 means no bound at all.
    const std::vector<Case> cases = {
        {"a chunked flood into a stream", true, Fault::stream(16 << 20, 64 << 10), kBound, net::ReplyTooLarge, kBound},
        {"a chunked flood into a download", false, Fault::stream(16 << 20, 64 << 10), kBound, net::ReplyTooLarge,
         kBound},
        {"a declared length past the bound", true, Fault::withBody(std::string(kBound + 1, 'x')), kBound,
         net::ReplyTooLarge, 0},
        {"a body of exactly the bound", true, Fault::stream(kBound, 64 << 10), kBound, net::NoError, kBound},
        {"no bound", true, Fault::stream(2 * kBound, 64 << 10), 0, net::NoError, 2 * kBound},
    };
    // The download case is handed to this queue instead of being started directly. The queue lives
    // across cases.
    net::DownloadQueue downloads;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness.service().setFault(kEcho, c.fault);
        const std::string file = harness.homePath("tmp/bound.part");
        // Clears the previous case's file, so the size read below is this case's alone.
        std::filesystem::remove(file);
        auto r = Request::create(echoUrl());
        r->setMaxReplyBytes(c.bound);
        if (c.stream) {
            r->setStreamFile(file);
            r->startStreaming();
        } else {
            r->setDownloadDestinationPath(harness.homePath("tmp/bound.done"));
            r->setTemporaryFileDownloadPath(file);
            downloads.add(r);
        }
        ASSERT_TRUE(harness.waitFor(r, 20));
        EXPECT_EQ(r->errorCode(), c.code) << r->error().message;
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        // A file_size error is treated as 0 bytes, which matches the declared-length case where
        // nothing is written.
        EXPECT_EQ(ec ? 0 : static_cast<std::int64_t>(size), c.onDisk);
        // No case may leave a finished download behind. The one download case fails, and the
        // stream cases never name this path.
        EXPECT_FALSE(std::filesystem::exists(harness.homePath("tmp/bound.done")));
    }

    // Lowered while the body arrives: the file stops at the new bound.
    const std::string path = "/mv/bounded.mp4";
    // A 4 MiB media file whose delivery stalls after 256 KiB, until releaseHeld() lets the rest
    // through.
    harness.service().addMediaFile(path, 4 * kBound);
    harness.service().setFault(path, Fault::stall(kBound / 4));
    const std::string file = harness.homePath("tmp/lowered.part");
    auto r = Request::create(Harness::url(krmtest::kMediaHost, path));
    // The bound is above the declared 4 MiB, so the request is not refused up front and the body
    // starts to arrive.
    r->setMaxReplyBytes(5 * kBound);  // above the length the reply declares
    r->setStreamFile(file);
    std::int64_t reported = 0;
    r->onBytesReceived = [&](const Request::Ptr&, std::int64_t n) { reported += n; };
    r->startStreaming();
    // Waits for exactly the 256 KiB before the stall, so the bound is lowered while the body is
    // only part-way in.
    ASSERT_TRUE(harness.runUntil([&] { return reported == kBound / 4; }));
    // Lowered to 512 KiB mid-body. After the release, the file and the byte count reported to
    // onBytesReceived both stop at 512 KiB, so bytes past the bound are neither written nor
    // reported.
    r->setMaxReplyBytes(kBound / 2);
    harness.service().releaseHeld();
    ASSERT_TRUE(harness.waitFor(r, 20));
    EXPECT_EQ(r->errorCode(), net::ReplyTooLarge) << r->error().message;
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(file)), kBound / 2);
    EXPECT_EQ(reported, kBound / 2);
}

TEST_F(HarnessTest, ADripFeedingPeerCannotHoldTheQueue) {
    // One byte every 0.3 s never lets the 1 s time-out run out, but is far below the minimum speed.
    harness.service().setFault(kEcho, Fault::stream(100, 1, 0.3));
    std::vector<Request::Ptr> drips;
    for (int i = 0; i < 4; ++i) {
        auto r = Request::create(echoUrl());
        r->setTimeout(1);
        r->startAsynchronous();
        drips.push_back(r);
    }
    // The four fill the shared queue; a fifth request waits behind them.
    auto honest = Request::create(Harness::url(krmtest::kContentHost, "/video/list.json"));
    honest->startAsynchronous();
    ASSERT_TRUE(harness.waitForAll(drips, 8));
    // Being too slow ends with the same TimedOut code as silence does.
    for (const auto& r : drips) EXPECT_EQ(r->errorCode(), net::TimedOut) << r->error().message;
    ASSERT_TRUE(harness.waitFor(honest, 8));
    EXPECT_EQ(honest->state(), Request::State::Finished) << honest->error().message;
}

TEST_F(HarnessTest, ASteadyTrickleEndsAtTheDeadline) {
    // 2 KB/s passes the minimum speed; 100 KB of it would take 50 s.
    harness.service().setFault(kEcho, Fault::stream(100 << 10, 200, 0.1));
    auto r = Request::create(echoUrl());
    r->setTimeout(1);
    r->setDeadline(1.5);
    r->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(r, 8));
    EXPECT_EQ(r->errorCode(), net::TimedOut) << r->error().message;

    // The same trickle under the process-wide deadline.
    net::Limits limits;
    limits.deadline = 1.5;
    net::setDefaultLimits(limits);
    // The same 1.5 s as above, now taken from the process-wide default because this request sets
    // no deadline of its own.
    auto byDefault = Request::create(echoUrl());
    byDefault->setTimeout(1);
    byDefault->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(byDefault, 8));
    EXPECT_EQ(byDefault->errorCode(), net::TimedOut) << byDefault->error().message;
}

TEST_F(HarnessTest, RedirectsNeverDowngradeAndStayOnTheHostWhenAsked) {
    struct Case {
        bool https;
        std::string to;
        bool otherHosts;
        bool followed;
    };
    // An https request never follows a redirect to http, even with other hosts allowed. A relative
    // target resolves to the same host and scheme. A move from http up to https on the same host
    // is followed. A refusal ends as TooManyRedirects.
    const std::vector<Case> cases = {
        {true, "http://api.krm.test/test/echo.json", true, false},      // https to http: never
        {true, "http://evil.krm.test/test/echo.json", true, false},
        {true, "https://api.krm.test/test/echo.json?x=1", false, true},  // same host, same scheme
        {true, "/test/echo.json?relative=1", false, true},
        {true, "https://content.krm.test/test/echo.json", false, false},  // another host, refused
        {true, "https://content.krm.test/test/echo.json", true, true},
        {false, "http://evil.krm.test/test/echo.json", false, false},
        {false, "https://api.krm.test/test/echo.json", false, true},  // up to https is fine
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.https ? "https -> " : "http -> ") + c.to);
        // Clears the count so requestCount() below sees only this case's redirected request.
        harness.service().clearRequests();
        harness.service().setFault("test/redirect.json", Fault::redirect(c.to, 307));
        auto r = Request::create(Harness::url(krmtest::kApiHost, "/test/redirect.json", c.https));
        r->addPostValue("access_token", "T0K");
        r->setFollowRedirectsToOtherHosts(c.otherHosts);
        r->startAsynchronous();
        ASSERT_TRUE(harness.waitFor(r));
        // Whether the redirect was followed is read from the service side: the echo path saw
        // exactly one request or none.
        EXPECT_EQ(harness.service().requestCount(kEcho), c.followed ? 1u : 0u);
        if (c.followed) {
            EXPECT_EQ(r->state(), Request::State::Finished) << r->error().message;
        } else {
            EXPECT_EQ(r->errorCode(), net::TooManyRedirects) << r->error().message;
        }
    }
}
