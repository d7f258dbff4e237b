// The recommended artists against the stand-in over real HTTP, on the manual
// clock: the batch walk, the tiles, subscribing one artist or the whole
// batch, and the automatic reloads after failed transfers.

#include <gtest/gtest.h>

#include "catalogue/AddSubscriptionViewController.h"
#include "catalogue/OrderRecommendViewController.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "net/Request.h"
#include "support/Harness.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIButton.h"
#include "uikit/Finger.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/Window.h"

using namespace uikit;
using base::Value;
using service::Fault;

namespace {

// These are the request paths the tests count and fault through harness.service(). The suggestions
// path is also the one whose "offset" and "size" fields are read back from the log.
constexpr const char* kSuggestions = "suggestions/sug_artist.json";
constexpr const char* kBatch = "artist/subscribe/create_batch.json";
// The account ids passed to logIn and open. kTester's login already subscribes 503 and 507,
// kTwenty's batch counts as fully subscribed, and kNobody starts with tile 1 unsubscribed. The id
// chosen therefore decides which image each subscribe button starts with.
constexpr long long kTester = 1001, kNobody = 1004, kTwenty = 1005;

class OrderRecommendViewControllerTest : public krmtest::HarnessTest {
public:
    // Hiding the window, clearing the faults and resetting Finger stop one test's screen, injected
    // faults and touch state from leaking into the next. The window pointer is null when a test
    // never opened the page.
    void TearDown() override {
        if (window) window->setHidden(true);
        harness.service().clearFaults();
        Finger::reset();
    }
    // Issues a token for uid from the service's account store and stores it as the current login,
    // so later requests can carry access_token.
    void logIn(long long uid) {
        const std::string token = harness.service().accounts().issueToken(uid);
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            Value::dict({{"access_token", token}, {"user", Value::dict({{"uid", uid}})}}));
    }
    // Presented in a navigation controller of its own, as the subscribed artists present it.
    void open(long long uid, long long suggestions = -1, bool settle = true) {
        // A uid of 0 skips logIn, so whatever login was stored before stays. A negative
        // suggestions count leaves the service's current total untouched.
        if (uid) logIn(uid);
        if (suggestions >= 0) harness.service().setSuggestionCount(suggestions);
        // A 320x480 key window with a plain root controller gives the page a presenter for the
        // modal presentation below.
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        opener = std::make_shared<ViewController>();
        window->setRootViewController(opener);
        window->makeKeyAndVisible();
        // Each call builds a fresh page and navigation controller, replacing the ones held by the
        // fixture.
        page = std::make_shared<OrderRecommendViewController>();
        nav = std::make_shared<NavigationController>(page);
        opener->presentModalViewController(nav, false);
        // Passing settle as false lets the caller do its own waiting, as the retry test does when
        // the first load takes several requests.
        if (settle) {
            // settled(1) compares against every suggestions request logged since the last
            // clearRequests. A second open in one test therefore needs a cleared log first.
            ASSERT_TRUE(settled(1));
        }
    }
    // Each turn of runUntil moves the manual clock 50 ms so timers and network callbacks can fire,
    // then checks done(). The result is runUntil's.
    bool waitFor(const std::function<bool()>& done) {
        return harness.runUntil([&] {
            harness.advance(0.05);
            return done();
        });
    }
    // The HUD counts as showing only when it exists, is not hidden and has nonzero alpha. A fully
    // faded HUD reads as gone.
    bool loading() {
        auto hud = page->loadingView();
        return hud && !hud->isHidden() && hud->alpha() > 0;
    }
    // `n` suggestions requests answered and the loading view gone.
    bool settled(size_t n) {
        // The count must equal n exactly, the page's data request must be finished and the HUD
        // must be gone. An extra reload pushes the count past n, so the wait fails instead of
        // passing early.
        return waitFor([&] { return sent(kSuggestions) == n && page->dataRequest->req()->isFinished() && !loading(); });
    }
    size_t sent(const char* path) { return harness.service().requestCount(path); }
    // Returns the "offset" field of each logged suggestions request, in the order the service
    // logged them since the last clearRequests.
    std::vector<std::string> offsets() {
        std::vector<std::string> out;
        for (const auto& r : harness.service().requests(kSuggestions)) out.push_back(r.field("offset"));
        return out;
    }
    bool shows(const std::string& text) { return ScreenReader::screenTextJoined().find(text) != std::string::npos; }
    // Returns the name of the normal-state image of one tile's subscribe button, or "" when the
    // button has none. at() throws for a tile index that was never built.
    std::string buttonImage(size_t tile) {
        auto image = page->artistViewAry.at(tile)->subButton->imageForState(ControlState::Normal);
        return image ? image->name() : "";
    }
    // Returns the label texts in artistViewAry order, which is also the grid order checked in the
    // tile test.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& tile : page->artistViewAry) out.push_back(tile->recommendNameLabel->text());
        return out;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> opener;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<OrderRecommendViewController> page;
};

