// The subscribed artists against the stand-in over real HTTP, on the manual
// clock: pages kept in the reply cache's module, editing and deleting, the
// empty list, and what a row and the add button open.

#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <vector>

#include "base/Analytics.h"
#include "base/Reachability.h"
#include "catalogue/AddSubscriptionViewController.h"
#include "catalogue/ArtistManageViewController.h"
#include "catalogue/ArtistSubObj.h"
#include "catalogue/ArtistSubscriptionViewCell.h"
#include "catalogue/DetailArtistViewController.h"
#include "catalogue/OrderRecommendViewController.h"
#include "core/ShareMemCache.h"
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

// Paths of the list and delete endpoints, used to count requests and to set faults.
constexpr const char* kList = "artist/subscribe/me.json";
constexpr const char* kDelete = "artist/subscribe/delete.json";
// In these tests kNobody's list comes back empty, kTwenty's holds exactly 20 artists, and kFan's
// holds 21, so one pull-up page is left.
constexpr long long kNobody = 1004, kTwenty = 1005, kFan = 1006;

class ArtistManageViewControllerTest : public krmtest::HarnessTest {
public:
    // Faults are cleared and held requests released so a held reply cannot be answered inside the
    // next test.
    void TearDown() override {
        if (window) window->setHidden(true);
        harness.service().clearFaults();
        harness.service().releaseHeld();
        Finger::reset();
    }
    void logIn(long long uid) {
        // The token comes from the service's own account store, so list requests carry an
        // access_token it accepts.
        const std::string token = harness.service().accounts().issueToken(uid);
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            Value::dict({{"access_token", token}, {"user", Value::dict({{"uid", uid}})}}));
    }
    // The screen pushed on a stack, as the feed pushes it.
    void open(long long uid) {
        logIn(uid);
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        opener = std::make_shared<ViewController>();
        nav = std::make_shared<NavigationController>(opener);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        page = std::make_shared<ArtistManageViewController>();
        nav->pushViewController(page, false);
        // A tenth of a second on the manual clock lets the pushed page run its first appearance.
        harness.advance(0.1);
    }
    // Each poll moves the clock 0.1 s, so timers and replies progress while waiting; the result is
    // runUntil's.
    bool waitFor(const std::function<bool()>& done) {
        return harness.runUntil([&] {
            harness.advance(0.1);
            return done();
        });
    }
    bool waitRows(size_t n) {
        // A count alone is not enough: the loading HUD must also be gone, so the rows shown are
        // final.
        return waitFor([&] { return page->tableViewControl && page->tableViewControl->dataAry.size() == n && !loading(); });
    }
    bool waitText(const std::string& text) {
        return waitFor([&] { return ScreenReader::screenTextJoined().find(text) != std::string::npos; });
    }
    bool loading() {
        // A HUD counts as shown only when it exists, is not hidden and has alpha above zero.
        auto hud = page->loadingView();
        return hud && !hud->isHidden() && hud->alpha() > 0;
    }
    size_t rows() { return page->tableViewControl->dataAry.size(); }
    size_t sent(const char* path) { return harness.service().requestCount(path); }
    Value module() { return ShareMemCache::getInstance().artistManageModuleCacheData(); }
    std::string editImage() {
        auto image = page->editBtn1->imageForState(ControlState::Normal);
        return image ? image->name() : "";
    }
    bool footerInTable() {
        auto footer = page->tableViewControl->floorRefreshHeaderView();
        // The pull-up view counts only while it is attached to the table itself.
        return footer && footer->superviewRaw() == page->theTableView.get();
    }
    bool placeholderShown() { return page->nodataView && page->nodataView->superviewRaw() == page->view().get(); }
    void pullUp() {
        auto& table = *page->theTableView;
        // Scrolls to the bottom, clamped at 0 when the content is shorter than the table. Then a
        // 150-point upward drag over 0.25 s in 10 steps pulls up.
        table.setContentOffset(Point{0, std::max(0.0, table.contentSize().height - table.frame().size.height)});
        Finger::drag({160, 300}, {160, 150}, 0.25, 10);
    }
    void pullDown() {
        // From the top, a 200-point drag downward pulls down.
        page->theTableView->setContentOffset(Point{0, 0});
        Finger::drag({160, 120}, {160, 320}, 0.25, 10);
    }
    // Until a page request sent now has been answered and taken.
    bool waitPageAnswered(size_t before) {
        // Waits both for a new list request and for the page's own request to finish, so its reply
        // has been taken.
        return waitFor([&] { return sent(kList) > before && page->dataRequest->req()->isFinished(); });
    }
    // Away and back, as from the artist page.
    void leaveAndComeBack() {
        // A blank controller is pushed and popped, so the page appears again without being
        // rebuilt.
        nav->pushViewController(std::make_shared<ViewController>(), false);
        harness.advance(0.5);
        nav->popViewControllerAnimated(false);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> opener;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<ArtistManageViewController> page;
};

