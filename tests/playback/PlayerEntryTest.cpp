// The player's entry: what it fetches for each opener, what the loading panel
// shows while it cannot play, and how it closes.

#include "PlayerFixture.h"

#include <algorithm>
#include <optional>

#include "base/NotificationCenter.h"
#include "sdk/WeChatClient.h"
#include "uikit/Finger.h"

using namespace playertest;

namespace {

using service::Fault;

// Adds one helper to the player fixture: a wait on the loading panel's alert text, for failures
// whose text appears only after a request has been answered.
class PlayerEntryTest : public PlayerTest {
protected:
    // Runs the harness loop until the panel's alert reads exactly this text. The result is
    // runUntil's, so false means the text never came, and the caller's ASSERT then ends the case.
    bool waitAlert(const std::string& text) {
        return harness.runUntil([&] { return panelAlert() == text; });
    }
};

// Each row opens the player one way and counts both detail requests. A list row hands over the
// whole MV and fetches nothing. An opener with backType 4, or a 澜单 opener, passes only an id and
// fetches video/show.json or playlist/show.json, but only when the reply cache lacks that id.
TEST_F(PlayerEntryTest, EachOpenerFetchesOnlyWhatTheReplyCacheLacks) {
    struct Case {
        const char* name;
        int playType;
        int backType;
        bool cached;
        const char* fetched;  // the path sent, or nullptr
        long long firstMv;    // the MV that plays first
    };
    // In the uncached 澜单 row the first MV is 100090, the first item of the catalogue's reply for
    // kPlaylist. The cached rows play kMv, the first item that playlistReply stores.
    const Case cases[] = {
        {"MV from a list", 0, 0, false, nullptr, kMv},
        {"MV by URL, cached", 0, 4, true, nullptr, kMv},
        {"MV by URL", 0, 4, false, "video/show.json", kMv},
        {"澜单, cached", 1, 0, true, nullptr, kMv},
        {"澜单", 1, 0, false, "playlist/show.json", 100090},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with an empty reply cache and no counted requests, so nothing left by
        // the previous row can make a later row pass.
        ShareMemCache::resetForTests();
        harness.service().clearRequests();
        // The cached 澜单 row uses 7001, the id playlistReply stores under. The uncached one uses
        // kPlaylist (9002), which the catalogue serves. MV rows use kMv.
        const long long id = c.playType == 1 ? (c.cached ? 7001 : kPlaylist) : kMv;
        if (c.cached && c.playType == 1) ShareMemCache::getInstance().setDetailVideoListCache(playlistReply({kMv, kOtherMv}), id);
        if (c.cached && c.playType == 0) ShareMemCache::getInstance().setDetailVideoCache(mv(kMv), id);
        // Only the list row (playType 0, backType 0) passes a full MV dict. Every other row passes
        // a dict holding just the id.
        base::Value dict = c.playType == 0 && c.backType == 0 ? mv(kMv) : base::Value::dict({{"id", id}});
        open(dict, c.playType, 0, c.backType);
        ASSERT_TRUE(waitPicture());
        EXPECT_EQ(player->currentDict.longLongValue("id"), c.firstMv);
        // Both paths are checked in every row, so a row that expects one request also proves the
        // other path stayed silent.
        for (const char* path : {"video/show.json", "playlist/show.json"}) {
            const bool sent = c.fetched && std::string(path) == c.fetched;
            EXPECT_EQ(requests(path), sent ? 1u : 0u) << path;
            if (sent) {
                auto request = harness.service().lastRequest(path);
                // The request carries the opened id as a decimal string, for example "9002" for
                // the uncached 澜单 row.
                EXPECT_EQ(request.field("id"), std::to_string(id));
                EXPECT_EQ(request.scheme, "http");  // the content base
            }
        }
        // What was fetched is kept for the next opener.
        if (c.fetched && c.playType == 1) {
            EXPECT_TRUE(ShareMemCache::getInstance().detailInfoVideoListId(id).isDict());
        }
        if (c.fetched && c.playType == 0) {
            EXPECT_TRUE(ShareMemCache::getInstance().detailInfoVideoId(id).isDict());
        }
        // Closing through the return button and advancing one second lets the dismissal finish
        // before the next row presents a new player on the same root.
        player->clickBackButton(*player->videoView->returnBtn);
        harness.advance(1);
        EXPECT_FALSE(isOpen());
    }
}

// The cache entry stands for the detail page's reply. Opening with only an id must take the title
// and video count from it and must leave the stored JSON unchanged, which before captures.
TEST_F(PlayerEntryTest, ACached澜单GivesThePanelItsTitleAndKeepsTheCacheAsItWas) {
    base::Value reply = playlistReply({kMv, kOtherMv});
    const std::string before = reply.toJSON();
    ShareMemCache::getInstance().setDetailVideoListCache(reply, 7001);
    // Opened by a URL: only the id is known.
    open(base::Value::dict({{"id", 7001}}), 1, 0, 4);
    // These are read right after open, before the loop runs, so the player has to fill its data
    // and the panel from the cache at once rather than from an answer.
    EXPECT_EQ(player->dataDict().stringValue("title"), "缓存的澜单");
    EXPECT_EQ(player->dataDict().intValue("videoCount"), 2);
    EXPECT_EQ(player->playLoadingView->playTypeLabel->text(), "即将播放澜单:");
    EXPECT_EQ(player->playLoadingView->titleLabel->text(), "缓存的澜单");
    ASSERT_TRUE(waitPicture());
    // The same JSON afterwards shows the player changed its own copy of the list, not the cached
    // dict.
    EXPECT_EQ(ShareMemCache::getInstance().detailInfoVideoListId(7001).toJSON(), before);
}

// currentPlay 2 selects the third item, 100003. The panel names that MV's title and artist under
// the MV label, even though the player was opened as a 澜单 (playType 1).
TEST_F(PlayerEntryTest, ThePanelNamesWhatIsAboutToPlay) {
    ShareMemCache::getInstance().setDetailVideoListCache(playlistReply({kMv, kOtherMv, 100003}), 7001);
    open(base::Value::dict({{"id", 7001}, {"title", "缓存的澜单"}}), 1, 2);
    auto& panel = *player->playLoadingView;
    EXPECT_EQ(panel.playTypeLabel->text(), "即将播放MV:");
    EXPECT_EQ(panel.titleLabel->text(), mv(100003).stringValue("title"));
    EXPECT_EQ(panel.nameLabel->text(), mv(100003).stringValue("artistName"));
    // The tips label shows one of the player's thirteen tips. Which one depends on the seeded
    // random source, so the check only asks for membership.
    const auto& tips = KRMMoviePlayerViewController::tips();
    ASSERT_EQ(tips.size(), 13u);
    EXPECT_NE(std::find(tips.begin(), tips.end(), panel.tipsLabel->text()), tips.end());
    EXPECT_EQ(panel.alertLabel->text(), "加载中...");
    // The spinner sits 8 points left of the panel's centre and 32 points above the alert. For a
    // width of 320, middle is 160, giving (160, 272) and (152, 240).
    const double middle = panel.bounds().size.width / 2;
    EXPECT_EQ(panel.alertLabel->center(), (uikit::Point{middle, 272}));
    EXPECT_EQ(panel.activityView->center(), (uikit::Point{middle - 8, 240}));
    EXPECT_TRUE(panel.activityView->isAnimating());
}

// Each row makes loading fail one way and expects its alert text on the panel, a stopped spinner,
// no movie controller, and a working back button.
TEST_F(PlayerEntryTest, WithoutANetworkOrAReplyThePanelSaysWhyAndNothingPlays) {
    struct Case {
        const char* name;
        int playType;
        bool network;
        // An empty fault lets the service answer normally. The offline rows leave it empty because
        // no request may go out.
        std::optional<Fault> fault;
        const char* text;
    };
    const Case cases[] = {
        {"澜单 without a network", 1, false, std::nullopt, "网络无连接,请稍后重试!"},
        {"MV by URL without a network", 0, false, std::nullopt, "网络无连接,请稍后重试!"},
        {"dropped connection", 1, true, Fault::drop(), "请求数据失败,请返回后重试"},
        {"server error", 0, true, Fault::errorReply(20201, "video not found", "该MV不存在"), "该MV不存在"},
        {"the reply is not an object", 0, true, Fault::withBody("[1,2]"), "你所播放的视频地址无效!"},
    };
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and faults are cleared per row, so the count and the injected failure belong to
        // this row only.
        harness.service().clearRequests();
        harness.service().clearFaults();
        const char* path = c.playType == 1 ? "playlist/show.json" : "video/show.json";
        if (c.fault) harness.service().setFault(path, *c.fault);
        // The network state is set before open, so the offline rows test that the player checks
        // reachability before it sends anything.
        base::Reachability::setNetwork(c.network ? base::NetworkStatus::ReachableViaWiFi : base::NetworkStatus::NotReachable);
        // MV rows use backType 4, so the player must fetch the MV by id. 澜单 rows open with only an
        // id and backType 0.
        open(base::Value::dict({{"id", c.playType == 1 ? kPlaylist : kMv}}), c.playType, 0, c.playType == 1 ? 0 : 4);
        ASSERT_TRUE(waitAlert(c.text));
        // The service stays reachable offline, so any request sent without a network would be
        // counted and fail this check.
        EXPECT_EQ(requests(path), c.network ? 1u : 0u);
        EXPECT_FALSE(player->playLoadingView->activityView->isAnimating());
        EXPECT_FALSE(player->mpController);
        // The user leaves by the panel's back button.
        ASSERT_TRUE(uikit::Finger::tap(player->playLoadingView->backBtn));
        harness.advance(1);
        EXPECT_FALSE(isOpen());
    }
}

