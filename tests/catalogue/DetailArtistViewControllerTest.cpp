// The artist page against the stand-in over real HTTP, on the manual clock.

#include <gtest/gtest.h>

#include <functional>

#include "base/Analytics.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "catalogue/DetailArtistViewController.h"
#include "catalogue/DetailMVViewController.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "sdk/WeChatClient.h"
#include "support/Harness.h"
#include "ui/CustomNavigation.h"
#include "ui/DealErrorView.h"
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

// Opens DetailArtistViewController from an opener screen in a navigation stack inside a window,
// lets the harness clock run, and checks the header labels, the table rows, the requests on the
// show and list paths, and ShareMemCache. open() sets artistDict and the weixin flag and then
// pushes the page; the wait helpers advance the clock in 0.1 s steps until rows or screen text
// appear. Subscribe taps go through the same harness service, and a notification observer counts
// each time the page asks the opener to redraw a row. TearDown hides the window and clears faults
// and held requests, so no page or fault carries over into the next test.
constexpr const char* kShow = "artist/show.json";
constexpr const char* kList = "video/list_by_artist.json";
// The colour the header uses for its numbers; coloured() collects the runs drawn in it, e.g. "45"
// from the MV count label.
const Color kGreen = Color::rgb255(112, 144, 31);

class DetailArtistViewControllerTest : public krmtest::HarnessTest {
public:
    void SetUp() override {
        // Counts kRefreshCellNotification posts, which the page sends when a row's subscription
        // state changes.
        refreshCellObserver = base::NotificationCenter::defaultCenter().addObserver(
            DetailArtistViewController::kRefreshCellNotification, [this](const base::Notification&) { ++refreshCells; });
    }
    void TearDown() override {
        // Reset first, because the observer's callback captures this fixture.
        refreshCellObserver.reset();
        if (window) window->setHidden(true);
        harness.service().clearFaults();
        harness.service().releaseHeld();
    }
    // The opener's row: the stand-in's artist as a list would hold it.
    Value row(long long id) {
        // A deep copy keeps the page's edits out of the service's catalogue. sub is forced to
        // false as a list row would hold it, which can disagree with the service, as it does for
        // 503.
        Value a = harness.service().catalogue().artist(id).deepCopy();
        a.set("sub", false);
        return a;
    }
    void logIn() {
        const std::string token = harness.service().accounts().issueToken(1001);
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            Value::dict({{"access_token", token}, {"user", Value::dict({{"uid", 1001}})}}));
    }
    // An opener screen in a navigation stack, which pushes the page as the lists do.
    void open(const Value& artist, bool weixin = false, double settle = 0.5) {
        // The window, opener and navigation controller are made on the first open only; later
        // opens push a new page onto the same stack.
        if (!window) {
            window = std::make_shared<Window>(Rect{0, 0, 320, 480});
            opener = std::make_shared<ViewController>();
            nav = std::make_shared<NavigationController>(opener);
            window->setRootViewController(nav);
            window->makeKeyAndVisible();
        }
        page = std::make_shared<DetailArtistViewController>(DetailArtistViewController::kNibName);
        page->artistDict = artist;
        page->setIsFromWeiXin(weixin);
        // settle is the clock time run after the push; a smaller value lets a test look before a
        // stored reply is shown.
        CustomNavigation::pushViewController(*nav, page, ViewAnimationTransition::FlipFromLeft);
        harness.advance(settle);
    }
    bool waitRows(size_t rows) {
        // True once the table controller exists and holds exactly the given number of rows; each
        // poll advances 0.1 s because the page's work runs on the manual clock.
        return harness.runUntil([&] {
            harness.advance(0.1);
            return page->tableViewControl && page->tableViewControl->dataAry.size() == rows;
        });
    }
    bool waitText(const std::string& text) {
        return harness.runUntil([&] {
            harness.advance(0.1);
            // Searches all the text on screen, so messages shown outside the page's own labels
            // count too.
            return ScreenReader::screenTextJoined().find(text) != std::string::npos;
        });
    }
    bool loadingShown() {
        auto hud = page->loadingView();
        // The loading view counts as shown only while it is both unhidden and not fully
        // transparent.
        return hud && !hud->isHidden() && hud->alpha() > 0;
    }
    // The error view counts as shown only while it has a superview.
    bool errorViewShown() { return page->dealErrorView() && page->dealErrorView()->superview(); }
    std::string errorViewText() { return errorViewShown() ? page->dealErrorView()->label()->text() : ""; }
    void pullUp() {
        auto& table = *page->theTableView;
        // Scrolls to the bottom and then drags 150 points upward over 0.25 s in 10 steps, so the
        // footer starts loading the next page.
        table.setContentOffset(Point{0, table.contentSize().height - table.frame().size.height});
        Finger::drag({160, 400}, {160, 250}, 0.25, 10);
    }
    // The texts of a label's runs in the colour.
    static std::string coloured(const AttributedLabel& label, const Color& color) {
        std::string out;
        for (const auto& r : label.runs())
            if (r.color == color) out += r.text;
        return out;
    }
    std::string buttonImage() {
        // The button's image name tells which state the header drew: subscribe or cancel.
        auto image = page->subBtn->imageForState(ControlState::Normal);
        return image ? image->name() : "";
    }
    size_t sent(const char* path) { return harness.service().requestCount(path); }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> opener;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<DetailArtistViewController> page;
    base::NotificationCenter::ObserverToken refreshCellObserver;
    int refreshCells = 0;
};