TEST_F(ArtistManageViewControllerTest, AnEmptyListShowsThePlaceholderAndPresentsTheRecommendationsOncePerScreen) {
    open(kNobody);
    // An empty first page makes the page present the recommendations in their own navigation
    // controller.
    ASSERT_TRUE(waitFor([&] { return page->presentedViewController() != nullptr; }));
    auto presented = std::dynamic_pointer_cast<NavigationController>(page->presentedViewController());
    ASSERT_TRUE(presented);
    auto recommend = std::dynamic_pointer_cast<OrderRecommendViewController>(presented->topViewController());
    ASSERT_TRUE(recommend);
    EXPECT_TRUE(page->isRecommend);
    EXPECT_TRUE(placeholderShown());
    EXPECT_EQ(page->nodataView->firstText(), std::optional<std::string>("您没有订阅艺人"));
    EXPECT_EQ(page->nodataView->secondText(), std::optional<std::string>("订阅艺人点击下面的"));
    EXPECT_EQ(page->nodataView->iconView()->image()->name(), "AddArtist_Button");
    const auto& subviews = page->view()->subviews();
    // Position in the subview array. A lower index is drawn beneath, so the placeholder sits under
    // the bottom bar.
    auto at = [&](const ViewPtr& v) { return std::find(subviews.begin(), subviews.end(), v) - subviews.begin(); };
    EXPECT_LT(at(page->nodataView), at(page->userLableImageView)) << "under the bottom bar";
    EXPECT_FALSE(page->editBtn1->isEnabled()) << "nothing to edit";

    // Back from the recommendations: the empty module again, no second presentation.
    ASSERT_TRUE(Finger::tap(recommend->backButton()));
    harness.advance(1.0);
    EXPECT_FALSE(page->presentedViewController());
    // Reappearing reads the cached empty module, so the count stays at the first request and
    // nothing is presented again.
    EXPECT_EQ(sent(kList), 1u) << "the module, no request";
    EXPECT_TRUE(placeholderShown());
    EXPECT_FALSE(page->presentedViewController());

    // A new screen presents them once more.
    nav->popViewControllerAnimated(false);
    // A new instance presents again, so the once-only rule belongs to each screen instance.
    page = std::make_shared<ArtistManageViewController>();
    nav->pushViewController(page, false);
    ASSERT_TRUE(waitFor([&] { return page->presentedViewController() != nullptr; }));
}

TEST_F(ArtistManageViewControllerTest, PagesGoToTheModuleWhichEachAppearanceShowsAndAPullDownReplaces) {
    open(kFan);
    ASSERT_TRUE(waitRows(20));
    auto first = harness.service().lastRequest(kList);
    EXPECT_EQ(first.scheme, "https");
    // The first page asks from offset 0 over https with the token from logIn.
    EXPECT_EQ(first.field("offset"), "0");
    EXPECT_FALSE(first.field("access_token").empty());
    EXPECT_EQ(module().arrayValue("artist").size(), 20u);
    EXPECT_TRUE(footerInTable());
    EXPECT_TRUE(page->editBtn1->isEnabled());
    EXPECT_FALSE(page->presentedViewController());

    pullUp();
    ASSERT_TRUE(waitRows(21));
    // The second page asks from offset 20, after the 20 rows held, and its one artist is appended
    // to the module.
    EXPECT_EQ(harness.service().lastRequest(kList).field("offset"), "20");
    EXPECT_EQ(module().arrayValue("artist").size(), 21u) << "page 2 appended to the module";
    const Value kept = module();

    harness.advance(2);
    leaveAndComeBack();
    // On reappearing the HUD shows. 0.1 s later the 21 rows come from the module, with no third
    // request.
    EXPECT_TRUE(loading());
    harness.advance(0.1);
    EXPECT_EQ(rows(), 21u);
    EXPECT_FALSE(loading());
    EXPECT_EQ(sent(kList), 2u) << "the module, no request";

    harness.advance(2);
    pullDown();
    // A pull-down asks from offset 0 again and replaces the module with a new object of 20.
    ASSERT_TRUE(waitFor([&] { return sent(kList) == 3 && rows() == 20; }));
    EXPECT_EQ(harness.service().lastRequest(kList).field("offset"), "0");
    EXPECT_FALSE(module().sameObject(kept)) << "the module is set anew";
    EXPECT_EQ(module().arrayValue("artist").size(), 20u);
}

