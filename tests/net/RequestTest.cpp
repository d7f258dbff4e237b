// The HTTP client over real loopback HTTP(S) against the stand-in service.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/Crypto.h"
#include "net/NetSettings.h"
#include "net/Queue.h"
#include "net/Request.h"
#include "support/Harness.h"

using krmtest::Harness;
using krmtest::HarnessTest;
using net::Request;
using service::Fault;

namespace {

// The echo URL on the given host, over plain http.
std::string echoUrl(const char* host = krmtest::kApiHost) { return Harness::url(host, "/test/echo.json"); }

}  // namespace

// The fields cover reserved characters in a value and in a key, CJK text, "+", an empty value and
// "%". Each must come back unchanged, as the service reads the fields.
TEST_F(HarnessTest, FormFieldsArePercentEncodedAsUtf8AndArriveIntact) {
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"q", "a&b=c"}, {"name", "中文标题"}, {"plus", "1+1 = 2"}, {"a&key", "v"}, {"empty", ""}, {"pct", "100%"},
    };
    auto r = Request::create(echoUrl());
    for (const auto& [k, v] : fields) r->addPostValue(k, v);
    r->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(r));
    ASSERT_EQ(r->state(), Request::State::Finished) << r->error().message;

    auto seen = harness.service().lastRequest("test/echo.json");
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    for (const auto& [k, v] : fields) EXPECT_EQ(seen.field(k), v) << k;
    // On the wire: reserved characters and "+" are escaped, so no reader can take them for separators or blanks.
    EXPECT_NE(seen.body.find("q=a%26b%3Dc"), std::string::npos) << seen.body;
    EXPECT_NE(seen.body.find("plus=1%2B1%20%3D%202"), std::string::npos) << seen.body;
    // The UTF-8 bytes of the first two characters of "中文标题", each escaped.
    EXPECT_NE(seen.body.find("name=%E4%B8%AD%E6%96%87"), std::string::npos) << seen.body;
    // The Host header names the host the URL addressed, though the stand-in answered.
    EXPECT_EQ(seen.host, "api.krm.test");
}

TEST_F(HarnessTest, CompressedReplyIsInflatedAndHeadersAreCaseInsensitive) {
    auto r = Request::create(Harness::url(krmtest::kContentHost, "/video/list.json"));
    r->addPostValue("area", "HT");
    r->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(r));
    ASSERT_EQ(r->state(), Request::State::Finished) << r->error().message;
    // The client asks for gzip on its own; nothing in this test sets Accept-Encoding.
    EXPECT_NE(harness.service().lastRequest("video/list.json").header("Accept-Encoding").find("gzip"), std::string::npos);
    EXPECT_EQ(r->responseHeader("content-encoding"), "gzip");
    // The header's name is written in upper case here, and the content-encoding name above in
    // lower case. Both lookups must succeed.
    EXPECT_EQ(r->responseHeader("NETWORK-TYPE"), "WIFI");
    EXPECT_EQ(r->responseEncoding(), "utf-8");
    base::Value reply = base::Value::parseJSON(r->responseString());
    EXPECT_EQ(reply.arrayValue("videos").size(), 20u);
    EXPECT_GT(reply.intValue("totalCount"), 20);
    // bytesReceived counts the compressed bytes off the wire, and responseData holds the inflated
    // body, so the first is smaller.
    EXPECT_LT(r->bytesReceived(), static_cast<std::int64_t>(r->responseData().size()));
}

