// The subscription feed against the stand-in over real HTTP, on the manual
// clock: rows unique by id, reading the subscription message, the detail page
// and the subscribed artists, the empty feed; its cell and MutableHashData.

#include <gtest/gtest.h>

#include "Logging/TraceLog.h"
#include "base/Analytics.h"
#include "base/KeyedArchive.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "catalogue/ArtistManageViewController.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/DownLoadVideoTableViewCell.h"
#include "catalogue/MutableHashData.h"
#include "catalogue/SubscribeMVViewCell.h"
#include "catalogue/UserOrderViewController.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "support/Harness.h"
#include "ui/DealErrorView.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIButton.h"
#include "uikit/Finger.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/ScreenReader.h"
#include "uikit/Window.h"

using namespace uikit;
using base::Value;
using service::Fault;

namespace {

// The feed endpoint path. It is used both to count the requests the service received and to attach
// faults to that endpoint alone.
constexpr const char* kFeed = "box/subscribe/me.json";
// User ids whose tokens the service issues. Each selects a different fixture feed: kNobody starts
// with no subscriptions, and kRepeat serves the 46-record feed that repeats an MV across pages.
constexpr long long kNobody = 1004, kTwenty = 1005, kFan = 1006, kRepeat = 1007;

// Opens the feed as a user chosen by the test and pushes it onto a navigation controller in a
// visible 320x480 window. Nothing moves on its own: loads, drags and animations progress only as
// far as the test advances the manual clock.
class UserOrderViewControllerTest : public krmtest::HarnessTest {
public:
    void SetUp() override {
        // Counts "readedMessage" posts so tests can check that each answered load announces the
        // subscription message as read. The token keeps the observer registered.
        readed = base::NotificationCenter::defaultCenter().addObserver(
            "readedMessage", [this](const base::Notification&) { ++readedPosts; });
    }
    void TearDown() override {
        // Reset first, because the observer's lambda captures this fixture and must not outlive
        // it.
        readed.reset();
        if (window) window->setHidden(true);
        // Clears any once-fault a test set but did not use. Finger::reset lets go of any touch
        // still held, so neither reaches the next test.
        harness.service().clearFaults();
        Finger::reset();
    }
    void open(long long uid, bool weixin = false) {
        // The token is issued and the login stored before the screen exists, so even its first
        // request carries an access_token (the first test checks that it is non-empty).
        const std::string token = harness.service().accounts().issueToken(uid);
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            Value::dict({{"access_token", token}, {"user", Value::dict({{"uid", uid}})}}));
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        feed = std::make_shared<UserOrderViewController>();
        // Set before the push, so the flag is in place when the view first loads and appears.
        feed->setIsFromWeiXin(weixin);
        nav->pushViewController(feed, false);
        // A tenth of a second lets the push complete and the first appearance send the initial
        // feed request.
        harness.advance(0.1);
    }
    // runUntil polls the predicate, and each poll first moves the clock 0.1 s so replies and
    // timers are delivered. The result is whatever runUntil reports, so a false return means the
    // condition never held.
    bool waitFor(const std::function<bool()>& done) {
        return harness.runUntil([&] {
            harness.advance(0.1);
            return done();
        });
    }
    // Counting requests alone is not enough, because the service sees a request before the screen
    // has read the reply. This also waits until the screen's own current request has finished.
    bool waitAnswered(size_t requests) {
        return waitFor([&] { return sent() >= requests && feed->dataRequest->req() && feed->dataRequest->req()->isFinished(); });
    }
    // The count is cumulative over the whole test, so callers pass running totals: 2 for the
    // second load, 3 for the third.
    size_t sent() { return harness.service().requestCount(kFeed); }
    // The size of the controller's de-duplicated record list, not the number of table cells.
    size_t rows() { return feed->tableViewControl->dataAry.size(); }
    std::vector<long long> ids() {
        std::vector<long long> out;
        for (const auto& mv : feed->tableViewControl->dataAry.items()) out.push_back(mv.longLongValue("id"));
        return out;
    }
    void pullUp() {
        auto& table = *feed->theTableView;
        // The offset is clamped at 0 when the content is shorter than the frame, e.g. content 200
        // high in a 480 frame gives max(0, -280) = 0. The drag then goes 150 points upward in 10
        // steps over 0.25 s to pull the footer.
        table.setContentOffset(Point{0, std::max(0.0, table.contentSize().height - table.frame().size.height)});
        Finger::drag({160, 300}, {160, 150}, 0.25, 10);
    }
    void pullDown() {
        // From the very top, a 200-point downward drag pulls the header, which reloads page 1.
        feed->theTableView->setContentOffset(Point{0, 0});
        Finger::drag({160, 120}, {160, 320}, 0.25, 10);
    }
    // The placeholder counts as shown only while it is a direct subview of the screen's view. An
    // instance that exists but has been removed does not count.
    bool placeholderShown() { return feed->nodataView && feed->nodataView->superviewRaw() == feed->view().get(); }

    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<UserOrderViewController> feed;
    base::NotificationCenter::ObserverToken readed;
    int readedPosts = 0;
};