// With 21 subscriptions and 20 loaded, subscriptions and cancellations made
// elsewhere (they patch the cached pages) and rows deleted here: the next
// pull-up neither skips nor repeats an artist, so the list ends up as the
// server's, each artist once.
TEST_F(ArtistManageViewControllerTest, APullUpAfterChangesSkipsAndRepeatsNoArtist) {
    struct Case {
        const char* what;
        std::vector<long long> subscribed, cancelled;  // elsewhere, through the subscribe action
        bool deleteFirstRow;                           // here
        // Expected offset of the next pull-up. It stays 20 when the 20 loaded rows are still all
        // subscribed, and drops to 19 after a cancellation or a deletion among them.
        const char* offset;                            // of the pull-up
    } cases[] = {
        {"a subscription elsewhere", {522}, {}, false, "20"},
        {"a cancellation elsewhere", {}, {505}, false, "19"},
        {"a row deleted here", {}, {}, true, "19"},
        {"a subscription elsewhere and a row deleted here", {523}, {}, true, "19"},
        {"an artist subscribed, then cancelled elsewhere", {524}, {524}, false, "20"},
    };
    auto action = std::make_shared<ArtistSubObj>();
    // Counts every outcome, success, error or unknown, so act can wait for whichever comes.
    struct Quiet : SubResultDelegate {
        int answers = 0;
        void subSuccess(const Value&) override { ++answers; }
        void subError(const Value&) override { ++answers; }
        void subOutcomeUnknown() override { ++answers; }
    };
    auto quiet = std::make_shared<Quiet>();
    action->setDelegate(quiet);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Server subscriptions and the cached module are reset, so each case starts from kFan's
        // 21.
        harness.service().userStore().reset();
        ShareMemCache::getInstance().delArtistManageModuleCacheData();
        open(kFan);
        ASSERT_TRUE(waitRows(20));
        // sub is the artist's current state: false subscribes and true cancels, as the loops below
        // use it.
        auto act = [&](long long id, bool sub) {
            const int before = quiet->answers;
            action->subArtist(Value::dict({{"id", id}, {"sub", sub}, {"subCount", 10}}));
            ASSERT_TRUE(waitFor([&] { return quiet->answers > before; }));
        };
        for (long long id : c.subscribed) act(id, false);
        for (long long id : c.cancelled) act(id, true);
        // Away and back, so the page shows the module as the subscribe action patched it.
        leaveAndComeBack();
        harness.advance(0.5);
        if (c.deleteFirstRow) {
            ASSERT_TRUE(Finger::tap(page->editBtn1));
            const size_t held = rows();
            // Editing is switched on first, the row deleted, and editing switched off again before
            // the pull.
            ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(0, 0)));
            ASSERT_TRUE(waitFor([&] { return rows() == held - 1 && !loading(); }));
            ASSERT_TRUE(Finger::tap(page->editBtn1));
            harness.advance(0.5);
        }

        const size_t before = sent(kList);
        pullUp();
        ASSERT_TRUE(waitPageAnswered(before));
        harness.advance(1);
        EXPECT_EQ(harness.service().lastRequest(kList).field("offset"), c.offset);
        const auto server = harness.service().userStore().subscriptions(kFan);
        std::vector<long long> shown;
        for (const auto& row : page->tableViewControl->dataAry.items()) shown.push_back(row.longLongValue("id"));
        EXPECT_EQ(std::set<long long>(shown.begin(), shown.end()).size(), shown.size()) << "none twice";
        // Rows must be distinct and match the server's subscriptions exactly, and the module must
        // hold as many.
        EXPECT_EQ(std::set<long long>(shown.begin(), shown.end()), std::set<long long>(server.begin(), server.end()));
        EXPECT_EQ(module().arrayValue("artist").size(), shown.size());
        // Everything is loaded: a further pull asks nothing.
        harness.advance(2);
        pullUp();
        harness.advance(2);
        // With everything loaded, the further pull sends nothing: still one request more than
        // before.
        EXPECT_EQ(sent(kList), before + 1);
    }
}

