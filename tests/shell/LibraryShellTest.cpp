// The downloads screen and the play history as a person uses them in the
// device shell: two slowed downloads queued from the MV tab and one MV
// played, then the downloads paused, resumed and deleted, and the played MV
// played again and opened from the history.

#include <gtest/gtest.h>

#include <string>

#include "catalogue/DetailMVViewController.h"
#include "playback/FavMVViewController.h"
#include "playback/ShareDownFileObj.h"
#include "service/Service.h"
#include "shell/ShellSupport.h"
#include "uikit/ScreenReader.h"

#include "InProcessShell.h"

namespace {

// Both tests drive the in-process shell through this fixture, whose `script` clears `out` once and
// returns everything the lines printed, echoes included, where the base `script` keeps only the
// last line's output. Fixed-length steps go through `wait` on the manual clock, while states that
// arrive on their own (bytes on disk, a request sent, a tip on screen) are awaited with
// `harness.runUntil`. The download engine and screen reader are process-wide singletons, so the
// base fixture's reset before and after each test keeps one test's downloads out of the next.
class LibraryShellTest : public krmtest::InProcessShellTest {
protected:
    // Runs the lines; answers what they printed (the echoes included).
    std::string script(std::initializer_list<const char*> lines) {
        // Cleared once, before the first line, so the result holds the output of every line in
        // order.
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
    // Both files of each of the two MVs are slowed, so their downloads are still in progress when
    // the downloads screen is reached.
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
    // Checked while no download has finished, so the summary counts none.
    EXPECT_TRUE(has(downloads, "0 首MV共 0.00 M (剩余可用空间")) << downloads;

    // The newest download leads; once it has bytes on disk, a tap pauses it and another resumes it.
    auto& engine = ShareDownFileObj::shareDownFileObj();
    // The pause tap is made only once bytes exist for 100002, so it lands on a download that has
    // really begun.
    ASSERT_TRUE(harness.runUntil([&] { return engine.downedFileSize(100002) > 0; }));
    const std::string paused = script({"row 1"});
    EXPECT_TRUE(has(paused, "下载暂停")) << paused;
    EXPECT_TRUE(has(paused, "点击可继续下载")) << paused;
    EXPECT_TRUE(has(script({"downloads"}), "100002  paused")) << out.str();
    script({"row 1", "wait 1"});
    // After the resume, the HD file is requested a second time; the next check requires that
    // request to carry a Range header.
    ASSERT_TRUE(harness.runUntil([&] { return sh->service()->requestCount("/mv/100002_hd.mp4") == 2; }));
    EXPECT_TRUE(has(script({"requests"}), "/mv/100002_hd.mp4  Range: bytes=")) << out.str();

    // In edit mode the other download goes with its files.
    script({"edit", "delete 2", "wait 0.5"});
    const std::string left = script({"downloads"});
    EXPECT_TRUE(has(left, "100002  ")) << left;
    EXPECT_FALSE(has(left, "100001  ")) << left;
    // Deleting removes the bytes and the file as well as the row.
    EXPECT_EQ(engine.downedFileSize(100001), 0);
    EXPECT_FALSE(ShareDownFileObj::isExistDownFile(100001));
    // A row number past the end of the list is refused, and the next check shows the remaining
    // download untouched.
    EXPECT_FALSE(sh->execute("delete 9")) << "no such row";
    EXPECT_TRUE(has(script({"downloads"}), "100002  ")) << out.str();
    script({"edit"});

    // Row 6 of the library page is the play history, where the MV played from the MV tab's third
    // thumbnail is listed.
    const std::string history = script({"back", "wait 1", "row 6", "wait 1"});
    EXPECT_TRUE(has(history, "PlayHistoryListViewController")) << history;
    EXPECT_TRUE(has(history, "遥远的誓言 (Live)")) << history;
    EXPECT_TRUE(has(script({"thumb 1", "wait 1"}), "movie: 100003.mp4")) << out.str();
    EXPECT_TRUE(has(script({"back", "wait 1"}), "PlayHistoryListViewController")) << out.str();
    const std::string detail = script({"row 1", "wait 1"});
    EXPECT_TRUE(has(detail, "DetailMVViewController")) << detail;
    EXPECT_TRUE(has(detail, "遥远的誓言 (Live)")) << detail;
}

TEST_F(LibraryShellTest, AFavouriteMadeAgainPagesOnAsTheServerListsAndDeletingTheLastDownloadLeadsBack) {
    startShell();
    passGuide();
    script({"wait 1.5", "login 18600000045 favs1234", "tab 更多", "back", "wait 1"});
    auto* service = sh->service();
    EXPECT_TRUE(has(script({"row 4", "wait 2"}), "FavMVViewController")) << out.str();
    EXPECT_TRUE(has(script({"row 1", "wait 1"}), "DetailMVViewController")) << out.str();
    script({"tap DetailBottomBar_Fav"});
    // Awaited rather than waited for, so the tip is still on screen when `back` is tried below.
    ASSERT_TRUE(harness.runUntil([&] { return service->requestCount("video/favorites/create.json") == 1; }));
    ASSERT_TRUE(harness.runUntil([] { return has(uikit::ScreenReader::screenTextJoined(), "您已经收藏成功"); }));
    // The tip takes the tap meant for the back button, and the shell says so.
    out.str("");
    // The tip covers the back button, so `back` fails and the detail page stays on top.
    EXPECT_FALSE(sh->execute("back"));
    EXPECT_TRUE(has(out.str(), "the back button is covered")) << out.str();
    EXPECT_TRUE(std::dynamic_pointer_cast<DetailMVViewController>(shell::topController()));
    // The second `back` comes after the tip's second has passed; `more` then asks for the next
    // page of favourites.
    script({"wait 1", "back", "wait 1", "more", "wait 2"});
    std::vector<std::string> offsets;
    for (const auto& r : service->requests("video/favorites.json")) offsets.push_back(r.field("offset"));
    // Exactly two page requests, at offsets 0 and 20: the favourite made again does not start a
    // fresh first page.
    EXPECT_EQ(offsets, (std::vector<std::string>{"0", "20"}));
    auto favourites = std::dynamic_pointer_cast<FavMVViewController>(shell::topController());
    ASSERT_TRUE(favourites);
    std::vector<long long> shown;
    for (const auto& row : favourites->tableViewControl->dataAry.items()) shown.push_back(row.longLongValue("id"));
    const auto listed = service->userStore().favourites(1009, service::UserStore::FavKind::Mv);
    // The 40 rows shown must equal the first 40 the server lists for 1009, in order, so no id
    // repeats across the two pages and none is skipped.
    EXPECT_EQ(shown, std::vector<long long>(listed.begin(), listed.begin() + 40)) << "none twice, none missing";

    // One MV downloaded; its row deleted in edit mode, back leads to the library page.
    script({"media /mv/100001.mp4 rate 20000", "media /mv/100001_hd.mp4 rate 20000", "back", "wait 1", "tab MV",
            "wait 1", "row 1", "wait 1", "tap DownButton", "wait 1", "tab 更多", "wait 1"});
    EXPECT_TRUE(has(script({"row 2", "wait 1"}), "DownLoadViewController")) << out.str();
    // Outside edit mode the delete is refused with an "edit first" message, and the download stays
    // listed.
    const std::string refused = [&] {
        out.str("");
        EXPECT_FALSE(sh->execute("delete 1"));
        return out.str();
    }();
    EXPECT_TRUE(has(refused, "edit first")) << refused;
    EXPECT_TRUE(has(script({"downloads"}), "100001  ")) << out.str();
    script({"edit", "delete 1", "wait 0.5"});
    EXPECT_FALSE(has(script({"downloads"}), "100001  ")) << out.str();
    // With its last download deleted, back leads from the downloads screen to the library page.
    EXPECT_TRUE(has(script({"back", "wait 1"}), "MyMusicViewController")) << out.str();
}

}  // namespace