// The fixture's feed repeats an MV across the boundary of pages 1 and 2 (46
// records, 45 MVs): the repeat is shown once, and the next offset counts the
// records received, as the server pages, so the list reaches its end.
TEST_F(UserOrderViewControllerTest, ARepeatedMvIsShownOnceAndThePullsReachTheEnd) {
    open(kRepeat);
    ASSERT_TRUE(waitAnswered(1));
    // The first page holds 20 records.
    ASSERT_EQ(rows(), 20u);
    auto first = harness.service().lastRequest(kFeed);
    EXPECT_EQ(first.scheme, "https");
    EXPECT_EQ(first.field("offset"), "0");
    EXPECT_FALSE(first.field("access_token").empty());

    pullUp();
    ASSERT_TRUE(waitAnswered(2));
    EXPECT_EQ(harness.service().lastRequest(kFeed).field("offset"), "20");
    // Page 2 carries 20 records, one of which repeats an id from page 1, so only 19 are added: 20
    // + 19 = 39. The offset is 20 because it counts records received, not rows.
    EXPECT_EQ(rows(), 39u) << "twenty received, one of them shown already";
    harness.advance(2);
    pullUp();
    ASSERT_TRUE(waitAnswered(3));
    // The offset is 40 = 20 + 20 received, even though only 39 rows are shown. Page 3 holds the
    // remaining 46 - 40 = 6 records, all new: 39 + 6 = 45.
    EXPECT_EQ(harness.service().lastRequest(kFeed).field("offset"), "40");
    EXPECT_EQ(rows(), 45u);
    const auto shown = ids();
    // The set is as large as the list only when no id appears twice.
    EXPECT_EQ(std::set<long long>(shown.begin(), shown.end()).size(), shown.size());
    // The end: a further pull asks nothing and ends.
    harness.advance(2);
    pullUp();
    harness.advance(2);
    // All 46 records have arrived, so the pull sends no fourth request and the footer stops
    // reloading on its own.
    EXPECT_EQ(sent(), 3u);
    EXPECT_FALSE(feed->tableViewControl->isFloorReloading());
    EXPECT_EQ(rows(), 45u);

    // Page 1 again: the ids shown before are accepted again.
    harness.advance(2);
    pullDown();
    ASSERT_TRUE(waitAnswered(4));
    EXPECT_EQ(harness.service().lastRequest(kFeed).field("offset"), "0");
    EXPECT_EQ(rows(), 20u);
    // The refresh clears the ids seen before, so page 1's twenty come back in their earlier order
    // instead of being refused as repeats.
    EXPECT_EQ(std::vector<long long>(shown.begin(), shown.begin() + 20), ids());
}

