// The home page against the stand-in over real HTTP, on the manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "account/BadgeUtil.h"
#include "base/Analytics.h"
#include "base/KeyedArchive.h"
#include "base/Reachability.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/DetailMusicListViewController.h"
#include "catalogue/FirstViewController.h"
#include "catalogue/HomePageNavigationView.h"
#include "core/ImageManager.h"
#include "core/ImageObjectManager.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "support/Harness.h"
#include "TabScreenTest.h"
#include "ui/CueAlertView.h"
#include "ui/DealErrorView.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIButton.h"
#include "uikit/Application.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

using namespace uikit;
using base::Value;

namespace {

// The list's path on the harness's service: serve() installs its reply here, and the tests count
// list requests against it, so every list request the screen sends is expected at this one path.
constexpr const char* kListPath = "suggestions/front_page.json";

// Builds one list item with the fields the screen reads. The description is the title plus a fixed
// suffix, so caption checks can derive it from the title. url defaults to empty, which later cases
// use to show that an item without an address opens nothing.
Value pick(long long id, const char* type, const char* title, const std::string& poster, const std::string& url = "") {
    return Value::dict({{"id", id}, {"type", type}, {"title", title}, {"description", std::string(title) + "的介绍"},
                        {"posterPic", poster}, {"url", url}});
}

// Poster address for item n, ending in /img/home/tN.png; poster(1) ends in /img/home/t1.png, the
// path the cached-list test holds open.
std::string poster(int n) { return "http://img.krm.test/img/home/t" + std::to_string(n) + ".png"; }

// Three picks of three types, for the carousel's arithmetic.
Value threePicks() {
    // The items are in turn order VIDEO, PLAYLIST, AD; only the AD carries an address, which is
    // what the AD taps expect to see opened.
    return Value::array({pick(100002, "VIDEO", "一号", poster(1)), pick(9001, "PLAYLIST", "二号", poster(2)),
                         pick(301, "AD", "三号", poster(3), "http://ad.krm.test/three")});
}

// Helpers below read the screen, the tab bar and the harness; open() always places the home page
// in tab 0, so reappear() can leave and return by switching tabs.
class FirstViewControllerTest : public TabScreenTest<FirstViewController> {
public:
    // The home page in the first tab of a tab bar, the second tab a plain screen.
    void open() { openInTab(0); }
    // The stand-in answers the list with these picks.
    void serve(const Value& picks) { harness.service().setFault(kListPath, service::Fault::withBody(picks.toJSON())); }
    // The fixture's picks, as the stand-in serves them.
    Value fixturePicks() { return harness.service().catalogue().file("front_page.json"); }
    // Until the list shows `count` items (replies arrive over HTTP; the clock stands still).
    bool waitList(size_t count) {
        // Both conditions are needed: the count alone can match while the loading view is still
        // up, as the cached-list test shows at 0.05 s.
        return harness.runUntil([&] { return screen->dataAry.size() == count && !loadingShown(); });
    }
    // Done when the poster loader has walked past the last managed image. currentManagedImage
    // counts up through managedImageAry, so equality means each one was handled; the empty check
    // stops an unbuilt carousel (0 == 0) from passing at once.
    bool waitPosters() {
        return harness.runUntil([&] {
            return !screen->managedImageAry.empty() && screen->currentManagedImage == screen->managedImageAry.size();
        });
    }
    // The HUD counts as shown only if it exists, is not hidden and has nonzero alpha, so a HUD
    // faded to alpha 0 but not yet hidden reads as gone.
    bool loadingShown() {
        auto hud = screen->loadingView();
        return hud && !hud->isHidden() && hud->alpha() > 0;
    }
    // The error view counts as shown only while it sits in a view hierarchy; the object can
    // outlive its removal.
    bool errorShown() { return screen->dealErrorView() && screen->dealErrorView()->superview(); }
    std::string caption() { return screen->navView->titleLabel()->text(); }
    // One page is 320 points wide in these tests, so page n sits at x = n * 320.
    double offset() { return screen->homePageScrollView->contentOffset().x; }
    // Leaves the tab and comes back: one appearance.
    void reappear() {
        // Switching to tab 1 and back makes the home page disappear and appear once, which is what
        // triggers a rebuild, a push check or the rating check.
        tabs->setSelectedIndex(1);
        tabs->setSelectedIndex(0);
    }
    // Only CachedImageView subviews are kept, in subview order; other subviews of the scroll view
    // are skipped, and that order is what the tag check relies on.
    std::vector<std::shared_ptr<CachedImageView>> postersInCarousel() {
        std::vector<std::shared_ptr<CachedImageView>> out;
        for (auto& v : screen->homePageScrollView->subviews())
            if (auto p = std::dynamic_pointer_cast<CachedImageView>(v)) out.push_back(p);
        return out;
    }
    // `back` counts from the newest event, 0 being the latest. With two events recorded, back 2
    // returns "".
    std::string lastEvent(size_t back = 0) {
        auto events = base::Analytics::shared().recordsOfKind("event");
        if (events.size() <= back) return {};
        const auto& e = events[events.size() - 1 - back];
        return e.name + "/" + e.label;
    }
    // The carousel's last animated change of its offset: from and to x.
    std::pair<double, double> lastAnimatedTurn() {
        // Walks the animation log newest first and returns the first "bounds" change on the
        // carousel, taking the x component at index 0. The weak view is locked before comparing,
        // so entries for destroyed views never match; {-1, -1} means none was found.
        for (auto it = View::animationLog().rbegin(); it != View::animationLog().rend(); ++it)
            if (it->view.lock() == screen->homePageScrollView && it->property == "bounds")
                return {it->from.at(0), it->to.at(0)};
        return {-1, -1};
    }

};

TEST_F(FirstViewControllerTest, ThreeItemsTurnEveryFiveSecondsAndWrapSeamlessly) {
    serve(threePicks());
    open();
    ASSERT_TRUE(waitList(3));
    // The request asks for 10 items even though this reply holds three.
    EXPECT_EQ(harness.service().lastRequest(kListPath).field("size"), "10");
    // Four pages: the last shows the first item again.
    std::vector<int> tags;
    for (auto& p : postersInCarousel()) tags.push_back(p->tag());
    // Tags are 200 plus the item index; the fourth page repeats item 0's tag, 200, so landing on
    // it looks like item 0.
    EXPECT_EQ(tags, (std::vector<int>{200, 201, 202, 200}));
    // Four pages of 320 give a content width of 1280.
    EXPECT_EQ(screen->homePageScrollView->contentSize().width, 4 * 320);
    // The carousel's height is 460 - 44 - 49 = 367.
    EXPECT_EQ(screen->homePageScrollView->frame(), (Rect{0, 0, 320, 460 - 44 - 49}));
    // The caption bar is 80 high and sits at the carousel's bottom edge: y = 367 - 80 = 287.
    EXPECT_EQ(screen->navView->frame(), (Rect{0, 460 - 44 - 49 - 80, 320, 80}));
    EXPECT_EQ(caption(), "一号");

    struct Tick {
        int page;
        double offset;
        const char* caption;  // half a second after the tick
        int dot;
    };
    // Traced: page 1 at 320, page 2 at 640, page 3 at 960 (the repeated item 0, so caption "一号"
    // and dot 0), then the next tick jumps back to 0 and turns to page 1 at 320 again.
    const Tick ticks[] = {{1, 320, "二号", 1}, {2, 640, "三号", 2}, {3, 960, "一号", 0}, {1, 320, "二号", 1}};
    // With this half second, each 4.5 s step lands exactly on a 5 s tick: 0.5 + 4.5 = 5, then 5.5
    // + 4.5 = 10, and so on.
    harness.advance(0.5);  // half a second before each tick
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.page);
        const std::string before = caption();
        harness.advance(4.5);
        // At the tick the page number and offset already hold the target, while the caption still
        // shows the previous item until the turn's animation ends.
        EXPECT_EQ(screen->currentScrollPage, t.page);
        EXPECT_EQ(offset(), t.offset);
        EXPECT_EQ(caption(), before) << "the caption follows when the turn ends";
        // Half a second after the tick the turn has finished, so the caption and the dot now match
        // the new page.
        harness.advance(0.5);
        EXPECT_EQ(caption(), t.caption);
        EXPECT_EQ(screen->navView->pageControl()->currentPage(), t.dot);
        // The page control counts items, not pages: 3, though the carousel has four pages.
        EXPECT_EQ(screen->navView->pageControl()->numberOfPages(), 3);
    }
    // The tick after the repeated first item jumped to page 0 unseen, then turned from there.
    EXPECT_EQ(lastAnimatedTurn(), (std::pair<double, double>{0, 320}));
}