TEST_F(ArtistManageViewControllerTest, LeavingEditingPutsThePullUpViewBackOnlyWhenAPageIsLeft) {
    struct Case {
        long long uid;
        bool footerBack;
    };
    // kFan has a page left, so the pull-up view returns after editing; kTwenty has everything
    // loaded, so it does not.
    for (const Case c : {Case{kFan, true}, Case{kTwenty, false}}) {
        SCOPED_TRACE(c.uid);
        ShareMemCache::resetForTests();
        open(c.uid);
        ASSERT_TRUE(waitRows(20));
        EXPECT_EQ(footerInTable(), c.footerBack);
        ASSERT_TRUE(Finger::tap(page->editBtn1));
        EXPECT_TRUE(page->theTableView->isEditing());
        EXPECT_EQ(editImage(), "finishButton");
        EXPECT_FALSE(page->navigationItem()->leftBarButtonItem()->enabled());
        // The back item is disabled while editing, so this tap leaves the page on top.
        Finger::tap(page->backButton());
        harness.advance(1);
        EXPECT_EQ(nav->topViewController(), page) << "no way back while editing";
        EXPECT_FALSE(footerInTable());

        ASSERT_TRUE(Finger::tap(page->editBtn1));
        EXPECT_FALSE(page->theTableView->isEditing());
        EXPECT_EQ(editImage(), "editButton");
        EXPECT_TRUE(page->navigationItem()->leftBarButtonItem()->enabled());
        EXPECT_EQ(footerInTable(), c.footerBack);
        window->setHidden(true);
    }
}

TEST_F(ArtistManageViewControllerTest, DeletingOfflineOnlySaysSo) {
    open(kTwenty);
    ASSERT_TRUE(waitRows(20));
    ASSERT_TRUE(Finger::tap(page->editBtn1));
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    // The delete is accepted by the table, but with the network marked unreachable only the
    // message appears. No delete is sent and all 20 rows stay.
    EXPECT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    ASSERT_TRUE(waitText("网络无连接,请刷新重试!"));
    EXPECT_EQ(sent(kDelete), 0u);
    EXPECT_EQ(rows(), 20u);
    EXPECT_FALSE(loading());
}

TEST_F(ArtistManageViewControllerTest, ADeleteRemovesTheRowAndPatchesTheModule) {
    open(kFan);
    ASSERT_TRUE(waitRows(20));
    const Value artist = page->tableViewControl->dataAry[0];
    ASSERT_TRUE(artist.boolValue("sub"));
    const long long subCount = artist.longLongValue("subCount");
    ASSERT_TRUE(Finger::tap(page->editBtn1));

    // The delete goes through the list's client: a pull-up under way is dropped.
    harness.service().setFault(kList, Fault::hold());
    page->reloadFloorRefresh();
    // Two list requests: the first page and the held pull-up.
    ASSERT_TRUE(harness.waitForServiceRequests(kList, 2));
    ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    EXPECT_TRUE(loading());
    EXPECT_EQ(page->loadingView()->labelText(), "删除数据中");
    // The HUD reads "删除数据中" until the reply, then the row goes.
    ASSERT_TRUE(waitFor([&] { return rows() == 19 && !loading(); }));
    harness.service().clearFaults();
    harness.service().releaseHeld();
    // The held page is released after the delete. Rows stay at 19 and floor reloading is over, so
    // the dropped page is never taken.
    harness.advance(1);

    EXPECT_EQ(harness.service().lastRequest(kDelete).field("artistId"), artist.stringValue("id"));
    EXPECT_EQ(harness.service().lastRequest(kDelete).method, "POST");
    // kFan's total of 21 is lowered by one for the deletion.
    EXPECT_EQ(page->tableViewControl->totalCount, 20u);
    EXPECT_EQ(rows(), 19u) << "the dropped page never shows";
    EXPECT_FALSE(page->tableViewControl->isFloorReloading());
    for (const auto& row : page->tableViewControl->dataAry.items()) EXPECT_NE(row.longLongValue("id"), artist.longLongValue("id"));
    EXPECT_EQ(module().arrayValue("artist").size(), 19u);
    EXPECT_EQ(module().longLongValue("totalCount"), 20);
    // The row's dictionary itself is patched: sub false and subCount one lower.
    EXPECT_FALSE(artist.boolValue("sub"));
    EXPECT_EQ(artist.longLongValue("subCount"), subCount - 1);
    EXPECT_FALSE(harness.service().userStore().isSubscribed(kFan, artist.longLongValue("id")));
}