TEST_F(OrderRecommendViewControllerTest, TheNextBatchButtonWalksThroughTheSuggestionsSixAtATime) {
    struct Case {
        long long suggestions;
        std::vector<std::string> offsets;  // the first load, then one per tap
        size_t tiles;
    };
    // With 14 suggestions the walk goes 0, then 6, then 8 (14 minus 6, so the last batch is still
    // six and ends at the total), then wraps to 0. With a total of 4 or 6 a single batch covers
    // everything, so each tap asks for offset 0 again.
    const Case cases[] = {
        {14, {"0", "6", "8", "0"}, 6},  // the last batch is a full six ending at the total
        {4, {"0", "0"}, 4},
        {6, {"0", "0", "0"}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suggestions);
        // Clearing the log makes settled and offsets count only this case's requests.
        harness.service().clearRequests();
        open(kNobody, c.suggestions);
        for (size_t i = 1; i < c.offsets.size(); ++i) {
            ASSERT_TRUE(Finger::tap(page->changeBatchButton));
            // The first load was request 1, so the i-th tap settles at request i + 1.
            ASSERT_TRUE(settled(i + 1));
        }
        EXPECT_EQ(offsets(), c.offsets);
        // Every batch request asks for six artists, including the short and the wrapped ones.
        EXPECT_EQ(harness.service().lastRequest(kSuggestions).field("size"), "6");
        EXPECT_EQ(page->artistViewAry.size(), c.tiles);
        // totalCount is static and holds the total from the latest reply, so it survives across
        // the page instances built by each open.
        EXPECT_EQ(OrderRecommendViewController::totalCount(), c.suggestions) << "the total is the process's";
        // Dismissing and hiding lets the next case's open start from a new window and presenter.
        opener->dismissModalViewControllerAnimated(false);
        window->setHidden(true);
    }
}

TEST_F(OrderRecommendViewControllerTest, TilesAreMadeOnceInAGridAndAShortBatchLeavesTheRestAsTheyWere) {
    open(kNobody);
    ASSERT_EQ(page->artistViewAry.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The tiles sit three to a row, 105 apart from x 5 and 150 apart from y 65, each 100x140.
        // For example, tile 4 has i % 3 = 1 and i / 3 = 1, giving (110, 215).
        EXPECT_EQ(page->artistViewAry[i]->frame(),
                  (Rect{5 + 105.0 * static_cast<double>(i % 3), 65 + 150.0 * static_cast<double>(i / 3), 100, 140}));
        EXPECT_EQ(page->artistViewAry[i]->superview(), page->view());
        // The subscribe button tags run upward from 1000 by tile index.
        EXPECT_EQ(page->artistViewAry[i]->subButton->tag(), 1000 + static_cast<int>(i));
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"星光乐队", "夜航船", "青柠乐团", "北纬三十度", "白日梦组合", "海风少年"}));
    // Copying the shared pointers lets a later check prove the same tile objects are reused rather
    // than rebuilt.
    const auto first = page->artistViewAry;

    // The service now suggests four: the batch at 6 is empty, then the walk starts again with four.
    harness.service().setSuggestionCount(4);
    // With the total now 4, the batch after offset 0 starts at 6. That is past the total, so the
    // reply is empty; the tap after it wraps back to 0.
    ASSERT_TRUE(Finger::tap(page->changeBatchButton));
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(names()[0], "星光乐队") << "an empty batch changes no tile";
    ASSERT_TRUE(Finger::tap(page->changeBatchButton));
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(offsets(), (std::vector<std::string>{"0", "6", "0"}));
    // The four-artist batch rewrites only the first four tiles, which hold the same four names as
    // before. Tiles 4 and 5 keep the names from the first load.
    EXPECT_EQ(page->artistViewAry, first) << "the same tiles";
    EXPECT_EQ(names(), (std::vector<std::string>{"星光乐队", "夜航船", "青柠乐团", "北纬三十度", "白日梦组合", "海风少年"}));
    // Both header texts stay on screen after the reloads.
    EXPECT_TRUE(shows("您还没有订阅艺人"));
    EXPECT_TRUE(shows("系统为您推荐了几个您可能会喜欢的艺人"));
}

