// The one-time uploads of what an earlier version kept on the device, seen
// from every screen that needs one, against the stand-in over real HTTP on
// the manual clock: one upload of a kind on the wire for the whole process,
// a lost answer never making an own 澜单 twice, and records the service no
// longer knows never blocking the rest.

#include "OwnPlaylistFixture.h"

#include <algorithm>
#include <filesystem>

#include "base/KeyedArchive.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "net/NetSettings.h"
#include "playback/AddToPlayList.h"
#include "playback/FavMVListViewController.h"
#include "playback/FavMVViewController.h"
#include "playback/SynchroFlags.h"
#include "playback/SynchroUpload.h"
#include "service/Fault.h"
#include "support/LegacyRows.h"
#include "support/ShownSheet.h"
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
    // `mark`: the stored "USERPLAYLIST_SENT", if any.
    static void setFlags(bool yes, const Value& mark = Value()) {
        Value flags = Value::dict({{"FAVPLAYLIST", yes}, {"FAVMV", yes}, {"USERPLAYLIST", yes}});
        if (!mark.isNull()) flags.set(std::string(SynchroFlags::kUserPlaylist) + SynchroFlags::kSentSuffix, mark);
        base::UserDefaults::standard().setObject(SynchroFlags::kDefaultsKey,
                                                 Value::data(base::KeyedArchive::archive(flags)));
    }
    static SynchroFlags::Stored ownFlag() { return SynchroFlags::read(SynchroFlags::kUserPlaylist); }
    void logout() { UserAccountInfo::getInstance()->delStoreData(); }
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
    static std::shared_ptr<ActionSheet> sheet() { return krmtest::shownActionSheet(); }
    static size_t rowsOf(const std::shared_ptr<UserMusicListViewController>& s) { return s->tableViewControl->dataAry.size(); }
    static size_t rowsOf(const std::shared_ptr<FavouriteListScreen>& s) { return s->tableViewControl->dataAry.size(); }
    static bool loadingUp(const std::shared_ptr<BaseViewController>& s) {
        auto hud = s->loadingView();
        return hud && !hud->isHidden() && hud->alpha() > 0;
    }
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
    // The places in the service's log of the requests of a path, oldest first.
    std::vector<size_t> logged(const std::string& path) {
        std::vector<size_t> at;
        const auto all = harness.service().requests();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].apiPath == path) at.push_back(i);
        return at;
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

TEST_F(SynchroUploadTest, AfterALostReplyTheListGivesUpAndTheNextVisitAsksWhatTheServerHoldsAndSendsNoCopy) {
    // The batch is made and its reply dropped: the visit that sent it sends
    // it no more and ends its wait with its error view; the next visit finds
    // every old 澜单 there, also one the service made without an MV it no
    // longer has, and sends nothing; the list shows each once.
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
        ASSERT_TRUE(waitFor([&] { return errorViewShown(list) && uploadIdle(); }));
        harness.advance(2);
        EXPECT_EQ(requests(upload), before + 1);
        EXPECT_TRUE(screenShows(DetailBaseViewController::kWeakNetworkText));
        EXPECT_FALSE(loadingUp(list));
        EXPECT_EQ(serverPlaylists(c.uid), sorted(c.made));
        EXPECT_TRUE(SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist));

        nav->popToRootViewControllerAnimated(false);
        list = push<UserMusicListViewController>(nav);
        ASSERT_TRUE(waitFor([&] { return rowsOf(list) == c.made.size() && uploadIdle(); }));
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