TEST_F(UserOrderViewControllerTest, EveryAnsweredLoadReadsTheSubscriptionMessageAndAServerErrorDoesNot) {
    auto& defaults = base::UserDefaults::standard();
    // Stores an archived dictionary with unreadCount 3 under PUSH_DATA_SUBMESSAGE. An answered
    // load is expected to remove this key and post readedMessage once.
    auto storeMessage = [&] {
        defaults.setData("PUSH_DATA_SUBMESSAGE", base::KeyedArchive::archive(Value::dict({{"unreadCount", 3}})));
    };
    storeMessage();
    open(kTwenty);  // no unread feed MVs: "unreadCount" 0
    ASSERT_TRUE(waitAnswered(1));
    EXPECT_EQ(rows(), 20u);
    EXPECT_FALSE(defaults.exists("PUSH_DATA_SUBMESSAGE"));
    EXPECT_EQ(readedPosts, 1);

    storeMessage();
    harness.advance(2);
    // The once-fault makes only the next feed request answer with error code 20500 and the message
    // the test then waits for on screen.
    harness.service().setFault(kFeed, Fault::errorReply(20500, "busy", "服务器正忙").once());
    pullDown();
    ASSERT_TRUE(waitFor([&] { return ScreenReader::screenTextJoined().find("服务器正忙") != std::string::npos; }));
    // After the error reply, the key survives, no second post is made and the 20 rows stay. Only
    // an answered load reads the message.
    EXPECT_TRUE(defaults.exists("PUSH_DATA_SUBMESSAGE"));
    EXPECT_EQ(readedPosts, 1);
    EXPECT_EQ(rows(), 20u);
    EXPECT_FALSE(feed->tableViewControl->isHeadReloading()) << "the pull ends with the error";
}

TEST_F(UserOrderViewControllerTest, BackFromTheDetailPageKeepsTheListAndBackFromTheArtistsReloads) {
    open(kFan);
    ASSERT_TRUE(waitAnswered(1));
    // A handle to row 2's record. sameObject later proves the detail page received that very
    // record, not an equal copy.
    const Value mv = feed->tableViewControl->dataAry[2];
    feed->theTableView->userSelectRow(IndexPath::make(2, 0));
    harness.advance(1);
    auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->detailViewDict().sameObject(mv));
    EXPECT_EQ(detail->backType, 1);
    // The share configuration holds the feed weakly, so lock() yields it only while the feed is
    // alive.
    EXPECT_EQ(ShareConfig::getInstance().sharePopViewController.lock(), feed);
    EXPECT_EQ(base::Analytics::shared().recordsOfKind("event").back().name, "To_MVDetail");
    EXPECT_EQ(base::Analytics::shared().recordsOfKind("event").back().label, "我的订阅MV");
    ASSERT_TRUE(Finger::tap(detail->backButton()));
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), feed);
    // Coming back from the detail page sends no new request and row 2 is still the same object, so
    // the list was not reloaded.
    EXPECT_EQ(sent(), 1u);
    EXPECT_TRUE(feed->tableViewControl->dataAry[2].sameObject(mv));

    // The right bar item's custom view is a Button, and tapping it opens artist management.
    auto right = std::dynamic_pointer_cast<Button>(feed->navigationItem()->rightBarButtonItem()->customView());
    ASSERT_TRUE(Finger::tap(right));
    harness.advance(1);
    auto artists = std::dynamic_pointer_cast<ArtistManageViewController>(nav->topViewController());
    ASSERT_TRUE(artists);
    EXPECT_EQ(base::Analytics::shared().recordsOfKind("event").back().name, "To_ArtistControl");
    harness.advance(1);
    ASSERT_TRUE(Finger::tap(artists->backButton()));
    ASSERT_TRUE(waitAnswered(2));
    // Returning from the artists screen reloads page 1, which is the second request of this test.
    EXPECT_EQ(harness.service().lastRequest(kFeed).field("offset"), "0");
}

