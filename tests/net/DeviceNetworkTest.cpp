// Transfers follow the device's network as the phone's HTTP layer does: with
// no network every kind of transfer (a request of the shared queue, a
// download, a media stream) fails at once as not connected, losing the network
// fails those under way, and the network back lets them through again. A test
// may keep the stand-in reachable while the device reports no network.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "base/Reachability.h"
#include "net/Queue.h"
#include "net/Request.h"
#include "support/Harness.h"

using krmtest::Harness;
using net::Request;
using service::Fault;

namespace {

class DeviceNetworkTest : public krmtest::HarnessTest {
public:
    void TearDown() override {
        harness.service().clearFaults();
        harness.service().releaseHeld();
    }
    static void setNetwork(base::NetworkStatus status) { base::Reachability::setNetwork(status); }

    // One kind of transfer: its path on the stand-in and how it starts.
    struct Kind {
        const char* name;
        const char* path;
        std::function<Request::Ptr(DeviceNetworkTest&)> start;
    };
    std::vector<Kind> kinds() {
        return {
            {"a request", "test/echo.json",
             [](DeviceNetworkTest&) {
                 auto r = Request::create(Harness::url(krmtest::kApiHost, "/test/echo.json"));
                 r->addPostValue("n", "1");
                 r->startAsynchronous();
                 return r;
             }},
            {"a download", "/mv/100001.mp4",
             [](DeviceNetworkTest& t) {
                 auto r = Request::create(Harness::url(krmtest::kMediaHost, "/mv/100001.mp4"));
                 r->setDownloadDestinationPath(t.harness.homePath("Documents/DownLoad/KRM_100001.mp4"));
                 r->setTemporaryFileDownloadPath(t.harness.homePath("Documents/DownLoad/temp/KRM_100001.tmp"));
                 t.downloads.add(r);
                 return r;
             }},
            {"a media stream", "/mv/100001.mp4",
             [](DeviceNetworkTest& t) {
                 auto r = Request::create(Harness::url(krmtest::kMediaHost, "/mv/100001.mp4"));
                 r->setStreamFile(t.harness.homePath("tmp/stream.mp4"));
                 r->startStreaming();
                 return r;
             }},
        };
    }

    net::DownloadQueue downloads;
};

TEST_F(DeviceNetworkTest, WithoutANetworkEveryTransferFailsAtOnceAsNotConnectedUntilItIsBack) {
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        harness.service().clearRequests();
        // No network, and a Wi-Fi without internet access.
        for (auto wifi : {base::NetworkStatus::NotReachable, base::NetworkStatus::ReachableViaWiFi}) {
            base::Reachability::setStatuses(wifi, base::NetworkStatus::NotReachable);
            auto r = kind.start(*this);
            harness.drain();  // no time passes
            EXPECT_EQ(r->state(), Request::State::Failed);
            EXPECT_EQ(r->errorCode(), net::ConnectionFailure);
            EXPECT_FALSE(r->mayHaveReachedServer());
            EXPECT_EQ(harness.service().requestCount(kind.path), 0u);
        }
        for (auto online : {base::NetworkStatus::ReachableViaWiFi, base::NetworkStatus::ReachableViaWWAN}) {
            setNetwork(online);
            auto r = kind.start(*this);
            ASSERT_TRUE(harness.waitFor(r));
            EXPECT_EQ(r->state(), Request::State::Finished) << r->error().message;
        }
        EXPECT_EQ(harness.service().requestCount(kind.path), 2u);
    }
}

TEST_F(DeviceNetworkTest, LosingTheNetworkFailsTheTransfersUnderWay) {
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        setNetwork(base::NetworkStatus::ReachableViaWiFi);
        harness.service().clearRequests();
        harness.service().setFault(kind.path, Fault::hold());
        auto r = kind.start(*this);
        ASSERT_TRUE(harness.waitForServiceRequests(kind.path, 1));
        EXPECT_FALSE(r->isFinished());
        setNetwork(base::NetworkStatus::NotReachable);
        harness.drain();
        EXPECT_EQ(r->state(), Request::State::Failed);
        EXPECT_EQ(r->errorCode(), net::ConnectionFailure);
        EXPECT_TRUE(r->mayHaveReachedServer()) << "it was on its way";
        harness.service().clearFaults();
        harness.service().releaseHeld();
    }
}

TEST_F(DeviceNetworkTest, ATestMayKeepTheStandInReachableWhileTheDeviceReportsNoNetwork) {
    harness.keepServiceReachableOffline();
    setNetwork(base::NetworkStatus::NotReachable);
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        auto r = kind.start(*this);
        ASSERT_TRUE(harness.waitFor(r));
        EXPECT_EQ(r->state(), Request::State::Finished) << r->error().message;
    }
}

}  // namespace
