/*
 * Tests the shared image manager against a harness service, whose faults can hold a request,
 * replace its body, return an error page, drop the connection, stream without end or send
 * compressed data. SetUp resets the manager singleton and the traffic counter. TearDown clears
 * faults, releases held requests and resets the manager and reachability. Each view gets an
 * address and a shared recording delegate. When manage() returns true the image was set at once
 * from memory or disk. Otherwise the result arrives later as a set or cancelled callback. The
 * tests cover the manager's limits, memory and disk reuse, shared downloads, start-up trimming,
 * the six-load buffer, rejected bodies, the fallback image, traffic counting and reused views.
 */
#include "core/ImageManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "base/Reachability.h"
#include "core/CachedImageView.h"
#include "core/NetworkFlowUtil.h"
#include "support/Harness.h"
#include "uikit/View.h"

namespace fs = std::filesystem;
using krmtest::Harness;

namespace {

// load compares the sum of both counters before and after, so either outcome counts as one result.
struct RecordingDelegate : CachedImageViewDelegate {
    int set = 0;
    int cancelled = 0;
    void managedImageSet(CachedImageView&) override { ++set; }
    void managedImageCancelled(CachedImageView&) override { ++cancelled; }
};

class ImageManagerTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        ImageManager::resetForTests();
        NetworkFlowUtil::resetForTests();  // earlier tests on cellular may have counted
    }
    void TearDown() override {
        harness.service().clearFaults();
        // Held requests are let go after the faults are cleared, so none is still waiting when the
        // manager is reset.
        harness.service().releaseHeld();
        ImageManager::resetForTests();
        base::Reachability::reset();
    }

    static std::string imageUrl(const std::string& name) { return Harness::url(krmtest::kImageHost, "/img/" + name); }

    std::shared_ptr<CachedImageView> makeView(const std::string& url) {
        auto view = std::make_shared<CachedImageView>(uikit::Rect{13, 10.5, 121, 66});
        view->setUrl(url);
        // Every view in a test shares this delegate, so the counts add up across views.
        view->setCallbackOnSetImage(delegate);
        return view;
    }

    // Loads the view's address through the shared manager and waits for the outcome.
    bool load(const std::shared_ptr<CachedImageView>& view) {
        const int before = delegate->set + delegate->cancelled;
        // A true return means the image was set at once and no callback follows; otherwise this
        // waits until one of the counters rises.
        if (ImageManager::getInstance().managerObj()->manage(view)) return true;
        return harness.runUntil([&] { return delegate->set + delegate->cancelled > before; });
    }

    // The cache folder sits under the harness home; its ready subfolder is where the start-up
    // trimming test places files.
    std::string cacheFolder() const { return harness.home() + "/Library/Caches/imgcache/MVVideo/"; }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ImageManagerTest, OneSharedManagerWithTheCacheFolderAndItsLimits) {
    auto& manager = ImageManager::getInstance();
    EXPECT_EQ(&manager, &ImageManager::getInstance());
    auto obj = manager.managerObj();
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj, ImageManager::getInstance().managerObj());
    // Six is the buffer size that the seventh-load test fills.
    EXPECT_EQ(obj->loadingBufferSize(), 6u);
    EXPECT_EQ(obj->memoryCache().capacity(), 30u);
    ASSERT_TRUE(obj->fileCache());
    EXPECT_EQ(obj->fileCache()->fileCountLimit(), 500u);
    // These are the limits the start-up trimming test checks: 500 files and 259200 seconds, three
    // days.
    EXPECT_EQ(obj->fileCache()->fileAgeLimit(), 259200);
    EXPECT_TRUE(fs::is_directory(cacheFolder()));
}

