// The list engine driven by a small list screen that fetches MV pages from the
// stand-in over real HTTP, on the manual clock, through the finger.

#include <gtest/gtest.h>

#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "net/Request.h"
#include "support/Harness.h"
#include "ui/TableViewControl.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Finger.h"
#include "uikit/NavigationItem.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

using namespace uikit;

namespace {

// Acts as the screen, the row source and the refresh delegate at once, so each hook the engine
// calls can be counted or switched off by a test.
class ListScreen : public ViewController, public TableViewControlDelegate, public ReloadRefreshDelegate {
public:
    // Read back through answersRefreshFail and answersReloadHeadRefresh; setting either to false
    // lets a test check that the engine still ends a pull without the matching hook.
    bool withFailHook = true;
    bool withHeadHook = true;
    // Each hook increments its own counter, so tests can match hook calls against the number of
    // requests the service saw.
    int headCalls = 0, floorCalls = 0, failCalls = 0;
    std::shared_ptr<net::Request> lastFailed;
    std::vector<IndexPath> selected;
    std::shared_ptr<TableView> table;
    std::shared_ptr<TableViewControl> engine;
    DataRequest request;

    // The table is 320x460 inside the 480-high window. shared_from_this needs the screen to be
    // owned by a shared_ptr, which SetUp provides through make_shared. The two bar buttons exist
    // only so that tests can see them disabled during a pull.
    void loadView() override {
        ViewController::loadView();
        table = std::make_shared<TableView>(Rect{0, 0, 320, 460});
        view()->addSubview(table);
        engine = TableViewControl::initWithTableView(table);
        auto self = std::static_pointer_cast<ListScreen>(shared_from_this());
        engine->setTableviewControlDelegate(self);
        engine->setRefreshDelegate(self);
        navigationItem()->setLeftBarButtonItem(BarButtonItem::withTitle("left", BarButtonItemStyle::Plain));
        navigationItem()->setRightBarButtonItem(BarButtonItem::withTitle("right", BarButtonItemStyle::Plain));
    }

    // State 0 asks for the first page at offset 0 and, as PullDownReloadsTheFirstPage shows,
    // replaces the rows. Any other state asks from the count already held, e.g. 20 rows give
    // offset 20, and appends. refreshState is set before sending so that the reply handler sees
    // the right mode.
    void send(int state) {
        engine->refreshState = state;
        int offset = state == 0 ? 0 : static_cast<int>(engine->dataAry.size());
        auto self = std::static_pointer_cast<ListScreen>(shared_from_this());
        // The callbacks hold only a weak pointer, so a reply that arrives after the screen is gone
        // is dropped instead of keeping the screen alive.
        std::weak_ptr<ListScreen> weak = self;
        request.sendWithError(
            self, ShareConfig::contentBase() + "video/list.json#GET#",
            base::Value::dict({{"offset", offset}, {"area", "ML"}}),
            [weak](base::Value reply) {
                // Only the reply's "success" dictionary reaches the engine, so its keys ("videos",
                // "totalCount", "error") sit one level down in the service's JSON.
                if (auto s = weak.lock()) s->engine->tableViewSucessRequest(reply.dictValue("success"));
            },
            [weak](const std::shared_ptr<net::Request>& failed) {
                if (auto s = weak.lock()) s->engine->tableViewErrorRequest(failed);
            });
    }

    // Reuses a queued "row" cell and creates a Default-style one only when the queue is empty.
    std::shared_ptr<TableViewCell> customTableView(TableView& t, const IndexPath&) override {
        auto cell = t.dequeueReusableCellWithIdentifier("row");
        return cell ? cell : std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    }
    void customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) override {
        // The label shows the "title" of the engine row with the same index.
        cell->textLabel()->setText(engine->dataAry[static_cast<size_t>(ip.row)].stringValue("title"));
    }
    // Every selection that reaches the delegate is recorded; ExtraRowOfTypeOne uses this list to
    // show that a tap on the extra row never gets here.
    bool didSelectRowAtIndexPath(const IndexPath& ip) override {
        selected.push_back(ip);
        return true;
    }
    // Copies every entry of the "videos" array onto the engine's rows, in reply order.
    bool customCellDataAry(base::Value& rows, const base::Value& success) override {
        for (const auto& v : success.arrayValue("videos").items()) rows.append(v);
        return true;
    }
    bool answersReloadHeadRefresh() const override { return withHeadHook; }
    // A pull-down or a head retry asks for the first page again.
    void reloadHeadRefresh() override { ++headCalls; send(0); }
    bool answersReloadFloorRefresh() const override { return true; }
    // A pull-up or a floor retry asks for the page after the rows already held.
    void reloadFloorRefresh() override { ++floorCalls; send(1); }
    bool answersRefreshFail() const override { return withFailHook; }
    // Keeps the failed request so a test can inspect its error code.
    void refreshFail(const std::shared_ptr<net::Request>& failed) override {
        ++failCalls;
        lastFailed = failed;
    }
};

