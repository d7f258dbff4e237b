#pragma once
// The user's own playlists against the stand-in: a logged-in user in a window
// with a tab bar, the library's navigation stack [library, own playlists] and
// helpers to make own playlists on the stand-in and to open one's page.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Analytics.h"
#include "core/CoreDataObject.h"
#include "core/ImageManager.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "playback/UserDetailMusicListViewController.h"
#include "playback/UserMusicListViewController.h"
#include "sharing/ShareUtil.h"
#include "support/Harness.h"
#include "ui/CueBackground.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/TabBarController.h"
#include "uikit/UIKit.h"
#include "uikit/Window.h"

namespace krmtest {

class OwnPlaylistTest : public HarnessTest {
public:
    // A user who starts with no own playlists.
    static constexpr long long kUser = 1004;
    static constexpr long long kOtherUser = 1002;

    void SetUp() override {
        uikit::resetForTests();
        resetProduct();
        // The login goes in after resetProduct has reset the account state; done the other way
        // round, the reset would wipe the stored login.
        login(kUser);
        window = std::make_shared<uikit::Window>(uikit::Rect{0, 0, 320, 480});
        library = std::make_shared<uikit::ViewController>();
        nav = std::make_shared<uikit::NavigationController>(library);
        tabs = std::make_shared<uikit::TabBarController>();
        tabs->setViewControllers(
            {nav, std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>())});
        tabs->setSelectedIndex(0);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }
    // Faults are cleared and held requests released, so no parked reply outlives this test; the
    // shared state is then reset as in SetUp.
    void TearDown() override {
        window->setHidden(true);
        harness.service().clearFaults();
        harness.service().releaseHeld();
        resetProduct();
        uikit::resetForTests();
    }
    static void resetProduct() {
        CueBackground::resetSharedInstance();
        ShareConfig::resetForTests();
        ShareMemCache::resetForTests();
        UserAccountInfo::resetForTests();
        ImageManager::resetForTests();
        CoreDataObject::resetForTesting();
        // A static counter that survives between tests unless zeroed here.
        UserMusicListViewController::retryCount() = 0;
    }
    void login(long long uid) {
        const std::string token = harness.service().accounts().issueToken(uid);
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            base::Value::dict({{"access_token", token}, {"user", base::Value::dict({{"uid", uid}})}}));
    }

    // ---- The stand-in's own playlists ----
    long long makeOwn(const std::string& title, const std::vector<long long>& mvs, long long uid = kUser) {
        // Answers the new playlist's id, with its MVs stored in the order given.
        return harness.service().userStore().createPlaylist(uid, title, "", "", mvs);
    }
    std::string ownTitle(long long id) {
        auto own = harness.service().userStore().ownPlaylist(id);
        // A missing playlist reads as "(none)" and as no MVs, so a check fails instead of
        // dereferencing null.
        return own ? own->title : std::string("(none)");
    }
    std::vector<long long> ownMvs(long long id) {
        auto own = harness.service().userStore().ownPlaylist(id);
        return own ? own->videoIds : std::vector<long long>{};
    }
    // The row the own playlists screen hands over.
    base::Value rowOf(long long id) {
        return base::Value::dict({{"id", id},
                                  {"title", ownTitle(id)},
                                  {"videoCount", static_cast<long long>(ownMvs(id).size())}});
    }

    // ---- Running ----
    bool waitFor(const std::function<bool()>& done) {
        // Each check first moves the manual clock on by 0.1 s, so timers and replies keep running
        // while the test waits; the result is whatever runUntil reports.
        return harness.runUntil([&] {
            harness.advance(0.1);
            return done();
        });
    }
    static bool busy(const DataRequest* client) {
        // Only a request that exists and has not finished counts as busy; a null client or no
        // request counts as idle.
        return client && client->req() && !client->req()->isFinished();
    }
    size_t requests(const std::string& path) { return harness.service().requestCount(path); }
    bool screenShows(const std::string& text) {
        // Waits rather than looks once, so an alert that appears after a delay is still found.
        return waitFor([&] { return uikit::ScreenReader::screenTextJoined().find(text) != std::string::npos; });
    }
    static std::vector<std::string> eventLabels(const std::string& name) {
        std::vector<std::string> out;
        for (const auto& r : base::Analytics::shared().recordsOfKind("event"))
            if (r.name == name) out.push_back(r.label);
        return out;
    }
    // The screen's loading view is up (not merely in the view tree), with its text.
    static bool loadingShown(const BaseViewController& screen, const std::string& text) {
        auto hud = screen.loadingView();
        // A view that is in the tree but hidden, fully transparent or showing other text does not
        // count.
        return hud && !hud->isHidden() && hud->alpha() > 0 && hud->labelText() == text;
    }
    static void tapTag(int tag) {
        auto views = uikit::ScreenReader::viewsWithTag(tag);
        ASSERT_FALSE(views.empty()) << tag;
        // With several matches, the last one the screen reader returns is tapped.
        uikit::Finger::tap(views.back());
    }
    static void tapText(const std::string& text) {
        auto views = uikit::ScreenReader::viewsWithText(text);
        ASSERT_FALSE(views.empty()) << text;
        uikit::Finger::tap(views.back());
    }
    static void tapGreen() {
        auto green = uikit::ScreenReader::viewsWithImage("Alert_Sure_Green");
        ASSERT_FALSE(green.empty());
        uikit::Finger::tap(green.back());
    }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::ViewController> library;
    std::shared_ptr<uikit::NavigationController> nav;
    std::shared_ptr<uikit::TabBarController> tabs;
};

}  // namespace krmtest