TEST_F(ArtistManageViewControllerTest, TheDeleteAnsweredRemovesTheRowItWasSentFor) {
    open(kTwenty);
    ASSERT_TRUE(waitRows(20));
    ASSERT_TRUE(Finger::tap(page->editBtn1));
    const Value sentFor = page->tableViewControl->dataAry[0];
    // The delete is held so the rows can change before its reply.
    harness.service().setFault(kDelete, Fault::hold());
    ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(0, 0)));
    ASSERT_TRUE(harness.waitForServiceRequests(kDelete, 1));
    // The rows change while the cancellation is under way.
    const Value arrived = Value::dict({{"id", 999}, {"name", "新来的"}, {"sub", true}});
    // A new row at index 0 moves the row sent for to index 1.
    page->tableViewControl->dataAry.insert(0, arrived);
    harness.service().clearFaults();
    harness.service().releaseHeld();
    // The reply, before the module shows again 0.1 s later.
    ASSERT_TRUE(harness.runUntil([&] { return !sentFor.boolValue("sub"); }));
    bool gone = true, kept = false;
    for (const auto& row : page->tableViewControl->dataAry.items()) {
        if (row.sameObject(sentFor)) gone = false;
        if (row.sameObject(arrived)) kept = true;
    }
    EXPECT_TRUE(gone);
    // The dictionary sent for is removed by identity. The row now at index 0 stays and keeps its
    // sub.
    EXPECT_TRUE(kept) << "the row now at the index sent stays";
    EXPECT_EQ(harness.service().lastRequest(kDelete).field("artistId"), sentFor.stringValue("id"));
    EXPECT_FALSE(sentFor.boolValue("sub"));
    EXPECT_TRUE(arrived.boolValue("sub"));
}

// A refusal leaves the row. A transfer failure may come after the server
// applied the cancellation (here it has): the list asks the server again.
TEST_F(ArtistManageViewControllerTest, AFailedDeleteLeavesTheRowOrAsksTheServerAgain) {
    struct Case {
        const char* what;
        Fault fault;
        const char* message;
        bool stillEditing;
        bool applied;
    };
    // A single error reply from the server leaves the row, the message and editing. A dropped
    // transfer, whose cancellation the server has applied, makes the list ask again, shows 19 rows
    // and turns editing off.
    const Case cases[] = {
        {"a server error", Fault::errorReply(20500, "busy", "服务器正忙").once(), "服务器正忙", true, false},
        {"a transfer failure: the editing mode is toggled", Fault::drop(), "网络无连接,请刷新重试!", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShareMemCache::resetForTests();
        open(kTwenty);
        ASSERT_TRUE(waitRows(20));
        ASSERT_TRUE(Finger::tap(page->editBtn1));
        harness.service().setFault(kDelete, c.fault);
        const Value artist = page->tableViewControl->dataAry[3];
        ASSERT_TRUE(page->theTableView->userDeleteRow(IndexPath::make(3, 0)));
        ASSERT_TRUE(waitText(c.message));
        EXPECT_TRUE(waitFor([&] { return !loading(); }));
        EXPECT_EQ(rows(), c.applied ? 19u : 20u);
        const auto& held = page->tableViewControl->dataAry.items();
        const bool listed = std::any_of(held.begin(), held.end(), [&](const Value& row) {
            return row.longLongValue("id") == artist.longLongValue("id");
        });
        EXPECT_EQ(listed, !c.applied);
        if (!c.applied) {
            // On refusal the same dictionary is still at index 3.
            EXPECT_TRUE(page->tableViewControl->dataAry[3].sameObject(artist));
        }
        // The dictionary keeps sub true in both cases, though the server applied the second.
        EXPECT_TRUE(artist.boolValue("sub")) << "the artist shown elsewhere keeps what the client knows";
        EXPECT_EQ(page->theTableView->isEditing(), c.stillEditing);
        EXPECT_EQ(sent(kDelete), 1u) << "no resend";
        harness.service().clearFaults();
        // Faults and counts are cleared and the clock moved, so the next case starts quiet.
        harness.service().clearRequests();
        harness.advance(3);
        window->setHidden(true);
    }
}

TEST_F(ArtistManageViewControllerTest, ARowOpensTheArtistPageAndTheAddButtonTheFinder) {
    open(kTwenty);
    ASSERT_TRUE(waitRows(20));
    const Value artist = page->tableViewControl->dataAry[1];
    page->theTableView->userSelectRow(IndexPath::make(1, 0));
    harness.advance(1);
    auto detail = std::dynamic_pointer_cast<DetailArtistViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    // The artist page gets the row's own dictionary, and an analytics event is recorded for the
    // move.
    EXPECT_TRUE(detail->artistDict.sameObject(artist));
    EXPECT_EQ(base::Analytics::shared().recordsOfKind("event").back().name, "To_ArtistDetail");
    EXPECT_EQ(base::Analytics::shared().recordsOfKind("event").back().label, "艺人详情");
    ASSERT_TRUE(Finger::tap(detail->backButton()));
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), page);

    // The add button pushes the finder; back returns to this page.
    ASSERT_TRUE(Finger::tap(page->addButton));
    harness.advance(1);
    auto finder = std::dynamic_pointer_cast<AddSubscriptionViewController>(nav->topViewController());
    ASSERT_TRUE(finder);
    ASSERT_TRUE(Finger::tap(finder->backButton()));
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), page);
}

