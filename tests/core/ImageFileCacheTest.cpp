/*
 * Tests the on-disk image cache, each test in a fresh folder under the temp directory that is
 * emptied before and after. Bytes are written under a loading name and moved to a ready name by
 * finishLoading, and only ready files are read back. Trimming runs off the main thread and reports
 * through a callback that the tests wait for on the main run loop. The tests cover file naming,
 * the loading-to-ready move and its logging, folders that come back after being deleted, leftovers
 * dropped at construction, trimming by age and count, and reads made while trimming.
 */
#include "core/ImageFileCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "Logging/TraceLog.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"

namespace fs = std::filesystem;

namespace {

class ImageFileCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep folders apart across parallel runs and tests, and
        // removing the folder first clears what a crashed run left.
        dir_ = fs::temp_directory_path() / ("krm-imgcache-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Puts a ready file for the address, `ageSeconds` old.
    static void putReady(ImageFileCache& cache, const std::string& url, double ageSeconds) {
        // The contents are a fixed prefix plus the address, so a later read can check the exact
        // bytes of each file.
        ASSERT_TRUE(cache.writeLoading(url, "\x89PNG\r\n\x1a\n" + url));
        ASSERT_TRUE(cache.finishLoading(url));
        // Moves the ready file's last write time back by ageSeconds, which the trimming tests use
        // to give files known ages.
        const auto when = fs::file_time_type::clock::now() -
                          std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::duration<double>(ageSeconds));
        fs::last_write_time(cache.readyPathForUrl(url), when);
    }

    fs::path dir_;
};

TEST_F(ImageFileCacheTest, FileNamesAreHashesThatStayInsideTheFolder) {
    ImageFileCache cache(dir_ / "MVVideo");
    // The set holds a path-climbing address, an absolute path, an empty string and a query
    // variant; each must give a 32-character lowercase hex name directly inside ready.
    const std::set<std::string> urls = {"http://img.example/a.png", "http://img.example/../../../etc/passwd",
                                        "/absolute/path.png", "", "http://img.example/a.png?x=1"};
    std::set<std::string> names;
    for (const auto& url : urls) {
        const auto name = ImageFileCache::fileNameForUrl(url);
        EXPECT_EQ(name.size(), 32u);
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(cache.readyPathForUrl(url).parent_path(), dir_ / "MVVideo" / "ready");
        names.insert(name);
    }
    // Equal sizes mean no two addresses produced the same name.
    EXPECT_EQ(names.size(), urls.size());
    EXPECT_EQ(ImageFileCache::fileNameForUrl("x"), ImageFileCache::fileNameForUrl("x"));
}

TEST_F(ImageFileCacheTest, LoadingFileBecomesReadyWithItsSize) {
    ImageFileCache cache(dir_);
    const std::string url = "http://img.example/1.png";
    EXPECT_FALSE(cache.readReady(url));
    ASSERT_TRUE(cache.writeLoading(url, std::string(1234, 'x')));
    EXPECT_FALSE(cache.hasReady(url)) << "a file still loading is never served";
    ASSERT_TRUE(cache.finishLoading(url));
    // After one finished 1234-byte file, fileSize() reports 1234.
    EXPECT_EQ(cache.fileSize(), 1234);
    ASSERT_TRUE(cache.readReady(url));
    EXPECT_EQ(cache.readReady(url)->size(), 1234u);
    // The move leaves nothing behind under the loading name.
    EXPECT_FALSE(fs::exists(cache.loadingPathForUrl(url)));

    // A finish without a loading file fails and leaves the ready file alone.
    EXPECT_FALSE(cache.finishLoading("http://img.example/none.png"));
    EXPECT_EQ(cache.readyFileCount(), 1u);
}

