// The favourites and own 澜单 an earlier version kept, uploaded once as a
// person watches in the device shell (`krm --fresh --legacy-store`), one MV
// the service no longer has skipped without blocking the rest, then the
// favourite lists paged, edited and played, and an MV added to a new 澜单.

#include <gtest/gtest.h>

#include <string>

#include "net/FormEncoding.h"
#include "service/Service.h"

#include "InProcessShell.h"

namespace {

class LibraryUploadsShellTest : public krmtest::InProcessShellTest {};

TEST_F(LibraryUploadsShellTest, LocalFavouritesGoUpOnceThenTheListsPageEditAndPlay) {
    startShell(true);
    passGuide();
    script({"wait 1.5", "tab 更多", "back", "wait 1", "login 13012345678 secret123"});
    auto* service = sh->service();

    std::string favourites = script({"row 4", "wait 2"});
    EXPECT_TRUE(shows(favourites, "FavMVViewController")) << favourites;
    ASSERT_EQ(service->requestCount("video/favorites/create_batch.json"), 1u);
    std::string ids;
    for (long long id = 100060; id < 100085; ++id) {
        ids += (ids.empty() ? "" : ",") + std::to_string(id);
        if (id == 100072) ids += ",100999";  // gone from the catalogue
    }
    EXPECT_EQ(service->lastRequest("video/favorites/create_batch.json").field("ids"), ids);
    EXPECT_EQ(service->userStore().favourites(1001, service::UserStore::FavKind::Mv).size(), 25u);
    EXPECT_TRUE(shows(script({"requests"}), "video/favorites/create_batch.json")) << out.str();
    EXPECT_EQ(service->lastRequest("video/favorites.json").field("offset"), "0");
    script({"more", "wait 2"});
    EXPECT_EQ(service->lastRequest("video/favorites.json").field("offset"), "20");

    script({"edit", "delete 1", "wait 1", "edit"});
    EXPECT_EQ(service->requestCount("video/favorites/delete.json"), 1u);
    EXPECT_EQ(service->userStore().favourites(1001, service::UserStore::FavKind::Mv).size(), 24u);

    std::string lists = script({"back", "wait 1", "row 5", "wait 2"});
    EXPECT_TRUE(shows(lists, "FavMVListViewController")) << lists;
    EXPECT_EQ(service->lastRequest("playlist/favorites/create_batch.json").field("ids"), "9010,9011,9012");
    std::string playing = script({"thumb 1", "wait 1"});
    EXPECT_TRUE(shows(playing, "KRMMoviePlayerViewController")) << playing;
    script({"back", "wait 1"});

    // Back at the library a second time: nothing goes up again.
    script({"back", "wait 1", "row 4", "wait 2", "back", "wait 1"});
    EXPECT_EQ(service->requestCount("video/favorites/create_batch.json"), 1u);

    std::string sheet = script({"tab MV", "wait 1", "tap addVideo", "wait 1"});
    EXPECT_TRUE(shows(sheet, "添加MV到")) << sheet;
    EXPECT_EQ(service->requestCount("playlist/create_batch.json"), 1u) << "the local 澜单 went up first";
    EXPECT_TRUE(shows(sheet, "旧时光")) << sheet;
    std::vector<std::vector<long long>> old;
    for (const auto& own : service->userStore().ownPlaylists(1001))
        if (own.title == "旧时光") old.push_back(own.videoIds);
    EXPECT_EQ(old, (std::vector<std::vector<long long>>{{100090, 100091, 100092}})) << "once, without the MV gone";
    // The prompt opens 0.4 s after the choice and its field takes the keyboard
    // 0.6 s later; the create goes 0.5 s after the return, when the prompt has
    // closed. Its reply is let in before time moves on: the tip lives 0.2 s to
    // 1 s after the reply, whenever that comes.
    script({"tap 新建澜单", "wait 1.5", "type 路上 听", "return", "wait 0.6", "idle"});
    EXPECT_EQ(service->requestCount("playlist/create.json"), 1u);
    std::string done = script({"wait 0.3"});
    EXPECT_TRUE(shows(done, "添加MV到澜单成功")) << done;
    EXPECT_EQ(service->lastRequest("playlist/create.json").field("title"), net::percentEncode("路上 听"));
    EXPECT_TRUE(shows(script({"requests"}), "playlist/create.json")) << out.str();
}

}  // namespace
