// The download queue: resumable transfers into a partial file, moved into place on success.

#include <gtest/gtest.h>

#include <filesystem>

#include "net/Queue.h"
#include "net/Request.h"
#include "support/Harness.h"

using krmtest::Harness;
using krmtest::HarnessTest;
using krmtest::readFile;
using krmtest::writeFile;
using net::Request;
using service::Fault;
namespace fs = std::filesystem;

namespace {

// Counts what each callback of one request reported; reports holds each onBytesReceived amount in
// order.
struct Download {
    Request::Ptr request;
    std::vector<std::int64_t> reports;
    int started = 0, headers = 0, finished = 0, failed = 0;
};

// Builds a resumable download of path into temp, moved to dest on success, and adds it to queue.
// The callbacks hold a plain pointer to the Download, so callers keep the returned shared_ptr as
// long as the request may call back.
std::shared_ptr<Download> download(net::Queue& queue, const std::string& path, const std::string& dest,
                                   const std::string& temp) {
    auto d = std::make_shared<Download>();
    auto r = Request::create(Harness::url(krmtest::kMediaHost, path));
    r->setDownloadDestinationPath(dest);
    r->setTemporaryFileDownloadPath(temp);
    r->setAllowResumeForFileDownloads(true);
    // Checked after the transfer to show that userInfo travels with the request.
    r->userInfo = base::Value::dict({{"videoId", 100001}});
    Download* raw = d.get();
    r->onStarted = [raw](const Request::Ptr&) { ++raw->started; };
    r->onResponseHeaders = [raw](const Request::Ptr&) { ++raw->headers; };
    r->onBytesReceived = [raw](const Request::Ptr&, std::int64_t n) { raw->reports.push_back(n); };
    r->onFinished = [raw](const Request::Ptr&) { ++raw->finished; };
    r->onFailed = [raw](const Request::Ptr&) { ++raw->failed; };
    d->request = r;
    queue.add(r);
    return d;
}

std::int64_t sum(const std::vector<std::int64_t>& v) {
    std::int64_t s = 0;
    for (auto n : v) s += n;
    return s;
}

}  // namespace

TEST_F(HarnessTest, DownloadResumesAfterADroppedConnectionToAnIdenticalFile) {
    const std::string path = "/mv/resume.mp4";
    // 3,145,728 + 17 = 3,145,745 bytes; once() cuts only the first transfer, after 1,000,003
    // bytes.
    const std::int64_t size = 3 * 1024 * 1024 + 17;
    harness.service().addMediaFile(path, size);
    harness.service().setFault(path, Fault::drop(1'000'003).once());
    net::DownloadQueue queue;
    std::string dest = harness.homePath("Documents/DownLoad/KRM_100001.mp4");
    std::string temp = harness.homePath("Documents/DownLoad/temp/KRM_100001.tmp");

    auto first = download(queue, path, dest, temp);
    ASSERT_TRUE(harness.waitFor(first->request));
    // The first attempt fails as a connection failure but keeps in temp what arrived.
    EXPECT_EQ(first->failed, 1);
    EXPECT_EQ(first->request->errorCode(), net::ConnectionFailure);
    EXPECT_FALSE(fs::exists(dest));
    ASSERT_EQ(static_cast<std::int64_t>(fs::file_size(temp)), 1'000'003);
    EXPECT_EQ(sum(first->reports), 1'000'003);

    auto second = download(queue, path, dest, temp);
    ASSERT_TRUE(harness.waitFor(second->request));
    ASSERT_EQ(second->finished, 1) << second->request->error().message;
    EXPECT_EQ(second->started, 1);
    EXPECT_EQ(second->headers, 1);
    // The second attempt resumes from the partial file's size.
    EXPECT_EQ(harness.service().lastRequest(path).header("Range"), "bytes=1000003-");
    EXPECT_EQ(second->request->responseStatusCode(), 206);
    // contentLength is the whole file, 3,145,745 bytes, not the 2,145,742 this reply carried.
    EXPECT_EQ(second->request->contentLength(), size);
    EXPECT_EQ(second->request->partialDownloadSize(), 1'000'003);
    // The first report counts the bytes already on disk, so the reports add up to the file.
    ASSERT_FALSE(second->reports.empty());
    EXPECT_GE(second->reports.front(), 1'000'003);
    EXPECT_EQ(sum(second->reports), size);
    // On success the partial file is moved to dest, so temp is gone.
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(readFile(dest), service::Service::mediaBytes(path, 0, size));
    EXPECT_EQ(second->request->userInfo.intValue("videoId"), 100001);
}