class TableViewControlTest : public krmtest::HarnessTest {
protected:
    // Calling view() forces loadView, so the table and the engine exist before any test body runs.
    void SetUp() override {
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        screen = std::make_shared<ListScreen>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        screen->view();
    }
    // Resetting the finger stops a drag left over from one test from reaching the next one.
    void TearDown() override {
        window->setHidden(true);
        Finger::reset();
    }
    // Sends through the screen and waits for the reply to be taken.
    void load(int state, size_t expectedRequests) {
        screen->send(state);
        waitRequests(expectedRequests);
    }
    // The count check comes first because the screen's req() could otherwise still point at the
    // previous, already finished request. Draining afterwards runs the queued reply callbacks.
    void waitRequests(size_t count) {
        ASSERT_TRUE(harness.waitForServiceRequests("video/list.json", count));
        ASSERT_TRUE(harness.runUntil([&] { return screen->request.req() && screen->request.req()->isFinished(); }));
        harness.drain();
    }
    // True only when the footer exists and is a direct subview of this table, not merely created.
    bool footerInTable() const {
        auto f = screen->engine->floorRefreshHeaderView();
        return f && f->superviewRaw() == screen->table.get();
    }
    bool headerInTable() const {
        auto h = screen->engine->headRefreshHeaderView();
        return h && h->superviewRaw() == screen->table.get();
    }
    // Drags the list up from near its bottom so that the view passes the last row by `past` points.
    void pullUp(double past) {
        auto& t = *screen->table;
        // Scrolls so that the last row touches the bottom edge: 20 rows of 82 points give 1640 −
        // 460 = 1180. The finger then moves up by `past` points.
        t.setContentOffset(Point{0, t.contentSize().height - t.frame().size.height});
        Finger::drag({160, 400}, {160, 400 - past}, 0.25, 10);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<ListScreen> screen;
};

// The service holds 72 MVs for area ML and pages them 20 at a time.
TEST_F(TableViewControlTest, FirstPageThenPullUpAppendsTheNextPage) {
    load(0, 1);
    EXPECT_EQ(screen->engine->dataAry.size(), 20u);
    EXPECT_EQ(screen->engine->totalCount, 72u);
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 20);
    EXPECT_TRUE(footerInTable());
    EXPECT_TRUE(headerInTable());
    // The footer sits right below the last row.
    EXPECT_DOUBLE_EQ(screen->engine->floorRefreshHeaderView()->frame().origin.y, 20 * 82.0);

    // A pull that stops short of 65 points loads nothing.
    pullUp(64);
    // Running the clock shows that no delayed load was queued by the short pull.
    harness.advance(2);
    EXPECT_EQ(screen->floorCalls, 0);

    pullUp(120);
    EXPECT_EQ(screen->floorCalls, 1);
    auto footer = screen->engine->floorRefreshHeaderView();
    EXPECT_EQ(footer->state(), PullRefreshView::Loading);
    EXPECT_EQ(footer->statusLabel()->text(), "加载中");
    // The 65-point bottom inset keeps the footer visible while the page loads.
    EXPECT_EQ(screen->table->contentInset().bottom, 65);
    // The list and the bar buttons take no taps for a second after the pull.
    EXPECT_FALSE(screen->table->userInteractionEnabled());
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem()->enabled());
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()->enabled());
    // The second request's offset equals the 20 rows already held.
    waitRequests(2);
    EXPECT_EQ(harness.service().lastRequest("video/list.json").field("offset"), "20");
    EXPECT_EQ(screen->engine->dataAry.size(), 40u);
    // Row 20 is the catalogue's 21st ML entry, so the new page was appended in order rather than
    // inserted.
    EXPECT_EQ(screen->engine->dataAry[20].longLongValue("id"),
              harness.service().catalogue().mvsInArea("ML")[20].longLongValue("id"));
    // The one-second interaction lock and the footer's return to normal both end on the clock.
    harness.advance(1.0);
    EXPECT_TRUE(screen->table->userInteractionEnabled());
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItem()->enabled());
    EXPECT_EQ(footer->state(), PullRefreshView::Normal);
    EXPECT_EQ(footer->statusLabel()->text(), "上拉可加载更多...");
    EXPECT_EQ(screen->table->contentInset().bottom, 0);
    EXPECT_FALSE(screen->engine->isFloorReloading());
}

