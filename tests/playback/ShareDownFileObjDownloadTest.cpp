// The download engine's transfers against the stand-in's media host: a new
// download, a resumed one, and one stopped without report.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "net/Queue.h"
#include "playback/ShareDownFileObj.h"
#include "support/Harness.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ShareDownFileObjDownloadTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        ShareDownFileObj::resetForTests();
        harness.service().addMediaFile(kPath, kSize);
    }
    void TearDown() override { ShareDownFileObj::resetForTests(); }
    ShareDownFileObj& engine() { return ShareDownFileObj::shareDownFileObj(); }
    std::string url() const { return krmtest::Harness::url(krmtest::kMediaHost, kPath); }
    bool waitForFile(const fs::path& p) {
        return harness.runUntil([&] { return fs::exists(p) && engine().downQueue().operationCount() == 0; });
    }

    static constexpr const char* kPath = "/mv/app-test.mp4";
    static constexpr std::int64_t kSize = 300000;
};

}  // namespace

TEST_F(ShareDownFileObjDownloadTest, DownloadsIntoThePartialFileThenTheFinishedOne) {
    engine().downfileWithVideoInfo(77, url());
    ASSERT_EQ(engine().downQueue().operationCount(), 1u);
    EXPECT_EQ(engine().downQueue().operations()[0]->userInfo.longLongValue("videoId"), 77);
    const fs::path done = ShareDownFileObj::downloadDirectory() / "KRM_77.mp4";
    ASSERT_TRUE(waitForFile(done));
    EXPECT_EQ(readFile(done), service::Service::mediaBytes(kPath, 0, kSize));
    EXPECT_FALSE(fs::exists(ShareDownFileObj::downloadTempDirectory() / "KRM_77.tmp"));
}

TEST_F(ShareDownFileObjDownloadTest, ResumesAfterThePartialFile) {
    const fs::path partial = ShareDownFileObj::downloadTempDirectory() / "KRM_78.tmp";
    fs::create_directories(partial.parent_path());
    std::ofstream(partial, std::ios::binary) << service::Service::mediaBytes(kPath, 0, 100000);
    EXPECT_EQ(engine().downedFileSize(78), 100000);

    engine().downfileWithVideoInfo(78, url());
    const fs::path done = ShareDownFileObj::downloadDirectory() / "KRM_78.mp4";
    ASSERT_TRUE(waitForFile(done));
    EXPECT_EQ(harness.service().lastRequest(kPath).header("Range"), "bytes=100000-");
    EXPECT_EQ(readFile(done), service::Service::mediaBytes(kPath, 0, kSize));
}

TEST_F(ShareDownFileObjDownloadTest, CancelledDownloadStopsWithoutAFile) {
    harness.service().setFault(kPath, service::Fault::hold());
    engine().downfileWithVideoInfo(79, url());
    engine().downfileWithVideoInfo(80, url());
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 1));
    engine().cancelDownload(79);
    ASSERT_EQ(engine().downQueue().operationCount(), 1u);
    EXPECT_EQ(engine().downQueue().operations()[0]->userInfo.longLongValue("videoId"), 80);
    engine().cancelAllDownloads();
    EXPECT_EQ(engine().downQueue().operationCount(), 0u);
    harness.service().releaseHeld();
    harness.runUntil([] { return false; }, 0.3);
    EXPECT_FALSE(fs::exists(ShareDownFileObj::downloadDirectory() / "KRM_79.mp4"));
    EXPECT_FALSE(fs::exists(ShareDownFileObj::downloadDirectory() / "KRM_80.mp4"));
}