TEST_F(DetailArtistViewControllerTest, TheHeaderShowsTheCountsWithTheNumbersInGreenAndTheFirstPage) {
    open(row(501));
    // The first page comes with the show reply: 20 rows out of a totalCount of 45.
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(page->artistNameLabel->text(), "星光乐队");
    EXPECT_EQ(page->mvCountLabel->text(), "45首MV");
    EXPECT_EQ(coloured(*page->mvCountLabel, kGreen), "45");
    EXPECT_EQ(page->userCountLabel->text(), "1203个人订阅");
    EXPECT_EQ(coloured(*page->userCountLabel, kGreen), "1203");
    EXPECT_EQ(page->artistNameLabelTips->text(), "星光乐队  的MV");
    EXPECT_EQ(coloured(*page->artistNameLabelTips, Color::whiteColor()), "星光乐队");
    EXPECT_EQ(page->artistHeadImageView->url(), "http://img.krm.test/img/artist/501.png");
    EXPECT_EQ(page->artistHeadImageView->layer().cornerRadius, 46);
    EXPECT_EQ(buttonImage(), "Artist_Order_Btn");
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(page->tableViewControl->totalCount, 45u);

    // The show request goes over https with the artistId and a Basic header, and its reply is
    // stored in the cache under 501.
    auto seen = harness.service().lastRequest(kShow);
    EXPECT_EQ(seen.scheme, "https");
    EXPECT_EQ(seen.field("artistId"), "501");
    EXPECT_EQ(seen.header("Authorization").rfind("Basic ", 0), 0u);
    EXPECT_FALSE(ShareMemCache::getInstance().detailArtistInfoArtistId(501).isNull());
    EXPECT_EQ(base::Analytics::shared().recordsOfKind("beginPage").back().name, "DetailArtistViewController");

    // The row cells show the artist's MVs.
    auto cell = std::dynamic_pointer_cast<VideoTableViewCell>(page->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->videoTitleLabel->text(), page->tableViewControl->dataAry[0].stringValue("title"));
}