TEST_F(FirstViewControllerTest, DraggingWrapsBothWaysAndHoldsTheTimerEvenWhenAListArrives) {
    serve(threePicks());
    open();
    ASSERT_TRUE(waitList(3));
    // One second into the 5 s period, so the timer is running when the finger lands.
    harness.advance(1);

    // A finger on the carousel stops the turning; letting go starts it anew. A
    // list that arrives meanwhile (a reload of the tab) starts none under it.
    ASSERT_TRUE(Finger::press({160, 200}));
    // Moving the pressed finger is enough to drop the timer; it stays null for as long as the drag
    // lasts.
    Finger::moveTo({140, 200});
    Finger::moveTo({120, 200});
    EXPECT_FALSE(screen->scroolTimer);
    // The second request (the first came from open) is waited on until its reply is fully handled
    // and the HUD is gone.
    screen->refreshData();
    ASSERT_TRUE(harness.waitForServiceRequests(kListPath, 2));
    ASSERT_TRUE(harness.runUntil([&] { return !loadingShown() && screen->dataRequest->req()->isFinished(); }));
    // A further 0.1 s lets any follow-up of the reply run; the timer must still be absent.
    harness.advance(0.1);
    EXPECT_FALSE(screen->scroolTimer) << "the list came under the finger";
    // Ten seconds, two full periods, pass with no turn while the finger is down.
    harness.advance(10);
    EXPECT_EQ(screen->currentScrollPage, 0);
    Finger::moveTo({160, 200});
    Finger::release();
    // Releasing the finger creates a new timer.
    ASSERT_TRUE(screen->scroolTimer);
    harness.advance(0.5);

    // Right from page 0: through the repeated first page to the last item.
    Finger::drag({60, 200}, {260, 200}, 0.2, 10);
    harness.advance(0.5);
    EXPECT_EQ(screen->currentScrollPage, 2);
    EXPECT_EQ(offset(), 640);
    EXPECT_EQ(caption(), "三号");

    // Left past the last item: the repeated first page settles as page 0.
    Finger::drag({260, 200}, {60, 200}, 0.2, 10);
    harness.advance(0.5);
    EXPECT_EQ(screen->currentScrollPage, 0);
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(caption(), "一号");

    // The timer runs again from the end of the drag.
    harness.advance(4.0);
    EXPECT_EQ(screen->currentScrollPage, 0);
    harness.advance(1.0);
    EXPECT_EQ(screen->currentScrollPage, 1);
}