TEST_F(ImageManagerTest, ThumbnailIsFetchedOnceThenServedFromMemoryThenFromDiskAfterRestart) {
    const std::string url = imageUrl("mv/100001.png");
    auto first = makeView(url);
    ASSERT_TRUE(load(first));
    ASSERT_TRUE(first->image());
    // The image keeps its own size of 120×68, not the view frame's 121×66.
    EXPECT_EQ(first->image()->size(), (uikit::Size{120, 68}));
    EXPECT_EQ(delegate->set, 1);
    EXPECT_EQ(harness.service().requestCount("/img/mv/100001.png"), 1u);

    // Served from memory at once, without asking the host again.
    auto second = makeView(url);
    // A memory hit is set at once, and both views hold the same image object.
    EXPECT_TRUE(ImageManager::getInstance().managerObj()->manage(second));
    EXPECT_EQ(second->image(), first->image());

    // A new process: memory is empty, the file cache still has it.
    ImageManager::resetForTests();
    auto third = makeView(url);
    // A disk hit is also set at once, and the request count stays at 1.
    EXPECT_TRUE(ImageManager::getInstance().managerObj()->manage(third));
    ASSERT_TRUE(third->image());
    EXPECT_EQ(third->image()->size(), (uikit::Size{120, 68}));
    EXPECT_EQ(harness.service().requestCount("/img/mv/100001.png"), 1u);
}

TEST_F(ImageManagerTest, ViewsWaitingForOneAddressShareOneDownload) {
    const std::string url = imageUrl("shared.png");
    auto a = makeView(url);
    auto b = makeView(url);
    auto obj = ImageManager::getInstance().managerObj();
    // Neither view is cached, so both return false; the second waits on the first's download, and
    // only one request reaches the host.
    EXPECT_FALSE(obj->manage(a));
    EXPECT_FALSE(obj->manage(b));
    ASSERT_TRUE(harness.runUntil([&] { return delegate->set == 2; }));
    EXPECT_TRUE(a->image());
    EXPECT_TRUE(b->image());
    EXPECT_EQ(harness.service().requestCount("/img/shared.png"), 1u);
}

TEST_F(ImageManagerTest, FolderLimitsHoldAfterStartUpTrimming) {
    // Files a previous run left: 3 older than three days and 505 young ones.
    const fs::path ready = fs::path(cacheFolder()) / "ready";
    fs::create_directories(ready);
    const auto now = fs::file_time_type::clock::now();
    // Writes one-byte files straight into ready with backdated times, without the cache API, so
    // the names need not be hashes.
    auto put = [&](const std::string& name, std::chrono::seconds age) {
        std::ofstream(ready / name) << "x";
        fs::last_write_time(ready / name, now - age);
    };
    for (int i = 0; i < 3; ++i) put("old" + std::to_string(i), std::chrono::seconds(259200 + 3600));
    // Ages run from 1 to 505 seconds. After the three old files go, 505 remain, and the limit of
    // 500 drops the five oldest, young500 to young504.
    for (int i = 0; i < 505; ++i) put("young" + std::to_string(i), std::chrono::seconds(i + 1));

    // The trim begins when the manager sets up its cache; the test waits until isTrimming turns
    // false before counting.
    auto cache = ImageManager::getInstance().managerObj()->fileCache();
    ASSERT_TRUE(harness.runUntil([&] { return !cache->isTrimming(); }));
    EXPECT_EQ(cache->readyFileCount(), 500u);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(ready / ("old" + std::to_string(i))));
    EXPECT_TRUE(fs::exists(ready / "young0"));
    EXPECT_FALSE(fs::exists(ready / "young504"));
}

TEST_F(ImageManagerTest, AnImageGoneFromDiskIsDownloadedAgain) {
    const std::string url = imageUrl("again.png");
    ASSERT_TRUE(load(makeView(url)));
    ImageManager::resetForTests();
    fs::remove_all(cacheFolder());  // the platform emptied the Caches folder
    auto view = makeView(url);
    ASSERT_TRUE(load(view));
    EXPECT_TRUE(view->image());
    // The second request shows the deleted folder forced a new download.
    EXPECT_EQ(harness.service().requestCount("/img/again.png"), 2u);
}

