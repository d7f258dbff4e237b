// The media host: files a player can read, the addresses the catalogue lists,
// a rate limit per path and the bytes each reply sent.

#include <gtest/gtest.h>

#include "media/MediaHeader.h"
#include "net/Queue.h"
#include "net/Request.h"
#include "support/Harness.h"

using krmtest::Harness;
using krmtest::HarnessTest;
using krmtest::readFile;
using net::Request;

namespace {

media::MediaHeader headerOf(const std::string& bytes, std::int64_t size) {
    media::MediaHeader h;
    std::string why;
    EXPECT_EQ(media::MediaHeader::parse(bytes, size, true, h, &why), media::MediaHeader::Result::Ok) << why;
    return h;
}

}  // namespace

TEST_F(HarnessTest, ADownloadedMediaFileIsTheGeneratedFileHeaderIncluded) {
    const std::string path = "/mv/100001.mp4";
    base::Value mv = harness.service().catalogue().mv(100001);
    const std::int64_t size = mv.longLongValue("videoSize");
    net::DownloadQueue queue;
    auto r = Request::create(mv.stringValue("url"));
    const std::string dest = harness.homePath("Documents/DownLoad/KRM_100001.mp4");
    r->setDownloadDestinationPath(dest);
    queue.add(r);
    ASSERT_TRUE(harness.waitFor(r));
    ASSERT_EQ(r->state(), Request::State::Finished) << r->error().message;
    const std::string file = readFile(dest);
    EXPECT_EQ(file, service::Service::mediaBytes(path, 0, size));
    EXPECT_EQ(file.substr(4, 4), "ftyp");
    // The header carries the MV's duration, and the media data run to the end of the file.
    media::MediaHeader h = headerOf(file, size);
    EXPECT_DOUBLE_EQ(h.duration, mv.doubleValue("duration"));
    EXPECT_EQ(h.dataStart + h.dataSize, size);
    EXPECT_TRUE(harness.runUntil([&] { return harness.service().lastRequest(path).bytesSent == size; }));

    // Added files carry their chosen duration; beyond 4 GiB the media data size takes 64 bits.
    harness.service().addMediaFile("/mv/chosen.mp4", 300'000, 42.5);
    EXPECT_DOUBLE_EQ(headerOf(service::Service::mediaBytes("/mv/chosen.mp4", 0, 4096), 300'000).duration, 42.5);
    const std::int64_t huge = 5LL << 30;
    harness.service().addMediaFile("/mv/huge.mp4", huge, 7200);
    media::MediaHeader big = headerOf(service::Service::mediaBytes("/mv/huge.mp4", 0, 4096), huge);
    EXPECT_EQ(big.dataStart + big.dataSize, huge);
}

TEST_F(HarnessTest, TheMediaHostServesTheAddressesTheCatalogueLists) {
    // 100062 lists only its high-definition address, 100063 an empty one.
    ASSERT_FALSE(harness.service().catalogue().mv(100062).has("url"));
    ASSERT_EQ(harness.service().catalogue().mv(100063).stringValue("hdUrl"), "");
    const std::vector<std::pair<std::string, int>> cases = {
        {"/mv/100062.mp4", 404}, {"/mv/100062_hd.mp4", 206}, {"/mv/100063.mp4", 206}, {"/mv/100063_hd.mp4", 404},
        {"/mv/100001_uhd.mp4", 206}, {"/mv/100002_uhd.mp4", 404},
    };
    for (const auto& [path, status] : cases) {
        auto r = Request::create(Harness::url(krmtest::kMediaHost, path));
        r->addHeader("Range", "bytes=0-15");
        r->startAsynchronous();
        ASSERT_TRUE(harness.waitFor(r));
        EXPECT_EQ(r->responseStatusCode(), status) << path;
    }
}

TEST_F(HarnessTest, ARateLimitHoldsAMediaPathBackUntilItIsCleared) {
    const std::string path = "/mv/slow.mp4";
    const std::int64_t size = 1'000'000;
    harness.service().addMediaFile(path, size);
    harness.service().setMediaRate(path, 2000);
    auto r = Request::create(Harness::url(krmtest::kMediaHost, path));
    r->startAsynchronous();
    ASSERT_TRUE(harness.runUntil([&] { return harness.service().lastRequest(path).bytesSent > 0; }));
    // A tenth of a second's worth at a time: far from the whole file.
    EXPECT_LT(harness.service().lastRequest(path).bytesSent, size / 10);
    EXPECT_FALSE(r->isFinished());
    harness.service().clearFault(path);
    ASSERT_TRUE(harness.waitFor(r));
    EXPECT_EQ(r->responseData(), service::Service::mediaBytes(path, 0, size));
    EXPECT_TRUE(harness.runUntil([&] { return harness.service().lastRequest(path).bytesSent == size; }));
}

TEST_F(HarnessTest, HostileMediaRepliesSendMoreThanTheFileIsListedAt) {
    const std::string path = "/mv/100001.mp4";
    const std::int64_t size = harness.service().catalogue().mv(100001).longLongValue("videoSize");

    // Endless: no length, the file's own bytes (its header says its listed size), then more whatever the range.
    harness.service().setFault(path, service::Fault::endless());
    const std::string file = harness.homePath("tmp/endless.part");
    auto endless = Request::create(Harness::url(krmtest::kMediaHost, path));
    endless->setStreamFile(file, 1000);  // asks for a range: the whole answer comes all the same
    endless->setMaxReplyBytes(size + (1 << 20));
    endless->startStreaming();
    ASSERT_TRUE(harness.waitFor(endless, 20));
    EXPECT_EQ(endless->errorCode(), net::ReplyTooLarge);
    EXPECT_EQ(endless->responseStatusCode(), 200);
    EXPECT_EQ(endless->responseHeader("Content-Length"), "");
    const std::string got = readFile(file);
    ASSERT_EQ(static_cast<std::int64_t>(got.size()), size + (1 << 20));
    EXPECT_EQ(got.substr(0, static_cast<size_t>(size)), service::Service::mediaBytes(path, 0, size));
    media::MediaHeader h = headerOf(got.substr(0, 4096), size);
    EXPECT_EQ(h.dataStart + h.dataSize, size);
    EXPECT_TRUE(harness.runUntil([&] { return harness.service().lastRequest(path).bytesSent > size; }));

    // Longer: a real file that much longer than listed, by its length and by its header.
    harness.service().setFault(path, service::Fault::longer(5000));
    auto longer = Request::create(Harness::url(krmtest::kMediaHost, path));
    longer->addHeader("Range", "bytes=0-4095");
    longer->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(longer));
    EXPECT_EQ(longer->responseStatusCode(), 206);
    EXPECT_EQ(longer->responseHeader("Content-Range"), "bytes 0-4095/" + std::to_string(size + 5000));
    media::MediaHeader l = headerOf(longer->responseData(), size + 5000);
    EXPECT_EQ(l.dataStart + l.dataSize, size + 5000);

    // Cleared, the path is served as listed again.
    harness.service().clearFault(path);
    auto plain = Request::create(Harness::url(krmtest::kMediaHost, path));
    plain->addHeader("Range", "bytes=0-15");
    plain->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(plain));
    EXPECT_EQ(plain->responseHeader("Content-Range"), "bytes 0-15/" + std::to_string(size));
}