TEST_F(TableViewControlTest, PullDownReloadsTheFirstPage) {
    load(0, 1);
    pullUp(120);
    waitRequests(2);
    harness.advance(1.0);
    // Scrolling to the top first makes the downward drag pull the header instead of scrolling.
    screen->table->setContentOffset(Point{0, 0});
    Finger::drag({160, 100}, {160, 200}, 0.25, 10);
    EXPECT_EQ(screen->headCalls, 1);
    auto header = screen->engine->headRefreshHeaderView();
    EXPECT_EQ(header->statusLabel()->text(), "刷新中...");
    // The header is kept in view by a 60-point top inset while the reload runs.
    EXPECT_EQ(screen->table->contentInset().top, 60);
    waitRequests(3);
    EXPECT_EQ(harness.service().lastRequest("video/list.json").field("offset"), "0");
    // A head reload replaces the 40 rows held with one page of 20.
    EXPECT_EQ(screen->engine->dataAry.size(), 20u);
    harness.advance(1.0);
    EXPECT_EQ(header->statusLabel()->text(), "下拉即可刷新...");
    EXPECT_EQ(screen->table->contentInset().top, 0);
}

TEST_F(TableViewControlTest, FooterOnlyWhileRowsAreMissingAndTheServerHasMoreThanTwenty) {
    struct Case { int rows; long long total; bool footer; };
    // Footer only when rows < total and total > 20: 20 of 21 and 15 of 40 get one, while 20 of 20,
    // 21 of 21, 20 of 0 and 0 of 40 do not. The header follows rows > 0.
    const Case cases[] = {{20, 20, false}, {20, 21, true}, {21, 21, false}, {15, 40, true}, {20, 0, false}, {0, 40, false}};
    for (const auto& c : cases) {
        base::Value rows = base::Value::array();
        for (int i = 0; i < c.rows; ++i) rows.append(base::Value::dict({{"title", "t" + std::to_string(i)}}));
        // Resetting the state and the total makes each case replace the rows from scratch.
        screen->engine->refreshState = 0;
        screen->engine->totalCount = 0;
        screen->engine->tableViewSucessRequest(base::Value::dict({{"videos", rows}, {"totalCount", c.total}}));
        EXPECT_EQ(footerInTable(), c.footer) << c.rows << " of " << c.total;
        EXPECT_EQ(headerInTable(), c.rows > 0) << c.rows << " of " << c.total;
    }
    // A reply without "totalCount" keeps the old total.
    screen->engine->refreshState = 1;
    // The last case left 0 rows and a total of 40, so appending one row gives 1 row and keeps 40.
    screen->engine->tableViewSucessRequest(base::Value::dict({{"videos", base::Value::array({base::Value::dict()})}}));
    EXPECT_EQ(screen->engine->totalCount, 40u);
    EXPECT_EQ(screen->engine->dataAry.size(), 1u);
    // A reply carrying "error" leaves the rows alone.
    screen->engine->tableViewSucessRequest(base::Value::dict({{"error", "x"}, {"videos", base::Value::array()}}));
    EXPECT_EQ(screen->engine->dataAry.size(), 1u);
}

// With type 1 an extra row follows the data, but only when there is data: 0 items give 0 rows and
// 5 items give 6, the extra one being 59 high.
TEST_F(TableViewControlTest, ExtraRowOfTypeOne) {
    screen->engine->type = 1;
    screen->engine->tableViewSucessRequest(base::Value::dict({{"videos", base::Value::array()}}));
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 0);
    base::Value rows = base::Value::array();
    for (int i = 0; i < 5; ++i) rows.append(base::Value::dict({{"title", "t"}}));
    screen->engine->tableViewSucessRequest(base::Value::dict({{"videos", rows}}));
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 6);
    EXPECT_DOUBLE_EQ(screen->table->rectForRowAtIndexPath(IndexPath::make(5, 0)).size.height, 59);
    // A tap on the extra row is not passed on, so only row 2 is recorded.
    screen->table->userSelectRow(IndexPath::make(5, 0));
    screen->table->userSelectRow(IndexPath::make(2, 0));
    ASSERT_EQ(screen->selected.size(), 1u);
    EXPECT_EQ(screen->selected[0].row, 2);
}

