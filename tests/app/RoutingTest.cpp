// The routes in from outside against the stand-in, on the manual clock: the
// device token's binding, the push handler's routing table, URLs of the
// product's scheme and WeChat's requests for content.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "account/BadgeUtil.h"
#include "account/PushControl.h"
#include "app/AppDelegate.h"
#include "Logging/TraceLog.h"
#include "app/MyMusicViewController.h"
#include "base/Device.h"
#include "base/KeyedArchive.h"
#include "base/SharedState.h"
#include "base/UserDefaults.h"
#include "net/Queue.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/DetailMusicListViewController.h"
#include "catalogue/FirstViewController.h"
#include "catalogue/QViewController.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "sdk/PushService.h"
#include "sdk/WeChatClient.h"
#include "support/Harness.h"
#include "ui/CueAlertView.h"
#include "uikit/Application.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

using base::Value;

namespace {

class RoutingTest : public krmtest::HarnessTest {
protected:
    // Resets the share configuration before building the delegate, and clears the start-up request
    // hooks before the delegate is installed on the application, so no test's launch sends those
    // requests.
    void SetUp() override {
        ShareConfig::resetForTests();
        delegate = std::make_shared<AppDelegate>();
        auto& h = delegate->hooks;
        // The start-up requests have tests of their own.
        h.orderResources = h.unreadCounts = h.freeTraffic = h.judgeStatus = h.changeUniqueId = nullptr;
        h.reachabilityChanged = nullptr;
        base::UserDefaults::standard().setBool("everLaunched", true);
        app().setDelegate(delegate);
        base::Device::current().setLocalTime(12);  // inside the default reception hours
    }
    // Hides the window before the delegate is dropped, and resets the share configuration again so
    // flags the tests set, such as isWeixinLaunch, do not carry into the next test.
    void TearDown() override {
        if (delegate && delegate->window) delegate->window->setHidden(true);
        app().setDelegate(nullptr);
        delegate.reset();
        ShareConfig::resetForTests();
    }
    static uikit::Application& app() { return uikit::Application::sharedApplication(); }
    // Launches with an empty options value, so every launch here looks like a plain start with no
    // URL or notification attached.
    void launch() { delegate->didFinishLaunchingWithOptions(app(), Value()); }
    // Advancing 1.1 s covers the fade; the waiting-URL test below sees nothing at 0.9 s and a
    // player by 1.2 s after finishLaunch.
    void showMain() {
        delegate->finishLaunch();
        harness.advance(1.1);  // the welcome image fades
    }
    // Modal pages are read from the selected tab's controller; with no tab selected this is null.
    uikit::ViewControllerPtr presented() {
        auto selected = delegate->tabBarController->selectedViewController();
        return selected ? selected->presentedViewController() : nullptr;
    }
    // Null both when nothing is presented and when the presented page is not the movie player.
    std::shared_ptr<KRMMoviePlayerViewController> player() {
        return std::dynamic_pointer_cast<KRMMoviePlayerViewController>(presented());
    }
    // Returns whether the application reports the URL as handled, which is separate from whether
    // anything is shown later.
    bool open(const std::string& url) { return app().deliverOpenURL(url); }
    // For example url("video:5") gives the product scheme followed by "://open/video:5"; the
    // parser table shows the host part plays no role, since "x" works as well as "open".
    std::string url(const std::string& tail) { return ShareConfig::urlScheme() + "://open/" + tail; }
    // Taps the one button of the alert on screen.
    bool tapAlertButton() {
        // Looks through every alert background on screen and taps the first one that has a subview
        // tagged 1; returns false when no alert is shown.
        for (const auto& v : uikit::ScreenReader::viewsOfClass("CueBackground"))
            if (auto button = v->viewWithTag(1)) return uikit::Finger::tap(button);
        return false;
    }
    // Dismisses without animation and then lets 0.5 s pass, so each case of a table starts with no
    // modal page.
    void dismissPresented() {
        if (auto p = presented()) p->dismissViewController(false);
        harness.advance(0.5);
    }

    // Created fresh in each SetUp and released in TearDown.
    std::shared_ptr<AppDelegate> delegate;
};

}  // namespace

