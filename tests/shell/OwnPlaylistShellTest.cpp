// One of the user's own playlists as a person uses it in the device shell:
// listed behind the login, played from its third MV, renamed and reordered,
// sent to WeChat and shared, then the empty one deleted.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "service/Service.h"

#include "InProcessShell.h"

namespace {

class OwnPlaylistShellTest : public krmtest::InProcessShellTest {};

TEST_F(OwnPlaylistShellTest, ListedOpenedEditedSharedAndDeleted) {
    startShell();
    passGuide();
    script({"wait 1.5", "tab 更多", "back", "wait 1", "login 13012345678 secret123"});
    std::string screen = script({"row 3", "wait 1"});
    EXPECT_TRUE(shows(screen, "UserMusicListViewController")) << screen;
    EXPECT_TRUE(shows(screen, "我的空澜单")) << screen;
    EXPECT_TRUE(shows(screen, "上班路上")) << screen;
    EXPECT_TRUE(shows(screen, "4个MV")) << screen;
    screen = script({"row 2", "wait 1"});
    EXPECT_TRUE(shows(screen, "UserDetailMusicListViewController")) << screen;

    screen = script({"thumb 3", "wait 1"});
    EXPECT_TRUE(shows(screen, "KRMMoviePlayerViewController")) << screen;
    screen = script({"back", "wait 1"});
    EXPECT_TRUE(shows(screen, "UserDetailMusicListViewController")) << screen;

    script({"edit", "tap 上班路上", "type 加油", "reorder 1 2"});
    EXPECT_FALSE(sh->execute("reorder 1 9")) << "only visible rows";
    EXPECT_FALSE(sh->execute("reorder x")) << "two rows";
    script({"edit", "wait 1"});
    EXPECT_FALSE(sh->execute("reorder 1 2")) << "not in edit mode";
    const std::string log = script({"requests"});
    EXPECT_TRUE(shows(log, "playlist/update.json")) << log;
    EXPECT_TRUE(shows(log, "title=%E4%B8%8A%E7%8F%AD%E8%B7%AF%E4%B8%8A%E5%8A%A0%E6%B2%B9&")) << log;
    EXPECT_TRUE(shows(log, "\"displayOrder\":0,\"vid\":100011}")) << log;
    EXPECT_TRUE(shows(log, "\"displayOrder\":1,\"vid\":100010}")) << log;

    script({"wechat installed no"});
    screen = script({"tap #1003", "wait 0.5"});
    EXPECT_TRUE(shows(screen, "您还没有安装微信，要下载安装吗？")) << screen;
    script({"tap Alert_Cancel", "wait 0.5", "wechat installed yes", "wechat api yes", "tap #1003", "wait 1"});
    screen = script({"wechat"});
    EXPECT_TRUE(shows(screen, "video http://api.krm.test/weixin/playlist?pid=20004")) << screen;
    EXPECT_TRUE(shows(screen, "title \"上班路上加油\"")) << screen;

    script({"sns sina linked yes", "tap #1002", "wait 0.5", "tap 新浪微博", "wait 0.5", "tap Alert_Sure_Green", "wait 1"});
    screen = script({"sns"});
    EXPECT_TRUE(shows(screen, "观看澜单《上班路上加油》")) << screen;
    EXPECT_TRUE(shows(screen, "推荐给大家！ http://www.krm.test/playlist/20004")) << screen;  // the post Sina Weibo received

    screen = script({"back", "wait 1"});
    EXPECT_TRUE(shows(screen, "上班路上加油")) << screen;
    screen = script({"edit", "delete 1", "wait 1"});
    EXPECT_FALSE(shows(screen, "我的空澜单")) << screen;
    EXPECT_TRUE(shows(screen, "上班路上加油")) << screen;
    EXPECT_TRUE(shows(script({"requests"}), "playlist/delete.json  id=20005")) << out.str();
}

// A page whose load failed offers no edit mode; a delete saved while the user
// goes back still reaches the list's row and the page opened again.
TEST_F(OwnPlaylistShellTest, NothingEditedUnseenAndASaveLeftBehindStillLands) {
    startShell();
    passGuide();
    script({"wait 1.5", "tab 更多", "back", "wait 1", "login 13012345678 secret123", "row 3", "wait 1",
            "fault playlist/show.json drop"});
    std::string screen = script({"row 2", "wait 3"});
    EXPECT_TRUE(shows(screen, "你的网络好像不给力")) << screen;
    EXPECT_TRUE(shows(screen, "editButton disabled")) << screen;
    script({"fault clear"});
    EXPECT_TRUE(shows(refused("edit"), "the edit button is off")) << out.str();
    screen = script({"tap 你的网络好像不给力", "wait 1"});
    EXPECT_TRUE(shows(screen, "最后的约定 (舞蹈版)")) << screen;
    EXPECT_FALSE(shows(script({"requests"}), "playlist/update.json")) << out.str();

    // The save outlasts the command's wait for the network, so back leaves while it is on the wire.
    script({"fault playlist/update.json delay 6", "delete 1"});
    screen = script({"back", "wait 1"});
    EXPECT_TRUE(shows(screen, "UserMusicListViewController")) << screen;
    EXPECT_TRUE(shows(screen, "3个MV")) << screen;
    screen = script({"fault clear", "row 2", "wait 1"});
    EXPECT_TRUE(shows(screen, "UserDetailMusicListViewController")) << screen;
    EXPECT_FALSE(shows(screen, "闪亮的微笑 (舞蹈版)")) << screen;
    EXPECT_TRUE(shows(screen, "最后的约定 (舞蹈版)")) << screen;
}

// On the manual clock the row thumbnails, which the image cache fetches on
// connections of its own and in real time, show once they have come, however
// long they take: a screen is printed at rest.
TEST_F(OwnPlaylistShellTest, TheRowThumbnailsShowOnTheManualClock) {
    startShell();
    passGuide();
    script({"wait 1.5", "tab 更多", "back", "wait 1", "login 13012345678 secret123", "row 3", "wait 1"});
    // Slower than the page's own load, so that nothing but waiting for them shows them.
    for (const char* id : {"100010", "100011", "100012", "100013"})
        script({("fault /img/mv/" + std::string(id) + ".png delay 0.4").c_str()});
    script({"row 2", "wait 30", "idle"});
    const std::string tree = script({"tree"});
    const std::string served = script({"requests"});
    size_t thumbnails = 0;
    for (size_t at = tree.find("CachedImageView tag=100"); at != std::string::npos;
         at = tree.find("CachedImageView tag=100", at + 1)) {
        const size_t next = tree.find("UILabel", at);
        const std::string cell = tree.substr(at, next - at);
        EXPECT_TRUE(shows(cell, "image=<data>")) << cell;
        EXPECT_FALSE(shows(cell, "animating")) << cell;
        ++thumbnails;
    }
    EXPECT_EQ(thumbnails, 4u) << tree;
    for (const char* id : {"100010", "100011", "100012", "100013"})
        EXPECT_TRUE(shows(served, std::string("GET http://img.krm.test/img/mv/") + id + ".png")) << served;
}

}  // namespace

