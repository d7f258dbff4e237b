// The one-time uploads of what an earlier version kept on the device, seen
// from every screen that needs one, against the stand-in over real HTTP on
// the manual clock: one upload of a kind on the wire for the whole process,
// a lost answer never making an own 澜单 twice, and records the service no
// longer knows never blocking the rest.

#include "OwnPlaylistFixture.h"

#include <algorithm>

#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "net/NetSettings.h"
#include "playback/AddToPlayList.h"
#include "playback/FavMVListViewController.h"
#include "playback/FavMVViewController.h"
#include "playback/SynchroFlags.h"
#include "playback/SynchroUpload.h"
#include "service/Fault.h"
#include "support/LegacyRows.h"
#include "ui/DealErrorView.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/ActionSheet.h"

using namespace uikit;
using base::Value;
using service::Fault;
namespace legacy = krmtest::legacy;

namespace {

constexpr long long kUnknownMv = 100999, kUnknownPlaylist = 9999;  // gone from the catalogue

using Listed = std::vector<std::pair<std::string, std::vector<long long>>>;

class SynchroUploadTest : public krmtest::OwnPlaylistTest {
public:
    void TearDown() override {
        if (action) action->loadingView()->removeFromSuperview();
        OwnPlaylistTest::TearDown();
    }
    static void setFlags(bool yes) {
        const Value flags = Value::dict({{"FAVPLAYLIST", yes}, {"FAVMV", yes}, {"USERPLAYLIST", yes}});
        base::UserDefaults::standard().setObject(SynchroFlags::kDefaultsKey,
                                                 Value::data(base::KeyedArchive::archive(flags)));
    }
    // The device's 澜单 as an earlier version kept them.
    static void keepOldPlaylists() {
        legacy::ownPlaylist("旧时光", 100, {100090, 100091, 100092});
        legacy::ownPlaylist("空的澜单", 200, {});
    }
    // A list screen pushed on a tab's stack, as the library page pushes one.
    template <class Screen>
    std::shared_ptr<Screen> push(const std::shared_ptr<NavigationController>& stack) {
        auto screen = std::make_shared<Screen>();
        stack->pushViewController(screen, false);
        harness.advance(0.1);
        return screen;
    }
    std::shared_ptr<NavigationController> secondTab() {
        return std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[1]);
    }
    // The add-to-澜单 action of a screen on the second tab.
    void runAddSheet() {
        if (!action) {
            auto host = secondTab()->viewControllers().front();
            action = AddToPlayList::initWithTheViewController(host, host->view());
            action->setDataDict(Value::dict({{"id", 100070}, {"title", "要加的MV"}}));
            action->setAlertViewInTheView(host->view());
        }
        tabs->setSelectedIndex(1);
        action->showActionSheet();
    }
    static std::shared_ptr<ActionSheet> sheet() {
        for (const auto& v : ScreenReader::viewsOfClass("UIActionSheet"))
            if (auto s = std::dynamic_pointer_cast<ActionSheet>(v); s && s->isVisible()) return s;
        return nullptr;
    }
    static size_t rowsOf(const std::shared_ptr<UserMusicListViewController>& s) { return s->tableViewControl->dataAry.size(); }
    static size_t rowsOf(const std::shared_ptr<FavouriteListScreen>& s) { return s->tableViewControl->dataAry.size(); }
    static bool errorViewShown(const std::shared_ptr<BaseViewController>& s) {
        auto v = s->dealErrorView();
        return v && v->superview() && !v->isHidden();
    }
    // The user's own 澜单 on the server, each with its MVs in order, in no particular order.
    Listed serverPlaylists(long long uid = kUser) {
        Listed out;
        for (const auto& own : harness.service().userStore().ownPlaylists(uid)) out.emplace_back(own.title, own.videoIds);
        return sorted(out);
    }
    static Listed sorted(Listed lists) {
        std::sort(lists.begin(), lists.end());
        return lists;
    }
    bool uploadIdle() {
        return !SynchroUpload::running(SynchroFlags::kUserPlaylist) && !SynchroUpload::running(SynchroFlags::kFavMv) &&
               !SynchroUpload::running(SynchroFlags::kFavPlaylist);
    }
    std::vector<std::string> uploadedTitles(size_t send) {
        const auto sent = harness.service().requests(SynchroUpload::kUserPlaylistPath);
        std::vector<std::string> titles;
        if (send >= sent.size()) return titles;
        const Value lists = Value::parseJSON(sent[send].field("playlistData"));
        for (const auto& l : lists.items()) titles.push_back(l.stringValue("title"));
        return titles;
    }