TEST_F(SynchroUploadTest, UnderAnotherLoginTheOldPlaylistsWaitForTheAccountTheirBatchMayBeOn) {
    // The batch goes for the first account and its answer is lost (after a
    // look, where an earlier version stored its mark as a plain YES). Under a
    // second login neither the list nor the sheet looks or sends, and both
    // say the old 澜单 are not up; back under the first account the look
    // finds them all there and nothing more goes.
    struct Case {
        const char* what;
        long long first, second;
        Value mark;
    } cases[] = {
        {"a lost answer", kUser, kOtherUser, Value()},
        {"a mark an earlier version stored as a plain YES", 1005, 1003, Value(true)},
    };
    const char* upload = SynchroUpload::kUserPlaylistPath;
    const Listed made = {{"旧时光", {100090, 100091, 100092}}, {"空的澜单", {}}};
    keepOldPlaylists();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        login(c.first);
        ShareMemCache::resetForTests();
        setFlags(true, c.mark);
        const size_t before = requests(upload);
        harness.service().setFault(upload, Fault::drop().once());
        auto list = push<UserMusicListViewController>(nav);
        ASSERT_TRUE(waitFor([&] { return errorViewShown(list) && uploadIdle(); }));
        ASSERT_EQ(requests(upload), before + 1);
        ASSERT_EQ(serverPlaylists(c.first), sorted(made));
        EXPECT_EQ(ownFlag().account, c.first);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);

        logout();
        login(c.second);
        list = push<UserMusicListViewController>(nav);
        ASSERT_TRUE(waitFor([&] { return uploadIdle() && !loadingUp(list); }));
        harness.advance(0.5);
        // The first account's old 澜单 are nothing the second is told of.
        EXPECT_EQ(ScreenReader::screenTextJoined().find(SynchroUpload::kNotUploadedText), std::string::npos);
        EXPECT_FALSE(errorViewShown(list));
        runAddSheet();
        ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
        EXPECT_EQ(ScreenReader::screenTextJoined().find(SynchroUpload::kNotUploadedText), std::string::npos);
        EXPECT_EQ(action->playListAry().size(), 0u);
        sheet()->dismissWithClickedButtonIndex(sheet()->cancelButtonIndex(), false);
        tabs->setSelectedIndex(0);
        harness.advance(3);
        EXPECT_EQ(requests(upload), before + 1) << "nothing sent for another account";
        EXPECT_TRUE(serverPlaylists(c.second).empty());
        EXPECT_TRUE(ownFlag().needsUpload);
        EXPECT_EQ(ownFlag().account, c.first);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);

        logout();
        login(c.first);
        list = push<UserMusicListViewController>(nav);
        ASSERT_TRUE(waitFor([&] { return rowsOf(list) == made.size() && uploadIdle(); }));
        EXPECT_EQ(requests(upload), before + 1);
        EXPECT_EQ(serverPlaylists(c.first), sorted(made));
        EXPECT_FALSE(ownFlag().needsUpload);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(3);
        CueBackground::resetSharedInstance();
    }
}

TEST_F(SynchroUploadTest, ABatchTheServiceRefusedLeavesTheMarkAsItWasBeforeIt) {
    // Refused, a batch made nothing. The first one refused leaves no mark,
    // and the next visit sends the batch at once, also for an account with
    // more 澜单 of an old title than a look could tell apart. A batch of the
    // missing ones, sent after a look, leaves the mark of the earlier send.
    struct Case {
        const char* what;
        long long uid;
        std::function<void(SynchroUploadTest&, long long uid)> setUp;
        bool marked;  // before the refused send
    } cases[] = {
        {"the first batch", kUser,
         [](SynchroUploadTest& t, long long uid) {
             for (int i = 0; i < 11; ++i) t.makeOwn("旧时光", {100001}, uid);
             setFlags(true);
         },
         false},
        {"the missing ones after a look", kOtherUser,
         [](SynchroUploadTest& t, long long uid) {
             t.makeOwn("旧时光", {100090, 100091, 100092}, uid);
             setFlags(true, Value(uid));
         },
         true},
    };
    const char* upload = SynchroUpload::kUserPlaylistPath;
    keepOldPlaylists();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        login(c.uid);
        ShareMemCache::resetForTests();
        c.setUp(*this, c.uid);
        const Listed held = serverPlaylists(c.uid);
        const size_t before = requests(upload);
        harness.service().setFault(upload, Fault::errorReply(500, "scripted error", "脚本错误").once());
        auto list = push<UserMusicListViewController>(nav);
        ASSERT_TRUE(waitFor([&] { return errorViewShown(list) && uploadIdle(); }));
        EXPECT_TRUE(screenShows("脚本错误"));
        EXPECT_EQ(requests(upload), before + 1);
        EXPECT_EQ(serverPlaylists(c.uid), held);
        EXPECT_TRUE(ownFlag().needsUpload);
        EXPECT_EQ(ownFlag().mayBeThere, c.marked);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);

        const size_t looked = logged(SynchroUpload::kOwnListPath).size();
        list = push<UserMusicListViewController>(nav);
        ASSERT_TRUE(waitFor([&] { return rowsOf(list) == held.size() + (c.marked ? 1 : 2) && uploadIdle(); }))
            << ScreenReader::screenTextJoined();
        ASSERT_EQ(requests(upload), before + 2);
        // A look asks for the user's 澜单 before the batch; the list after it.
        const auto lists = logged(SynchroUpload::kOwnListPath);
        ASSERT_GT(lists.size(), looked);
        EXPECT_EQ(lists[looked] < logged(upload).back(), c.marked);
        Listed all = held;
        if (!c.marked) all.push_back({"旧时光", {100090, 100091, 100092}});
        all.push_back({"空的澜单", {}});
        EXPECT_EQ(serverPlaylists(c.uid), sorted(all));
        EXPECT_FALSE(ownFlag().needsUpload);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