TEST_F(ImageFileCacheTest, AFailedMoveToReadyIsLoggedWithTheReadyPath) {
    // The trace log writes under a temporary home, which is deleted at the end of the test.
    base::Sandbox::useTemporaryHome();
    auto& log = TraceLog::log();
    log.setEnabled(true);
    ImageFileCache cache(dir_);
    const std::string url = "http://img.example/missing.png";
    // Nothing was written under the loading name, so the move to ready fails; the flush lets the
    // entries include its log line.
    EXPECT_FALSE(cache.finishLoading(url));
    log.flush();
    const auto entries = log.logEntries();
    const std::string ready = cache.readyPathForUrl(url).string();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [&](const std::string& e) { return e.find(ready) != std::string::npos; }));
    // Resets the trace log so later tests do not inherit the enabled state.
    TraceLog::resetForTesting();
    fs::remove_all(base::Sandbox::home());
}

TEST_F(ImageFileCacheTest, FoldersComeBackWhenTheCachesFolderWasEmptied) {
    ImageFileCache cache(dir_);
    // The folder is deleted after construction, so writeLoading must recreate the folders it
    // needs.
    fs::remove_all(dir_);
    ASSERT_TRUE(cache.writeLoading("u", "bytes"));
    ASSERT_TRUE(cache.finishLoading("u"));
    EXPECT_EQ(cache.readReady("u").value_or(""), "bytes");
}

TEST_F(ImageFileCacheTest, LeftoversOfAnInterruptedRunAreDropped) {
    // Stands for a half-written file from an earlier run; constructing the cache must delete it.
    fs::create_directories(dir_ / "loading");
    std::ofstream(dir_ / "loading" / "half") << "partial";
    ImageFileCache cache(dir_);
    EXPECT_FALSE(fs::exists(dir_ / "loading" / "half"));
}

TEST_F(ImageFileCacheTest, TrimmingKeepsTheNewestFilesWithinTheLimits) {
    ImageFileCache cache(dir_);
    cache.setFileCountLimit(5);
    // 259200 seconds is 3 × 86400, three days.
    cache.setFileAgeLimit(259200);
    // Two files older than three days, seven young ones of distinct ages.
    putReady(cache, "old-1", 259200 + 60);
    putReady(cache, "old-2", 400000);
    // young-i is 100·(i+1) seconds old, 100 to 700 s. Removing the two old files leaves 7, and the
    // count limit of 5 keeps young-0 to young-4 and drops young-5 and young-6.
    for (int i = 0; i < 7; ++i) putReady(cache, "young-" + std::to_string(i), 100.0 * (i + 1));
    ASSERT_EQ(cache.readyFileCount(), 9u);

    bool done = false;
    cache.trimInBackground([&] { done = true; });
    // The assertion fails if runUntil reports that the callback never ran.
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }));

    EXPECT_EQ(cache.readyFileCount(), 5u);
    EXPECT_FALSE(cache.hasReady("old-1"));
    EXPECT_FALSE(cache.hasReady("old-2"));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(cache.hasReady("young-" + std::to_string(i))) << i;
    EXPECT_FALSE(cache.hasReady("young-5"));
    EXPECT_FALSE(cache.hasReady("young-6"));
}

TEST_F(ImageFileCacheTest, ReadsDuringTrimmingAreHitsOrCleanMisses) {
    ImageFileCache cache(dir_);
    cache.setFileCountLimit(1);
    // Ages run from 1 to 200 seconds, so f0 is the newest and is the only file a limit of 1 keeps.
    for (int i = 0; i < 200; ++i) putReady(cache, "f" + std::to_string(i), i + 1);
    bool done = false;
    cache.trimInBackground([&] { done = true; });
    // Reads on this thread while the trimmer removes files: whole bytes or nothing.
    while (cache.isTrimming()) {
        // Samples every seventh file on each pass; a read may miss, but a hit must return the full
        // contents.
        for (int i = 0; i < 200; i += 7) {
            const std::string url = "f" + std::to_string(i);
            if (auto bytes = cache.readReady(url)) {
                EXPECT_EQ(*bytes, "\x89PNG\r\n\x1a\n" + url);
            }
        }
    }
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }));
    EXPECT_EQ(cache.readyFileCount(), 1u);
    EXPECT_TRUE(cache.hasReady("f0"));
}

}  // namespace