// Posting closeThisView must dismiss the player and restore the app's idle timer and status bar,
// whether the data never came, the player is playing, or items have changed.
TEST_F(PlayerEntryTest, CloseThisViewClosesThePlayerInEveryState) {
    struct Case {
        const char* name;
        bool network;
        int itemChanges;
    };
    ShareMemCache::getInstance().setDetailVideoListCache(playlistReply({kMv, kOtherMv, 100003}), 7001);
    // The cache holds 7001, so the online rows play from it. The offline rows open kPlaylist,
    // which is not cached, so no data ever arrives.
    for (const Case& c : {Case{"data never arrived", false, 0}, Case{"playing", true, 0}, Case{"after item changes", true, 3}}) {
        SCOPED_TRACE(c.name);
        base::Reachability::setNetwork(c.network ? base::NetworkStatus::ReachableViaWiFi : base::NetworkStatus::NotReachable);
        open(base::Value::dict({{"id", c.network ? 7001 : kPlaylist}}), 1);
        if (c.network) {
            ASSERT_TRUE(waitPicture());
        }
        // Each round presses next, previous, next through the player's handlers, so the close
        // comes after several item changes.
        for (int i = 0; i < c.itemChanges; ++i) {
            player->clickPlayNextBtn(*player->videoView->returnBtn);
            player->clickPlayLastBtn(*player->videoView->returnBtn);
            player->clickPlayNextBtn(*player->videoView->returnBtn);
        }
        base::NotificationCenter::defaultCenter().post("closeThisView");
        harness.advance(1);
        EXPECT_FALSE(isOpen());
        // Closing must re-enable the idle timer and show the status bar again in every row.
        EXPECT_FALSE(uikit::Application::sharedApplication().idleTimerDisabled());
        EXPECT_FALSE(uikit::Application::sharedApplication().statusBarHidden());
    }
    // A closed player is no longer the open one.
    player.reset();
    EXPECT_TRUE(ShareConfig::getInstance().shareMovieController.expired());
}