TEST_F(FirstViewControllerTest, TheCaptionShowsEachTypesBadgeAndButton) {
    // The fixture: VIDEO, PLAYLIST, AD, ANNOUNCEMENT, ACTIVITY, an unknown type, VIDEO.
    const Value picks = fixturePicks();
    ASSERT_EQ(picks.size(), 7u);
    open();
    ASSERT_TRUE(waitList(7));
    struct Look {
        const char* type;
        const char* badge;
        const char* button;
    };
    // The unknown type "LIVE" sets no look of its own, so item 5 keeps item 4's badge and button.
    const Look looks[] = {
        {"VIDEO", "HomePagePlay", "PlayButton"},
        {"PLAYLIST", "HomePagePlayList", "PlayButton"},
        {"AD", "HomePageAD", "HomePageDetail"},
        {"ANNOUNCEMENT", "HomePageAnnouncement", "HomePageReadDetail"},
        {"ACTIVITY", "HomePageActivety", "HomePageReadDetail"},
        {"LIVE", "HomePageActivety", "HomePageReadDetail"},  // unknown: the previous item's look stays
        {"VIDEO", "HomePagePlay", "PlayButton"},
    };
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(looks[i].type);
        // The running times 5.5, 11, 16.5 … 33 each fall between 0.5 s and 3 s after a 5 s tick,
        // so each step makes exactly one turn and its caption has settled.
        if (i > 0) harness.advance(5.5);
        ASSERT_EQ(screen->currentScrollPage, static_cast<int>(i));
        EXPECT_EQ(picks[i].stringValue("type"), looks[i].type);
        EXPECT_EQ(caption(), picks[i].stringValue("title"));
        EXPECT_EQ(screen->navView->nameLabel()->text(), picks[i].stringValue("description"));
        EXPECT_EQ(screen->navView->titleImage()->image()->name(), looks[i].badge);
        EXPECT_EQ(screen->navView->playButton()->imageForState(ControlState::Normal)->name(), looks[i].button);
        // The button's tag is 400 plus the page index; the button handlers use it to find the
        // item.
        EXPECT_EQ(screen->navView->playButton()->tag(), 400 + static_cast<int>(i));
    }
    EXPECT_EQ(screen->navView->nameLabel()->textColor(), Color::rgb255(112, 144, 31));
}