// Both requests run at once. The one without credentials fails as AuthenticationNeeded but still
// reports the 401 status.
TEST_F(HarnessTest, BasicAuthenticationIsSentAndAMissingOneFailsWithCode3) {
    auto without = Request::create(Harness::url(krmtest::kApiHost, "/test/echo_auth.json"));
    without->addPostValue("x", "1");
    auto with = Request::create(Harness::url(krmtest::kApiHost, "/test/echo_auth.json"));
    with->addPostValue("x", "1");
    with->setBasicAuth("appkey", "s3cret:with colon");
    without->startAsynchronous();
    with->startAsynchronous();
    ASSERT_TRUE(harness.waitForAll({without, with}));
    EXPECT_EQ(without->errorCode(), net::AuthenticationNeeded);
    EXPECT_EQ(without->responseStatusCode(), 401);
    ASSERT_EQ(with->state(), Request::State::Finished) << with->error().message;
    // The password's own colon is kept. The header is the base64 of user, one colon, then the
    // whole password.
    EXPECT_EQ(base::Value::parseJSON(with->responseData()).stringValue("authorization"),
              "Basic " + base::crypto::base64Encode("appkey:s3cret:with colon"));
}

// A redirect to the same host keeps the Authorization header. A redirect to another host is
// followed, but the header is left out. A TLS target whose name the certificate lacks fails, and
// so does a non-HTTP scheme.
TEST_F(HarnessTest, RedirectsKeepCredentialsOnlyOnTheSameHost) {
    struct Case {
        std::string to;
        bool followed;
        bool credentialsAtTarget;
        std::string targetHost;
    };
    const std::vector<Case> cases = {
        {"http://api.krm.test/test/echo.json", true, true, "api.krm.test"},
        {"http://content.krm.test/test/echo.json", true, false, "content.krm.test"},
        {"https://other.krm.test/test/echo.json", false, false, ""},  // no certificate for that name
        {"ftp://api.krm.test/test/echo.json", false, false, ""},
    };
    for (const auto& c : cases) {
        harness.service().clearRequests();
        // The target is percent-encoded, so its own ":" , "/" and "?" stay inside the query value
        // of the outer URL.
        auto r = Request::create(Harness::url(krmtest::kApiHost, "/test/redirect.json?to=" + net::percentEncode(c.to)));
        r->setBasicAuth("appkey", "secret");
        r->startAsynchronous();
        ASSERT_TRUE(harness.waitFor(r)) << c.to;
        EXPECT_EQ(r->state() == Request::State::Finished, c.followed) << c.to << ": " << r->error().message;
        if (!c.followed) continue;
        auto target = harness.service().lastRequest("test/echo.json");
        EXPECT_EQ(target.hostName(), c.targetHost);
        EXPECT_EQ(!target.header("Authorization").empty(), c.credentialsAtTarget) << c.to;
        // finalUrl reports where the request ended up, which is the redirect target, not the URL
        // it was created with.
        EXPECT_EQ(r->finalUrl(), c.to);
    }
}

TEST_F(HarnessTest, SilentServerTimesOutWithCode2) {
    // The service delays its answer by 30 s, while the client's time-out is 0.3 s.
    harness.service().setFault("test/echo.json", Fault::delay(30));
    auto r = Request::create(echoUrl());
    r->setTimeout(0.3);
    r->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(r, 5));
    EXPECT_EQ(r->errorCode(), net::TimedOut);
    // The request was sent before the time-out, so the result must be treated as possibly acted
    // on.
    EXPECT_TRUE(r->mayHaveReachedServer()) << "the server has it and may act on it";
}

