// The downloads screen and the play history as a person uses them in the
// device shell: two slowed downloads queued from the MV tab and one MV
// played, then the downloads paused, resumed and deleted, and the played MV
// played again and opened from the history.

#include <gtest/gtest.h>

#include <string>

#include "playback/ShareDownFileObj.h"
#include "service/Service.h"

#include "InProcessShell.h"

namespace {

class LibraryShellTest : public krmtest::InProcessShellTest {
protected:
    // Runs the lines; answers what they printed (the echoes included).
    std::string script(std::initializer_list<const char*> lines) {
        out.str("");
        for (const char* l : lines) EXPECT_TRUE(sh->execute(l)) << l << "\n" << out.str();
        return out.str();
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(LibraryShellTest, DownloadsArePausedResumedAndDeletedAndThePlayedMvIsPlayedAgainFromTheHistory) {
    startShell();
    passGuide();
    script({"wait 1.5", "login 13012345678 secret123"});
    for (const char* media : {"media /mv/100001.mp4 rate 20000", "media /mv/100001_hd.mp4 rate 20000",
                              "media /mv/100002.mp4 rate 20000", "media /mv/100002_hd.mp4 rate 20000"})
        script({media});
    script({"tab MV", "wait 1", "row 1", "wait 1"});
    EXPECT_TRUE(has(script({"tap DownButton"}), "添加到下载队列成功")) << out.str();
    script({"wait 1", "back", "wait 1", "row 2", "wait 1"});
    EXPECT_TRUE(has(script({"tap DownButton"}), "添加到下载队列成功")) << out.str();
    script({"wait 1", "back", "wait 1"});
    EXPECT_TRUE(has(script({"thumb 3", "wait 1"}), "KRMMoviePlayerViewController")) << out.str();
    script({"back", "wait 1"});

    EXPECT_TRUE(has(script({"tab 更多", "back", "wait 1"}), "MyMusicViewController")) << out.str();
    const std::string downloads = script({"row 2", "wait 1"});
    EXPECT_TRUE(has(downloads, "DownLoadViewController")) << downloads;
    EXPECT_TRUE(has(downloads, "透明的约定 (Live)")) << downloads;
    EXPECT_TRUE(has(downloads, "遥远的旅行")) << downloads;
    EXPECT_TRUE(has(downloads, "0 首MV共 0.00 M (剩余可用空间")) << downloads;

    // The newest download leads; once it has bytes on disk, a tap pauses it and another resumes it.
    auto& engine = ShareDownFileObj::shareDownFileObj();
    ASSERT_TRUE(harness.runUntil([&] { return engine.downedFileSize(100002) > 0; }));
    const std::string paused = script({"row 1"});
    EXPECT_TRUE(has(paused, "下载暂停")) << paused;
    EXPECT_TRUE(has(paused, "点击可继续下载")) << paused;
    EXPECT_TRUE(has(script({"downloads"}), "100002  paused")) << out.str();
    script({"row 1", "wait 1"});
    ASSERT_TRUE(harness.runUntil([&] { return sh->service()->requestCount("/mv/100002_hd.mp4") == 2; }));
    EXPECT_TRUE(has(script({"requests"}), "/mv/100002_hd.mp4  Range: bytes=")) << out.str();

    // In edit mode the other download goes with its files.
    script({"edit", "delete 2", "wait 0.5"});
    const std::string left = script({"downloads"});
    EXPECT_TRUE(has(left, "100002  ")) << left;
    EXPECT_FALSE(has(left, "100001  ")) << left;
    EXPECT_EQ(engine.downedFileSize(100001), 0);
    EXPECT_FALSE(ShareDownFileObj::isExistDownFile(100001));
    EXPECT_FALSE(sh->execute("delete 9")) << "no such row";
    EXPECT_TRUE(has(script({"downloads"}), "100002  ")) << out.str();
    script({"edit"});

    const std::string history = script({"back", "wait 1", "row 6", "wait 1"});
    EXPECT_TRUE(has(history, "PlayHistoryListViewController")) << history;
    EXPECT_TRUE(has(history, "遥远的誓言 (Live)")) << history;
    EXPECT_TRUE(has(script({"thumb 1", "wait 1"}), "movie: 100003.mp4")) << out.str();
    EXPECT_TRUE(has(script({"back", "wait 1"}), "PlayHistoryListViewController")) << out.str();
    const std::string detail = script({"row 1", "wait 1"});
    EXPECT_TRUE(has(detail, "DetailMVViewController")) << detail;
    EXPECT_TRUE(has(detail, "遥远的誓言 (Live)")) << detail;
}

}  // namespace