// Each row gives the text and the expected content type, id and source, or a null type when
// parsing must give a null value.
TEST_F(RoutingTest, UrlsThatDoNotFitTheFormatParseToNothing) {
    struct Case {
        const char* text;
        const char* type;  // nullptr: no fit
        long long id;
        const char* source;
    };
    // The third row shows three rules: the id is read from the leading digits after the colon, so
    // "7abc" gives 7; the source is taken from the sourceType segment even with "y" between it and
    // the item; and the content comes from the text after the last slash. The 23-digit row shows
    // that an id too large for the integer type parses to nothing.
    const Case cases[] = {
        {"krmmv://open/video:100123", "video", 100123, ""},
        {"krmmv://x/sourceType=app/playlist:9045", "playlist", 9045, "app"},
        {"krmmv://x/sourceType=weixin/y/video:7abc", "video", 7, "weixin"},
        {"krmmv://open/video", nullptr, 0, ""},            // no ":" after the last "/"
        {"krmmv://open/:12", nullptr, 0, ""},              // empty content type
        {"krmmv://open/video:x12", nullptr, 0, ""},        // no digit after the ":"
        {"krmmv://open/video:", nullptr, 0, ""},
        {"krmmv://open/sourceType=app", nullptr, 0, ""},  // no "/" after the source
        {"sourceType", nullptr, 0, ""},
        {"", nullptr, 0, ""},
        {"/:", nullptr, 0, ""},
        {"krmmv://open/video:99999999999999999999999", nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Value parsed = AppDelegate::urlDataWithUrl(c.text);
        if (!c.type) {
            EXPECT_TRUE(parsed.isNull()) << parsed.toJSON();
            continue;
        }
        EXPECT_EQ(parsed.stringValue("videoType"), c.type);
        EXPECT_EQ(parsed.longLongValue("idx"), c.id);
        EXPECT_EQ(parsed.stringValue("sourceType"), c.source);
        // The sourceType key is present only when a source was found; for a link without one it is
        // absent and reads as an empty string.
        EXPECT_EQ(parsed.has("sourceType"), *c.source != 0);
    }
    // No text crashes the parser.
    std::string noise;
    // Repeats the 12 characters of "/:sourceType" for 4000 characters; for example i = 13 picks
    // index 1, the colon. The result is not checked, only that the call returns.
    for (int i = 0; i < 4000; ++i) noise += "/:sourceType"[i % 12];
    AppDelegate::urlDataWithUrl(noise);
}

// Every link reports handled, even those that open no player; the flag column shows isWeixinLaunch
// set for a link with no source or a weixin source, even "album:5", and left off for
// sourceType=app, the installWap path and the unparseable "video:".
TEST_F(RoutingTest, AUrlOpensThePlayerWithBackTypeFour) {
    launch();
    showMain();
    struct Case {
        std::string url;
        int playType;  // -1: no player
        bool weixinLaunch;
    };
    const Case cases[] = {
        {url("video:100123"), 0, true},
        {url("sourceType=weixin/playlist:9045"), 1, true},
        {url("sourceType=app/video:100005"), 0, false},
        {url("installWap/video:100005"), -1, false},
        {url("album:5"), -1, true},
        {url("video:"), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Clearing the flag before each case means the check below sees only what this link set.
        ShareConfig::getInstance().isWeixinLaunch = false;
        EXPECT_TRUE(open(c.url));
        harness.advance(0.05);
        EXPECT_FALSE(presented());  // 0.1 s later
        // By 0.65 s after the open the player, if any, is up.
        harness.advance(0.6);
        auto p = player();
        EXPECT_EQ(p != nullptr, c.playType >= 0);
        EXPECT_EQ(ShareConfig::getInstance().isWeixinLaunch, c.weixinLaunch);
        if (p) {
            EXPECT_EQ(p->playType(), c.playType);
            // Every player opened from a link carries back type 4 and starts at item 0.
            EXPECT_EQ(p->backType(), 4);
            EXPECT_EQ(p->currentPlay(), 0);
            // The entry names the item; the player's own fetch may have filled in the rest meanwhile.
            EXPECT_EQ(p->dataDict()["id"].toJSON(), AppDelegate::urlDataWithUrl(c.url)["idx"].toJSON());
        }
        dismissPresented();
    }
}

// Two links opened within a tenth of a second: one player, for the later link.
TEST_F(RoutingTest, OfTwoUrlsInQuickSuccessionTheLaterOneOpens) {
    launch();
    showMain();
    ASSERT_TRUE(open(url("video:100001")));
    harness.advance(0.05);
    ASSERT_TRUE(open(url("playlist:9003")));
    harness.advance(1.0);
    auto p = player();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->playType(), 1);
    EXPECT_EQ(p->dataDict().longLongValue("id"), 9003);
    // The earlier link must not have opened a player underneath, nor stacked a second one on top.
    EXPECT_FALSE(p->presentedViewController());
    dismissPresented();
    // Two more seconds give any delayed open left over from the first link time to appear; none
    // may.
    harness.advance(2);
    EXPECT_FALSE(presented()) << "one player only";
}

// Both links arrive before finishLaunch; the pending one is replaced rather than queued, so only
// the playlist opens.
TEST_F(RoutingTest, AUrlBeforeTheMainViewWaitsForTheFadeAndALaterOneReplacesIt) {
    launch();
    open(url("video:100001"));
    open(url("playlist:9003"));
    delegate->finishLaunch();
    // 0.9 s after finishLaunch the fade is still running and the link must still be waiting.
    harness.advance(0.9);
    EXPECT_FALSE(presented());
    harness.advance(0.3);
    auto p = player();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->playType(), 1);
    EXPECT_EQ(p->dataDict().longLongValue("id"), 9003);
    dismissPresented();
    harness.advance(2);
    EXPECT_FALSE(presented());  // served once
}