namespace {

// Ten more 澜单 made from the add button of the MV list make more entries than
// the add sheet's screen holds: the sheet stays on the screen, a swipe over it
// brings the oldest into reach, and "新建澜单" opens the new-澜单 prompt.
TEST_F(OwnPlaylistShellTest, TenMoreMadeFromTheAddSheetThenEveryEntryIsReached) {
    startShell();
    passGuide();
    script({"wait 1.5", "tab 更多", "back", "wait 1", "login 13012345678 secret123", "tab MV", "wait 1"});
    auto* service = sh->service();
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE("新澜单" + std::to_string(i));
        const std::string name = "type 新澜单" + std::to_string(i);
        script({"tap addVideo", "wait 1", "tap 新建澜单", "wait 1.5", name.c_str(), "return", "wait 0.6", "idle", "wait 2"});
    }
    const auto own = service->userStore().ownPlaylists(1001);  // newest first
    ASSERT_EQ(own.size(), 12u);
    ASSERT_EQ(own[0].title, "新澜单10");
    ASSERT_EQ(own[11].title, "上班路上");

    script({"tap addVideo", "wait 1"});
    const std::string tree = script({"tree"});
    const size_t at = tree.find("UIActionSheet (");
    ASSERT_NE(at, std::string::npos) << tree;
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(tree.c_str() + at, "UIActionSheet (%lf,%lf,%lf,%lf)", &x, &y, &w, &h), 4) << tree;
    EXPECT_GE(y, 0) << "nothing past the top";
    EXPECT_LE(y + h, 480);
    EXPECT_FALSE(shows(script({"screen"}), "上班路上")) << "the oldest is below the sheet's visible part";
    std::string screen = script({"swipe up"});
    EXPECT_TRUE(shows(screen, "上班路上")) << screen;
    EXPECT_TRUE(shows(screen, "取消")) << screen;
    script({"tap 上班路上", "wait 1", "idle", "wait 2"});
    EXPECT_EQ(service->lastRequest("playlist/add_video.json").field("id"), std::to_string(own[11].id));

    script({"tap addVideo", "wait 1", "tap 新澜单10", "wait 1", "idle", "wait 2"});
    EXPECT_EQ(service->lastRequest("playlist/add_video.json").field("id"), std::to_string(own[0].id));
    EXPECT_EQ(service->userStore().ownPlaylist(own[0].id)->videoIds.size(), 1u);

    screen = script({"tap addVideo", "wait 1", "swipe up", "swipe down", "tap 新建澜单", "wait 1.5"});
    EXPECT_TRUE(shows(screen, "请输入澜单名称")) << screen;
}

}  // namespace