TEST_F(ImageManagerTest, TheSeventhLoadInFlightCancelsTheOldest) {
    auto obj = ImageManager::getInstance().managerObj();
    std::vector<std::shared_ptr<CachedImageView>> views;
    for (int i = 0; i < 7; ++i) {
        const std::string path = "/img/slow" + std::to_string(i) + ".png";
        // The hold fault parks each request, so all seven stay in flight.
        harness.service().setFault(path, service::Fault::hold());
        views.push_back(makeView(imageUrl("slow" + std::to_string(i) + ".png")));
    }
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(obj->manage(views[i]));
    EXPECT_EQ(obj->loadingCount(), 6u);
    EXPECT_EQ(delegate->cancelled, 0);

    // The seventh load goes over the buffer of six. The oldest, views[0], is cancelled, and the
    // list stays oldest first, from views[1] to views[6].
    EXPECT_FALSE(obj->manage(views[6]));
    EXPECT_EQ(obj->loadingCount(), 6u);
    EXPECT_EQ(obj->loadingUrls().front(), views[1]->url());
    EXPECT_EQ(obj->loadingUrls().back(), views[6]->url());
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_FALSE(views[0]->image());

    harness.service().clearFaults();
    harness.service().releaseHeld();
    // Once released, only the six loads still in the buffer finish.
    ASSERT_TRUE(harness.runUntil([&] { return delegate->set == 6; }));
    EXPECT_FALSE(views[0]->image()) << "the cancelled load never arrives";
    for (int i = 1; i < 7; ++i) EXPECT_TRUE(views[i]->image()) << i;
}