TEST_F(DetailArtistViewControllerTest, TheHeaderReadsWhatTheServerSends) {
    open(row(501));
    ASSERT_TRUE(waitRows(20));
    struct Case {
        const char* what;
        Value artist;
        const char* mvCount;
        const char* green;
        const char* image;
    };
    // Counts sent as text are read as numbers, and "1" for sub draws the cancel image. Missing
    // counts give 0 with nothing green, and a non-dictionary leaves the header as the previous
    // case drew it.
    const Case cases[] = {
        {"counts as text", Value::dict({{"name", "A"}, {"videoCount", "7"}, {"subCount", "12"}, {"sub", "1"}}), "7首MV",
         "7", "Cancel_Subscription_Button"},
        {"no counts", Value::dict({{"name", "B"}}), "0首MV", "", "Artist_Order_Btn"},
        {"not a dictionary: nothing changes", Value("C"), "0首MV", "", "Artist_Order_Btn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page->setDetailView(c.artist);
        EXPECT_EQ(page->mvCountLabel->text(), c.mvCount);
        EXPECT_EQ(coloured(*page->mvCountLabel, kGreen), c.green);
        EXPECT_EQ(buttonImage(), c.image);
    }
    // One target: the button sends one request per tap however often the header is drawn.
    EXPECT_EQ(page->subBtn->actionCount(ControlEvent::TouchUpInside), 1u);
}

TEST_F(DetailArtistViewControllerTest, PullUpsLoadTheFollowingPagesByTheRowsHeld) {
    open(row(501));
    ASSERT_TRUE(waitRows(20));
    pullUp();
    ASSERT_TRUE(waitRows(40));
    auto next = harness.service().lastRequest(kList);
    // The offset equals the number of rows held, here 20.
    EXPECT_EQ(next.field("offset"), "20");
    EXPECT_EQ(next.field("artistId"), "501");
    harness.advance(1.5);

    // Off line a pull-up sends nothing and says so; the rows stay.
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    pullUp();
    ASSERT_TRUE(waitText("网络无连接,请刷新重试!"));
    // Still one list request, from the earlier pull-up; the offline pull-up sent none.
    EXPECT_EQ(sent(kList), 1u);
    EXPECT_EQ(page->tableViewControl->dataAry.size(), 40u);
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    harness.advance(3);

    // A server error on a pull-up: its text, the rows stay, and the footer takes the next pull.
    harness.service().setFault(kList, Fault::errorReply(20500, "busy", "服务器正忙").once());
    pullUp();
    ASSERT_TRUE(waitText("服务器正忙"));
    harness.advance(3);
    EXPECT_EQ(page->tableViewControl->dataAry.size(), 40u);
    // After the failure the footer is not left reloading, so the next pull-up can start.
    EXPECT_FALSE(page->tableViewControl->isFloorReloading());
    pullUp();
    // The last 5 rows arrive at offset 40, bringing the total to 45, and the show path was called
    // only once in this test.
    ASSERT_TRUE(waitRows(45));
    EXPECT_EQ(harness.service().lastRequest(kList).field("offset"), "40");
    EXPECT_EQ(sent(kShow), 1u);
    // Further pages are not cached.
    EXPECT_EQ(ShareMemCache::getInstance().detailArtistInfoArtistId(501).arrayValue("videos").size(), 20u);
}

TEST_F(DetailArtistViewControllerTest, TheSameArtistOpenedAgainComesFromTheReplyCache) {
    open(row(501));
    ASSERT_TRUE(waitRows(20));
    ASSERT_TRUE(Finger::tap(page->backButton()));
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), opener);

    // With only 0.05 s run, the loading view shows and the rows are empty; the stored reply is
    // applied after 0.1 s, so 0.05 s more brings 20 rows without a second show request.
    open(row(501), false, 0.05);
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(page->tableViewControl->dataAry.empty()) << "not before 0.1 s";
    harness.advance(0.05);
    EXPECT_EQ(page->tableViewControl->dataAry.size(), 20u);
    EXPECT_EQ(page->mvCountLabel->text(), "45首MV");
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(sent(kShow), 1u);

    // A page that leaves before its stored reply shows is not called later.
    ASSERT_TRUE(Finger::tap(page->backButton()));
    harness.advance(1);
    // Opened with no settle time and popped at once; the weak pointer expiring shows that the
    // stored reply's pending delay did not keep the page alive.
    open(row(501), false, 0);
    std::weak_ptr<DetailArtistViewController> gone = page;
    nav->popViewControllerAnimated(false);
    page.reset();
    harness.advance(1);
    EXPECT_TRUE(gone.expired());
}