TEST_F(FirstViewControllerTest, PostersLoadOneAfterAnotherPastFailures) {
    // The second poster's connection drops, the third's address answers 404.
    harness.service().setFault("/img/home/2.png", service::Fault::drop());
    harness.service().setFault("/img/home/3.png", service::Fault::html(404));
    open();
    ASSERT_TRUE(waitList(7));
    // loadingCount is sampled at every check of the run loop; its maximum staying at 1 shows the
    // posters load in sequence, even past the failures.
    size_t mostAtOnce = 0;
    ASSERT_TRUE(harness.runUntil([&] {
        mostAtOnce = std::max(mostAtOnce, screen->homePageObjManager->loadingCount());
        return screen->currentManagedImage == screen->managedImageAry.size();
    }));
    EXPECT_EQ(mostAtOnce, 1u) << "one poster at a time";
    std::vector<std::string> asked;
    for (const auto& r : harness.service().requests())
        if (r.path.rfind("/img/home/", 0) == 0) asked.push_back(r.path);
    // Seven requests for eight managed images: index 7 repeats item 0 and is not fetched a second
    // time.
    EXPECT_EQ(asked, (std::vector<std::string>{"/img/home/1.png", "/img/home/2.png", "/img/home/3.png", "/img/home/4.png",
                                               "/img/home/5.png", "/img/home/6.png", "/img/home/7.png"}))
        << "the repeated first poster comes from memory";
    auto& posters = screen->managedImageAry;
    ASSERT_EQ(posters.size(), 8u);
    // A dropped connection gives the no-network image, while the 404 gives the manager's fallback
    // image.
    EXPECT_EQ(posters[1]->image()->name(), "HomePageNoNetWork");
    EXPECT_EQ(posters[2]->image()->name(), ImageObjectManager::kFallbackImageName);
    // The posters that loaded, including the repeated one at index 7, hold images made from bytes.
    for (size_t i : {0u, 3u, 6u, 7u}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(posters[i]->image());
        EXPECT_TRUE(posters[i]->image()->fromBytes());
        EXPECT_FALSE(posters[i]->loadingWheel()) << "the wheel goes with the image";
    }
}

TEST_F(FirstViewControllerTest, PostersGoToTheirOwnCacheApartFromThumbnails) {
    open();
    ASSERT_TRUE(waitList(7));
    ASSERT_TRUE(waitPosters());
    auto own = screen->homePageObjManager;
    auto shared = ImageManager::getInstance().managerObj();
    // The home page keeps its own image manager, separate from the shared one used for thumbnails,
    // with its own buffer, memory and file-cache limits.
    ASSERT_NE(own, shared);
    EXPECT_EQ(own->loadingBufferSize(), 24u);
    EXPECT_EQ(own->memoryCache().capacity(), 40u);
    EXPECT_EQ(own->fileCache()->fileCountLimit(), 30u);
    EXPECT_EQ(own->fileCache()->fileAgeLimit(), 259200);
    const std::string first = fixturePicks()[0].stringValue("posterPic");
    // Two parent_path calls strip the file name and one directory level; the trailing "/" is added
    // so the result compares with the expected cache folder. The full path is printed if the check
    // fails.
    EXPECT_EQ(own->fileCache()->readyPathForUrl(first).parent_path().parent_path().string() + "/",
              base::Sandbox::home() + "/Library/Caches/imgcache/HomePageView/")
        << own->fileCache()->readyPathForUrl(first);
    // Only the home page's own file cache holds the poster; the shared manager saw nothing, not
    // even in memory.
    EXPECT_TRUE(own->fileCache()->hasReady(first));
    EXPECT_FALSE(shared->fileCache()->hasReady(first));
    EXPECT_EQ(shared->memoryCache().size(), 0u);
}

TEST_F(FirstViewControllerTest, TheCachedListShowsAfterATenthWithoutARequestAndNeverPilesUp) {
    const Value picks = threePicks();
    // A list already in memory is shown without any request, as checked at the end.
    ShareMemCache::getInstance().setFirstModuleCacheData(picks);
    // The first poster never finishes: every rebuild finds its load in flight.
    harness.service().setFault("/img/home/t1.png", service::Fault::hold());
    open();
    // At 0.05 s the screen is still empty behind the HUD; by 0.1 s the cached list is shown and
    // the HUD is gone.
    harness.advance(0.05);
    EXPECT_TRUE(screen->dataAry.empty());
    EXPECT_TRUE(loadingShown());
    harness.advance(0.05);
    EXPECT_EQ(screen->dataAry.size(), 3u);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(screen->currentScrollPage, 0);
    ASSERT_TRUE(harness.waitForServiceRequests("/img/home/t1.png", 1));

    // 5.5 s puts the carousel on page 1, so each reappearance below can be seen resetting it to 0.
    harness.advance(5.5);
    ASSERT_EQ(screen->currentScrollPage, 1);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        reappear();
        harness.advance(0.1);
        // Each appearance rebuilds the carousel: still four posters and four managed images after
        // five rounds, so none pile up, and only the held poster(1) load is left running.
        EXPECT_EQ(postersInCarousel().size(), 4u);
        EXPECT_EQ(screen->managedImageAry.size(), 4u);
        EXPECT_EQ(screen->currentScrollPage, 0) << "each showing starts at page 0";
        EXPECT_EQ(caption(), "一号");
        EXPECT_EQ(screen->homePageObjManager->loadingUrls(), std::vector<std::string>{poster(1)})
            << "the old posters' loads were cancelled";
    }
    // Six appearances and not one list request, because the in-memory list serves them all.
    EXPECT_EQ(harness.service().requestCount(kListPath), 0u);
}