TEST_F(OrderRecommendViewControllerTest, ABrokenReplyShowsNoTilesAndAMissingOrNegativeTotalStartsTheWalkAgain) {
    // The first reply's "artist" is an object rather than an array, so no tile is built. once()
    // confines the broken body to that single request.
    harness.service().setFault(kSuggestions, Fault::withBody(R"({"artist":{"id":1},"totalCount":14})").once());
    open(kNobody);
    EXPECT_TRUE(page->artistViewAry.empty());
    // Each body lacks a usable total: it is missing, negative, or a string. After a reply like
    // that, the next tap starts again from offset 0.
    for (const char* body : {R"({"artist":[{"id":501,"name":"甲"}]})", R"({"artist":[{"id":501}],"totalCount":-3})",
                             R"({"artist":[{"id":501}],"totalCount":"many"})"}) {
        SCOPED_TRACE(body);
        // Clearing the log per body is what lets settled(1) and settled(2) count just this body's
        // two taps.
        harness.service().clearRequests();
        harness.service().setFault(kSuggestions, Fault::withBody(body).once());
        ASSERT_TRUE(Finger::tap(page->changeBatchButton));
        ASSERT_TRUE(settled(1));
        ASSERT_TRUE(Finger::tap(page->changeBatchButton));
        ASSERT_TRUE(settled(2));
        EXPECT_EQ(offsets().back(), "0");
    }
    // A very long name stays in its fixed label.
    harness.service().setFault(kSuggestions, Fault::withBody(R"({"artist":[{"id":1,"name":")" + std::string(60, 'W') +
                                                              R"("}],"totalCount":1})").once());
    // A single artist whose name is sixty characters long, with a total of 1.
    ASSERT_TRUE(Finger::tap(page->changeBatchButton));
    // This waits on the label text instead of settled because the request log was not cleared for
    // this tap.
    ASSERT_TRUE(waitFor([&] { return page->artistViewAry[0]->recommendNameLabel->text().size() == 60 && !loading(); }));
    // The label frame stays 80x14 whatever the length of the text.
    EXPECT_EQ(page->artistViewAry[0]->recommendNameLabel->frame().size, (Size{80, 14}));
}

TEST_F(OrderRecommendViewControllerTest, OneTileSubscribesAndCancels) {
    open(kNobody);
    // Tile 1 holds artist 502, which kNobody has not subscribed, so its button starts with the
    // order image.
    ASSERT_EQ(buttonImage(1), "Artist_Order_Btn");
    ASSERT_TRUE(Finger::tap(page->artistViewAry[1]->subButton));
    ASSERT_TRUE(waitFor([&] { return shows("订阅成功!"); }));
    // By the time the toast shows, the HUD is already gone.
    EXPECT_FALSE(loading());
    EXPECT_EQ(buttonImage(1), "Cancel_Subscription_Button");
    EXPECT_TRUE(harness.service().userStore().isSubscribed(kNobody, 502));
    // Two seconds on the clock let the first toast leave before the cancel tap.
    harness.advance(2);

    ASSERT_TRUE(Finger::tap(page->artistViewAry[1]->subButton));
    ASSERT_TRUE(waitFor([&] { return shows("取消订阅成功!"); }));
    EXPECT_EQ(buttonImage(1), "Artist_Order_Btn");
    EXPECT_FALSE(harness.service().userStore().isSubscribed(kNobody, 502));
}