TEST_F(SynchroUploadTest, AMarkThatCannotBeStoredSendsNoBatch) {
    // The preferences file cannot be replaced (a folder stands in its place):
    // the mark that must go before the batch is not stored, so nothing goes
    // and the visit ends with its error view. Once it can be stored, a tap on
    // the error view sends the batch.
    setFlags(true);
    keepOldPlaylists();
    const std::string file = base::UserDefaults::standard().filePath();
    std::filesystem::remove(file);
    std::filesystem::create_directories(std::filesystem::path(file) / "busy");
    auto list = push<UserMusicListViewController>(nav);
    ASSERT_TRUE(waitFor([&] { return errorViewShown(list) && uploadIdle(); }));
    EXPECT_TRUE(screenShows(SynchroUpload::kNotStoredText));
    EXPECT_EQ(requests(SynchroUpload::kUserPlaylistPath), 0u);
    EXPECT_FALSE(ownFlag().mayBeThere) << "what is read is what is stored";
    EXPECT_TRUE(serverPlaylists().empty());

    // The sheet too.
    runAddSheet();
    EXPECT_TRUE(screenShows(SynchroUpload::kNotStoredText));
    harness.advance(1);
    EXPECT_FALSE(sheet());
    EXPECT_EQ(requests(SynchroUpload::kUserPlaylistPath), 0u);
    CueBackground::resetSharedInstance();
    tabs->setSelectedIndex(0);

    std::filesystem::remove_all(file);
    uikit::Finger::tap(list->dealErrorView());
    ASSERT_TRUE(waitFor([&] { return rowsOf(list) == 2 && uploadIdle(); }));
    EXPECT_EQ(requests(SynchroUpload::kUserPlaylistPath), 1u);
    EXPECT_EQ(serverPlaylists(), sorted({{"旧时光", {100090, 100091, 100092}}, {"空的澜单", {}}}));
    EXPECT_FALSE(ownFlag().needsUpload);
}

