// The search results against the stand-in over real HTTP, on the manual
// clock: the two kinds' requests, paging with hidden records, the no-results
// view, subscribing from a row, the rows' pages and going back.

#include "catalogue/SearchTestFixture.h"

#include <set>

#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "catalogue/AddSubscriptionViewCell.h"
#include "catalogue/DetailArtistViewController.h"
#include "catalogue/DetailMVViewController.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/Request.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/Label.h"

using namespace uikit;
using base::Value;
using service::Fault;

namespace {

constexpr const char* kVideo = "search/video.json";
constexpr const char* kArtist = "search/artist.json";

class SearchResultTest : public SearchTest {
public:
    void pullUp() {
        auto& table = *results->theTableView;
        table.setContentOffset(Point{0, std::max(0.0, table.contentSize().height - table.frame().size.height)});
        Finger::drag({160, 400}, {160, 250}, 0.25, 10);
    }
    void pullDown() {
        results->theTableView->setContentOffset(Point{0, 0});
        Finger::drag({160, 200}, {160, 420}, 0.25, 10);
    }
    bool footerShown() const {
        auto footer = results->tableViewControl->floorRefreshHeaderView();
        return footer && footer->superviewRaw() == results->theTableView.get();
    }
    bool loading() const {
        auto hud = results->loadingView();
        return hud && !hud->isHidden() && hud->alpha() > 0;
    }
    bool nodataShown() const {
        return results->nodataView && results->nodataView->superviewRaw() == results->view().get();
    }
    std::shared_ptr<AddSubscriptionViewCell> artistCell(int row) {
        return std::dynamic_pointer_cast<AddSubscriptionViewCell>(
            results->theTableView->cellForRowAtIndexPath(IndexPath::make(row, 0)));
    }
    // The distinct ids of the rows held.
    std::set<long long> ids() const {
        std::set<long long> out;
        for (const auto& row : results->tableViewControl->dataAry.items()) out.insert(row.longLongValue("id"));
        return out;
    }
    std::shared_ptr<Label> nodataLabel(const std::string& text) {
        for (const auto& v : results->nodataView->subviews())
            if (auto l = std::dynamic_pointer_cast<Label>(v); l && l->text() == text) return l;
        return nullptr;
    }
};

TEST_F(SearchResultTest, EachKindGoesToItsHostWithItsCredentialsAndTheKeywordEscapedOnlyOnPageOne) {
    login(1001);
    openResults("雨天", false);
    ASSERT_TRUE(waitResults(kVideo, 1));
    auto first = harness.service().lastRequest(kVideo);
    EXPECT_EQ(first.scheme, "http");
    EXPECT_EQ(first.header("Authorization"), "");
    EXPECT_EQ(first.field("access_token"), "");
    EXPECT_EQ(first.field("keyword"), "%E9%9B%A8%E5%A4%A9") << "escaped by the client before the form";
    EXPECT_EQ(first.field("offset"), "0");
    ASSERT_EQ(rows(), 20u);

    harness.advance(2);
    pullUp();
    ASSERT_TRUE(waitResults(kVideo, 2));
    auto second = harness.service().lastRequest(kVideo);
    EXPECT_EQ(second.field("keyword"), "雨天");
    EXPECT_EQ(second.field("offset"), "20");
    EXPECT_EQ(rows(), 24u) << "the stand-in matched the plain keyword too";

    // The artist kind, logged in: the token and the application's credentials over HTTPS ...
    openResults("星光", true);
    ASSERT_TRUE(waitResults(kArtist, 1));
    auto artists = harness.service().lastRequest(kArtist);
    EXPECT_EQ(artists.scheme, "https");
    EXPECT_EQ(artists.header("Authorization").rfind("Basic ", 0), 0u);
    EXPECT_FALSE(artists.field("access_token").empty());
    EXPECT_EQ(rows(), 1u);

    // ... and over plain HTTP where the operator reports "WAP"; the MV search stays plain in any case.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    ShareConfig::getInstance().networkType = "WAP";
    openResults("星光", true);
    ASSERT_TRUE(waitResults(kArtist, 2));
    EXPECT_EQ(harness.service().lastRequest(kArtist).scheme, "http");
}

TEST_F(SearchResultTest, HiddenRecordsCountInTheOffsetAndShortPagesDropTheFooter) {
    struct Case {
        const char* keyword;
        size_t rows;
        unsigned counted;
        bool footer;
    } cases[] = {
        {"星光乐队", 19, 20, true},  // one record with "id" 0 on page 1
        {"周雨天", 19, 19, false},
        {"夜航船", 20, 20, false},  // twenty in all: the list engine has nothing more to offer
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        openResults(c.keyword, false);
        ASSERT_TRUE(waitResults(kVideo, ++sent));
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(results->videoCount(), c.counted);
        EXPECT_EQ(footerShown(), c.footer);
        EXPECT_FALSE(nodataShown());
    }

    // The next page of the search with the hidden record starts after the
    // twenty records received: the row page 1 showed last is not shown again.
    openResults("星光乐队", false);
    ASSERT_TRUE(waitResults(kVideo, ++sent));
    const Value lastOfPageOne = results->tableViewControl->dataAry[18];
    harness.advance(2);
    pullUp();
    ASSERT_TRUE(waitResults(kVideo, ++sent));
    EXPECT_EQ(harness.service().lastRequest(kVideo).field("offset"), "20");
    EXPECT_EQ(results->videoCount(), 40u);
    ASSERT_EQ(rows(), 39u);
    EXPECT_NE(results->tableViewControl->dataAry[19].longLongValue("id"), lastOfPageOne.longLongValue("id"));
    EXPECT_EQ(ids().size(), rows()) << "no MV twice";
}

// A new search from the header that fails keeps the rows shown; a pull-up then
// continues the search whose rows are shown (its text, kind and count), never
// the one that failed, and the rows stay of one kind.
TEST_F(SearchResultTest, APullUpAfterAFailedNewSearchContinuesTheSearchShown) {
    struct Case {
        const char* what;
        bool artists;      // the new search's kind
        const char* text;  // and text
        bool dropped;      // a dropped connection (sent four times), else a server error
    } cases[] = {
        {"another text, server error", false, "星光乐队", false},
        {"another text, dropped connection", false, "星光乐队", true},
        {"another kind, server error", true, "雨天", false},
        {"another kind, dropped connection", true, "雨天", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openResults("雨天", false);
        ASSERT_TRUE(waitFor([&] { return rows() == 20u && !loading(); }));
        const char* path = c.artists ? kArtist : kVideo;
        const size_t before = harness.service().requestCount(path);
        harness.service().setFault(path, c.dropped ? Fault::drop() : Fault::errorReply(20500, "busy", "服务器正忙"));
        if (c.artists) {
            ASSERT_TRUE(Finger::tap(results->controls.artistButton));
        }
        results->searchInput()->setText(c.text);
        results->searchInputFinished();
        ASSERT_TRUE(waitResults(path, before + (c.dropped ? 4 : 1)));
        ASSERT_TRUE(waitFor([&] { return !loading(); }));
        harness.service().clearFaults();
        ASSERT_EQ(rows(), 20u) << "the rows stay";

        harness.advance(2);
        const size_t videos = harness.service().requestCount(kVideo), artists = harness.service().requestCount(kArtist);
        pullUp();
        ASSERT_TRUE(waitResults(kVideo, videos + 1));
        EXPECT_EQ(harness.service().requestCount(kArtist), artists);
        const auto page = harness.service().lastRequest(kVideo);
        EXPECT_EQ(page.field("keyword"), "雨天");
        EXPECT_EQ(page.field("offset"), "20");
        ASSERT_EQ(rows(), 24u);
        EXPECT_EQ(ids().size(), 24u);
        for (const auto& mv : results->tableViewControl->dataAry.items()) {
            const std::string text = mv.stringValue("title") + mv.stringValue("artistName");
            EXPECT_NE(text.find("雨天"), std::string::npos) << text;
        }
        EXPECT_FALSE(nodataShown());
        results->theTableView->setContentOffset(Point{0, 0});
        harness.advance(0.1);
        EXPECT_FALSE(artistCell(0)) << "MV rows in MV cells";
    }
}

TEST_F(SearchResultTest, NoHitsShowTheNoResultsViewOnOneOrTwoLines) {
    openResults("不存在的歌", false);
    ASSERT_TRUE(waitResults(kVideo, 1));
    ASSERT_TRUE(nodataShown());
    EXPECT_EQ(results->theTableView->superview(), nullptr);
    auto sorry = nodataLabel("非常抱歉, 找不到"), text = nodataLabel(" 不存在的歌 "), word = nodataLabel("相关MV");
    ASSERT_TRUE(sorry && text && word);
    // 96 + 72 + 36 = 204 points: the text and the word go to a second line.
    EXPECT_EQ(sorry->frame().origin.y, 180);
    EXPECT_EQ(sorry->center().x, 160);
    EXPECT_EQ(text->frame(), (Rect{160 - (72 + 36) / 2.0, 200, 72, 20}));
    EXPECT_EQ(word->frame(), (Rect{160 - (72 + 36) / 2.0 + 72 + 5, 200, 36, 20}));

    // A short text stays on one line, centred; the new view replaces the last one.
    results->setIsFlag(true);
    Finger::tap(results->controls.artistButton);
    results->searchInput()->setText("无");
    results->searchInputFinished();
    ASSERT_TRUE(waitResults(kArtist, 1));
    size_t noResultViews = 0;
    for (const auto& v : results->view()->subviews()) {
        const auto pattern = v->backgroundColor().patternImage;
        noResultViews += pattern && pattern->name() == "backgroundView";
    }
    EXPECT_EQ(noResultViews, 1u);
    auto sorry2 = nodataLabel("非常抱歉, 找不到"), word2 = nodataLabel("相关艺人");
    ASSERT_TRUE(sorry2 && word2);
    const double total = 96 + 24 + 48;
    EXPECT_EQ(sorry2->frame(), (Rect{160 - total / 2, 180, 96, 20}));
    EXPECT_EQ(word2->frame(), (Rect{160 - total / 2 + 96 + 24, 180, 48, 20}));
    EXPECT_TRUE(Finger::viewAt(Finger::screenCenterOf(results->controls.mvButton)) == results->controls.mvButton)
        << "the header stays usable over the no-results view";

    // An empty later page replaces the list with the no-results view as well.
    Finger::tap(results->controls.mvButton);
    results->searchInput()->setText("星光乐队");
    results->searchInputFinished();
    ASSERT_TRUE(waitResults(kVideo, 2));
    ASSERT_FALSE(nodataShown());
    harness.advance(2);
    harness.service().setFault(kVideo, Fault::withBody(R"({"videos": [], "totalCount": 46})").once());
    pullUp();
    ASSERT_TRUE(waitResults(kVideo, 3));
    EXPECT_TRUE(nodataShown());
}

TEST_F(SearchResultTest, ServerErrorsAndBrokenRepliesKeepTheRowsAndEndThePull) {
    openResults("夜航船", false);
    ASSERT_TRUE(waitResults(kVideo, 1));
    ASSERT_EQ(rows(), 20u);
    harness.advance(2);
    harness.service().setFault(kVideo, Fault::errorReply(20500, "busy", "服务器正忙").once());
    pullDown();
    ASSERT_TRUE(waitResults(kVideo, 2));
    EXPECT_TRUE(showing("服务器正忙"));
    EXPECT_EQ(rows(), 20u);
    EXPECT_FALSE(results->tableViewControl->isHeadReloading()) << "the user can pull again";

    for (const char* body : {R"({"videos": {"id": 1}, "totalCount": 3})", "[]", "not json", R"({"artist": 7})"}) {
        SCOPED_TRACE(body);
        harness.advance(2);
        const size_t before = harness.service().requestCount(kVideo);
        harness.service().setFault(kVideo, Fault::withBody(body).once());
        pullDown();
        ASSERT_TRUE(waitResults(kVideo, before + 1));
        EXPECT_FALSE(results->tableViewControl->isHeadReloading());
        EXPECT_EQ(rows(), 20u);
    }

    // Records that are no dictionaries are counted and not shown.
    harness.advance(2);
    harness.service().setFault(kVideo, Fault::withBody(R"({"videos": [1, "x", null], "totalCount": "many"})").once());
    pullDown();
    ASSERT_TRUE(waitFor([&] { return rows() == 0; }));
    EXPECT_EQ(results->videoCount(), 3u);
}

TEST_F(SearchResultTest, SubscribingFromARowTellsTheOutcomeInTheRow) {
    login(1004);
    openResults("星光", true);
    ASSERT_TRUE(waitResults(kArtist, 1));
    ASSERT_EQ(rows(), 1u);
    auto tipShown = [&](const std::string& title) {
        auto cell = artistCell(0);
        if (!cell) return false;
        for (const auto& v : ScreenReader::viewsWithText(title))
            if (v->isDescendantOf(cell.get())) return true;
        return false;
    };
    auto press = [&] {
        auto cell = artistCell(0);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(Finger::tap(cell->subButton));
    };
    press();
    ASSERT_TRUE(waitFor([&] { return tipShown("订阅成功"); }));
    EXPECT_EQ(harness.service().userStore().subscriptions(1004), std::vector<long long>{501});
    EXPECT_FALSE(loading());
    harness.advance(2);
    press();
    ASSERT_TRUE(waitFor([&] { return tipShown("取消订阅成功"); }));
    EXPECT_TRUE(harness.service().userStore().subscriptions(1004).empty());

    // The artist page flips the shared record and posts "refreshCell": the row is redrawn.
    auto before = results->theTableView->stats().cellRequests;
    results->tableViewControl->dataAry[0].set("sub", true);
    base::NotificationCenter::defaultCenter().post("refreshCell");
    harness.advance(0.1);
    EXPECT_GT(results->theTableView->stats().cellRequests, before);
    EXPECT_EQ(artistCell(0)->subButton->imageForState(ControlState::Normal)->name(), "Cancel_Subscription_Button");

    // A failure is told in the row as well.
    harness.advance(2);
    harness.service().setFault("artist/subscribe/delete.json", Fault::errorReply(20602, "no", "你还没有订阅该艺人").once());
    press();
    ASSERT_TRUE(waitFor([&] { return tipShown("你还没有订阅该艺人"); }));
}

// The editing layout (the field and its keyboard up) ends on a touch under the
// header: on the results or on the no-results view; a touch in the header, or
// any touch offline, leaves it.
TEST_F(SearchResultTest, ATouchUnderTheHeaderEndsTheEditingLayoutAndOneInTheHeaderDoesNot) {
    openResults("雨天", false);
    ASSERT_TRUE(waitResults(kVideo, 1));
    harness.advance(0.5);
    auto& c = results->controls;
    auto startEditing = [&] {
        ASSERT_TRUE(Finger::tap(c.inputBackground));
        harness.advance(0.5);
        ASSERT_TRUE(c.isEditingLayout());
    };
    startEditing();
    const Point inHeader = results->trends->convertPointTo(Point{4, SearchResultViewController::kHeaderHeight - 4}, nullptr);
    ASSERT_EQ(Finger::viewAt(inHeader), results->trends);
    Finger::tap(inHeader);
    harness.advance(0.5);
    EXPECT_TRUE(c.isEditingLayout()) << "a touch in the header";

    // A finger on the results, offline and then online.
    const Point onResults = Finger::screenCenterOf(results->theTableView);
    ASSERT_TRUE(Finger::viewAt(onResults)->isDescendantOf(results->theTableView.get()));
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    Finger::press(onResults);
    Finger::cancel();
    harness.advance(0.5);
    EXPECT_TRUE(c.isEditingLayout()) << "offline";
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    Finger::press(onResults);
    Finger::cancel();
    harness.advance(0.5);
    EXPECT_TRUE(c.isNormalLayout()) << "a touch on the results";
    EXPECT_FALSE(results->searchInput()->isFirstResponder());

    // On the no-results view.
    results->searchInput()->setText("不存在的歌");
    results->searchInputFinished();
    ASSERT_TRUE(waitResults(kVideo, 2));
    ASSERT_TRUE(nodataShown());
    startEditing();
    Finger::tap(Finger::screenCenterOf(results->nodataView));
    harness.advance(0.5);
    EXPECT_TRUE(c.isNormalLayout()) << "a touch on the no-results view";
}

// Cancelling from a row an artist whose subscription the cached subscribed
// artists do not hold yet (only the pages loaded so far are cached): the row
// takes the new state all the same, so its button and a second press agree
// with the server.
TEST_F(SearchResultTest, ARowTakesTheNewStateWhetherOrNotTheCachedListHoldsTheArtist) {
    login(1006);  // 21 subscriptions, 501 to 521
    auto& cache = ShareMemCache::getInstance();
    Value firstPage = Value::array();
    for (long long id = 501; id <= 520; ++id) firstPage.append(Value::dict({{"id", id}, {"sub", true}}));
    cache.setArtistManageModuleCacheData(Value::dict({{"artist", firstPage}, {"totalCount", 21}}));
    const std::string name = harness.service().catalogue().artist(521).stringValue("name");
    openResults(name, true);
    ASSERT_TRUE(waitResults(kArtist, 1));
    ASSERT_EQ(rows(), 1u);
    ASSERT_TRUE(results->tableViewControl->dataAry[0].boolValue("sub"));
    auto buttonImage = [&] { return artistCell(0)->subButton->imageForState(ControlState::Normal)->name(); };
    EXPECT_EQ(buttonImage(), "Cancel_Subscription_Button");

    ASSERT_TRUE(Finger::tap(artistCell(0)->subButton));
    ASSERT_TRUE(waitFor([&] { return showing("取消订阅成功"); }));
    EXPECT_FALSE(harness.service().userStore().isSubscribed(1006, 521));
    EXPECT_FALSE(results->tableViewControl->dataAry[0].boolValue("sub"));
    EXPECT_EQ(buttonImage(), "Artist_Order_Btn");
    EXPECT_EQ(cache.artistManageModuleCacheData().arrayValue("artist").size(), 20u) << "the cached pages stay";

    // The second press subscribes again, as the button says.
    harness.advance(2);
    ASSERT_TRUE(Finger::tap(artistCell(0)->subButton));
    ASSERT_TRUE(waitFor([&] { return showing("订阅成功") && !showing("取消订阅成功"); }));
    EXPECT_TRUE(harness.service().userStore().isSubscribed(1006, 521));
    EXPECT_EQ(harness.service().requestCount("artist/subscribe/create.json"), 1u);
    EXPECT_EQ(buttonImage(), "Cancel_Subscription_Button");
}

TEST_F(SearchResultTest, ARowReplacedBeforeItsSubscriptionAnswersGetsNoTip) {
    login(1004);
    openResults("星光", true);
    ASSERT_TRUE(waitResults(kArtist, 1));
    harness.service().setFault("artist/subscribe/create.json", Fault::hold());
    ASSERT_TRUE(Finger::tap(artistCell(0)->subButton));
    // A new search replaces the rows while the subscription is under way.
    ASSERT_TRUE(harness.waitForServiceRequests("artist/subscribe/create.json", 1));
    results->searchInput()->setText("周雨天");
    results->searchInputFinished();
    ASSERT_TRUE(waitResults(kArtist, 2));
    harness.service().releaseHeld();
    ASSERT_TRUE(waitFor([&] { return !harness.service().userStore().subscriptions(1004).empty(); }));
    harness.advance(1);
    EXPECT_FALSE(showing("订阅成功"));
    EXPECT_FALSE(loading());

    // A press the rows cannot answer sends nothing and leaves no loading view.
    results->controllerCellIndex(IndexPath::make(5, 0));
    EXPECT_FALSE(loading());
}

TEST_F(SearchResultTest, RowsOpenTheirPagesAndBackLeavesTheSearchToo) {
    openResults("雨天", false);
    ASSERT_TRUE(waitResults(kVideo, 1));
    const Value mv = results->tableViewControl->dataAry[1];
    results->theTableView->userSelectRow(IndexPath::make(1, 0));
    harness.advance(1);
    auto detail = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->detailViewDict().sameObject(mv));
    EXPECT_EQ(detail->backType, 1);
    EXPECT_TRUE(detail->isFromFavView);
    EXPECT_EQ(ShareConfig::getInstance().sharePopViewController.lock(), results);
    nav->popViewControllerAnimated(false);
    harness.advance(1);

    Finger::tap(results->controls.artistButton);
    results->searchInputFinished();
    ASSERT_TRUE(waitResults(kArtist, 1));
    const Value artist = results->tableViewControl->dataAry[0];
    results->theTableView->userSelectRow(IndexPath::make(0, 0));
    harness.advance(1);
    auto page = std::dynamic_pointer_cast<DetailArtistViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->artistDict.sameObject(artist));
    nav->popViewControllerAnimated(false);
    harness.advance(1);

    // [library, tab screen, search, results]: back returns to the tab screen.
    ASSERT_TRUE(Finger::tap(results->backButton()));
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), tabScreen);
}

TEST_F(SearchResultTest, APageOpenedOfflineAsksNothingAndIgnoresRefreshCell) {
    openSearch();
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    results = std::make_shared<SearchResultViewController>();
    results->setSearchText("雨天");
    nav->pushViewController(results, false);
    harness.advance(0.5);
    EXPECT_TRUE(showing("你的网络好像不给力"));
    EXPECT_EQ(harness.service().requestCount(kVideo), 0u);
    const auto before = results->theTableView->stats().countQueries;
    base::NotificationCenter::defaultCenter().post("refreshCell");
    EXPECT_EQ(results->theTableView->stats().countQueries, before);
}

}  // namespace
