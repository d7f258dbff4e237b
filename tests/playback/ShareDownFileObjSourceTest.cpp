// Where a download is fetched from: the device's preferred definition at the
// first start, the recorded address and definition when it resumes (across a
// route change and a restart of the client), and nothing at all when the
// address was emptied.

#include "DownloadEngineFixture.h"
#include "base/Device.h"
#include "core/ShareConfig.h"

using namespace downloadtest;
using service::Fault;

TEST_F(DownloadEngineTest, AFirstStartTakesThePreferredDefinitionElseTheOtherAndRecordsIt) {
    struct Case {
        const char* name;
        const char* machine;
        bool hasHd;
        std::int64_t definition;
    } cases[] = {
        {"an advanced device with a high-definition address", "iPhone4,1", true, 1},
        {"an advanced device without one", "iPhone4,1", false, 0},
        {"an older device", "iPhone2,1", true, 0},
    };
    long long id = 800;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        base::Device::current().machine = c.machine;
        const std::string standard = "/mv/dl-" + std::to_string(id) + ".mp4";
        const std::string high = "/mv/dl-" + std::to_string(id) + "_hd.mp4";
        auto row = addRow(id, media(standard, 100000), c.hasHd ? media(high, 150000) : "");
        engine().downfileWithVideoInfo(row);
        ASSERT_TRUE(idle());
        const std::string fetched = c.definition == 1 ? high : standard;
        EXPECT_EQ(harness.service().requestCount(fetched), 1u);
        EXPECT_EQ(row->definition(), c.definition);
        EXPECT_EQ(row->sourceUrl(), url(fetched));
        EXPECT_EQ(ShareConfig::getInstance().downDefinition, c.definition);
        EXPECT_EQ(ShareDownFileObj::downFileDefinition(id), c.definition);
        EXPECT_EQ(krmtest::readFile(finished(id)), bytes(fetched, c.definition == 1 ? 150000 : 100000));
    }
    EXPECT_EQ(ShareDownFileObj::downFileDefinition(42), -1);  // no download of it
}

TEST_F(DownloadEngineTest, AnIdBeyond32BitsNamesItsFilesInFull) {
    const long long id = 4294967296LL;
    const std::string path = "/mv/4294967296.mp4";
    auto row = addRow(id, media(path, 50000));
    engine().downfileWithVideoInfo(row);
    ASSERT_TRUE(idle());
    EXPECT_EQ(fs::path(ShareDownFileObj::downFilePath(id)).filename(), "KRM_4294967296.mp4");
    EXPECT_EQ(krmtest::readFile(finished(id)), bytes(path, 50000));
    EXPECT_EQ(ShareDownFileObj::tempFileName(id), "KRM_4294967296.tmp");
}

TEST_F(DownloadEngineTest, ARouteSwitchStopsTheWritingAndRefreshedAddressesContinueTheSameDefinition) {
    constexpr std::int64_t kSize = 300000, kSent = 40000;
    const std::string high = "/mv/dl-route_hd.mp4";
    auto row = addRow(901, media("/mv/dl-route.mp4", 200000), media(high, kSize));
    harness.service().setFault(high, Fault::stall(kSent).once());
    engine().downfileWithVideoInfo(row);
    ASSERT_TRUE(harness.runUntil([&] { return row->downedSize() == kSent; }));

    ShareConfig::clearNotFreeFlowData();
    EXPECT_EQ(row->downState(), DownVideo::Paused);
    EXPECT_EQ(row->sourceUrl(), "");
    EXPECT_EQ(row->downVideo()->videoHdUrl(), "");
    harness.service().releaseHeld();  // the rest comes, but no longer to us
    harness.runUntil([] { return false; }, 0.3);
    EXPECT_EQ(engine().downedFileSize(901), kSent);
    EXPECT_EQ(engine().downQueue().operationCount(), 0u);

    // Paused with the addresses emptied: a start sends nothing and pauses at once.
    refreshes = 0;
    row->setDownState(DownVideo::Waiting);
    engine().downfileWithVideoInfo(row);
    EXPECT_EQ(row->downState(), DownVideo::Paused);
    EXPECT_EQ(engine().downQueue().operationCount(), 0u);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(store().context->hasChanges());

    // The MV fetched again: the high-definition file goes on from where it was.
    row->downVideo()->setDataForDict(base::Value::dict(
        {{"id", 901}, {"url", url("/mv/dl-route.mp4")}, {"hdUrl", url(high)}}));
    row->setDownState(DownVideo::Waiting);
    row->setIsAfresh(true);
    engine().downfileWithVideoInfo(row);
    ASSERT_TRUE(idle());
    EXPECT_EQ(ranges(high), (std::vector<std::string>{"", "bytes=40000-"}));
    EXPECT_EQ(harness.service().requestCount("/mv/dl-route.mp4"), 0u);
    EXPECT_EQ(krmtest::readFile(finished(901)), bytes(high, kSize));
    EXPECT_EQ(row->definition(), 1);
}

TEST_F(DownloadEngineTest, AHighDefinitionDownloadWhoseAddressIsNotKnownAnyMoreStartsAnew) {
    // As after a restart of the client and a route switch: the high address
    // is not stored, and the address the partial file came from was emptied.
    const std::string standard = "/mv/dl-anew.mp4";
    auto row = addRow(902, media(standard, 100000));
    row->setDefinition(1);
    row->setSourceUrl("");
    row->setDownedSize(30000);
    row->setFileSize(180000);
    row->setIsAfresh(true);
    krmtest::writeFile(partial(902).string(), bytes("/mv/dl-anew_hd.mp4", 30000));
    engine().downfileWithVideoInfo(row);
    ASSERT_TRUE(idle());
    EXPECT_EQ(ranges(standard), (std::vector<std::string>{""}));
    EXPECT_EQ(krmtest::readFile(finished(902)), bytes(standard, 100000));
    EXPECT_EQ(row->definition(), 0);
    EXPECT_EQ(row->fileSize(), 100000);
}