TEST_F(RoutingTest, WithThePlayerOnScreenTheUserIsAskedToCloseItFirst) {
    launch();
    showMain();
    open(url("video:100001"));
    harness.advance(1.0);
    auto first = player();
    ASSERT_TRUE(first);
    // Checks that the player's view is the window's front subview, so the second link meets the
    // player and not some other view.
    ASSERT_EQ(delegate->window->subviews().front(), first->view());  // the player's view, not a badge

    open(url("video:100002"));
    harness.advance(1.0);
    // The second link leaves the first player on screen and shows the close-first alert instead.
    EXPECT_EQ(player(), first);
    EXPECT_NE(uikit::ScreenReader::screenTextJoined().find("未退出播放模式, 请关闭后再查看."), std::string::npos);
    ASSERT_TRUE(tapAlertButton());
    harness.advance(0.6);
    EXPECT_FALSE(player() && player() != first);  // not before 0.8 s
    harness.advance(1.0);
    auto second = player();
    // After the alert's button the first player closes itself and the second link opens a new one,
    // so the two pointers differ.
    EXPECT_NE(second, first);  // the first closed itself
    ASSERT_TRUE(second);
    EXPECT_EQ(second->dataDict().longLongValue("id"), 100002);
    dismissPresented();
}

TEST_F(RoutingTest, WeChatRequestsShowTheLibraryPageInWeChatMode) {
    auto& weixin = sdk::WeChatClient::shared();
    launch();
    // Before the main view: served after the fade.
    EXPECT_TRUE(weixin.requestContent());
    EXPECT_TRUE(delegate->isWeixin);
    showMain();
    // In WeChat mode the window's root becomes a navigation controller whose first page is the
    // library page.
    auto root = std::dynamic_pointer_cast<uikit::NavigationController>(delegate->window->rootViewController());
    ASSERT_TRUE(root);
    auto library = std::dynamic_pointer_cast<MyMusicViewController>(root->viewControllers().front());
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->isFromWeixin());

    // The background brings the tab bar back; WeChat mode stays set.
    delegate->applicationDidEnterBackground(app());
    EXPECT_EQ(delegate->window->rootViewController(), delegate->tabBarController);
    EXPECT_TRUE(delegate->isWeixin);

    // With a player on screen: the alert, then the library page 0.5 s after its button.
    open(url("video:100001"));
    harness.advance(1.0);
    ASSERT_TRUE(player());
    // With a player up the WeChat request shows the close-first alert and leaves the tab bar as
    // root.
    weixin.requestContent();
    harness.advance(0.5);
    EXPECT_EQ(delegate->window->rootViewController(), delegate->tabBarController);
    EXPECT_NE(uikit::ScreenReader::screenTextJoined().find("未退出播放模式, 请关闭后再分享."), std::string::npos);
    ASSERT_TRUE(tapAlertButton());
    // 0.4 s after the button the root is unchanged; by 1.4 s the library page has replaced the tab
    // bar.
    harness.advance(0.4);
    EXPECT_EQ(delegate->window->rootViewController(), delegate->tabBarController);
    harness.advance(1.0);
    EXPECT_NE(delegate->window->rootViewController(), delegate->tabBarController);
}