TEST_F(UserOrderViewControllerTest, AnEmptyFeedShowsThePlaceholderUntilItsFirstRow) {
    open(kNobody);
    ASSERT_TRUE(waitAnswered(1));
    EXPECT_TRUE(placeholderShown());
    EXPECT_EQ(feed->nodataView->firstText(), std::optional<std::string>("暂时没有MV推送"));
    EXPECT_EQ(feed->nodataView->secondText(), std::optional<std::string>("订阅喜欢的艺人请点击 "));
    EXPECT_EQ(feed->nodataView->iconView()->image()->name(), "UserOrder_WarnIcon");
    EXPECT_EQ(readedPosts, 1);

    // An empty list has no pull-down: the next appearance asks again.
    harness.service().userStore().subscribe(kNobody, 504);
    // Pushing and popping a plain screen makes the feed appear again. That appearance is the only
    // way an empty list reloads.
    nav->pushViewController(std::make_shared<ViewController>(), false);
    harness.advance(0.5);
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(waitAnswered(2));
    EXPECT_EQ(rows(), 8u);
    EXPECT_FALSE(placeholderShown());
    // Once there are rows, the table's background becomes an image view showing "backgroundView".
    auto background = std::dynamic_pointer_cast<ImageView>(feed->theTableView->backgroundView());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->image()->name(), "backgroundView");
}

TEST_F(UserOrderViewControllerTest, AnAppearanceLoadsEvenWhenTheViewFoundNoNetwork) {
    // The screen's own choice to send is what is tried: the stand-in sees what it sends.
    harness.keepServiceReachableOffline();
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    open(kTwenty);
    // The error view is on screen, yet the request still goes out.
    EXPECT_TRUE(feed->dealErrorView() && feed->dealErrorView()->superview());
    EXPECT_TRUE(harness.waitForServiceRequests(kFeed, 1));
}

TEST_F(UserOrderViewControllerTest, RecordsWithoutAnIdOrAListThatIsNotAnArrayShowNothing) {
    // Enables tracing so log entries can be searched. The log is reset at the end of the test.
    TraceLog::log().setEnabled(true);
    auto logged = [] {
        std::string all;
        for (const auto& e : TraceLog::log().logEntries()) all += e + "\n";
        return all;
    };
    open(kTwenty);
    ASSERT_TRUE(waitAnswered(1));
    EXPECT_EQ(logged().find("清空艺人订阅未读数"), std::string::npos) << "an unread count of 0 is not logged";
    struct Case {
        const char* what;
        const char* body;
        size_t rows;
    };
    // Each case replaces the body of the next reply only. In the first case, "data" is a string,
    // so the 20 rows stay. In the second, the record without an id is dropped, "1" and 1 are
    // different keys, and 1.0 equals 1, so "c" is refused: two rows, "a" then "b".
    const Case cases[] = {
        {"data that is not an array: the rows stay", R"({"data":"x","totalCount":99,"unreadCount":{}})", 20},
        {"records without id dropped; 1 and \"1\" differ",
         R"({"data":[{"title":"no id"},{"id":"1","title":"a"},{"id":1,"title":"b"},{"id":1.0,"title":"c"}],"totalCount":3,"unreadCount":"2"})",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness.advance(2);
        const size_t before = sent();
        harness.service().setFault(kFeed, Fault::withBody(c.body).once());
        pullDown();
        // before + 1, because sent() counts across both cases and the first load.
        ASSERT_TRUE(waitAnswered(before + 1));
        EXPECT_EQ(rows(), c.rows);
    }
    // Row 1 is "b", the numeric id 1, since the later 1.0 repeat was refused.
    EXPECT_EQ(feed->tableViewControl->dataAry[1].stringValue("title"), "b");
    // An unreadCount given as the text "2" is still logged with the number 2.
    EXPECT_NE(logged().find("清空艺人订阅未读数,未读数为:2"), std::string::npos) << logged();
    TraceLog::resetForTesting();
}

TEST_F(UserOrderViewControllerTest, TheFeedCellKeepsItsOwnWeChatFlag) {
    // The cells are placed straight in a window, with no table, so touches hit them directly.
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    for (bool weixin : {false, true}) {
        SCOPED_TRACE(weixin);
        auto cell = SubscribeMVViewCell::initWithStyle(TableViewCellStyle::Default, "MVVideo", weixin);
        cell->setFrame(Rect{0, 100, 320, 88});
        window->addSubview(cell);
        EXPECT_EQ(cell->isFromWeixin(), weixin);
        // Point x=300 counts as the cell's own touch area only in WeChat mode. x=285 and the
        // thumbnail at x=40 count in both modes.
        EXPECT_EQ(cell->isSuperTouchPoint(Point{300, 40}), weixin);
        EXPECT_TRUE(cell->isSuperTouchPoint(Point{285, 40}));
        EXPECT_TRUE(cell->isSuperTouchPoint(Point{40, 40})) << "the thumbnail selects the row too";
        // The row lights up in WeChat mode too; no play mark over the thumbnail.
        Finger::press(Point{40, 140});
        EXPECT_EQ(cell->cellBackgroundView->image()->name(), "UITableViewCell_Sel");
        EXPECT_FALSE(cell->playImageView()->superview());
        Finger::release();
        // Releasing and advancing one second lets the highlight clear before the cell is removed.
        harness.advance(1);
        cell->removeFromSuperview();
    }
    // The download cell, built by the same factory, reports its own class name and keeps the flag
    // it was given.
    auto downloads = DownLoadVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, "MVVideo", true);
    EXPECT_EQ(downloads->className(), "DownLoadVideoTableViewCell");
    EXPECT_TRUE(downloads->isFromWeixin());
    window->setHidden(true);
}

