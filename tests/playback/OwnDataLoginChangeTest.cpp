// The lists of the user's own data after a change of login made while a page
// they opened was on top (a forced logout there, then a login as another
// user, or none): at their next appearance they show the new login's data,
// or nothing, never the former user's, whatever they planned for a return
// from their own page. Against the stand-in over real HTTP, on the manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "playback/FavMVListViewController.h"
#include "playback/FavMVViewController.h"
#include "playback/UserDetailMusicListViewController.h"
#include "playback/UserMusicListViewController.h"
#include "support/ScreenStackTest.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Window.h"

using namespace uikit;
using base::Value;
using Kind = service::UserStore::FavKind;

namespace {

constexpr long long kCollector = 1009, kTester = 1001;

class OwnDataLoginChangeTest : public krmtest::ScreenStackTest {
protected:
    // Logs in as the login screen does (uid 0: stays logged out); answers the token.
    std::string logIn(long long uid) {
        if (!uid) return {};
        const std::string token = harness.service().accounts().issueToken(uid);
        ShareMemCache::getInstance().clearCacheData();
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            Value::dict({{"access_token", token}, {"user", Value::dict({{"uid", uid}})}}));
        return token;
    }
    // A reply of 20314 logged the user out; then the login screen, for another user or none.
    std::string changeLogin(long long uid) {
        UserAccountInfo::getInstance()->delStoreData();
        return logIn(uid);
    }
    void push(const std::shared_ptr<ViewController>& screen) {
        nav->pushViewController(screen, false);
        harness.advance(0.1);
    }
    void back() {
        nav->popViewControllerAnimated(false);
        harness.advance(0.5);
    }
    static std::vector<long long> ids(const Value& rows) {
        std::vector<long long> out;
        for (const auto& row : rows.items()) out.push_back(row.longLongValue("id"));
        return out;
    }
};

TEST_F(OwnDataLoginChangeTest, AFavouriteListBackFromItsOwnPageShowsTheNewLoginsFavouritesOrNothing) {
    auto& users = harness.service().userStore();
    for (long long id : {100101, 100102, 100103}) users.addFavourite(kTester, Kind::Mv, id);
    users.addFavourite(kTester, Kind::Playlist, 9001);
    struct Case {
        const char* what;
        std::function<std::shared_ptr<FavouriteListScreen>()> make;
        const char* path;
        Kind kind;
        size_t firstRows;
    };
    const Case cases[] = {
        {"MVs", [] { return std::make_shared<FavMVViewController>(); }, "video/favorites.json", Kind::Mv, 20},
        {"澜单", [] { return std::make_shared<FavMVListViewController>(); }, "playlist/favorites.json", Kind::Playlist, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logIn(kCollector);
        auto list = c.make();
        push(list);
        const auto rows = [&] { return list->tableViewControl->dataAry; };
        ASSERT_TRUE(waitFor([&] { return rows().size() == c.firstRows && !loading(*list); }));

        // The row's own page opens (the list plans no reload on the way back),
        // and the login changes meanwhile.
        ASSERT_TRUE(list->didSelectRowAtIndexPath(IndexPath::make(0, 0)));
        harness.advance(1);
        const std::string token = changeLogin(kTester);
        back();
        ASSERT_TRUE(waitFor([&] { return ids(rows()) == users.favourites(kTester, c.kind) && !loading(*list); }));
        const auto asked = harness.service().lastRequest(c.path);
        EXPECT_EQ(asked.field("access_token"), token);
        EXPECT_EQ(asked.field("offset"), "0");
        EXPECT_EQ(list->tableViewControl->totalCount, users.favourites(kTester, c.kind).size());

        // Logged out at the next return: nobody's favourites, and nothing asked.
        ASSERT_TRUE(list->didSelectRowAtIndexPath(IndexPath::make(0, 0)));
        harness.advance(1);
        const size_t sent = harness.service().requestCount(c.path);
        changeLogin(0);
        back();
        harness.advance(1);
        EXPECT_TRUE(rows().empty());
        EXPECT_EQ(list->tableViewControl->totalCount, 0u);
        EXPECT_FALSE(loading(*list));
        EXPECT_EQ(harness.service().requestCount(c.path), sent);
        back();
    }
}

TEST_F(OwnDataLoginChangeTest, TheOwnListReloadsAndAnOwnPageOfTheFormerLoginShowsNothing) {
    logIn(kCollector);
    auto list = std::make_shared<UserMusicListViewController>();
    push(list);
    ASSERT_TRUE(waitFor([&] { return list->tableViewControl->dataAry.size() == 3 && !loading(*list); }));
    base::Value commute;
    for (const auto& row : list->tableViewControl->dataAry.items())
        if (row.stringValue("title") == "通勤路上") commute = row;
    ASSERT_TRUE(list->didSelectCellWithData(commute));
    harness.advance(1);
    auto page = std::dynamic_pointer_cast<UserDetailMusicListViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->tableViewControl->dataAry.size() == 5 && !loading(*page); }));
    EXPECT_EQ(page->titleLabel->text(), "通勤路上");
    push(std::make_shared<ViewController>());  // an MV of it, say

    const std::string token = changeLogin(kTester);
    const size_t shows = harness.service().requestCount(UserDetailMusicListViewController::kShowPath);
    back();
    harness.advance(1);
    EXPECT_TRUE(page->tableViewControl->dataAry.empty()) << "the former user's 澜单 is not shown";
    EXPECT_EQ(page->titleLabel->text(), "");
    EXPECT_EQ(page->videoCountLabel->text(), "0");
    EXPECT_TRUE(page->playButton->isHidden());
    EXPECT_EQ(page->bottomBar->alpha(), 0);
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem()->enabled()) << "nothing to edit";
    EXPECT_FALSE(loading(*page));
    EXPECT_EQ(harness.service().requestCount(UserDetailMusicListViewController::kShowPath), shows);

    back();
    std::vector<long long> own;
    for (const auto& playlist : harness.service().userStore().ownPlaylists(kTester)) own.push_back(playlist.id);
    ASSERT_TRUE(waitFor([&] { return list->tableViewControl->dataAry.size() == own.size() && !loading(*list); }));
    EXPECT_EQ(harness.service().lastRequest(UserMusicListViewController::kListPath).field("access_token"), token);
    auto shown = ids(list->tableViewControl->dataAry);
    std::sort(shown.begin(), shown.end());
    std::sort(own.begin(), own.end());
    EXPECT_EQ(shown, own);
}

}  // namespace