TEST_F(RoutingTest, OnlyTheProductsSchemeReachesTheContentAndOnlyWeChatsOwnSchemeReachesWeChat) {
    auto& weixin = sdk::WeChatClient::shared();
    launch();
    showMain();
    // The WeChat app id serves as the scheme of WeChat's own callbacks, which the rows below build
    // from it.
    const std::string appId = ShareConfig::weixinAppId();
    struct Case {
        std::string url;
        bool handled;
        long long opens;  // the MV the player opens, 0 for none
    };
    const Case cases[] = {
        {"http://evil.example/video:100001", false, 0},
        {"https://evil.example/video:100001", false, 0},
        {"file:///tmp/video:1", false, 0},
        {"javascript:alert(1)//video:100001", false, 0},
        {ShareConfig::urlScheme() + "x://open/video:100001", false, 0},
        {"x" + ShareConfig::urlScheme() + "://open/video:100001", false, 0},
        {"//open/video:100001", false, 0},
        {"open/video:100001", false, 0},
        // The id anywhere but in the scheme makes no WeChat callback.
        {"http://evil.example/" + appId + "/video:100001", false, 0},
        {ShareConfig::urlScheme() + "://" + appId + "/video:100002", true, 100002},
        // A WeChat URL the WeChat client did not make is refused, and WeChat mode stays off.
        {appId + "://request?kind=getmessage&ticket=forged", false, 0},
        {appId + "x://request", false, 0},
        // Schemes are compared without their case.
        {"KRMMV://open/video:100005", true, 100005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Only the product's scheme, in any letter case, and a URL the WeChat client produced are
        // reported handled.
        EXPECT_EQ(open(c.url), c.handled);
        harness.advance(1.0);
        auto p = player();
        EXPECT_EQ(p ? p->dataDict().longLongValue("id") : 0, c.opens);
        // Whatever the URL, no row may switch on WeChat mode, leave a WeChat request pending or
        // replace the tab bar as root.
        EXPECT_FALSE(delegate->isWeixin);
        EXPECT_FALSE(weixin.hasPendingRequest());
        EXPECT_EQ(delegate->window->rootViewController(), delegate->tabBarController);
        dismissPresented();
    }
    // Calling the delegate directly, the app id in the path still does not count as a WeChat
    // callback.
    EXPECT_FALSE(delegate->handleOpenURL(app(), "http://evil.example/" + appId));

    // A request WeChat made is taken, once; a replay of the same URL is refused.
    const std::string request = weixin.makeRequestURL();
    EXPECT_TRUE(open(request));
    EXPECT_TRUE(delegate->isWeixin);
    EXPECT_NE(delegate->window->rootViewController(), delegate->tabBarController);
    // Going to the background restores the tab bar, and clearing isWeixin by hand lets the replay
    // check see whether the second open sets it again.
    delegate->applicationDidEnterBackground(app());
    delegate->isWeixin = false;
    EXPECT_FALSE(open(request));
    EXPECT_FALSE(delegate->isWeixin);
}

// Each row is a push type and its data, whether the app was active, the modal page class expected,
// the tab selected afterwards and whether the playlists marker is stored.
TEST_F(RoutingTest, ThePushRoutingTable) {
    launch();
    showMain();
    auto& ud = base::UserDefaults::standard();
    struct Case {
        const char* type;
        Value data;
        bool active;
        const char* opens;  // class name of the modal page, or nullptr
        int tab;            // selected tab afterwards
        bool marker;
    };
    // Worked rows: a video id of 0 or text selects tab 1 with no page; an active video push stays
    // on tab 4 with no page; a playlist id of 0 selects tab 3 and stores the marker; an active
    // playlist push stores the marker but stays on tab 4.
    const Case cases[] = {
        {"video", Value::dict({{"id", 100001}}), false, "DetailMVViewController", 4, false},
        {"video", Value::dict({{"id", 0}}), false, nullptr, 1, false},
        {"video", Value::dict({{"id", "abc"}}), false, nullptr, 1, false},
        {"video", Value::dict({{"id", 100001}}), true, nullptr, 4, false},
        {"playlist", Value::dict({{"id", 9003}}), false, "DetailMusicListViewController", 4, false},
        {"playlist", Value::dict({{"id", 9003}}), true, nullptr, 4, true},
        {"playlist", Value::dict({{"id", 0}}), false, nullptr, 3, true},
        {"playlist", Value(), false, nullptr, 4, false},  // without "data": nothing
        {"frontpage", Value::dict({{"id", 1}}), false, nullptr, 0, false},
        {"qchart", Value::dict({{"area", "ML"}}), false, nullptr, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.data.toJSON() + (c.active ? " active" : ""));
        // Starting every case from tab 4 with no marker makes the selected tab and the marker
        // reflect only this push.
        delegate->tabBarController->setSelectedIndex(4);
        ud.removeObjectForKey("PUSH_DATA_MVLIST");
        Value push = Value::dict({{"dataType", c.type}, {"aps", Value::dict({{"alert", "新内容"}})}});
        // The "data" key is added only for rows that have data, which is how the row without it is
        // built.
        if (!c.data.isNull()) push.set("data", c.data);
        delegate->pushMessageInfo(push, c.active);
        // Checked at once: the playlists tab, once shown, reloads for the marker and clears it.
        EXPECT_EQ(ud.exists("PUSH_DATA_MVLIST"), c.marker);
        if (c.marker) {
            EXPECT_EQ(base::KeyedArchive::unarchive(ud.objectForKey("PUSH_DATA_MVLIST").dataValue()).stringValue(),
                      "PUSH_DATA_MVLIST");
        }
        harness.advance(1.0);
        auto modal = std::dynamic_pointer_cast<uikit::NavigationController>(presented());
        EXPECT_EQ(modal != nullptr, c.opens != nullptr);
        if (modal && c.opens) {
            auto page = modal->viewControllers().front();
            EXPECT_EQ(page->className(), c.opens);
            if (auto mv = std::dynamic_pointer_cast<DetailMVViewController>(page)) {
                // Pages opened from a notification carry back type 2, against 4 for pages opened
                // from a link.
                EXPECT_EQ(mv->backType, 2);
            }
            if (auto list = std::dynamic_pointer_cast<DetailMusicListViewController>(page)) {
                EXPECT_EQ(list->backType, 2);
            }
            EXPECT_FALSE(BadgeUtil::isShown());
        }
        EXPECT_EQ(static_cast<int>(delegate->tabBarController->selectedIndex()), c.tab);
        dismissPresented();
    }
}

TEST_F(RoutingTest, AHomePagePushTappedInTheBackgroundSelectsTheHomeTabAndResetsTheBadge) {
    sdk::PushService::shared().install();
    ASSERT_TRUE(app().launch());
    showMain();
    // The launch's token binding ends first: its answer stores the device's own token.
    ASSERT_TRUE(harness.waitForServiceRequests("apns/bind.json", 1));
    // Waits until the network queue is empty so the bind's answer has been stored before the test
    // overwrites the token.
    ASSERT_TRUE(harness.runUntil([] { return net::Queue::shared().operationCount() == 0; }));
    // The overwritten token lets the badge reset request below be checked against a known value.
    base::UserDefaults::standard().setString(AppDelegate::kDeviceTokenKey, "feed01");
    delegate->tabBarController->setSelectedIndex(1);
    harness.advance(1.0);
    app().enterBackground();

    auto& push = sdk::PushService::shared();
    ASSERT_TRUE(push.deliver(Value::dict({{"dataType", "frontpage"},
                                          {"aps", Value::dict({{"badge", 2}, {"alert", "首页更新"}})},
                                          {"data", Value::dict({{"id", 1}})}})));
    // The badge number is taken from the notification's aps badge while the app is in the
    // background.
    EXPECT_EQ(app().applicationIconBadgeNumber(), 2);
    ASSERT_TRUE(push.tap());
    EXPECT_EQ(app().applicationState(), uikit::ApplicationState::Active);
    EXPECT_EQ(delegate->tabBarController->selectedIndex(), 0u);
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
    ASSERT_TRUE(harness.waitForServiceRequests("apns/badge/setting.json", 1));
    const auto reset = harness.service().lastRequest("apns/badge/setting.json");
    EXPECT_EQ(reset.field("number"), "0");
    EXPECT_EQ(reset.field("device_token"), "feed01");
    // A predicate that is never true lets the clock run to the 0.3 s limit, giving any second
    // reset request time to be sent.
    harness.runUntil([] { return false; }, 0.3);
    EXPECT_EQ(harness.service().requestCount("apns/badge/setting.json"), 1u) << "one reset for one number";
}

TEST_F(RoutingTest, AnMvAreaPushedOverADetailPageIsKeptWithItsBadgeHidden) {
    sdk::PushService::shared().install();
    ASSERT_TRUE(app().launch());
    showMain();
    auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(delegate->tabBarController->selectedViewController());
    ASSERT_TRUE(nav);
    // Pushes a detail page over the selected tab's screen and checks it is on top before the
    // notification comes.
    auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
    detail->setDetailViewDict(Value::dict({{"id", 100001}}));
    nav->pushViewController(detail, false);
    harness.advance(1.0);
    ASSERT_EQ(nav->topViewController(), detail);

    // The app is active here, and the video data has id 0 with an area, so only the area is kept.
    ASSERT_TRUE(sdk::PushService::shared().deliver(
        Value::dict({{"dataType", "video"}, {"data", Value::dict({{"id", 0}, {"area", "HT"}})}})));
    harness.advance(1.0);
    auto& ud = base::UserDefaults::standard();
    ASSERT_TRUE(ud.exists("PUSH_DATA_VIDEO"));
    // The stored area is archived as a string value under the video push key.
    EXPECT_EQ(base::KeyedArchive::unarchive(ud.objectForKey("PUSH_DATA_VIDEO").dataValue()).stringValue(), "HT");
    EXPECT_EQ(ud.stringForKey(BadgeUtil::kVideoKey), "new");
    EXPECT_FALSE(BadgeUtil::visibleText(2)) << "cached, not shown over a detail page";
    EXPECT_EQ(nav->topViewController(), detail) << "active: the delegate does not navigate";
    EXPECT_FALSE(presented());
}

// A notification for the tab already selected brings no appearance: the tab's
// screen shows what was pushed at once, as a later appearance would.
TEST_F(RoutingTest, APushForTheSelectedTabIsShownAtOnce) {
    launch();
    showMain();
    auto& ud = base::UserDefaults::standard();
    // Returns the top page of the given tab's navigation controller, or null when that tab holds
    // no navigation controller.
    auto top = [&](size_t tab) {
        auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(delegate->tabBarController->viewControllers()[tab]);
        return nav ? nav->topViewController() : nullptr;
    };
    auto home = std::dynamic_pointer_cast<FirstViewController>(top(0));
    ASSERT_TRUE(home);
    // Advances the clock until the home list has at least three items, so item 2 exists below.
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return home->dataAry.size() > 2;
    }));
    // One more second lets the list settle; the check that follows makes sure it rests on page 0
    // before the push.
    harness.advance(1);
    ASSERT_EQ(home->currentScrollPage, 0);
    const long long third = home->dataAry[2].longLongValue("id");
    // Pushes the id of the third item while the home tab is selected; the screen scrolls to that
    // item's page, 2, and clears its stored push data.
    delegate->pushMessageInfo(Value::dict({{"dataType", "frontpage"},
                                           {"aps", Value::dict({{"alert", "x"}, {"badge", 1}})},
                                           {"data", Value::dict({{"id", third}})}}),
                              false);
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return !ud.exists(FirstViewController::kPushDataKey);
    }));
    EXPECT_EQ(home->currentScrollPage, 2);
    EXPECT_EQ(delegate->tabBarController->selectedIndex(), 0u);

    // The chart tab, selected, takes a "qchart" push the same way.
    delegate->tabBarController->setSelectedIndex(2);
    auto chart = std::dynamic_pointer_cast<QViewController>(top(2));
    ASSERT_TRUE(chart);
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return chart->areaTypeFlg() == "ML";
    }));
    harness.advance(1);
    delegate->pushMessageInfo(Value::dict({{"dataType", "qchart"},
                                           {"aps", Value::dict({{"alert", "x"}})},
                                           {"data", Value::dict({{"area", "HT"}})}}),
                              false);
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return chart->areaTypeFlg() == "HT";
    }));
    // Once the chart has shown the pushed area, its stored push data is removed.
    EXPECT_FALSE(ud.exists(QViewController::kPushDataKey));
}