TEST_F(FirstViewControllerTest, FailedListsShowTheErrorView) {
    struct Case {
        const char* name;
        service::Fault fault;
        size_t sends;
        const char* shown;
        const char* image;  // the error view's type
    };
    // A dropped connection is retried: 4 sends in total. The other failures are sent once. Each
    // case ends with retryCount back at 0.
    const Case cases[] = {
        {"dropped connection, retried", service::Fault::drop(), 4, "你的网络好像不给力", "nosignal"},
        {"server error", service::Fault::errorReply(20001, "busy", "服务器正忙"), 1, "服务器正忙", "noServer"},
        {"success is not an array", service::Fault::withBody(R"({"videos":[1,2]})"), 1, "远程服务器维护中", "noServer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request log is cleared for each case, so the send counts are per case.
        harness.service().clearRequests();
        harness.service().setFault(kListPath, c.fault);
        open();
        ASSERT_TRUE(harness.runUntil([&] { return errorShown(); }));
        EXPECT_EQ(harness.service().requestCount(kListPath), c.sends);
        EXPECT_EQ(screen->dealErrorView()->label()->text(), c.shown);
        EXPECT_EQ(screen->dealErrorView()->errorImageView()->image()->name(), c.image);
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(screen->retryCount, 0u);
        // The window is hidden before the next case opens the screen again.
        window->setHidden(true);
    }
}

TEST_F(FirstViewControllerTest, OfflineTheTabShowsTheNoNetworkViewAndATapRetriesOnline) {
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    open();
    harness.drain();
    ASSERT_TRUE(errorShown());
    EXPECT_EQ(screen->dealErrorView()->label()->text(), "你的网络好像不给力");
    EXPECT_EQ(harness.service().requestCount(kListPath), 0u);

    // Once the network is back, a tap on the error view retries: the seven items show and the
    // error view leaves the hierarchy.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    ASSERT_TRUE(Finger::tap(screen->dealErrorView()));
    ASSERT_TRUE(waitList(7));
    EXPECT_FALSE(errorShown());
}

TEST_F(FirstViewControllerTest, APushedItemIsTurnedToAndItsTracesCleared) {
    const Value picks = fixturePicks();
    struct Case {
        const char* name;
        long long id;
        int page;
    };
    // A known id turns to its page (the third item, page 2); an unknown id falls back to page 0.
    const Case cases[] = {{"the third item", picks[2].longLongValue("id"), 2}, {"no such item", 424242, 0}};
    auto& defaults = base::UserDefaults::standard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The memory cache is emptied so each case requests the list instead of reading it from
        // memory.
        ShareMemCache::resetForTests();
        harness.service().clearRequests();
        open();
        ASSERT_TRUE(waitList(7));
        // Starting on page 1 makes a landing on page 0 in the unknown-id case a real change.
        harness.advance(5.5);  // somewhere else than the answer
        ASSERT_EQ(screen->currentScrollPage, 1);

        // The push record is an archived dict holding just the id, stored under the screen's key.
        defaults.setData(FirstViewController::kPushDataKey, base::KeyedArchive::archive(Value::dict({{"id", c.id}})));
        // A home badge of "2" makes the first tab's badge show at full alpha.
        defaults.setString(BadgeUtil::kHomeKey, "2");
        BadgeUtil::showAllBadge();
        auto badge = window->viewWithTag(BadgeUtil::imageTag(0));
        ASSERT_TRUE(badge);
        ASSERT_EQ(badge->alpha(), 1);

        // On reappearing, the screen shows the HUD, requests the list again (2 requests in all)
        // and removes the push key once it has handled the push.
        reappear();
        EXPECT_TRUE(loadingShown());
        ASSERT_TRUE(harness.runUntil([&] { return !defaults.exists(FirstViewController::kPushDataKey); }));
        EXPECT_EQ(harness.service().requestCount(kListPath), 2u);
        EXPECT_EQ(screen->currentScrollPage, c.page);
        EXPECT_EQ(offset(), c.page * 320);
        EXPECT_EQ(caption(), picks[static_cast<size_t>(c.page)].stringValue("title"));
        // The badge key is removed and the badge fades to alpha 0 within 0.3 s.
        EXPECT_FALSE(defaults.exists(BadgeUtil::kHomeKey));
        harness.advance(0.3);
        EXPECT_EQ(badge->alpha(), 0);
        BadgeUtil::resetForTests();
        window->setHidden(true);
    }
}