TEST_F(OrderRecommendViewControllerTest, TheWholeBatchSendsOnlyTheUnsubscribedArtists) {
    logIn(kTester);  // subscribes 503 and 507
    // The login's subscribed artists as its list cached them.
    ShareMemCache::getInstance().setArtistManageModuleCacheData(
        Value::dict({{"artist", Value::array({Value::dict({{"id", 503}, {"sub", true}})})}, {"totalCount", 1}}));
    // open(0) keeps kTester's login from above, so the batch request carries its token.
    open(0);
    // Tile 2 holds artist 503, which the cached list marks as subscribed, so its button already
    // shows the cancel image.
    EXPECT_EQ(buttonImage(2), "Cancel_Subscription_Button");
    ASSERT_TRUE(Finger::tap(page->addAllButton));
    ASSERT_TRUE(waitFor([&] { return shows("批量订阅成功!"); }));
    const auto sent = harness.service().lastRequest(kBatch);
    EXPECT_EQ(sent.method, "POST");
    // 503 is left out because the cache marks it subscribed, leaving five of the six ids in tile
    // order.
    EXPECT_EQ(sent.field("artistIds"), "501,502,504,505,506");
    EXPECT_TRUE(sent.hasField("access_token"));
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(buttonImage(i), "Cancel_Subscription_Button") << i;
    // The cached list grows to six entries with totalCount 6: the one cached artist plus the five
    // sent.
    const Value cached = ShareMemCache::getInstance().artistManageModuleCacheData();
    EXPECT_EQ(cached.arrayValue("artist").size(), 6u);
    EXPECT_EQ(cached.intValue("totalCount"), 6);
    // The store ends with seven subscriptions: kTester's earlier two (503 and 507) plus the five
    // sent.
    EXPECT_EQ(harness.service().userStore().subscriptions(kTester).size(), 7u);

    // Now all six are subscribed: nothing is sent.
    harness.advance(2);
    // With every tile subscribed, the tap only shows the toast, so the batch count stays at one.
    ASSERT_TRUE(Finger::tap(page->addAllButton));
    EXPECT_TRUE(shows("您已订阅此批艺人!"));
    // this-> is needed because the local variable sent hides the member function of the same name.
    EXPECT_EQ(this->sent(kBatch), 1u);
}

TEST_F(OrderRecommendViewControllerTest, ABatchAlreadySubscribedSendsNothingAndWithoutLoginNoTokenKeyGoesOut) {
    // kTwenty's batch counts as already subscribed, so the tap shows the toast and sends nothing.
    open(kTwenty);
    ASSERT_TRUE(Finger::tap(page->addAllButton));
    EXPECT_TRUE(shows("您已订阅此批艺人!"));
    EXPECT_EQ(sent(kBatch), 0u);
    harness.advance(2);  // the toast goes
    window->setHidden(true);

    // Removing the stored login means open(0) presents the page with no token at all.
    UserAccountInfo::getInstance()->delStoreData();
    // Clearing the log lets open's settled(1) and the batch wait count only this second page's
    // requests.
    harness.service().clearRequests();
    open(0);
    ASSERT_TRUE(Finger::tap(page->addAllButton));
    ASSERT_TRUE(harness.waitForServiceRequests(kBatch, 1));
    // Without a login the access_token field is absent, not merely empty. All six ids go out
    // because none is known to be subscribed.
    EXPECT_FALSE(harness.service().lastRequest(kBatch).hasField("access_token"));
    EXPECT_EQ(harness.service().lastRequest(kBatch).field("artistIds"), "501,502,503,504,505,506");
    ASSERT_TRUE(waitFor([&] { return !loading(); }));
    // The server refuses the anonymous batch, and the button images stay as they were.
    EXPECT_EQ(buttonImage(0), "Artist_Order_Btn") << "the server refused: nothing changes";
}