TEST_F(SynchroUploadTest, ABatchThatNeverLeftTheDeviceIsSentAgainByTheSameVisit) {
    // Not connected: nothing reached the service, so the list's resends go
    // (three, as for any failed upload) before it gives up.
    setFlags(true);
    keepOldPlaylists();
    base::Reachability::setStatuses(base::NetworkStatus::NotReachable, base::NetworkStatus::NotReachable);
    auto list = push<UserMusicListViewController>(nav);
    ASSERT_TRUE(waitFor([&] { return uploadIdle() && !loadingUp(list); }));
    EXPECT_EQ(UserMusicListViewController::retryCount(), UserMusicListViewController::kResends) << "resent";
    EXPECT_TRUE(screenShows(DetailBaseViewController::kWeakNetworkText));
    base::Reachability::setStatuses(base::NetworkStatus::ReachableViaWiFi, base::NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(requests(SynchroUpload::kUserPlaylistPath), 0u);
    EXPECT_TRUE(serverPlaylists().empty());
    EXPECT_TRUE(ownFlag().needsUpload);
    EXPECT_FALSE(ownFlag().mayBeThere) << "a batch that never left leaves no mark";
}

TEST_F(SynchroUploadTest, ANewProcessFindsTheBatchThatWasOnItsWayAndSendsNoCopy) {
    // The process ends while the service makes the batch; the next one starts
    // with the defaults and the store as they were stored, and no upload in
    // memory. Whichever host comes first looks before it sends.
    struct Case {
        const char* host;
        long long uid;
        std::function<bool(SynchroUploadTest&)> showsTheLists;
    } cases[] = {
        {"the list", kUser,
         [](SynchroUploadTest& t) {
             auto list = t.push<UserMusicListViewController>(t.nav);
             return t.waitFor([&] { return rowsOf(list) == 2 && t.uploadIdle(); });
         }},
        {"the sheet", kOtherUser,
         [](SynchroUploadTest& t) {
             t.runAddSheet();
             return t.waitFor([&] { return sheet() != nullptr && t.uploadIdle(); }) && t.action->playListAry().size() == 2;
         }},
    };
    const char* upload = SynchroUpload::kUserPlaylistPath;
    const Listed made = {{"旧时光", {100090, 100091, 100092}}, {"空的澜单", {}}};
    keepOldPlaylists();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        login(c.uid);
        ShareMemCache::resetForTests();
        setFlags(true);
        base::UserDefaults::standard().synchronize();
        const size_t before = requests(upload);
        harness.service().setFault(upload, Fault::hold());
        auto list = push<UserMusicListViewController>(nav);
        ASSERT_TRUE(harness.waitForServiceRequests(upload, before + 1));

        // The process ends here.
        nav->popToRootViewControllerAnimated(false);
        list.reset();
        harness.advance(0.5);
        SynchroUpload::resetForTests();
        UserMusicListViewController::retryCount() = 0;
        base::UserDefaults::standard().reload(true);
        // The service makes the batch all the same.
        harness.service().clearFaults();
        harness.service().releaseHeld();
        ASSERT_TRUE(harness.runUntil([&] { return serverPlaylists(c.uid).size() == 2; }));

        ASSERT_TRUE(c.showsTheLists(*this)) << ScreenReader::screenTextJoined();
        EXPECT_EQ(requests(upload), before + 1);
        EXPECT_EQ(serverPlaylists(c.uid), sorted(made));
        EXPECT_FALSE(SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist));
        EXPECT_FALSE(SynchroFlags::read(SynchroFlags::kUserPlaylist).mayBeThere);
        if (auto s = sheet()) s->dismissWithClickedButtonIndex(s->cancelButtonIndex(), false);
        tabs->setSelectedIndex(0);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

TEST_F(SynchroUploadTest, AServiceSlowerThanTheUploadsWaitGetsOneBatch) {
    // Real time passes: the service takes longer than the upload waits for
    // its answer, and makes the batch after the client gave up on it.
    setFlags(true);
    keepOldPlaylists();
    const char* upload = SynchroUpload::kUserPlaylistPath;
    harness.service().setFault(upload, Fault::delay(SynchroUpload::kTimeout + 4).once());
    auto list = push<UserMusicListViewController>(nav);
    ASSERT_TRUE(harness.waitForServiceRequests(upload, 1));
    // The visit gives up at the time-out, at once, and sends the batch no more.
    ASSERT_TRUE(harness.runUntil([&] { return errorViewShown(list); }, SynchroUpload::kTimeout + 3));
    EXPECT_TRUE(screenShows(DetailBaseViewController::kWeakNetworkText));
    EXPECT_FALSE(loadingUp(list));
    EXPECT_EQ(requests(upload), 1u);
    EXPECT_EQ(requests(SynchroUpload::kOwnListPath), 0u);
    ASSERT_TRUE(harness.runUntil([&] { return serverPlaylists().size() == 2; }, 10));
    harness.advance(1);
    EXPECT_EQ(requests(upload), 1u);

    // The next visit looks first, finds both and sends nothing.
    nav->popToRootViewControllerAnimated(false);
    list = push<UserMusicListViewController>(nav);
    ASSERT_TRUE(waitFor([&] { return rowsOf(list) == 2 && uploadIdle(); }));
    EXPECT_EQ(requests(upload), 1u);
    EXPECT_EQ(serverPlaylists(), sorted({{"旧时光", {100090, 100091, 100092}}, {"空的澜单", {}}}));
    EXPECT_FALSE(SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist));
}