TEST_F(FirstViewControllerTest, TheRatingPromptComesOnceAtTheFourthRun) {
    struct Case {
        const char* name;
        Value stored;  // null: absent
        const char* answer;  // the button tapped: "" none, "Alert_Cancel" or "Alert_Sure_Green"
        bool prompts;
        long long runTimes;
        bool isGrade;
    };
    auto archived = [](long long runs, bool graded) {
        return Value::data(base::KeyedArchive::archive(Value::dict({{"run_times", runs}, {"isGrade", graded}})));
    };
    // An absent or unreadable record is rewritten as run 1, not graded, with no prompt. A fourth
    // run that is not graded prompts and is marked graded whichever button is tapped. Other stored
    // counts come back as stored, with no prompt.
    const Case cases[] = {
        {"absent", Value(), "", false, 1, false},
        {"unreadable", Value::data(std::string("not an archive")), "", false, 1, false},
        {"fourth run, cancelled", archived(4, false), "Alert_Cancel", true, 4, true},
        {"fourth run, accepted", archived(4, false), "Alert_Sure_Green", true, 4, true},
        {"fifth run", archived(5, false), "", false, 5, false},
        {"already asked", archived(4, true), "", false, 4, true},
    };
    auto& defaults = base::UserDefaults::standard();
    auto& app = Application::sharedApplication();
    // The cached list lets every case show its items at 0.1 s without a request.
    ShareMemCache::getInstance().setFirstModuleCacheData(threePicks());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored.isNull())
            defaults.removeObjectForKey(FirstViewController::kAppInfoKey);
        else
            defaults.setObject(FirstViewController::kAppInfoKey, c.stored);
        // The count of opened URLs before the case, so only this case's openings are compared.
        const size_t opened = app.openedURLs().size();
        open();
        harness.advance(0.1);
        ASSERT_EQ(screen->dataAry.size(), 3u);
        EXPECT_EQ(ScreenReader::screenTextJoined().find(FirstViewController::kRatingMessage) != std::string::npos, c.prompts);
        // The last view showing the answer's image is tapped, and the alert must be gone a second
        // later.
        if (*c.answer) {
            auto buttons = ScreenReader::viewsWithImage(c.answer);
            ASSERT_FALSE(buttons.empty());
            ASSERT_TRUE(Finger::tap(buttons.back()));
            harness.advance(1);
            EXPECT_FALSE(CueAlertView::isShowed());
        }
        Value info = base::KeyedArchive::unarchive(defaults.objectForKey(FirstViewController::kAppInfoKey).dataValue());
        EXPECT_EQ(info.longLongValue("run_times"), c.runTimes);
        EXPECT_EQ(info.boolValue("isGrade"), c.isGrade);
        const bool accepted = std::string(c.answer) == "Alert_Sure_Green";
        // Only the accepting button opens a URL.
        ASSERT_EQ(app.openedURLs().size(), opened + (accepted ? 1 : 0));
        if (accepted) {
            // The store's user-reviews page, as the More menu's rating row opens it.
            EXPECT_EQ(app.openedURLs().back(),
                      "itms-apps://store.krm.test/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
                      "?type=Purple+Software&id=600100200");
        }
        // Shown again, the list asks nothing more.
        reappear();
        harness.advance(0.5);
        EXPECT_EQ(ScreenReader::screenTextJoined().find(FirstViewController::kRatingMessage), std::string::npos);
        EXPECT_FALSE(CueAlertView::isShowed());
        window->setHidden(true);
        harness.advance(1);
    }
}

