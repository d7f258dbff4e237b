// Each request the user starts on the library screens is sent once and resent
// up to three times, whatever an earlier request of the same screen class
// left behind: a visit left while its request was being resent, or a write
// of the user's own data still being resent after its screen went. Against
// the stand-in over real HTTP, on the manual clock.

#include "OwnPlaylistFixture.h"

#include <functional>
#include <string>

#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "core/DownVideo.h"
#include "core/RecentlyVideo.h"
#include "core/VideoInfo.h"
#include "playback/DownLoadViewController.h"
#include "playback/FavMVListViewController.h"
#include "playback/FavMVViewController.h"
#include "playback/PlayHistoryListViewController.h"
#include "playback/SynchroFlags.h"
#include "playback/SynchroUpload.h"
#include "service/Fault.h"
#include "support/LegacyRows.h"
#include "support/ResendVisits.h"
#include "ui/VideoTableViewCell.h"

using namespace uikit;
using base::Value;
using service::Fault;

namespace {

class ResendCountsTest : public krmtest::OwnPlaylistTest {
protected:
    static CoreDataObject& store() { return *CoreDataObject::getInstance(); }
    static std::shared_ptr<VideoInfo> mvRecord(const Value& mv) {
        auto video = store().initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        video->setDataForDict(mv);
        video->setVideoRef(1);
        return video;
    }
    static void setFlags(bool yes) {
        const Value flags = Value::dict({{"FAVPLAYLIST", yes}, {"FAVMV", yes}, {"USERPLAYLIST", yes}});
        base::UserDefaults::standard().setObject(SynchroFlags::kDefaultsKey,
                                                 Value::data(base::KeyedArchive::archive(flags)));
    }
    template <class Screen>
    std::shared_ptr<Screen> pushed() {
        auto screen = std::make_shared<Screen>();
        nav->pushViewController(screen, false);
        harness.advance(0.1);
        return screen;
    }
    template <class Screen>
    size_t sendsAfterAVisitLeftWhileResending(const std::string& path, std::function<std::shared_ptr<Screen>()> visit) {
        return krmtest::sendsOfAVisitAfterOneLeftWhileResending(harness, path, visit);
    }
};

// The downloads screen and the play history fetch an MV whose addresses a
// route change emptied; the screen goes with its fetch.
TEST_F(ResendCountsTest, AFetchOfAStoredMvHasItsOwnResendsAfterAScreenLeftWhileResending) {
    const Value mv = harness.service().catalogue().mv(100003).deepCopy();
    auto download = store().initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
    download->setDownVideo(mvRecord(mv));
    download->setDownState(DownVideo::Paused);
    download->setDownDate(100);
    auto entry = store().initManagedObjectByEntityNameAs<RecentlyVideo>(RecentlyVideo::kEntityName);
    entry->setRecentlyVideo(mvRecord(mv));
    entry->setRecentlyDate(100);
    store().saveData();
    ShareConfig::clearNotFreeFlowData();  // the route changed: addresses emptied

    struct Case {
        const char* what;
        std::function<std::shared_ptr<DetailBaseViewController>()> visit;
    };
    const Case cases[] = {
        {"downloads",
         [this]() -> std::shared_ptr<DetailBaseViewController> {
             auto screen = pushed<DownLoadViewController>();
             Finger::tap(screen->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
             return screen;
         }},
        {"play history",
         [this]() -> std::shared_ptr<DetailBaseViewController> {
             auto screen = pushed<PlayHistoryListViewController>();
             auto cell = std::dynamic_pointer_cast<VideoTableViewCell>(
                 screen->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
             if (cell) Finger::tap(cell->videoHeadImage);
             return screen;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sendsAfterAVisitLeftWhileResending(StoredMVRefetch::kPath, c.visit), 4u) << "once and three resends";
        EXPECT_TRUE(screenShows(StoredMVRefetch::kFailedText));
        harness.advance(3);
        nav->popToRootViewControllerAnimated(false);
    }
}

// The favourite lists' one-time uploads, a delete of a favourite 澜单, and
// the own 澜单 list itself: the screen resends, so a screen that went stops
// resending. (A batch of own 澜单 that may have reached the service is not
// resent by the visit that sent it.)
TEST_F(ResendCountsTest, AnUploadOrAListHasItsOwnResendsAfterAVisitLeftWhileResending) {
    struct Case {
        const char* what;
        std::function<void()> before;
        const char* path;
        std::function<std::shared_ptr<DetailBaseViewController>()> visit;
        const char* says;
    };
    const Case cases[] = {
        {"favourite MVs' upload", [] {
             setFlags(true);
             krmtest::legacy::favouriteMv(100011, 100);
         },
         SynchroUpload::kFavMvPath, [this] { return std::shared_ptr<DetailBaseViewController>(pushed<FavMVViewController>()); },
         DetailBaseViewController::kWeakNetworkText},
        {"favourite 澜单 upload", [] {
             setFlags(true);
             krmtest::legacy::favouritePlaylist(9001, 100);
         },
         SynchroUpload::kFavPlaylistPath,
         [this] { return std::shared_ptr<DetailBaseViewController>(pushed<FavMVListViewController>()); },
         DetailBaseViewController::kWeakNetworkText},
        {"favourite 澜单 delete",
         [this] {
             setFlags(false);
             for (long long id : {9003, 9004})
                 harness.service().userStore().addFavourite(kUser, service::UserStore::FavKind::Playlist, id);
         },
         FavMVListViewController::kKind.deletePath,
         [this] {
             auto list = pushed<FavMVListViewController>();
             waitFor([&] { return !list->tableViewControl->dataAry.empty(); });
             harness.advance(0.5);
             list->theTableView->userDeleteRow(IndexPath::make(0, 0));
             return std::shared_ptr<DetailBaseViewController>(list);
         },
         DetailBaseViewController::kNoNetworkText},
        {"own 澜单 list", [] { setFlags(false); }, UserMusicListViewController::kListPath,
         [this] { return std::shared_ptr<DetailBaseViewController>(pushed<UserMusicListViewController>()); },
         DetailBaseViewController::kWeakNetworkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        EXPECT_EQ(sendsAfterAVisitLeftWhileResending(c.path, c.visit), 4u) << "once and three resends";
        EXPECT_TRUE(screenShows(c.says));
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

// A write of the user's own data outlives its screen and goes on resending;
// another write of the same screen class, started meanwhile on a new visit,
// counts its own resends. (A second delete of an own 澜单 cannot start so: the
// list opened again waits for the first.)
TEST_F(ResendCountsTest, AWriteHasItsOwnResendsBesideAnotherWriteStillResending) {
    const auto renameAndSave = [this](long long id) {
        auto page = std::make_shared<UserDetailMusicListViewController>();
        page->setUserPlayListDict(rowOf(id));
        nav->pushViewController(page, false);
        waitFor([&] { return !busy(page->dataRequest.get()) && !page->tableViewControl->dataAry.empty(); });
        harness.advance(0.2);
        Finger::tap(page->editButton);
        harness.advance(0.5);
        page->inputView->fieldText()->setText("新名字 " + std::to_string(id));
        Finger::tap(page->editButton);
        return std::static_pointer_cast<DetailBaseViewController>(page);
    };
    struct Case {
        const char* what;
        const char* path;
        std::function<std::shared_ptr<DetailBaseViewController>(long long)> write;
    };
    const Case cases[] = {
        {"a save of an own 澜单", UserDetailMusicListViewController::kUpdatePath, renameAndSave},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long long first = makeOwn("第一", {100001}), second = makeOwn("第二", {100002});
        auto& service = harness.service();
        service.clearRequests();
        // The first write: its send fails, its resend is held on the way.
        service.setFault(c.path, Fault::redirect("https://elsewhere.krm.test/", 307).once());
        service.setFault(std::string("/") + c.path, Fault::hold());
        auto screen = c.write(first);
        ASSERT_TRUE(harness.waitForServiceRequests(c.path, 2));
        nav->popToRootViewControllerAnimated(false);
        screen.reset();
        harness.advance(1);

        // The second write fails at every send.
        service.setFault(c.path, Fault::redirect("https://elsewhere.krm.test/", 307));
        screen = c.write(second);
        ASSERT_TRUE(screenShows(UserMusicListViewController::kNoNetworkText)) << "given up";
        harness.runUntil([] { return false; }, 0.3);
        EXPECT_EQ(service.requestCount(c.path) - 2, 4u) << "once and three resends";

        // The first write's resend arrives at last.
        service.clearFaults();
        service.releaseHeld();
        krmtest::settleNetwork(harness);
        harness.advance(3);
        nav->popToRootViewControllerAnimated(false);
    }
}

}  // namespace