TEST_F(RoutingTest, TheDeviceTokenIsBoundOnceAsText) {
    launch();
    auto& ud = base::UserDefaults::standard();
    TraceLog::log().setEnabled(true);
    // Each byte of the token becomes two lowercase hex digits, so the four bytes give "1a2b3c4d".
    delegate->didRegisterForRemoteNotificationsWithDeviceToken(app(), std::string("\x1a\x2b\x3c\x4d", 4));
    EXPECT_EQ(delegate->token, "1a2b3c4d");
    // The log says a token came, never which.
    TraceLog::log().flush();
    ASSERT_FALSE(TraceLog::log().logEntries().empty());
    // Flushes the log first so every entry written so far is checked for the token text.
    for (const auto& entry : TraceLog::log().logEntries()) EXPECT_EQ(entry.find("1a2b3c4d"), std::string::npos) << entry;
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return ud.exists(AppDelegate::kDeviceTokenKey);
    }));
    EXPECT_EQ(ud.stringForKey(AppDelegate::kDeviceTokenKey), "1a2b3c4d");
    auto bind = harness.service().lastRequest("apns/bind.json");
    EXPECT_EQ(bind.field("device_token"), "1a2b3c4d");
    EXPECT_EQ(bind.field("access_token"), "");  // nobody is logged in

    // A stored token is not bound again; a nil token is ignored.
    const size_t binds = harness.service().requestCount("apns/bind.json");
    // The first call comes while a token is stored and binds nothing; after the stored token is
    // removed, the empty token is ignored too, so the bind count stays at its earlier value.
    delegate->didRegisterForRemoteNotificationsWithDeviceToken(app(), std::string("\x01\x02", 2));
    ud.removeObjectForKey(AppDelegate::kDeviceTokenKey);
    delegate->didRegisterForRemoteNotificationsWithDeviceToken(app(), std::string());
    harness.runUntil([] { return false; }, 0.3);
    EXPECT_EQ(harness.service().requestCount("apns/bind.json"), binds);

    // Failed binds: four sends in all, then none.
    harness.service().setFault("apns/bind.json", service::Fault::drop());
    delegate->didRegisterForRemoteNotificationsWithDeviceToken(app(), std::string("\x0a\x0b", 2));
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return harness.service().requestCount("apns/bind.json") >= binds + 4;
    }));
    // Another 0.5 s must bring no fifth send.
    harness.runUntil([&] {
        harness.advance(0.1);
        return false;
    }, 0.5);
    EXPECT_EQ(harness.service().requestCount("apns/bind.json"), binds + 4);
    // After the last failure the retry counter is back at 0 and no token is stored.
    EXPECT_EQ(delegate->retryCount, 0);
    EXPECT_FALSE(ud.exists(AppDelegate::kDeviceTokenKey));
}