TEST_F(HarnessTest, TransportFailuresCarryTheirCodes) {
    // A port with nothing behind it.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binds to port 0 on loopback to get a free port, reads the port back, then closes the socket,
    // so a connect to it finds nothing listening.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    int closedPort = ntohs(a.sin_port);
    ::close(fd);

    struct Case {
        std::string url;
        Fault fault;
        bool withFault;
        int code;
        bool reached;  // whether the server may have seen the request
    };
    // In both drop cases the connection is dropped after the request has arrived, so the request
    // counts as reached. A misspelled scheme and an empty URL fail as BadURL and never open a
    // connection.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/x", {}, false, net::ConnectionFailure, false},
        {echoUrl(), Fault::drop(0), true, net::ConnectionFailure, true},
        {echoUrl(), Fault::drop(10), true, net::ConnectionFailure, true},
        {"htp://api.krm.test/x", {}, false, net::BadURL, false},
        {"", {}, false, net::BadURL, false},
    };
    for (const auto& c : cases) {
        if (c.withFault) harness.service().setFault("test/echo.json", c.fault);
        auto r = Request::create(c.url);
        r->addPostValue("k", "v");
        r->startAsynchronous();
        ASSERT_TRUE(harness.waitFor(r)) << c.url;
        EXPECT_EQ(r->errorCode(), c.code) << c.url << " " << r->error().message;
        EXPECT_EQ(r->mayHaveReachedServer(), c.reached) << c.url;
        // Resets the fault, so the next case meets the plain echo again.
        harness.service().clearFaults();
    }
    // Refused by its caller: nothing went out.
    auto refused = Request::create(echoUrl());
    // Ends the request with the caller's own error before anything is sent.
    refused->failWithoutSending({net::SecurityFailure, "not in the clear"});
    ASSERT_TRUE(harness.waitFor(refused));
    EXPECT_FALSE(refused->mayHaveReachedServer());
    // Of the echo requests above, only the two dropped ones reached the service; the refused one
    // never did.
    EXPECT_EQ(harness.service().requestCount("test/echo.json"), 2u) << "only the two dropped ones arrived";
}

TEST_F(HarnessTest, ErrorStatusesStillFinishWithTheirBody) {
    harness.service().setFault("test/echo.json", Fault::html(500));
    auto r = Request::create(echoUrl());
    r->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(r));
    // An HTTP error status is not a transport failure. The request finishes, and the HTML body is
    // kept.
    EXPECT_EQ(r->state(), Request::State::Finished);
    EXPECT_EQ(r->responseStatusCode(), 500);
    EXPECT_NE(r->responseData().find("<html>"), std::string::npos);
}

TEST_F(HarnessTest, CancelDetachesBeforeAndAfterTheReplyArrived) {
    int calls = 0;
    // Counts every callback. It must stay 0, because no callback may fire for a cancelled request,
    // whether it is cancelled before or after its reply.
    auto count = [&](const Request::Ptr&) { ++calls; };

    // Cancelled while the server still holds the request.
    harness.service().setFault("test/echo.json", Fault::hold().once());
    auto held = Request::create(echoUrl());
    held->onResponseHeaders = held->onFinished = held->onFailed = count;
    held->startAsynchronous();
    ASSERT_TRUE(harness.waitForServiceRequests("test/echo.json", 1));
    // The error code is set by the time cancel() returns, before the held reply is released.
    held->cancel();
    EXPECT_EQ(held->errorCode(), net::Cancelled);
    harness.service().releaseHeld();

    // Cancelled from its own headers callback, while its completion is already on its way.
    auto racing = Request::create(echoUrl());
    // Cancels from inside onResponseHeaders, so the finish event that would follow must be
    // dropped.
    racing->onResponseHeaders = [&](const Request::Ptr& r) { r->cancel(); };
    racing->onFinished = racing->onFailed = count;
    racing->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(racing));
    EXPECT_TRUE(racing->isCancelled());

    // A later request on the same loop: by the time it is answered, the others' replies have come and gone.
    ASSERT_TRUE(harness.runUntil([&] { return harness.service().inFlight() == 0; }));
    auto sentinel = Request::create(echoUrl());
    sentinel->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(sentinel));
    harness.drain();
    EXPECT_EQ(calls, 0);
}