    std::shared_ptr<AddToPlayList> action;
};

TEST_F(SynchroUploadTest, OneUploadOfTheDevicesPlaylistsIsOnTheWireForEveryHostThatNeedsIt) {
    setFlags(true);
    keepOldPlaylists();
    const char* upload = SynchroUpload::kUserPlaylistPath;
    harness.service().setFault(upload, Fault::hold());

    // The list opens and is left while its upload is held, opens again, is
    // covered and shown again; a sheet on another tab wants the same upload.
    push<UserMusicListViewController>(nav);
    ASSERT_TRUE(harness.waitForServiceRequests(upload, 1));
    nav->popToRootViewControllerAnimated(false);
    harness.advance(0.5);
    auto list = push<UserMusicListViewController>(nav);
    nav->pushViewController(std::make_shared<ViewController>(), false);
    harness.advance(0.5);
    nav->popViewControllerAnimated(false);
    harness.advance(0.5);
    runAddSheet();
    EXPECT_EQ(action->loadingView()->labelText(), "同步数据中");
    harness.advance(2);
    EXPECT_EQ(requests(upload), 1u);
    EXPECT_TRUE(SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist));

    harness.service().clearFaults();
    harness.service().releaseHeld();
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    EXPECT_TRUE(action->loadingView()->labelText().empty());
    EXPECT_EQ(action->playListAry().size(), 2u) << "each old 澜单 offered once";
    tabs->setSelectedIndex(0);
    ASSERT_TRUE(waitFor([&] { return rowsOf(list) == 2 && uploadIdle(); }));
    EXPECT_EQ(requests(upload), 1u);
    EXPECT_EQ(serverPlaylists(), sorted({{"旧时光", {100090, 100091, 100092}}, {"空的澜单", {}}}));
    EXPECT_FALSE(SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist));

    // Later visits list only.
    nav->popToRootViewControllerAnimated(false);
    list = push<UserMusicListViewController>(nav);
    ASSERT_TRUE(waitFor([&] { return rowsOf(list) == 2; }));
    EXPECT_EQ(requests(upload), 1u);
}