TEST_F(FirstViewControllerTest, PosterTapsOpenTheItem) {
    const Value picks = fixturePicks();
    open();
    ASSERT_TRUE(waitList(7));
    auto& app = Application::sharedApplication();
    // Sets the page directly, with no animation and no timer, so the taps below hit a chosen item.
    auto showPage = [&](int page) {
        screen->homePageScrollView->setContentOffset(Point{page * 320.0, 0});
        screen->currentScrollPage = page;
    };

    // VIDEO: the MV's detail page, its artist taken from the item's second line.
    ASSERT_TRUE(Finger::tap(screen->managedImageAry[0]));
    auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->detailViewDict().longLongValue("id"), picks[0].longLongValue("id"));
    EXPECT_EQ(detail->detailViewDict().stringValue("artistName"), picks[0].stringValue("description"));
    EXPECT_EQ(detail->backType, 1);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    EXPECT_EQ(ShareConfig::getInstance().sharePopViewController.lock(), screen);
    EXPECT_EQ(lastEvent(1), "To_MVDetail/首页");
    EXPECT_EQ(lastEvent(), "HomePage_Type/MV");
    harness.advance(1);
    // Popping back clears isPull without asking for the list again: still one request.
    nav->popToRootViewControllerAnimated(false);
    harness.advance(1);
    EXPECT_FALSE(screen->isPull) << "the return only cleared the flag";
    EXPECT_EQ(harness.service().requestCount(kListPath), 1u);

    // PLAYLIST: the one reused playlist page; a second tap during the flip pushes nothing.
    showPage(1);
    auto playlistPoster = screen->managedImageAry[1];
    ASSERT_TRUE(Finger::tap(playlistPoster));
    // A PLAYLIST reuses the screen's single detailMusicList. Calling the handler again during the
    // push leaves the stack at two.
    EXPECT_EQ(nav->topViewController(), screen->detailMusicList);
    EXPECT_EQ(screen->detailMusicList->detailViewDict().longLongValue("id"), 9001);
    EXPECT_EQ(lastEvent(1), "To_ListDetail/首页");
    EXPECT_EQ(lastEvent(), "HomePage_Type/澜单");
    screen->clickHomePageImage(*playlistPoster);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    harness.advance(1);
    nav->popToRootViewControllerAnimated(false);
    harness.advance(1);

    // AD: its address goes to the system.
    showPage(2);
    const size_t opened = app.openedURLs().size();
    // An AD hands its url to the application and pushes nothing.
    ASSERT_TRUE(Finger::tap(screen->managedImageAry[2]));
    ASSERT_EQ(app.openedURLs().size(), opened + 1);
    EXPECT_EQ(app.openedURLs().back(), picks[2].stringValue("url"));
    EXPECT_EQ(lastEvent(), "HomePage_Type/其他");
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // A tag outside the list opens nothing.
    auto stray = std::make_shared<CachedImageView>(Rect{0, 0, 10, 10});
    // With seven items the valid tags run from 200 to 206, so 207 and 199 both fall outside and do
    // nothing.
    stray->setTag(207);
    screen->clickHomePageImage(*stray);
    stray->setTag(199);
    screen->clickHomePageImage(*stray);
    EXPECT_EQ(app.openedURLs().size(), opened + 1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(FirstViewControllerTest, ItemsThatAreNoAddressOpenNothing) {
    // An empty address, a script address, plain text and a file address: none of them may be
    // opened, by a poster tap or by the button.
    serve(Value::array({pick(1, "AD", "空", poster(1), ""), pick(2, "ACTIVITY", "脚本", poster(2), "javascript:alert(1)"),
                        pick(3, "ANNOUNCEMENT", "文字", poster(3), "请访问我们的网站"),
                        pick(4, "LIVE", "本地", poster(4), "file:///etc/passwd")}));
    open();
    ASSERT_TRUE(waitList(4));
    auto& app = Application::sharedApplication();
    const size_t opened = app.openedURLs().size();
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        screen->homePageScrollView->setContentOffset(Point{page * 320.0, 0});
        screen->currentScrollPage = page;
        // Setting the page directly does not refresh the caption, so setVideoInfo updates the
        // button for this page.
        screen->setVideoInfo();
        ASSERT_TRUE(Finger::tap(screen->managedImageAry[static_cast<size_t>(page)]));
        ASSERT_TRUE(Finger::tap(screen->navView->playButton()));
        // isPull stays false on every page, since nothing was pushed.
        EXPECT_FALSE(screen->isPull);
    }
    EXPECT_EQ(app.openedURLs().size(), opened);
}

