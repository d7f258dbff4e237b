// A subscription or its cancellation the user made is not dropped on the
// client by leaving the screen that sent it, nor by a reload of the list: once
// the stand-in has applied it, the subscribed artists (their rows, the reply
// cache's module, the list opened again) and the artist's page agree with it.
// Against the stand-in over real HTTP, on the manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/AddSubscriptionViewCell.h"
#include "catalogue/AddSubscriptionViewController.h"
#include "catalogue/ArtistManageViewController.h"
#include "catalogue/ArtistSubObj.h"
#include "catalogue/DetailArtistViewController.h"
#include "catalogue/OrderRecommendViewController.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "service/UserStore.h"
#include "support/LoginOverHttp.h"
#include "support/ResendVisits.h"
#include "support/ScreenStackTest.h"
#include "ui/DealErrorView.h"
#include "ui/DetailBaseViewController.h"
#include "ui/KRMUIButton.h"
#include "ui/KRMUITipView.h"
#include "uikit/Finger.h"
#include "uikit/Image.h"
#include "uikit/ScreenReader.h"
#include "base/Reachability.h"
#include "uikit/View.h"

using namespace uikit;
using base::Value;
using service::Fault;
using Ids = std::vector<long long>;

namespace {

constexpr const char* kDelete = ArtistSubObj::kDeletePath;
constexpr const char* kCreate = ArtistSubObj::kCreatePath;
constexpr const char* kBatch = OrderRecommendViewController::kBatchPath;

// The tester subscribes to 503 and 507; nobody to none.
constexpr const char* kTester = "13012345678";
constexpr const char* kTesterPassword = "secret123";
constexpr const char* kNobody = "18600000000";
constexpr const char* kNobodyPassword = "subs1234";

class SubscriptionWritesTest : public krmtest::ScreenStackTest {
protected:
    void TearDown() override {
        harness.service().clearFaults();
        harness.service().releaseHeld();
        ScreenStackTest::TearDown();
    }
    static Ids sorted(Ids ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static Ids idsOf(const Value& rows) {
        Ids out;
        for (const auto& row : rows.items()) out.push_back(row.longLongValue("id"));
        return sorted(out);
    }
    static long long uid() { return UserAccountInfo::getInstance()->userInfo.longLongValue("uid"); }
    Ids onServer() { return sorted(harness.service().userStore().subscriptions(uid())); }
    static Ids module() { return idsOf(ShareMemCache::getInstance().artistManageModuleCacheData().arrayValue("artist")); }
    static Ids shown(const ArtistManageViewController& list) { return idsOf(list.tableViewControl->dataAry); }

    static std::string buttonImage(const DetailArtistViewController& page) {
        auto image = page.subBtn ? page.subBtn->imageForState(ControlState::Normal) : nullptr;
        return image ? image->name() : "";
    }
    // The subscribed artists pushed, as the feed pushes them, once they show a list.
    std::shared_ptr<ArtistManageViewController> openList() {
        auto list = std::make_shared<ArtistManageViewController>();
        nav->pushViewController(list, false);
        krmtest::settleNetwork(harness);
        EXPECT_TRUE(waitFor([&] { return !loading(*list); }));
        harness.advance(0.5);
        return list;
    }
    // The held write lands on the stand-in; then until no transfer is left.
    void release() {
        harness.service().clearFaults();
        harness.service().releaseHeld();
        // The stand-in applies what it held on its own thread, whether or not the client still listens.
        EXPECT_TRUE(harness.runUntil([&] { return harness.service().inFlight() == 0; }));
        krmtest::settleNetwork(harness);
        harness.advance(1);
    }
    // The list shown, the module and a list opened afresh all hold what the stand-in holds.
    void expectListsAgreeWithTheServer(const ArtistManageViewController& list, const Ids& want) {
        ASSERT_EQ(onServer(), want) << "the stand-in applied the write";
        EXPECT_TRUE(waitFor([&] { return shown(list) == want; })) << ::testing::PrintToString(shown(list));
        EXPECT_EQ(module(), want);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
        auto again = openList();
        EXPECT_EQ(shown(*again), want) << "the list opened again";
    }

    // A subscription or a cancellation made on a screen over the list (the
    // artist's page, the artist finder, the recommended artists).
    struct PageWrite {
        const char* what;
        const char* user;
        const char* password;
        const char* path;
        // Opens the page over the list and starts the write there; answers the page.
        std::function<std::shared_ptr<DetailBaseViewController>(ArtistManageViewController&)> write;
        Ids after;
        // Whether the page shows the write landed on the stand-in (none: not checked).
        std::function<bool(DetailBaseViewController&)> showsLanded = nullptr;
    };
    std::vector<PageWrite> pageWrites() {
        return {
            {"the artist's page cancels", kTester, kTesterPassword, kDelete,
             [this](ArtistManageViewController& list) -> std::shared_ptr<DetailBaseViewController> {
                 size_t row = 0;
                 while (list.tableViewControl->dataAry[row].longLongValue("id") != 503) ++row;
                 list.didSelectRowAtIndexPath(IndexPath::make(static_cast<int>(row), 0));
                 harness.advance(1);  // the flip
                 auto page = std::dynamic_pointer_cast<DetailArtistViewController>(nav->topViewController());
                 EXPECT_TRUE(page);
                 if (!page) return nullptr;
                 krmtest::settleNetwork(harness);
                 EXPECT_TRUE(waitFor([&] { return !loading(*page) && !page->tableViewControl->dataAry.empty(); }));
                 EXPECT_EQ(buttonImage(*page), "Cancel_Subscription_Button");
                 EXPECT_TRUE(Finger::tap(page->subBtn));
                 return page;
             },
             Ids{507},
             [](DetailBaseViewController& page) {
                 return buttonImage(static_cast<DetailArtistViewController&>(page)) == "Artist_Order_Btn";
             }},
            {"the artist finder subscribes", kTester, kTesterPassword, kCreate,
             [this](ArtistManageViewController& list) -> std::shared_ptr<DetailBaseViewController> {
                 auto finder = openFinder(list);
                 if (!finder) return nullptr;
                 EXPECT_EQ(finder->tableViewControl->dataAry[0].longLongValue("id"), 501);
                 auto cell = std::dynamic_pointer_cast<AddSubscriptionViewCell>(
                     finder->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
                 EXPECT_TRUE(cell && Finger::tap(cell->subButton));
                 return finder;
             },
             Ids{501, 503, 507},
             [](DetailBaseViewController& page) {
                 for (const auto& row : static_cast<AddSubscriptionViewController&>(page).tableViewControl->dataAry.items())
                     if (row.longLongValue("id") == 501) return row.boolValue("sub");
                 return false;
             }},
            {"the recommended artists subscribe a batch", kNobody, kNobodyPassword, kBatch,
             [this](ArtistManageViewController& list) -> std::shared_ptr<DetailBaseViewController> {
                 EXPECT_TRUE(waitFor([&] { return list.presentedViewController() != nullptr; }));
                 auto presented = std::dynamic_pointer_cast<NavigationController>(list.presentedViewController());
                 auto recommend = presented ? std::dynamic_pointer_cast<OrderRecommendViewController>(presented->topViewController())
                                            : nullptr;
                 EXPECT_TRUE(recommend);
                 if (!recommend) return nullptr;
                 EXPECT_TRUE(waitFor([&] { return !loading(*recommend) && recommend->artistInfoAry.size() == 6; }));
                 EXPECT_TRUE(Finger::tap(recommend->addAllButton));
                 return recommend;
             },
             Ids{}},
        };
    }
    // The artist finder, pushed from the list's add button, once it shows its artists.
    std::shared_ptr<AddSubscriptionViewController> openFinder(ArtistManageViewController& list) {
        EXPECT_TRUE(Finger::tap(list.addButton));
        harness.advance(1);  // the push
        std::shared_ptr<AddSubscriptionViewController> finder;
        EXPECT_TRUE(waitFor([&] {
            finder = std::dynamic_pointer_cast<AddSubscriptionViewController>(nav->topViewController());
            return finder != nullptr;
        }));
        if (finder) {
            EXPECT_TRUE(waitFor([&] { return !loading(*finder) && !finder->tableViewControl->dataAry.empty(); }));
        }
        return finder;
    }
    // The subscribed artists' list cancels 503 itself, as a road of the page writes.
    static PageWrite theListCancels() {
        return {"the list cancels", kTester, kTesterPassword, kDelete,
                [](ArtistManageViewController& list) -> std::shared_ptr<DetailBaseViewController> {
                    size_t row = 0;
                    while (list.tableViewControl->dataAry[row].longLongValue("id") != 503) ++row;
                    EXPECT_TRUE(list.theTableView->userDeleteRow(IndexPath::make(static_cast<int>(row), 0)));
                    return nullptr;
                },
                Ids{507}};
    }
    // From a fresh start, logged in as the road's user with the list open: the
    // road's write, held by the stand-in. Answers the page it was sent from.
    std::shared_ptr<DetailBaseViewController> sendHeld(const PageWrite& road,
                                                       std::shared_ptr<ArtistManageViewController>& list) {
        backToOpener();  // a road before left nothing on its way that could answer into this one
        ShareMemCache::resetForTests();
        harness.service().userStore().reset();
        EXPECT_TRUE(krmtest::logInOverHttp(harness, road.user, road.password));
        list = openList();
        harness.service().setFault(road.path, Fault::hold());
        auto page = road.write(*list);
        const bool held = harness.waitForServiceRequests(road.path, 1) && harness.waitForHeld();
        EXPECT_TRUE(held);
        return held ? page : nullptr;
    }
    // Once the write has landed on the stand-in: the list, the list opened
    // again and (a cancellation of 503) the artist's page opened again show it.
    void expectTheWriteShown(const PageWrite& write, const ArtistManageViewController& list) {
        const Ids want = write.after.empty() ? onServer() : write.after;
        if (write.after.empty()) {
            EXPECT_EQ(want.size(), 6u) << "the batch";
        }
        expectListsAgreeWithTheServer(list, want);
        if (write.path != kDelete) return;
        auto page = std::make_shared<DetailArtistViewController>();
        page->artistDict = harness.service().catalogue().artist(503).deepCopy();
        nav->pushViewController(page, false);
        ASSERT_TRUE(waitFor([&] { return !loading(*page) && !buttonImage(*page).empty(); }));
        EXPECT_EQ(buttonImage(*page), "Artist_Order_Btn");
    }
};

// A cancellation from the list itself, then the list is left or reloaded
// while the stand-in holds it.
TEST_F(SubscriptionWritesTest, ACancellationOnTheListOutlivesLeavingAndReloadingIt) {
    struct Road {
        const char* what;
        std::function<void(std::shared_ptr<ArtistManageViewController>&)> meanwhile;
    };
    const Road roads[] = {
        {"the list is left",
         [this](std::shared_ptr<ArtistManageViewController>& list) {
             ASSERT_TRUE(Finger::tap(list->backButton()));
             harness.advance(1);
             ASSERT_NE(nav->topViewController(), list);
             std::weak_ptr<ArtistManageViewController> gone = list;
             list.reset();
             ASSERT_TRUE(gone.expired()) << "the screen is gone";
         }},
        {"the list appears again (back from a page over it)",
         [this](std::shared_ptr<ArtistManageViewController>&) {
             nav->pushViewController(std::make_shared<ViewController>(), false);
             harness.advance(0.5);
             nav->popViewControllerAnimated(false);
             harness.advance(0.5);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ShareMemCache::resetForTests();
        harness.service().userStore().reset();
        ASSERT_TRUE(krmtest::logInOverHttp(harness, kTester, kTesterPassword));
        auto list = openList();
        ASSERT_EQ(shown(*list), (Ids{503, 507}));
        const Value row = list->tableViewControl->dataAry[0];
        harness.service().setFault(kDelete, Fault::hold());
        ASSERT_TRUE(list->theTableView->userDeleteRow(IndexPath::make(0, 0)));  // a swipe, outside edit mode
        ASSERT_TRUE(harness.waitForServiceRequests(kDelete, 1));
        ASSERT_TRUE(harness.waitForHeld());
        road.meanwhile(list);
        release();
        const Ids left = row.longLongValue("id") == 503 ? Ids{507} : Ids{503};
        EXPECT_FALSE(row.boolValue("sub")) << "the row's own artist took the cancellation";
        if (list) {
            expectListsAgreeWithTheServer(*list, left);
        } else {
            ASSERT_EQ(onServer(), left);
            EXPECT_EQ(module(), left);
            auto again = openList();
            EXPECT_EQ(shown(*again), left) << "the list opened again";
        }
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
        harness.service().clearRequests();
    }
}

// A subscription or a cancellation made on a screen over the list (the
// artist's page, the artist finder, the recommended artists), which the user
// leaves while the stand-in holds it: back on the list, it shows the change.
TEST_F(SubscriptionWritesTest, ASubscriptionMadeOnAPageLeftMeanwhileReachesTheList) {
    for (const PageWrite& road : pageWrites()) {
        SCOPED_TRACE(road.what);
        std::shared_ptr<ArtistManageViewController> list;
        auto page = sendHeld(road, list);
        ASSERT_TRUE(page);
        ASSERT_TRUE(Finger::tap(page->backButton()));
        harness.advance(1);
        std::weak_ptr<DetailBaseViewController> gone = page;
        page.reset();
        ASSERT_TRUE(gone.expired()) << "the page is gone";
        ASSERT_EQ(nav->topViewController(), list);
        ASSERT_FALSE(list->presentedViewController());
        release();
        expectTheWriteShown(road, *list);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

// A write the stand-in applied whose answer is lost, until the client gives it
// up: nothing it kept of the subscriptions hides what the server holds.
TEST_F(SubscriptionWritesTest, AWriteWhoseAnswerIsLostLeavesNoCacheThatHidesIt) {
    std::vector<PageWrite> roads = pageWrites();
    roads.push_back(theListCancels());
    for (const PageWrite& road : roads) {
        SCOPED_TRACE(road.what);
        ShareMemCache::resetForTests();
        harness.service().userStore().reset();
        ASSERT_TRUE(krmtest::logInOverHttp(harness, road.user, road.password));
        auto list = openList();
        harness.service().setFault(road.path, Fault::drop());
        auto page = road.write(*list);
        ASSERT_TRUE(harness.waitForServiceRequests(road.path, 1));
        krmtest::settleNetwork(harness);
        krmtest::closeFailureMessages(harness);
        harness.service().clearFaults();
        if (page) {
            // The page the write was sent from asks the server again.
            if (road.showsLanded) {
                EXPECT_TRUE(waitFor([&] { return !loading(*page) && road.showsLanded(*page); })) << "the page";
            }
            ASSERT_FALSE(loading(*page)) << "given up";
            ASSERT_TRUE(Finger::tap(page->backButton()));
            harness.advance(1);
            ASSERT_EQ(nav->topViewController(), list);
            ASSERT_FALSE(list->presentedViewController());
        }
        expectTheWriteShown(road, *list);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

// The artist's page opened again while the cancellation sent from the page
// left is on the way waits for its answer before it shows the artist.
TEST_F(SubscriptionWritesTest, AnArtistsPageOpenedDuringItsSubscriptionWaitsForIt) {
    ASSERT_TRUE(krmtest::logInOverHttp(harness, kTester, kTesterPassword));
    auto list = openList();
    harness.service().setFault(kDelete, Fault::hold());
    auto left = pageWrites().front().write(*list);  // the artist's page of 503 cancels
    ASSERT_TRUE(left);
    ASSERT_TRUE(harness.waitForServiceRequests(kDelete, 1));
    ASSERT_TRUE(harness.waitForHeld());
    ASSERT_TRUE(Finger::tap(left->backButton()));
    harness.advance(1);
    left.reset();
    auto again = std::make_shared<DetailArtistViewController>();
    again->artistDict = harness.service().catalogue().artist(503).deepCopy();
    again->artistDict.set("sub", true);  // as the list's row had it
    nav->pushViewController(again, false);
    harness.advance(2);
    EXPECT_TRUE(loading(*again)) << "waiting for the cancellation";
    EXPECT_NE(buttonImage(*again), "Cancel_Subscription_Button");
    release();
    EXPECT_TRUE(waitFor([&] { return !loading(*again) && buttonImage(*again) == "Artist_Order_Btn"; }))
        << buttonImage(*again);
    EXPECT_FALSE(again->artistDict.boolValue("sub"));
}

bool shows(const std::string& text) { return !ScreenReader::viewsContainingText(text).empty(); }

// A refusal that carries only a code and a message is a refusal on every
// screen that writes subscriptions: its message shows, and nothing (the list,
// the cached module, the list opened again) takes the change.
TEST_F(SubscriptionWritesTest, ARefusalWithOnlyACodeIsToldAndChangesNothing) {
    std::vector<PageWrite> roads = pageWrites();
    roads.push_back(theListCancels());
    for (const PageWrite& road : roads) {
        SCOPED_TRACE(road.what);
        ShareMemCache::resetForTests();
        harness.service().userStore().reset();
        ASSERT_TRUE(krmtest::logInOverHttp(harness, road.user, road.password));
        auto list = openList();
        const Ids before = onServer();
        harness.service().setFault(road.path,
                                   Fault::withBody(R"({"error_code":20001,"display_message":"服务器拒绝了"})"));
        auto page = road.write(*list);
        ASSERT_TRUE(harness.waitForServiceRequests(road.path, 1));
        krmtest::settleNetwork(harness);
        EXPECT_TRUE(waitFor([&] { return shows("服务器拒绝了"); })) << ScreenReader::screenTextJoined();
        EXPECT_FALSE(shows("成功")) << ScreenReader::screenTextJoined();
        harness.service().clearFaults();
        krmtest::closeFailureMessages(harness);
        if (page) {
            ASSERT_TRUE(Finger::tap(page->backButton()));
            harness.advance(1);
        }
        ASSERT_EQ(nav->topViewController(), list);
        expectListsAgreeWithTheServer(*list, before);
        // A list left empty offers the recommended artists again.
        for (const auto& shown : nav->viewControllers())
            if (shown->presentedViewController()) shown->dismissViewController(false);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

// The stand-in applies a subscription or a cancellation and its answer is
// lost; the resend is refused as already done. Nothing tells the user the
// write failed, and what shows the artist asks the server, so that it shows
// the change made.
TEST_F(SubscriptionWritesTest, AResendRefusedAfterALostAnswerTellsNoFailure) {
    std::vector<PageWrite> roads = pageWrites();
    roads.pop_back();  // the batch is not resent
    for (const PageWrite& road : roads) {
        SCOPED_TRACE(road.what);
        ShareMemCache::resetForTests();
        harness.service().userStore().reset();
        ASSERT_TRUE(krmtest::logInOverHttp(harness, road.user, road.password));
        auto list = openList();
        harness.service().setFault(road.path, Fault::drop().once());
        auto page = road.write(*list);
        ASSERT_TRUE(page);
        ASSERT_TRUE(harness.waitForServiceRequests(road.path, 2)) << "the resend";
        krmtest::settleNetwork(harness);
        harness.advance(0.5);
        for (const char* told : {"你已经订阅了该艺人", "你还没有订阅该艺人", "网络"})
            EXPECT_FALSE(shows(told)) << told << ": " << ScreenReader::screenTextJoined();
        EXPECT_TRUE(waitFor([&] { return !loading(*page) && road.showsLanded(*page); })) << "the page asks the server";
        harness.service().clearFaults();
        ASSERT_TRUE(Finger::tap(page->backButton()));
        harness.advance(1);
        expectTheWriteShown(road, *list);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

// The artist finder taps subscribe on an artist whose subscription, sent from
// the artist's page the user has left, is still on the way: nothing more is
// sent, and once it lands the finder's row shows it subscribed, as a success.
TEST_F(SubscriptionWritesTest, ASecondSubscribeWaitsForTheOneOnItsWay) {
    ASSERT_TRUE(krmtest::logInOverHttp(harness, kTester, kTesterPassword));
    auto list = openList();
    auto finder = openFinder(*list);
    ASSERT_TRUE(finder);
    const Value row = finder->tableViewControl->dataAry[0];
    ASSERT_EQ(row.longLongValue("id"), 501);
    ASSERT_FALSE(row.boolValue("sub"));

    // The artist's page, opened from an equal record (as a search or a link opens it), subscribes.
    auto page = std::make_shared<DetailArtistViewController>();
    page->artistDict = row.deepCopy();
    nav->pushViewController(page, false);
    ASSERT_TRUE(waitFor([&] { return !loading(*page) && buttonImage(*page) == "Artist_Order_Btn"; }));
    harness.service().setFault(kCreate, Fault::hold());
    ASSERT_TRUE(Finger::tap(page->subBtn));
    ASSERT_TRUE(harness.waitForServiceRequests(kCreate, 1));
    ASSERT_TRUE(harness.waitForHeld());
    ASSERT_TRUE(Finger::tap(page->backButton()));
    harness.advance(1);
    page.reset();
    ASSERT_EQ(nav->topViewController(), finder);

    auto cell = std::dynamic_pointer_cast<AddSubscriptionViewCell>(
        finder->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    ASSERT_TRUE(cell && Finger::tap(cell->subButton));
    harness.advance(2);
    EXPECT_EQ(harness.service().requestCount(kCreate), 1u) << "nothing more while the first is on the way";
    harness.service().clearFaults();
    harness.service().releaseHeld();
    EXPECT_TRUE(waitFor([&] { return shows("订阅成功"); })) << ScreenReader::screenTextJoined();
    EXPECT_FALSE(shows("你已经订阅了该艺人"));
    EXPECT_TRUE(finder->tableViewControl->dataAry[0].boolValue("sub"));
    EXPECT_FALSE(loading(*finder));
    EXPECT_EQ(harness.service().requestCount(kCreate), 1u);
    EXPECT_EQ(onServer(), (Ids{501, 503, 507}));
}

// A subscription that never left the device (no network) is a plain failure:
// the page's one message, and nothing it shows is dropped or asked again.
TEST_F(SubscriptionWritesTest, ASubscribeThatNeverLeftTheDeviceIsAPlainFailure) {
    ASSERT_TRUE(krmtest::logInOverHttp(harness, kTester, kTesterPassword));
    auto list = openList();
    const Ids before = module();
    // The artist's page of 503, shown; then the network goes before the tap.
    size_t row = 0;
    while (list->tableViewControl->dataAry[row].longLongValue("id") != 503) ++row;
    list->didSelectRowAtIndexPath(IndexPath::make(static_cast<int>(row), 0));
    harness.advance(1);
    auto artist = std::dynamic_pointer_cast<DetailArtistViewController>(nav->topViewController());
    ASSERT_TRUE(artist);
    ASSERT_TRUE(waitFor([&] { return !loading(*artist) && !artist->tableViewControl->dataAry.empty(); }));
    const size_t rowsShown = artist->tableViewControl->dataAry.size();
    const size_t pageLoads = harness.service().requestCount("artist/show.json");
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    ASSERT_TRUE(Finger::tap(artist->subBtn));
    krmtest::settleNetwork(harness);
    harness.advance(0.5);
    EXPECT_EQ(ScreenReader::viewsContainingText("网络").size(), 1u) << ScreenReader::screenTextJoined();
    EXPECT_FALSE(artist->dealErrorView() && artist->dealErrorView()->superview()) << "no full-page error";
    EXPECT_EQ(artist->tableViewControl->dataAry.size(), rowsShown);
    EXPECT_EQ(harness.service().requestCount("artist/show.json"), pageLoads) << "nothing asked again";
    EXPECT_EQ(module(), before) << "the subscribed artists are kept";
    EXPECT_EQ(harness.service().requestCount(kDelete), 0u);
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
}

// A subscribe from the finder that fails shows its tip on the row of the
// artist pressed; when that row's cell is reused for another artist (the list
// scrolled, or reloaded), the tip does not go with it.
TEST_F(SubscriptionWritesTest, AFinderTipStaysWithTheArtistWhoseButtonWasPressed) {
    ASSERT_TRUE(krmtest::logInOverHttp(harness, kTester, kTesterPassword));
    auto list = openList();
    auto finder = openFinder(*list);
    ASSERT_TRUE(finder && finder->tableViewControl->dataAry.size() > 10);
    const auto tipsShown = [&] {
        std::vector<long long> artists;
        for (const auto& shown : finder->theTableView->visibleCells()) {
            const IndexPath ip = finder->theTableView->indexPathForCell(shown.get());
            if (ip.isNone()) continue;
            for (const auto& v : shown->subviews())
                if (std::dynamic_pointer_cast<KRMUITipView>(v) && v->alpha() > 0)
                    artists.push_back(finder->tableViewControl->dataAry[static_cast<size_t>(ip.row)].longLongValue("id"));
        }
        return artists;
    };
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    auto cell = std::dynamic_pointer_cast<AddSubscriptionViewCell>(
        finder->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    ASSERT_TRUE(cell && Finger::tap(cell->subButton));
    krmtest::settleNetwork(harness);
    harness.advance(0.1);
    EXPECT_EQ(tipsShown(), (Ids{501})) << "the failure, on the row pressed";
    // The row scrolls away: its cell shows other artists, without the tip.
    finder->theTableView->setContentOffset(Point{0, 600});
    finder->theTableView->layoutIfNeeded();
    harness.advance(0.1);
    EXPECT_TRUE(finder->theTableView->indexPathForCell(cell.get()).isNone() ||
                finder->theTableView->indexPathForCell(cell.get()).row != 0)
        << "the cell is reused";
    EXPECT_EQ(tipsShown(), Ids{}) << "no tip on another artist's row";
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
}

// The answer to a write of the former login that comes after a change of
// login tells the login there is now nothing and changes nothing of it:
// neither the service's refusal of the ended login nor the success it
// applied for the former one. The screen that sent it ends its wait.
TEST_F(SubscriptionWritesTest, AnAnswerToTheFormerLoginShowsNothingToTheNewOne) {
    struct Change {
        const char* what;
        bool endedAtTheService;  // the answer is 20314; otherwise the stand-in applies the write
    } changes[] = {{"the service ended the former login", true},
                   {"logged out on the device only, the service applies it", false}};
    const auto told = [] {
        uikit::View::runLayoutPass();
        const std::string text = ScreenReader::screenTextJoined();
        for (const char* said : {"订阅成功", "登录已失效"})
            if (text.find(said) != std::string::npos) return text;
        return std::string();
    };
    for (const Change& change : changes) {
        for (const PageWrite& road : pageWrites()) {
            SCOPED_TRACE(std::string(change.what) + ", " + road.what);
            std::shared_ptr<ArtistManageViewController> list;
            auto page = sendHeld(road, list);
            ASSERT_TRUE(page);
            if (change.endedAtTheService)
                ASSERT_TRUE(krmtest::forcedLogoutOverHttp(harness));
            else
                UserAccountInfo::getInstance()->delStoreData();
            const bool tester = std::string(road.user) == kTester;
            ASSERT_TRUE(krmtest::logInOverHttp(harness, tester ? kNobody : kTester,
                                               tester ? kNobodyPassword : kTesterPassword));
            const auto now = UserAccountInfo::getInstance()->access_token;

            harness.service().clearFaults();
            harness.service().releaseHeld();
            std::string shown;
            ASSERT_TRUE(harness.runUntil([&] {
                if (shown.empty()) shown = told();
                return harness.service().inFlight() == 0;
            }));
            krmtest::settleNetwork(harness);
            for (int i = 0; i < 40 && shown.empty(); ++i) {
                shown = told();
                harness.advance(0.1);
            }
            EXPECT_EQ(shown, "") << "nothing of the former login's write is told";
            EXPECT_FALSE(loading(*page)) << "the wait ended";
            EXPECT_EQ(UserAccountInfo::getInstance()->access_token, now) << "the new login stays";
            EXPECT_EQ(module(), Ids{}) << "nothing of it in the new login's subscriptions";
            krmtest::closeFailureMessages(harness);
            ASSERT_TRUE(Finger::tap(page->backButton()));
            harness.advance(1);
            backToOpener();  // the list reloads for the login now there
        }
    }
}

}  // namespace