TEST_F(ArtistManageViewControllerTest, ServerErrorsEndThePullAndATapOnTheErrorViewReloadsPageOne) {
    // One error reply to the first page shows the error view with the server's message.
    harness.service().setFault(kList, Fault::errorReply(20500, "busy", "服务器正忙").once());
    open(kFan);
    ASSERT_TRUE(waitFor([&] { return page->dealErrorView() && page->dealErrorView()->superview(); }));
    EXPECT_EQ(page->dealErrorView()->label()->text(), "服务器正忙");
    // A tap on the error view asks for the first page again, from offset 0.
    ASSERT_TRUE(Finger::tap(page->dealErrorView()));
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(harness.service().lastRequest(kList).field("offset"), "0");

    harness.advance(2);
    harness.service().setFault(kList, Fault::errorReply(20500, "busy", "服务器正忙").once());
    pullUp();
    ASSERT_TRUE(waitText("服务器正忙"));
    // After an error on a pull-up, floor reloading ends at once. Rows and module stay at 20.
    EXPECT_FALSE(page->tableViewControl->isFloorReloading()) << "at once, not a second later";
    EXPECT_EQ(rows(), 20u);
    EXPECT_EQ(module().arrayValue("artist").size(), 20u);
}

TEST_F(ArtistManageViewControllerTest, WhatTheServerSendsNeverLosesTheRowsOrTheModule) {
    open(kFan);
    ASSERT_TRUE(waitRows(20));
    const Value kept = module();
    struct Case {
        const char* what;
        const char* body;
        size_t rows;
        unsigned total;
    };
    // A list that is not an array and a body that is not JSON change nothing: 20 rows, total 21. A
    // body without totalCount still appends its one artist, to 21, while the total stays 21.
    const Case cases[] = {
        {"a list that is not an array", R"({"artist":{"id":1},"totalCount":3})", 20, 21},
        {"not JSON", "<html>", 20, 21},
        {"no totalCount: the old total stays; a sub that is text", R"({"artist":[{"id":521,"name":"X","sub":"1"}]})", 21,
         21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness.advance(2);
        harness.service().setFault(kList, Fault::withBody(c.body).once());
        const size_t before = sent(kList);
        page->reloadFloorRefresh();
        ASSERT_TRUE(waitPageAnswered(before));
        harness.advance(0.5);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(page->tableViewControl->totalCount, c.total);
        // None of these pull-ups replaces the module object.
        EXPECT_TRUE(module().sameObject(kept));
    }
    // Row 0 still renders as an artist cell after the malformed replies.
    auto cell = std::dynamic_pointer_cast<ArtistSubscriptionViewCell>(
        page->theTableView->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    ASSERT_TRUE(cell);
}

}  // namespace