TEST(MutableHashDataTest, KeepsOneRecordPerIdInOrder) {
    MutableHashData set;
    const Value one = Value::dict({{"id", 1}, {"n", "first"}});
    EXPECT_TRUE(set.addData(one, "id"));
    EXPECT_TRUE(set.addData(Value::dict({{"id", 2}}), "id"));
    // A repeated id is refused and the first record stays in place, which is why index 0 is still
    // the very object `one`.
    EXPECT_FALSE(set.addData(Value::dict({{"id", 1}, {"n", "again"}}), "id"));
    // Ids compare as numbers here, so 1.0 is the same key as 1.
    EXPECT_FALSE(set.addData(Value::dict({{"id", 1.0}}), "id")) << "1.0 is 1";
    EXPECT_EQ(set.dataCount(), 2u);
    EXPECT_TRUE(set.allValues()[0].sameObject(one));
    EXPECT_EQ(set.allValues()[1].intValue("id"), 2);

    EXPECT_TRUE(set.addData(Value::dict({{"id", "1"}}), "id")) << "text is another key";
    // A dictionary lacking the key, a non-dictionary value and a null value are all refused. So is
    // an empty key name.
    for (const Value& refused : {Value::dict({{"title", "x"}}), Value("1"), Value()})
        EXPECT_FALSE(set.addData(refused, "id"));
    EXPECT_FALSE(set.addData(one, ""));
    EXPECT_EQ(set.dataCount(), 3u);
    // With a count of 3, index 3 is past the end and yields a null value rather than failing.
    EXPECT_TRUE(set.dataAtIndex(3).isNull());

    // Removal goes by the key's value, so a fresh dictionary with id 2 removes the stored one. The
    // remaining order is 1 then "1".
    set.removeData(Value::dict({{"id", 2}}), "id");
    EXPECT_EQ(set.dataCount(), 2u);
    EXPECT_EQ(set.dataAtIndex(1).stringValue("id"), "1");
    set.removeAllData();
    EXPECT_EQ(set.dataCount(), 0u);
    // After removeAllData, a previously seen id is accepted again.
    EXPECT_TRUE(set.addData(one, "id"));
}

}  // namespace