TEST_F(SynchroUploadTest, AFavouriteUploadIsSentOnceWhileScreensComeAndGo) {
    struct Case {
        const char* flag;
        const char* path;
        std::function<void()> keep;
        std::function<std::shared_ptr<FavouriteListScreen>(SynchroUploadTest&, const std::shared_ptr<NavigationController>&)> open;
    } cases[] = {
        {SynchroFlags::kFavMv, SynchroUpload::kFavMvPath,
         [] {
             legacy::favouriteMv(100011, 100);
             legacy::favouriteMv(100007, 200);
         },
         [](SynchroUploadTest& t, const std::shared_ptr<NavigationController>& s) {
             return std::static_pointer_cast<FavouriteListScreen>(t.push<FavMVViewController>(s));
         }},
        {SynchroFlags::kFavPlaylist, SynchroUpload::kFavPlaylistPath,
         [] {
             legacy::favouritePlaylist(9030, 10);
             legacy::favouritePlaylist(9012, 20);
         },
         [](SynchroUploadTest& t, const std::shared_ptr<NavigationController>& s) {
             return std::static_pointer_cast<FavouriteListScreen>(t.push<FavMVListViewController>(s));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        setFlags(true);
        c.keep();
        harness.service().setFault(c.path, Fault::hold());
        auto first = c.open(*this, nav);
        ASSERT_TRUE(harness.waitForServiceRequests(c.path, 1));
        // Covered and shown again, and the same list opened on another tab.
        nav->pushViewController(std::make_shared<ViewController>(), false);
        harness.advance(0.5);
        nav->popViewControllerAnimated(false);
        harness.advance(0.5);
        tabs->setSelectedIndex(1);
        auto second = c.open(*this, secondTab());
        harness.advance(1);
        tabs->setSelectedIndex(0);
        harness.advance(1);
        EXPECT_EQ(requests(c.path), 1u);

        harness.service().clearFaults();
        harness.service().releaseHeld();
        ASSERT_TRUE(waitFor([&] { return rowsOf(first) == 2 && rowsOf(second) == 2 && uploadIdle(); }));
        EXPECT_EQ(requests(c.path), 1u);
        EXPECT_FALSE(SynchroFlags::needsUpload(c.flag));
        nav->popToRootViewControllerAnimated(false);
        secondTab()->popToRootViewControllerAnimated(false);
        harness.advance(1);
        ShareMemCache::resetForTests();
    }
}

TEST_F(SynchroUploadTest, AfterALostReplyTheListsResendsAskWhatTheServerHoldsAndSendNoCopy) {
    // The batch is made and its reply dropped: the list's resend finds every
    // old 澜单 there, also one the service made without an MV it no longer
    // has, and sends nothing; the list shows each once.
    struct Case {
        const char* what;
        long long uid;
        std::function<void()> keep;  // beside those kept before
        Listed made;
    } cases[] = {
        {"as kept", kUser, [] { keepOldPlaylists(); },
         {{"旧时光", {100090, 100091, 100092}}, {"空的澜单", {}}}},
        {"one holding an MV gone from the service", kOtherUser,
         [] { legacy::ownPlaylist("又一个", 300, {100002, kUnknownMv, 100001}); },
         {{"又一个", {100002, 100001}}, {"旧时光", {100090, 100091, 100092}}, {"空的澜单", {}}}},
    };
    const char* upload = SynchroUpload::kUserPlaylistPath;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        login(c.uid);
        ShareMemCache::resetForTests();
        setFlags(true);
        c.keep();
        const size_t before = requests(upload);
        harness.service().setFault(upload, Fault::drop().once());
        auto list = push<UserMusicListViewController>(nav);
        ASSERT_TRUE(waitFor([&] { return rowsOf(list) == c.made.size() && uploadIdle(); }));
        harness.advance(2);
        EXPECT_EQ(requests(upload), before + 1);
        EXPECT_EQ(serverPlaylists(c.uid), sorted(c.made));
        const auto asked = harness.service().lastRequest(SynchroUpload::kOwnListPath);
        EXPECT_EQ(asked.field("size"), "0");
        EXPECT_FALSE(asked.field("access_token").empty());
        EXPECT_FALSE(SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist));
        EXPECT_FALSE(errorViewShown(list));

        // A later visit lists only.
        nav->popToRootViewControllerAnimated(false);
        list = push<UserMusicListViewController>(nav);
        ASSERT_TRUE(waitFor([&] { return rowsOf(list) == c.made.size(); }));
        EXPECT_EQ(requests(upload), before + 1);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(SynchroUploadTest, AfterAnAnswerThatCannotBeReadOnlyTheMissingPlaylistsGoUp) {
    // The server holds one old 澜单 already (its MVs in another order), and a
    // 澜单 of another's title, and one of the same title with other MVs.
    setFlags(true);
    keepOldPlaylists();
    legacy::ownPlaylist("新歌", 300, {100001});
    makeOwn("旧时光", {100092, 100090, 100091});
    makeOwn("新歌", {100002});
    makeOwn("别的", {});
    const char* upload = SynchroUpload::kUserPlaylistPath;
    // A proxy's error page: the action cannot tell whether the batch was made.
    harness.service().setFault(upload, Fault::html(502).once());
    runAddSheet();
    ASSERT_TRUE(screenShows("远程服务器维护中"));
    harness.advance(3);
    CueBackground::resetSharedInstance();
    EXPECT_FALSE(sheet());
    EXPECT_TRUE(SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist));

    runAddSheet();
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    ASSERT_EQ(requests(upload), 2u);
    EXPECT_EQ(uploadedTitles(1), (std::vector<std::string>{"空的澜单", "新歌"}));
    EXPECT_EQ(serverPlaylists(), sorted({{"别的", {}},
                                         {"新歌", {100001}},
                                         {"新歌", {100002}},
                                         {"旧时光", {100092, 100090, 100091}},
                                         {"空的澜单", {}}}));
    EXPECT_FALSE(SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist));
}