TEST_F(DetailArtistViewControllerTest, CancellingRedrawsTheHeaderFromTheOpenersRecord) {
    logIn();
    // The service already holds 503 for user 1001, so the row is set to match before opening.
    Value artist = row(503);  // the tester subscribes 503 on the stand-in
    artist.set("sub", true);
    open(artist);
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(buttonImage(), "Cancel_Subscription_Button");
    EXPECT_EQ(page->userCountLabel->text(), "48999个人订阅");

    ASSERT_TRUE(Finger::tap(page->subBtn));
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(page->loadingView()->labelText(), "取消订阅中");
    ASSERT_TRUE(waitText("取消订阅成功"));
    EXPECT_EQ(harness.service().lastRequest("artist/subscribe/delete.json").field("artistId"), "503");
    EXPECT_FALSE(loadingShown());
    // One refresh-cell notification per completed change of subscription.
    EXPECT_EQ(refreshCells, 1);
    EXPECT_EQ(buttonImage(), "Artist_Order_Btn");
    EXPECT_EQ(page->userCountLabel->text(), "48998个人订阅");
    EXPECT_EQ(coloured(*page->userCountLabel, kGreen), "48998");
    // The opener's own row object is flipped, and the cached reply now holds that same object.
    EXPECT_FALSE(artist.boolValue("sub")) << "the opener's row shows the change";
    EXPECT_TRUE(ShareMemCache::getInstance().detailArtistInfoArtistId(503)["artist"].sameObject(artist));

    // And subscribing again.
    harness.advance(2);
    ASSERT_TRUE(Finger::tap(page->subBtn));
    EXPECT_EQ(page->loadingView()->labelText(), "订阅中");
    ASSERT_TRUE(waitText("订阅成功"));
    EXPECT_EQ(refreshCells, 2);
    EXPECT_EQ(buttonImage(), "Cancel_Subscription_Button");
    EXPECT_EQ(page->userCountLabel->text(), "48999个人订阅");
}

// The opener's row can be stale (a subscription whose reply was lost after the
// server did the work): the page acts on the state it shows, the server's
// record, and the row takes that state when the page receives it.
TEST_F(DetailArtistViewControllerTest, ThePageActsOnTheStateItShowsAndTheOpenersRowTakesIt) {
    logIn();
    Value artist = row(503);  // the opener's row says not subscribed; the stand-in says subscribed
    ASSERT_FALSE(artist.boolValue("sub"));
    open(artist);
    ASSERT_TRUE(waitRows(20));
    // The page shows the service's state rather than the row's, writes that state and subCount
    // 48999 into the row, and posts one refresh-cell notification.
    EXPECT_EQ(buttonImage(), "Cancel_Subscription_Button");
    EXPECT_TRUE(artist.boolValue("sub")) << "the row takes the state shown";
    EXPECT_EQ(artist.longLongValue("subCount"), 48999);
    EXPECT_EQ(refreshCells, 1) << "the opener redraws the row";

    ASSERT_TRUE(Finger::tap(page->subBtn));
    EXPECT_EQ(page->loadingView()->labelText(), "取消订阅中");
    ASSERT_TRUE(waitText("取消订阅成功"));
    // The tap acts on the state shown: one delete and no create.
    EXPECT_EQ(sent("artist/subscribe/delete.json"), 1u);
    EXPECT_EQ(sent("artist/subscribe/create.json"), 0u);
    EXPECT_FALSE(harness.service().userStore().isSubscribed(1001, 503));
    EXPECT_EQ(buttonImage(), "Artist_Order_Btn");
    EXPECT_FALSE(artist.boolValue("sub"));

    // The stored reply, shown again to another row of the same artist, brings
    // that row into step as well.
    harness.advance(2);
    // The stored reply holds the cancelled state, so it corrects this row, marked subscribed,
    // while the show path is still called only once.
    Value other = row(503);
    other.set("sub", true);
    open(other);
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(buttonImage(), "Artist_Order_Btn");
    EXPECT_FALSE(other.boolValue("sub"));
    EXPECT_EQ(sent("artist/show.json"), 1u) << "the stored reply";
}