TEST_F(FirstViewControllerTest, TheButtonPlaysOrOpensTheItem) {
    const Value picks = fixturePicks();
    open();
    ASSERT_TRUE(waitList(7));
    auto button = screen->navView->playButton();
    // Both bar buttons must be enabled for this to hold.
    auto barButtonsEnabled = [&] { return screen->libraryButton()->isEnabled() && screen->searchButton()->isEnabled(); };
    auto closePlayer = [&] {
        harness.advance(1);  // the player has come up
        screen->dismissModalViewControllerAnimated(false);
        harness.advance(1);
    };

    // Off line: the error display, nothing else.
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    ASSERT_TRUE(Finger::tap(button));
    EXPECT_NE(ScreenReader::screenTextJoined().find("网络无连接,请刷新重试!"), std::string::npos);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_TRUE(barButtonsEnabled());
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    harness.advance(3);

    // VIDEO: the player, play type 0, with the artist.
    ASSERT_TRUE(Finger::tap(button));
    auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(screen->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->playType(), 0);
    EXPECT_EQ(player->dataDict().stringValue("url"), picks[0].stringValue("url"));
    EXPECT_EQ(player->dataDict().stringValue("artistName"), picks[0].stringValue("description"));
    EXPECT_EQ(lastEvent(), "Play_Movie/首页视频");
    EXPECT_FALSE(barButtonsEnabled()) << "until the next appearance";
    closePlayer();
    EXPECT_TRUE(barButtonsEnabled());

    // PLAYLIST: the player, play type 1.
    harness.advance(5.5);
    ASSERT_EQ(button->tag(), 401);
    ASSERT_TRUE(Finger::tap(button));
    player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(screen->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->playType(), 1);
    EXPECT_EQ(player->dataDict().longLongValue("id"), 9001);
    EXPECT_EQ(lastEvent(), "Play_Movie/首页澜单");
    closePlayer();

    // AD: the address leaves the application; the bar buttons stay usable.
    harness.advance(5.5);
    ASSERT_EQ(button->tag(), 402);
    auto& app = Application::sharedApplication();
    const size_t opened = app.openedURLs().size();
    ASSERT_TRUE(Finger::tap(button));
    ASSERT_EQ(app.openedURLs().size(), opened + 1);
    EXPECT_EQ(app.openedURLs().back(), picks[2].stringValue("url"));
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_TRUE(barButtonsEnabled());
}

TEST_F(FirstViewControllerTest, BadItemsAreSkippedAndAMissingPosterLoadsNothing) {
    // Of the five entries only the two dicts are items: a number, a string and an array are
    // skipped, giving 2.
    Value picks = Value::array({Value(5), Value("VIDEO"),
                                Value::dict({{"id", 1}, {"type", "VIDEO"}, {"title", "无图"}}),
                                pick(2, "AD", "有图", poster(2), "http://ad.krm.test/2"), Value::array({1})});
    serve(picks);
    open();
    ASSERT_TRUE(waitList(2));
    ASSERT_TRUE(waitPosters());
    // Three managed images: the two items plus the repeated first page.
    ASSERT_EQ(screen->managedImageAry.size(), 3u);
    // An item without a poster gets neither an image nor a loading wheel.
    EXPECT_FALSE(screen->managedImageAry[0]->image());
    EXPECT_FALSE(screen->managedImageAry[0]->loadingWheel());
    ASSERT_TRUE(screen->managedImageAry[1]->image());
    EXPECT_TRUE(screen->managedImageAry[1]->image()->fromBytes());
    EXPECT_EQ(caption(), "无图");
    // The first item has no description, so the name label is empty.
    EXPECT_EQ(screen->navView->nameLabel()->text(), "");
    // The memory cache holds the filtered list of two.
    EXPECT_EQ(ShareMemCache::getInstance().firstModuleCacheData().size(), 2u);
}

TEST_F(FirstViewControllerTest, TheTimerStopsOffScreenAndNeverOutlivesThePage) {
    serve(threePicks());
    open();
    ASSERT_TRUE(waitList(3));
    auto timer = screen->scroolTimer;
    ASSERT_TRUE(timer);
    // Leaving the tab clears the field and invalidates the old timer itself; twelve seconds then
    // pass with no turn.
    tabs->setSelectedIndex(1);
    EXPECT_FALSE(screen->scroolTimer);
    EXPECT_FALSE(timer->isValid());
    harness.advance(12);
    EXPECT_EQ(screen->currentScrollPage, 0);

    // A reply reaching the page off screen does not start the turning.
    screen->refreshData();
    ASSERT_TRUE(harness.waitForServiceRequests(kListPath, 2));
    harness.drain();
    ASSERT_TRUE(harness.runUntil([&] { return !screen->dataRequest->req() || screen->dataRequest->req()->isFinished(); }));
    harness.drain();
    EXPECT_FALSE(screen->scroolTimer);

    // Back on the tab, the timer is running again within 0.1 s.
    tabs->setSelectedIndex(0);
    harness.advance(0.1);
    timer = screen->scroolTimer;
    ASSERT_TRUE(timer);
    // A turn under way when the page goes reaches nothing.
    harness.advance(5.0);
    // Dropping each strong reference the fixture holds must free the screen, which shows that
    // neither the timer nor the running animation keeps it alive.
    std::weak_ptr<FirstViewController> gone = screen;
    window->setHidden(true);
    window.reset();
    tabs.reset();
    nav.reset();
    screen.reset();
    EXPECT_TRUE(gone.expired());
    // Freeing the screen invalidated its timer.
    EXPECT_FALSE(timer->isValid());
    // Eleven more seconds let the pending animation end and any further ticks come due with the
    // screen gone; nothing of them may reach it.
    harness.advance(11);
}

}  // namespace