TEST_F(OrderRecommendViewControllerTest, FailedTransfersReloadThreeTimesInASeriesThatASuccessDoesNotEnd) {
    // The first two suggestions requests are dropped and the third succeeds.
    harness.service().setFault(kSuggestions, Fault::drop().count(2));
    open(kNobody, -1, false);  // the first load only settles with the third, a success
    // Two failures each trigger a reload, giving three requests. The final success leaves
    // retryCount at 2 instead of resetting it.
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(page->retryCount, 2);
    EXPECT_EQ(page->artistViewAry.size(), 6u);

    harness.service().setFault(kSuggestions, Fault::drop());
    ASSERT_TRUE(Finger::tap(page->changeBatchButton));
    ASSERT_TRUE(waitFor([&] { return shows("你的网络好像不给力!"); }));
    // The tap's request (the 4th) fails and triggers one reload (the 5th), which brings the
    // counter to the limit of three. After that failure the toast shows, no further reload is
    // sent, and retryCount goes back to 0.
    EXPECT_EQ(sent(kSuggestions), 5u) << "one reload after the success";
    EXPECT_EQ(page->retryCount, 0);
    EXPECT_FALSE(loading());
}

TEST_F(OrderRecommendViewControllerTest, AFailedBatchReloadsTheBatchAfterTheOneOnScreenAndACancelTellsAtOnce) {
    open(kNobody);
    // Only the first batch-subscribe request is dropped.
    harness.service().setFault(kBatch, Fault::drop().once());
    ASSERT_TRUE(Finger::tap(page->addAllButton));
    // The failed batch reloads the suggestions at offset 6, the batch after the one on screen.
    // That makes two suggestions requests and a retryCount of 1.
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(offsets(), (std::vector<std::string>{"0", "6"}));
    EXPECT_EQ(page->retryCount, 1);
    // The first tile now carries the first name of the second batch.
    EXPECT_EQ(names()[0], "黄雅婷");

    // A request that is started and cancelled at once is handed straight to requestError. The page
    // shows the network toast and resets retryCount without reloading.
    auto cancelled = net::Request::create("http://api.krm.test/suggestions/sug_artist.json");
    cancelled->startAsynchronous();
    cancelled->cancel();
    page->requestError(cancelled);
    EXPECT_TRUE(shows("你的网络好像不给力!"));
    EXPECT_EQ(page->retryCount, 0);
    harness.advance(1);
    // One second later the count is still two, so the cancel triggered no reload.
    EXPECT_EQ(sent(kSuggestions), 2u) << "no reload after a cancel";
}

TEST_F(OrderRecommendViewControllerTest, BackDismissesAndTheFinderIsPushedThenComingBackReloadsTheBatchOnScreen) {
    open(kNobody);
    // This tap moves the page to the batch at offset 6.
    ASSERT_TRUE(Finger::tap(page->changeBatchButton));
    ASSERT_TRUE(settled(2));
    // The add-artist button pushes AddSubscriptionViewController onto the page's own navigation
    // controller; half a second on the clock lets the push finish.
    ASSERT_TRUE(Finger::tap(page->addArtistButton));
    harness.advance(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<AddSubscriptionViewController>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    // Popping back reloads the page. The third request asks for offset 6 again, the batch on
    // screen, not the next one.
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(offsets().back(), "6");
    // The back button dismisses the whole modal navigation controller, leaving the opener with
    // nothing presented.
    ASSERT_TRUE(Finger::tap(page->backButton()));
    harness.advance(1);
    EXPECT_FALSE(opener->presentedViewController());
}

}  // namespace