TEST_F(HarnessTest, QueuesRunAtMostTheirLimitAtOnceInOrder) {
    struct Case {
        std::shared_ptr<net::Queue> queue;
        size_t limit;
    };
    // The shared queue is wrapped with a no-op deleter, so the shared_ptr never deletes it. Its
    // limit is 4, and the download queue's limit is 2.
    std::vector<Case> cases = {{std::shared_ptr<net::Queue>(&net::Queue::shared(), [](net::Queue*) {}), 4},
                               {std::make_shared<net::DownloadQueue>(), 2}};
    for (auto& c : cases) {
        harness.service().clearRequests();
        // Resets the peak from the previous case, so maxInFlight() below measures this queue
        // alone.
        harness.service().resetMaxInFlight();
        // Holds exactly `limit` requests. While they are held, no request beyond the limit may
        // start.
        harness.service().setFault("test/echo.json", Fault::hold().count(static_cast<int>(c.limit)));
        std::vector<Request::Ptr> all;
        std::vector<int> started;
        for (int i = 0; i < 6; ++i) {
            auto r = Request::create(echoUrl());
            r->addPostValue("n", std::to_string(i));
            r->onStarted = [&started, i](const Request::Ptr&) { started.push_back(i); };
            c.queue->add(r);
            all.push_back(r);
        }
        ASSERT_TRUE(harness.waitForServiceRequests("test/echo.json", c.limit));
        // The queue runs `limit` requests. operationCount still counts all 6, waiting ones
        // included.
        EXPECT_EQ(c.queue->runningCount(), c.limit);
        EXPECT_EQ(c.queue->operationCount(), 6u);
        harness.service().releaseHeld();
        ASSERT_TRUE(harness.waitForAll(all));
        for (auto& r : all) EXPECT_EQ(r->state(), Request::State::Finished) << r->error().message;
        EXPECT_EQ(static_cast<size_t>(harness.service().maxInFlight()), c.limit);
        // Requests start in the order they were added, first in first out.
        EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(c.queue->operationCount(), 0u);
    }
}

TEST_F(HarnessTest, CertificateNameIsCheckedAgainstTheExpectedHost) {
    struct Case {
        std::string url;
        std::string expectedHost;
        bool trustTestCA;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"https://api.krm.test/test/echo.json", "", true, true},
        {"https://127.0.0.2/test/echo.json", "api.krm.test", true, true},     // gateway, name checked
        {"https://127.0.0.2/test/echo.json", "wrong.krm.test", true, false},  // wrong name
        {"https://127.0.0.2/test/echo.json", "", true, false},                // the address is not in the certificate
        {"https://api.krm.test/test/echo.json", "", false, false},            // unknown CA
        {"https://127.0.0.2/test/echo.json", "api.krm.test", false, false},
    };
    for (const auto& c : cases) {
        // The trust store is process-wide, so each case sets it afresh.
        net::setCertificateAuthorityFile(c.trustTestCA ? Harness::certificates().caFile : "/nonexistent/none.pem");
        auto r = Request::create(c.url);
        r->setExpectedCertificateHost(c.expectedHost);
        r->addPostValue("k", "v");
        r->startAsynchronous();
        ASSERT_TRUE(harness.waitFor(r));
        SCOPED_TRACE(c.url + " expecting " + c.expectedHost);
        if (c.ok) {
            EXPECT_EQ(r->state(), Request::State::Finished) << r->error().message;
            auto seen = harness.service().lastRequest("test/echo.json");
            EXPECT_EQ(seen.scheme, "https");
            EXPECT_EQ(seen.hostName(), r->url().substr(8, r->url().find('/', 8) - 8));
        } else {
            EXPECT_EQ(r->errorCode(), net::SecurityFailure) << r->error().message;
        }
    }
}

TEST_F(HarnessTest, BodyIsReadInTheCharsetTheReplyDeclares) {
    struct Case {
        std::string body, contentType, text;
    };
    // A GBK body is converted to the UTF-8 text given in the third column. A quoted charset value
    // is accepted. With no charset, the body is read as UTF-8.
    const std::vector<Case> cases = {
        {"{\"t\":\"\xD6\xD0\xCE\xC4\"}", "application/json; charset=GBK", "{\"t\":\"中文\"}"},
        {"{\"t\":\"中文\"}", "application/json; charset=\"utf-8\"", "{\"t\":\"中文\"}"},
        {"{\"t\":\"中文\"}", "application/json", "{\"t\":\"中文\"}"},
    };
    for (const auto& c : cases) {
        harness.service().setFault("test/echo.json", Fault::withBody(c.body, c.contentType));
        auto r = Request::create(echoUrl());
        r->startAsynchronous();
        ASSERT_TRUE(harness.waitFor(r));
        EXPECT_EQ(r->responseString(), c.text) << c.contentType;
    }
}