TEST_F(SynchroUploadTest, AListAnswerThatCannotTellWhatTheServiceHoldsSendsNothingAndKeepsTheFlag) {
    // The service made the old 澜单 on an earlier try whose answer could not
    // be read; the next visit's look at the service's list gets a forged answer.
    struct Case {
        const char* what;
        long long uid;
        std::function<Value(const Value& held)> forge;  // from the real "success"
    } cases[] = {
        {"a list of thousands that share an old title", kUser,
         [](const Value& held) {
             Value lists = held.arrayValue("playLists").deepCopy();
             Value one = lists[0].stringValue("title") == "旧时光" ? lists[0] : lists[1];
             for (int i = 0; i < 2000; ++i) lists.append(one);
             return Value::dict({{"playLists", lists}, {"totalCount", static_cast<long long>(lists.size())}});
         }},
        {"a list that holds more than it shows", kOtherUser,
         [](const Value& held) {
             Value lists = Value::array();
             for (const auto& l : held.arrayValue("playLists").items())
                 if (l.stringValue("title") == "旧时光") lists.append(l);
             return Value::dict({{"playLists", lists}, {"totalCount", 2}});
         }},
        {"a list without \"playLists\"", 1003, [](const Value&) { return Value::dict(); }},
        {"a list whose \"playLists\" is no array", 1005,
         [](const Value&) { return Value::dict({{"playLists", "旧时光"}, {"totalCount", 0}}); }},
    };
    const char* upload = SynchroUpload::kUserPlaylistPath;
    const Listed made = {{"旧时光", {100090, 100091, 100092}}, {"空的澜单", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long long uid = c.uid;
        login(uid);
        ShareMemCache::resetForTests();
        setFlags(true);
        keepOldPlaylists();
        for (const auto& [title, mvs] : made) makeOwn(title, mvs, uid);
        const size_t before = requests(upload);
        harness.service().setFault(upload, Fault::html(502).once());
        auto list = push<UserMusicListViewController>(nav);
        ASSERT_TRUE(waitFor([&] { return errorViewShown(list) && uploadIdle(); }));
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);

        Value held = Value::array();
        for (const auto& own : harness.service().userStore().ownPlaylists(uid))
            held.append(Value::dict({{"id", own.id}, {"title", own.title},
                                     {"videoCount", static_cast<long long>(own.videoIds.size())}}));
        harness.service().setFault(SynchroUpload::kOwnListPath,
                                   Fault::withBody(c.forge(Value::dict({{"playLists", held}})).toJSON()));
        const size_t looksBefore = requests(SynchroUpload::kShowPath);
        list = push<UserMusicListViewController>(nav);
        ASSERT_TRUE(waitFor([&] { return uploadIdle() && !loadingUp(list); }));
        harness.advance(1);
        // At most what the device's two old 澜单 can need.
        EXPECT_LE(requests(SynchroUpload::kShowPath) - looksBefore, 2 + SynchroUpload::kSpareLookups);
        EXPECT_EQ(requests(upload), before + 1) << "nothing sent on a list that cannot tell";
        EXPECT_EQ(serverPlaylists(uid), sorted(made));
        EXPECT_TRUE(SynchroFlags::needsUpload(SynchroFlags::kUserPlaylist)) << "kept for a later try";
        EXPECT_EQ(ownFlag().account, uid);
        EXPECT_FALSE(errorViewShown(list));
        // Not told as done: the user reads that the old 澜单 are not up.
        EXPECT_TRUE(screenShows(SynchroUpload::kNotUploadedText));
        harness.service().clearFaults();
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

TEST_F(SynchroUploadTest, TheSheetOffersNoMoreOfTheUsersPlaylistsThanItAskedFor) {
    setFlags(false);
    Value lists = Value::array();
    for (int i = 0; i < 1000; ++i) lists.append(Value::dict({{"id", 50000 + i}, {"title", "澜单" + std::to_string(i)}}));
    harness.service().setFault(SynchroUpload::kOwnListPath,
                               Fault::withBody(Value::dict({{"playLists", lists}, {"totalCount", 1000}}).toJSON()));
    runAddSheet();
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    EXPECT_EQ(harness.service().lastRequest(SynchroUpload::kOwnListPath).field("size"), "20");
    EXPECT_EQ(action->playListAry().size(), AddToPlayList::kListSize);
    EXPECT_EQ(sheet()->numberOfButtons(), static_cast<int>(AddToPlayList::kListSize) + 2);
    EXPECT_EQ(action->playListAry()[19].stringValue("title"), "澜单19");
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