TEST_F(ImageManagerTest, BadBodiesAreDroppedAndNeverCached) {
    struct Case {
        const char* name;
        service::Fault fault;
    };
    // Covers a body that is not an image, one over 6 MB, an empty body, a 404 page and a dropped
    // connection. Each must end in one cancel, an empty view and no ready file.
    const std::vector<Case> cases = {
        {"html.png", service::Fault::withBody("<html>not an image</html>", "image/png")},
        {"huge.png", service::Fault::withBody("\x89PNG\r\n\x1a\n" + std::string(6 * 1024 * 1024, '\0'), "image/png")},
        {"empty.png", service::Fault::withBody("", "image/png")},
        {"missing.png", service::Fault::html(404)},
        {"broken.png", service::Fault::drop(10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness.service().setFault(std::string("/img/") + c.name, c.fault);
        auto view = makeView(imageUrl(c.name));
        const int cancelled = delegate->cancelled;
        ASSERT_TRUE(load(view));
        EXPECT_EQ(delegate->cancelled, cancelled + 1);
        EXPECT_FALSE(view->image());
        EXPECT_FALSE(ImageManager::getInstance().managerObj()->fileCache()->hasReady(view->url()));
    }
    EXPECT_EQ(delegate->set, 0);
}

TEST_F(ImageManagerTest, OversizedBodiesAreStoppedAsTheyArriveAndNoGzipIsAsked) {
    // 60 << 20 is 62,914,560 bytes, 60 MB.
    constexpr std::int64_t kFlood = 60 << 20;
    struct Case {
        const char* name;
        service::Fault fault;
    };
    const std::vector<Case> cases = {
        {"flood.png", service::Fault::stream(kFlood, 256 << 10)},  // chunked: no length to judge by
        {"bomb.png", service::Fault::gzipBomb(64 << 20)},  // sent compressed though not asked for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/img/") + c.name;
        harness.service().setFault(path, c.fault);
        auto view = makeView(imageUrl(c.name));
        const int cancelled = delegate->cancelled;
        ASSERT_TRUE(load(view));
        EXPECT_EQ(delegate->cancelled, cancelled + 1);
        EXPECT_FALSE(view->image());
        // The request must never ask for gzip in Accept-Encoding.
        EXPECT_EQ(harness.service().lastRequest(path).header("Accept-Encoding").find("gzip"), std::string::npos);
    }
    // The flood was cut off near the 5 MB cap, not read to its end.
    EXPECT_LT(harness.service().streamedBytes("/img/flood.png"), kFlood / 2);
}

TEST_F(ImageManagerTest, AFirstViewShowsTheFallbackForAFailedAddressAndAsksAgainNextTime) {
    // On cellular any image bytes would be counted, so an unchanged total shows the fallback cost
    // no traffic.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    const double flowBefore = NetworkFlowUtil::getInstance().networkFlow();
    harness.service().setFault("/img/poster.png", service::Fault::html(404));
    auto poster = makeView(imageUrl("poster.png"));
    // A first view that fails is given the image named HomePageOverdue.
    poster->setIsFirstView(true);
    ASSERT_TRUE(load(poster));
    ASSERT_TRUE(poster->image());
    EXPECT_EQ(poster->image()->name(), "HomePageOverdue");
    EXPECT_EQ(NetworkFlowUtil::getInstance().networkFlow(), flowBefore) << "no traffic for the fallback";

    auto again = makeView(imageUrl("poster.png"));
    again->setIsFirstView(true);
    // The fallback is not cached, so this load returns false and asks the host again, making two
    // requests.
    EXPECT_FALSE(ImageManager::getInstance().managerObj()->manage(again)) << "the fallback is not cached";
    ASSERT_TRUE(harness.runUntil([&] { return again->image() != nullptr; }));
    EXPECT_EQ(harness.service().requestCount("/img/poster.png"), 2u);
}

TEST_F(ImageManagerTest, ImageBytesCountAsTrafficOffWiFiOnly) {
    auto& flow = NetworkFlowUtil::getInstance();
    // On Wi-Fi nothing is counted.
    const double start = flow.networkFlow();
    ASSERT_TRUE(load(makeView(imageUrl("wifi.png"))));
    EXPECT_EQ(flow.networkFlow(), start);

    // On cellular the stored file's size is counted, once: not for the memory or disk hits.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    auto view = makeView(imageUrl("cell.png"));
    ASSERT_TRUE(load(view));
    const auto fileSize = fs::file_size(ImageManager::getInstance().managerObj()->fileCache()->readyPathForUrl(view->url()));
    EXPECT_GT(fileSize, 0u);
    // Traffic is kept in megabytes: a 2048-byte file adds 2048 / 1024 / 1024 ≈ 0.00195.
    EXPECT_DOUBLE_EQ(flow.networkFlow(), start + fileSize / 1024.0 / 1024.0);
    const double afterDownload = flow.networkFlow();
    // A memory hit and then, after the reset, a disk hit; neither adds to the total.
    EXPECT_TRUE(ImageManager::getInstance().managerObj()->manage(makeView(imageUrl("cell.png"))));
    ImageManager::resetForTests();
    EXPECT_TRUE(ImageManager::getInstance().managerObj()->manage(makeView(imageUrl("cell.png"))));
    EXPECT_EQ(flow.networkFlow(), afterDownload);
}

TEST_F(ImageManagerTest, AReusedViewShowsNoStalePicture) {
    auto obj = ImageManager::getInstance().managerObj();
    auto view = makeView(imageUrl("a.png"));
    ASSERT_TRUE(load(view));
    ASSERT_TRUE(view->image());

    // Reused for a row without an address.
    view->clear();
    // A view with no address returns false and shows no image.
    EXPECT_FALSE(obj->manage(view));
    EXPECT_FALSE(view->image());

    // Reused while its earlier address is still loading: the late image is not shown.
    harness.service().setFault("/img/late.png", service::Fault::hold());
    view->setUrl(imageUrl("late.png"));
    // late.png is held while the view is cleared and given b.png. Once the late reply is released,
    // it must not replace the b.png image.
    EXPECT_FALSE(obj->manage(view));
    view->clear();
    view->setUrl(imageUrl("b.png"));
    ASSERT_TRUE(load(view));
    const auto shown = view->image();
    harness.service().clearFaults();
    harness.service().releaseHeld();
    // Waiting for the buffer to empty makes sure the late reply has been handled before the image
    // is compared.
    ASSERT_TRUE(harness.runUntil([&] { return obj->loadingCount() == 0; }));
    EXPECT_EQ(view->image(), shown);
    EXPECT_EQ(view->url(), imageUrl("b.png"));
}

}  // namespace
