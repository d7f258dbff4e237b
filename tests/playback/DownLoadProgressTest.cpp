// A download's progress reports: the bytes on disk, the speed, the fraction,
// the cell that shows them, and the traffic counted off Wi-Fi.

#include "DownloadEngineFixture.h"
#include "core/NetworkFlowUtil.h"
#include "playback/DownLoadTableViewCell.h"

using namespace downloadtest;

namespace {

// Checks how a download's progress object turns a byte report into the row's stored size, a speed
// in KB, a fraction, the cell's labels and bar, and a traffic count. Each case builds a row and a
// progress object tied to one shared cell, then sends one report and compares the results. A
// report either comes through the request the progress object follows or through a new request for
// the same address. Only a report on the followed request touches the row and the cell, but every
// report adds to the traffic. A second test runs a real resumed transfer and checks that only the
// bytes fetched are counted.
constexpr double kMB = 1024.0 * 1024.0;

// Reports no Wi-Fi but a cellular route, so the reports in these tests are added to the traffic
// count.
void cellular() { base::Reachability::setStatuses(base::NetworkStatus::NotReachable, base::NetworkStatus::ReachableViaWWAN); }

}  // namespace

// For a report on a restarted row the report replaces the stored size, and the speed is the rise
// over what was on disk. Case one: (5767168 − 5242880) / 1024 = 512, and 5767168 / 10485760 =
// 0.55. For a later report it is added, and the speed is the report alone: 1023 / 1024 truncates
// to 0. Case four gives (1000 − 5000) / 1024 = −3.9, truncated to −3, and counts no traffic.
TEST_F(DownloadEngineTest, AReportMovesTheRowByWhatIsNewAndCountsOnlyThatAsTraffic) {
    cellular();
    struct Case {
        const char* name;
        bool afresh;
        std::int64_t downed, fileSize, report;
        bool current;                // from the transfer the progress object follows
        std::int64_t downedAfter;
        long speedKB;
        // A file size of zero gives no fraction, so downPrgress keeps the 0.5 set before the
        // report.
        float fraction;              // -1: left as it was (0.5)
        // The expected traffic in bytes, compared with the change in networkFlow (counted in MB)
        // times kMB.
        std::int64_t traffic;        // bytes counted
    } cases[] = {
        {"a restart's first report counts the whole file", true, 5242880, 10485760, 5767168, true, 5767168, 512, 0.55f,
         524288},
        {"a later report adds", false, 100, 10240, 1023, true, 1123, 0, 1123.0f / 10240, 1023},
        {"an unknown size leaves the fraction", false, 0, 0, 2048, true, 2048, 2, -1, 2048},
        {"a first report below what was on disk", true, 5000, 10000, 1000, true, 1000, -3, 0.1f, 0},
        {"past the file's size", false, 9000, 10000, 2048, true, 11048, 2, 1.1048f, 2048},
        {"another transfer's report", false, 100, 10000, 4096, false, 100, 7, 0.5f, 4096},
    };
    auto cell = DownLoadTableViewCell::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = addRow(700, url("/mv/none.mp4"));
        row->setIsAfresh(c.afresh);
        row->setDownedSize(c.downed);
        row->setFileSize(c.fileSize);
        // A retry count to show that a report on the followed request clears it and that a report
        // on another request keeps it.
        row->setRetryCount(2);
        auto progress = std::make_shared<DownLoadProgress>();
        progress->downVideoInfo = row;
        progress->progressReq = net::Request::create(url("/mv/none.mp4"));
        progress->downPrgress = 0.5f;
        progress->downspeedKB = 7;
        progress->downCell = cell;
        cell->progressObj = progress;
        cell->percentLabel->setText("before");
        // Taken before each report, so the check measures only that report's traffic.
        const double trafficBefore = NetworkFlowUtil::getInstance().networkFlow();

        // The second request has the same address, so whether a report counts as current depends
        // on which request object it comes from, not on the URL.
        progress->request(c.current ? progress->progressReq : net::Request::create(url("/mv/none.mp4")), c.report);

        EXPECT_EQ(row->downedSize(), c.downedAfter);
        EXPECT_EQ(progress->downspeedKB, c.speedKB);
        EXPECT_FLOAT_EQ(progress->downPrgress, c.fraction < 0 ? 0.5f : c.fraction);
        EXPECT_NEAR((NetworkFlowUtil::getInstance().networkFlow() - trafficBefore) * kMB, static_cast<double>(c.traffic), 1e-3);
        if (c.current) {
            EXPECT_FALSE(row->isAfresh());
            EXPECT_FALSE(row->hasValue("retryCount"));
            char percent[32];
            // The expected label is built the same way: the fraction times 100 with two decimals.
            // For the past-size case this gives "110.48%".
            std::snprintf(percent, sizeof percent, "%.2f%%", static_cast<double>(progress->downPrgress) * 100);
            EXPECT_EQ(cell->percentLabel->text(), percent);
            EXPECT_EQ(cell->speedLabel->text(), std::to_string(c.speedKB) + "kb/s");
            // The bar is held at 1 even when the fraction goes past it, as 11048 / 10000 does.
            EXPECT_FLOAT_EQ(static_cast<float>(cell->progressView->progress()), std::min(progress->downPrgress, 1.0f));
        } else {
            EXPECT_EQ(row->retryCount(), 2);
            EXPECT_EQ(cell->percentLabel->text(), "before");
        }
    }
    // The cell shows the figures in the downloads screen's own format.
    auto row = addRow(701, url("/mv/none.mp4"));
    // A new row starts with no bytes stored, so a 600-byte report gives 600 / 1600 = 0.375, shown
    // as "37.50%". The speed is 600 / 1024, truncated to 0.
    row->setFileSize(1600);
    auto progress = std::make_shared<DownLoadProgress>();
    progress->downVideoInfo = row;
    progress->progressReq = net::Request::create(url("/mv/none.mp4"));
    progress->downCell = cell;
    progress->request(progress->progressReq, 600);
    EXPECT_EQ(cell->percentLabel->text(), "37.50%");
    EXPECT_EQ(cell->speedLabel->text(), "0kb/s");
    EXPECT_EQ(cell->progressView->contentDescription(), "progress=0.375 tint=rgba(112,144,31,1)");
}

// The file is 300000 bytes and 120000 are already on disk. Only the missing 180000 bytes are
// fetched, and only those may be counted, even though the row is marked to restart.
TEST_F(DownloadEngineTest, OffWiFiAResumedDownloadCountsOnlyTheBytesThatCameOverTheNetwork) {
    cellular();
    constexpr std::int64_t kSize = 300000, kOnDisk = 120000;
    const std::string path = "/mv/dl-traffic.mp4";
    auto row = addRow(702, media(path, kSize));
    // Writes the first kOnDisk bytes of the media file as the partial file, so the transfer can go
    // on from that offset.
    krmtest::writeFile(partial(702).string(), bytes(path, kOnDisk));
    row->setDownedSize(kOnDisk);
    row->setIsAfresh(true);
    engine().downfileWithVideoInfo(row);
    ASSERT_TRUE(idle());
    ASSERT_EQ(row->downState(), DownVideo::Finished);
    // No baseline is taken here, so the whole count since the test began must equal the 180000
    // fetched bytes.
    EXPECT_NEAR(NetworkFlowUtil::getInstance().networkFlow() * kMB, static_cast<double>(kSize - kOnDisk), 1e-3);
}
