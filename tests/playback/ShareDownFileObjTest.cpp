// The download engine's file work at start-up: moving files of the older
// layout and measuring partial files, over real files in a temporary sandbox.

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>

#include "base/Sandbox.h"
#include "core/ExcludeBackUp.h"
#include "playback/ShareDownFileObj.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ShareDownFileObjTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::Sandbox::useTemporaryHome();
        ShareDownFileObj::resetForTests();
    }
    void TearDown() override { ShareDownFileObj::resetForTests(); }
    ShareDownFileObj& engine() { return ShareDownFileObj::shareDownFileObj(); }
};

}  // namespace

TEST_F(ShareDownFileObjTest, CreatesItsFoldersOnFirstUse) {
    engine();
    EXPECT_TRUE(fs::is_directory(ShareDownFileObj::downloadTempDirectory()));
    EXPECT_EQ(ShareDownFileObj::downloadDirectory(), fs::path(base::Sandbox::documents()) / "DownLoad");
    // The download folder is left out of the device's backup.
    const std::string folder = ShareDownFileObj::downloadDirectory().string();
    unsigned char probe = 1;
    if (::setxattr(base::Sandbox::home().c_str(), "user.probe", &probe, 1, 0) != 0)
        GTEST_SKIP() << "no user attributes here";
    char value[8] = {};
    ASSERT_EQ(::getxattr(folder.c_str(), ExcludeBackUp::kResourceAttribute, value, sizeof value), 1);
    EXPECT_EQ(value[0], '1');
}

TEST_F(ShareDownFileObjTest, MovesThePartialFileFirstElseTheFinishedOne) {
    writeFile(ShareDownFileObj::oldTempDirectory() / "KRM_7.tmp", "partial");
    writeFile(ShareDownFileObj::oldDownloadDirectory() / "KRM_7.mp4", "whole");
    writeFile(ShareDownFileObj::oldDownloadDirectory() / "KRM_8.mp4", "finished");
    fs::remove_all(ShareDownFileObj::downloadDirectory());  // the temp folder is made when missing

    EXPECT_TRUE(engine().moveOldPathToNewPath(7));
    EXPECT_EQ(readFile(ShareDownFileObj::downloadTempDirectory() / "KRM_7.tmp"), "partial");
    EXPECT_FALSE(fs::exists(ShareDownFileObj::oldTempDirectory() / "KRM_7.tmp"));
    // Only one of the two is moved per call: the partial one.
    EXPECT_TRUE(fs::exists(ShareDownFileObj::oldDownloadDirectory() / "KRM_7.mp4"));

    EXPECT_TRUE(engine().moveOldPathToNewPath(8));
    EXPECT_EQ(readFile(ShareDownFileObj::downloadDirectory() / "KRM_8.mp4"), "finished");
    EXPECT_FALSE(fs::exists(ShareDownFileObj::oldDownloadDirectory() / "KRM_8.mp4"));

    EXPECT_TRUE(engine().moveOldPathToNewPath(9));  // nothing to move
}

TEST_F(ShareDownFileObjTest, AFailedMoveKeepsTheUsersFile) {
    writeFile(ShareDownFileObj::oldDownloadDirectory() / "KRM_5.mp4", "keep me");
    // A folder in the way of the destination makes the move fail.
    fs::create_directories(ShareDownFileObj::downloadDirectory() / "KRM_5.mp4" / "x");
    EXPECT_FALSE(engine().moveOldPathToNewPath(5));
    EXPECT_EQ(readFile(ShareDownFileObj::oldDownloadDirectory() / "KRM_5.mp4"), "keep me");
}

TEST_F(ShareDownFileObjTest, PartialSizeOfTheTempFile) {
    EXPECT_EQ(engine().downedFileSize(3), 0);
    writeFile(ShareDownFileObj::downloadTempDirectory() / "KRM_3.tmp", std::string(1234, 'x'));
    EXPECT_EQ(engine().downedFileSize(3), 1234);
    writeFile(ShareDownFileObj::downloadDirectory() / "KRM_4.mp4", "done");
    EXPECT_EQ(engine().downedFileSize(4), 0);  // only partial files count
}