// A dropped transfer is retried through reloadHeadRefresh, because state 0 was sent. The 1 send
// plus 3 retries make 4 requests, then refreshFail fires once and the retry counter goes back to
// 0.
TEST_F(TableViewControlTest, DroppedTransfersAreRetriedThreeTimesThenReported) {
    harness.service().setFault("video/list.json", service::Fault::drop());
    screen->send(0);
    ASSERT_TRUE(harness.runUntil([&] { return screen->failCalls == 1; }));
    EXPECT_EQ(harness.service().requestCount("video/list.json"), 4u);
    EXPECT_EQ(screen->headCalls, 3);
    EXPECT_EQ(screen->engine->retryNewestCount, 0u);
    // The next failure starts again with a retry.
    screen->send(0);
    ASSERT_TRUE(harness.runUntil([&] { return screen->headCalls == 4; }));
    harness.service().clearFault("video/list.json");
    ASSERT_TRUE(harness.runUntil([&] { return screen->engine->dataAry.size() == 20; }));
    EXPECT_EQ(screen->failCalls, 1);
}

TEST_F(TableViewControlTest, CancelledTransferIsNeverRetried) {
    // Holding keeps the request in flight so that it can be cancelled before any reply arrives.
    harness.service().setFault("video/list.json", service::Fault::hold());
    screen->send(0);
    ASSERT_TRUE(harness.waitForServiceRequests("video/list.json", 1));
    auto held = screen->request.req();
    held->cancel();
    // A cancelled request goes straight to refreshFail with kCancelledCode and no head retry.
    screen->engine->tableViewErrorRequest(held);
    EXPECT_EQ(screen->failCalls, 1);
    EXPECT_EQ(screen->headCalls, 0);
    EXPECT_EQ(screen->lastFailed->errorCode(), TableViewControl::kCancelledCode);
    // Releasing the held transfer keeps it from outliving the test.
    harness.service().releaseHeld();
}

// A pull must never stay "loading": a cancel on a screen without a failure hook,
// a screen without the hook of the direction, a pull-up with no page to ask for.
TEST_F(TableViewControlTest, PullsEndEvenWhenNothingAnswersThem) {
    load(0, 1);
    screen->withFailHook = false;
    pullUp(120);
    ASSERT_EQ(screen->floorCalls, 1);
    // Cancelling the pull-up request with no fail hook still must end the pull within a second and
    // leave the floor retry count at 0.
    screen->request.cacelRequest();
    auto cancelled = screen->request.req();
    screen->engine->tableViewErrorRequest(cancelled);
    harness.advance(1.0);
    EXPECT_FALSE(screen->engine->isFloorReloading());
    EXPECT_EQ(screen->engine->floorRefreshHeaderView()->state(), PullRefreshView::Normal);
    EXPECT_EQ(screen->engine->retryMoreCount, 0u);

    // Without the head hook a pull-down ends by itself.
    screen->withHeadHook = false;
    screen->table->setContentOffset(Point{0, 0});
    Finger::drag({160, 100}, {160, 200}, 0.25, 10);
    EXPECT_EQ(screen->engine->headRefreshHeaderView()->state(), PullRefreshView::Loading);
    harness.advance(1.0);
    EXPECT_EQ(screen->engine->headRefreshHeaderView()->state(), PullRefreshView::Normal);
    EXPECT_TRUE(screen->table->userInteractionEnabled());

    // The total lowered after the footer was counted in: the pull-up asks for no page.
    screen->engine->totalCount = 20;
    pullUp(120);
    EXPECT_EQ(screen->floorCalls, 1);
    harness.advance(1.0);
    EXPECT_EQ(screen->engine->floorRefreshHeaderView()->state(), PullRefreshView::Normal);
    EXPECT_TRUE(screen->table->userInteractionEnabled());
}

}  // namespace