TEST_F(HarnessTest, DownloadRepliesThatMustNotCorruptThePartialFile) {
    const std::string path = "/mv/answers.mp4";
    const std::int64_t size = 200'000;
    harness.service().addMediaFile(path, size);
    const std::string prefix = service::Service::mediaBytes(path, 0, 5000);

    // partial is written to temp beforehand when it is not empty, fault applies only with
    // withFault, and finished and code give the expected outcome.
    struct Case {
        const char* name;
        std::string url;
        std::string partial;  // temporary file before the transfer
        Fault fault;
        bool withFault;
        bool finished;
        int code;
    };
    const std::vector<Case> cases = {
        // The server ignores the range and sends the whole file: the file starts over, no bytes twice.
        {"200 to a ranged request", path, prefix, Fault::ignoreRange(), true, true, net::NoError},
        // The partial file already holds everything: 416 for its size means complete.
        {"416 for a complete file", path, service::Service::mediaBytes(path, 0, size), {}, false, true, net::NoError},
        // A missing file: the 404 page is neither written into the partial file nor moved into place.
        {"404", "/mv/404404.mp4", prefix, {}, false, false, net::HttpStatusError},
        {"500 html", path, prefix, Fault::html(500), true, false, net::HttpStatusError},
        // A body cut short stays partial, ready to resume.
        {"short body", path, "", Fault::drop(777), true, false, net::ConnectionFailure},
    };
    net::DownloadQueue queue;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dest = harness.homePath(std::string("out/") + c.name + ".mp4");
        std::string temp = harness.homePath(std::string("tmp/") + c.name + ".tmp");
        // An empty partial means no temp file exists at the start.
        if (!c.partial.empty()) writeFile(temp, c.partial);
        if (c.withFault) harness.service().setFault(c.url, c.fault);
        auto d = download(queue, c.url, dest, temp);
        ASSERT_TRUE(harness.waitFor(d->request));
        // Cleared after each case so that no fault carries into the next one.
        harness.service().clearFaults();
        EXPECT_EQ(d->finished, c.finished ? 1 : 0) << d->request->error().message;
        EXPECT_EQ(d->request->errorCode(), c.code);
        if (c.finished) {
            // Success means dest holds the whole file and temp is gone, even in the 416 case,
            // where no body was needed.
            EXPECT_EQ(readFile(dest), service::Service::mediaBytes(c.url, 0, size));
            EXPECT_FALSE(fs::exists(temp));
        } else {
            EXPECT_FALSE(fs::exists(dest));
            // A failed case leaves the partial untouched; the short body started empty and keeps
            // exactly the 777 bytes sent before the drop.
            std::string expected = c.partial.empty() ? service::Service::mediaBytes(c.url, 0, 777) : c.partial;
            EXPECT_EQ(readFile(temp), expected);
        }
    }
}

TEST_F(HarnessTest, CancelledDownloadWritesNothingMoreAndReportsNothing) {
    const std::string path = "/mv/big.mp4";
    harness.service().addMediaFile(path, 8LL * 1024 * 1024);
    // The host holds the transfer after 100,000 bytes until releaseHeld.
    harness.service().setFault(path, Fault::stall(100'000));
    net::DownloadQueue queue;
    std::string temp = harness.homePath("tmp/big.tmp");
    std::string dest = harness.homePath("out/big.mp4");
    auto d = download(queue, path, dest, temp);
    ASSERT_TRUE(harness.runUntil([&] { return sum(d->reports) == 100'000; }));
    d->request->cancel();
    // The temp size and report count at the cancel are the baseline.
    auto sizeAtCancel = fs::file_size(temp);
    auto reportsAtCancel = d->reports.size();
    EXPECT_EQ(sizeAtCancel, 100'000u);

    // Let the server send the rest until it notices; then look again.
    harness.service().releaseHeld();
    // Once the host has no transfer in flight, another request's round trip and a drain let any
    // late bytes reach the cancelled request.
    ASSERT_TRUE(harness.runUntil([&] { return harness.service().inFlight() == 0; }));
    auto sentinel = Request::create(Harness::url(krmtest::kApiHost, "/test/echo.json"));
    sentinel->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(sentinel));
    harness.drain();
    EXPECT_EQ(fs::file_size(temp), sizeAtCancel);
    EXPECT_EQ(d->reports.size(), reportsAtCancel);
    // Neither onFinished nor onFailed fires for a cancel, nothing reaches dest, and the queue
    // holds no operation.
    EXPECT_EQ(d->finished + d->failed, 0);
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_EQ(queue.operationCount(), 0u);
}