TEST_F(PlayerEntryTest, ClosingAPlayerOpenedFromWeChatAnswersWeChatEmpty) {
    struct Case {
        int backType;
        bool weixinLaunch;
        size_t answers;
    };
    // Only backType 4 together with a WeChat launch expects one answer. A URL open without a
    // WeChat launch, and a list open from WeChat, expect none.
    for (const Case& c : {Case{4, true, 1}, Case{4, false, 0}, Case{0, true, 0}}) {
        SCOPED_TRACE(std::to_string(c.backType) + (c.weixinLaunch ? " from WeChat" : ""));
        auto& weixin = sdk::WeChatClient::shared();
        // Resetting and registering the client again each row makes sent() count only this row's
        // messages.
        weixin.reset();
        weixin.registerApp("wx-test");
        ShareConfig::getInstance().isWeixinLaunch = c.weixinLaunch;
        // The MV is cached under its id, so the backType 4 row plays without a detail request.
        ShareMemCache::getInstance().setDetailVideoCache(mv(kMv), kMv);
        open(c.backType == 4 ? base::Value::dict({{"id", kMv}}) : mv(kMv), 0, 0, c.backType);
        ASSERT_TRUE(waitPicture());
        ASSERT_TRUE(waitWholeStream());
        harness.advance(3);  // the overlay has hidden itself
        ASSERT_FALSE(player->videoView->isShow());
        player->showThePlayView(false);
        ASSERT_TRUE(uikit::Finger::tap(player->videoView->returnBtn));
        harness.advance(1);
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(weixin.sent().size(), c.answers);
        if (c.answers) {
            // The single message must be a show-message response.
            EXPECT_EQ(weixin.sent()[0].kind, sdk::WeChatClient::Sent::Kind::ShowMessageResponse);
        }
    }
}

}  // namespace