TEST_F(DetailArtistViewControllerTest, FirstRequestFailuresEndInTheErrorViewAndItsTapAsksAgain) {
    // A server error shows its text in the error view of type 1; a tap asks again.
    harness.service().setFault(kShow, Fault::errorReply(20500, "busy", "服务器正忙").once());
    open(row(502));
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return errorViewShown();
    }));
    EXPECT_EQ(errorViewText(), "服务器正忙");
    EXPECT_EQ(page->dealErrorView()->offLabel()->text(), "请稍后点击屏幕重试");
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(Finger::tap(page->dealErrorView()));
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(sent(kShow), 2u);
    EXPECT_FALSE(errorViewShown());
    EXPECT_EQ(page->mvCountLabel->text(), "20首MV");
    // Artist 502 has 20 MVs, all of them held, so the pull-up footer is not attached.
    EXPECT_TRUE(page->tableViewControl->floorRefreshHeaderView()->superview() == nullptr)
        << "twenty of twenty: nothing to pull up";

    // Four failed transfers: three resends, then the error view of type 0.
    harness.service().clearRequests();
    // Clearing the cache makes sure the open of 501 reaches the service and meets the redirect
    // fault.
    ShareMemCache::resetForTests();
    // The redirect has no count, so all four sends fail: the first plus three resends, followed by
    // the network error view.
    harness.service().setFault(kShow, Fault::redirect("https://elsewhere.krm.test/", 307));
    open(row(501));
    ASSERT_TRUE(waitText("你的网络好像不给力"));
    EXPECT_EQ(sent(kShow), 4u);
    EXPECT_EQ(page->dealErrorView()->offLabel()->text(), "请检查网络后点击屏幕重试");
    EXPECT_FALSE(loadingShown());
}

TEST_F(DetailArtistViewControllerTest, OfflineTheErrorViewShowsEvenWithAStoredReply) {
    open(row(501));
    ASSERT_TRUE(waitRows(20));
    ASSERT_TRUE(Finger::tap(page->backButton()));
    harness.advance(1);

    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    // Offline, the error view shows and the rows stay empty even though a reply for 501 is stored.
    open(row(501));
    harness.advance(0.5);
    EXPECT_EQ(errorViewText(), "你的网络好像不给力");
    EXPECT_TRUE(page->tableViewControl->dataAry.empty());
    Finger::tap(page->dealErrorView());  // still off line: nothing
    harness.advance(0.5);
    EXPECT_TRUE(errorViewShown());

    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    // Back online, a tap on the error view uses the stored reply, so the show path still counts
    // one request.
    ASSERT_TRUE(Finger::tap(page->dealErrorView()));
    harness.advance(0.1);
    EXPECT_EQ(page->tableViewControl->dataAry.size(), 20u);
    EXPECT_EQ(sent(kShow), 1u) << "the stored reply, no request";
}