TEST_F(SynchroUploadTest, AnUploadThatTimesOutAfterReachingTheServiceIsNotMadeTwice) {
    // Real time passes: the transfer's own time-out ends it while the service holds it.
    setFlags(true);
    keepOldPlaylists();
    const char* upload = SynchroUpload::kUserPlaylistPath;
    net::Limits quick;
    quick.deadline = 1;
    net::setDefaultLimits(quick);
    harness.service().setFault(upload, Fault::hold());
    runAddSheet();
    ASSERT_TRUE(screenShows("网络无连接,请稍后重试!"));
    net::setDefaultLimits({});
    // The service goes on and makes the batch.
    harness.service().clearFaults();
    harness.service().releaseHeld();
    ASSERT_TRUE(harness.runUntil([&] { return serverPlaylists().size() == 2; }));
    harness.advance(3);
    CueBackground::resetSharedInstance();

    runAddSheet();
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    EXPECT_EQ(requests(upload), 1u);
    EXPECT_EQ(serverPlaylists(), sorted({{"旧时光", {100090, 100091, 100092}}, {"空的澜单", {}}}));
    EXPECT_EQ(action->playListAry().size(), 2u);
    EXPECT_FALSE(SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist));
}

TEST_F(SynchroUploadTest, ARecordTheServiceNoLongerKnowsDoesNotBlockTheRest) {
    struct Case {
        const char* flag;
        std::function<void()> keep;
        std::function<std::shared_ptr<BaseViewController>(SynchroUploadTest&)> open;
        std::function<size_t()> rows;
        size_t listed;
        const char* shown;  // a row's text once listed
    };
    std::shared_ptr<FavouriteListScreen> favourites;
    std::shared_ptr<UserMusicListViewController> own;
    const Case cases[] = {
        {SynchroFlags::kFavMv,
         [] {
             legacy::favouriteMv(100011, 100);
             legacy::favouriteMv(kUnknownMv, 150);
             legacy::favouriteMv(100007, 200);
         },
         [&](SynchroUploadTest& t) { return favourites = t.push<FavMVViewController>(t.nav); },
         [&] { return rowsOf(favourites); }, 2, nullptr},
        {SynchroFlags::kFavPlaylist,
         [] {
             legacy::favouritePlaylist(9030, 10);
             legacy::favouritePlaylist(kUnknownPlaylist, 15);
             legacy::favouritePlaylist(9012, 20);
         },
         [&](SynchroUploadTest& t) { return favourites = t.push<FavMVListViewController>(t.nav); },
         [&] { return rowsOf(favourites); }, 2, nullptr},
        {SynchroFlags::kUserPlaylist, [] { legacy::ownPlaylist("旧时光", 100, {100090, kUnknownMv, 100091}); },
         [&](SynchroUploadTest& t) { return own = t.push<UserMusicListViewController>(t.nav); },
         [&] { return rowsOf(own); }, 1, "2个MV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        setFlags(true);
        c.keep();
        auto screen = c.open(*this);
        ASSERT_TRUE(waitFor([&] { return c.rows() == c.listed && uploadIdle(); })) << ScreenReader::screenTextJoined();
        EXPECT_FALSE(errorViewShown(screen));
        EXPECT_FALSE(SynchroFlags::needsUpload(c.flag));
        if (c.shown) { EXPECT_TRUE(screenShows(c.shown)); }
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
    EXPECT_EQ(harness.service().userStore().favourites(kUser, service::UserStore::FavKind::Mv),
              (std::vector<long long>{100007, 100011}));
    EXPECT_EQ(harness.service().userStore().favourites(kUser, service::UserStore::FavKind::Playlist),
              (std::vector<long long>{9012, 9030}));
    EXPECT_EQ(serverPlaylists(), (Listed{{"旧时光", {100090, 100091}}}));
}

}  // namespace