TEST_F(DetailArtistViewControllerTest, BadRepliesAndAnArtistWithoutIdAreShownAsErrors) {
    struct Case {
        const char* what;
        Value artist;
        std::optional<Fault> fault;
        const char* errorText;  // "" for none
        size_t rows;
    };
    // The no-id case shows the service's refusal text. Wrong types inside a JSON reply show no
    // error view and no rows, and a body that is not JSON shows an error text. In every case the
    // header stays empty.
    const Case cases[] = {
        {"no id: the stand-in's refusal", Value::dict({{"name", "无名"}}), std::nullopt, "参数错误", 0},
        {"an artist that is not a dictionary, rows that are not an array", row(504),
         Fault::withBody(R"({"artist":"x","videos":5,"totalCount":"9"})"), "", 0},
        {"a body that is not JSON", row(504), Fault::withBody("<html>"), "远程服务器维护中", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the cache per case makes every open of 504 send its own show request.
        ShareMemCache::resetForTests();
        harness.service().clearRequests();
        harness.service().clearFaults();
        if (c.fault) harness.service().setFault(kShow, *c.fault);
        open(c.artist);
        // Waits for exactly one show request and for the loading view to go.
        ASSERT_TRUE(harness.runUntil([&] {
            harness.advance(0.1);
            return sent(kShow) == 1 && !loadingShown();
        }));
        EXPECT_EQ(errorViewText(), c.errorText);
        EXPECT_EQ(page->tableViewControl->dataAry.size(), c.rows);
        EXPECT_EQ(page->mvCountLabel->text(), "") << "the header stays empty";
    }
    EXPECT_EQ(harness.service().lastRequest(kShow).field("artistId"), "504");
}

TEST_F(DetailArtistViewControllerTest, RowsOpenTheMvPageAndThumbnailsPlayButInWeChatModeOnlyThumbnailsPlay) {
    for (bool weixin : {false, true}) {
        SCOPED_TRACE(weixin ? "WeChat mode" : "normal");
        // Reset so that the event records checked below come only from this pass.
        base::Analytics::shared().reset();
        open(row(501), weixin);
        ASSERT_TRUE(waitRows(20));
        const Value mv = page->tableViewControl->dataAry[1];
        // In normal mode, selecting row 1 pushes DetailMVViewController with that row's own Value,
        // backType 0, the page stored as sharePopViewController, and one event. In weixin mode
        // nothing is pushed and no event is recorded.
        page->theTableView->userSelectRow(IndexPath::make(1, 0));
        harness.advance(1.0);
        auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
        if (weixin) {
            EXPECT_FALSE(detail);
            EXPECT_TRUE(base::Analytics::shared().recordsOfKind("event").empty());
        } else {
            ASSERT_TRUE(detail);
            EXPECT_TRUE(detail->detailViewDict().sameObject(mv));
            EXPECT_EQ(detail->backType, 0);
            EXPECT_EQ(ShareConfig::getInstance().sharePopViewController.lock(), page);
            EXPECT_EQ(base::Analytics::shared().recordsOfKind("event").back().name, "To_MVDetail");
            EXPECT_EQ(base::Analytics::shared().recordsOfKind("event").back().label, "艺人详情");
            nav->popViewControllerAnimated(false);
            harness.advance(1.0);
        }

        auto cell = std::dynamic_pointer_cast<VideoTableViewCell>(page->theTableView->cellForRowAtIndexPath(IndexPath::make(2, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->isFromWeixin(), weixin);
        // Tapping the thumbnail presents the player in both modes and records Play_Movie.
        ASSERT_TRUE(Finger::tap(cell->videoHeadImage));
        harness.advance(1.0);
        auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(page->presentedViewController());
        ASSERT_TRUE(player);
        // The player works on its own copy of the row's MV.
        EXPECT_EQ(player->dataDict().longLongValue("id"), page->tableViewControl->dataAry[2].longLongValue("id"));
        EXPECT_EQ(player->dataDict().stringValue("url"), page->tableViewControl->dataAry[2].stringValue("url"));
        EXPECT_EQ(base::Analytics::shared().recordsOfKind("event").back().name, "Play_Movie");
        EXPECT_EQ(base::Analytics::shared().recordsOfKind("event").back().label, "艺人详情");
        // Dismiss the player and go back to the opener, so the next pass opens a fresh page.
        page->dismissModalViewControllerAnimated(false);
        harness.advance(1.0);
        ASSERT_TRUE(Finger::tap(page->backButton()));
        harness.advance(1.0);
    }
}

TEST_F(DetailArtistViewControllerTest, BackLeavesByTheBackType) {
    open(row(502));
    ASSERT_TRUE(waitRows(20));
    // The default backType pops at once: the opener is on top before the clock moves.
    ASSERT_TRUE(Finger::tap(page->backButton()));
    EXPECT_EQ(nav->topViewController(), opener);
    harness.advance(1);

    // Opened from WeChat while WeChat launched the application: WeChat gets its empty answer.
    open(row(502));
    // With backType 4 and isWeixinLaunch set, back sends one ShowMessageResponse through
    // WeChatClient and leaves the page on top.
    page->backType = 4;
    ShareConfig::getInstance().isWeixinLaunch = true;
    const size_t before = sdk::WeChatClient::shared().sent().size();
    ASSERT_TRUE(Finger::tap(page->backButton()));
    harness.advance(1);
    ASSERT_EQ(sdk::WeChatClient::shared().sent().size(), before + 1);
    EXPECT_EQ(sdk::WeChatClient::shared().sent().back().kind, sdk::WeChatClient::Sent::Kind::ShowMessageResponse);
    EXPECT_EQ(nav->topViewController(), page) << "the page stays";

    // Presented: dismissed.
    auto presented = std::make_shared<DetailArtistViewController>();
    presented->artistDict = row(502);
    presented->backType = 2;
    auto modalNav = std::make_shared<NavigationController>(presented);
    page->presentModalViewController(modalNav, false);
    harness.advance(1);
    ASSERT_TRUE(Finger::tap(presented->backButton()));
    harness.advance(1);
    EXPECT_FALSE(page->presentedViewController());
}

}  // namespace
