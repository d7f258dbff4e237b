// The MV detail page against the stand-in over real HTTP, on the manual clock.

#include <gtest/gtest.h>

#include "base/Analytics.h"
#include "base/Device.h"
#include "base/Reachability.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/MVViewController.h"
#include "core/CoreDataObject.h"
#include "core/ImageManager.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "core/VideoDataStore.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "sdk/WeChatClient.h"
#include "sharing/ShareLoginViewController.h"
#include "support/Harness.h"
#include "ui/CueBackground.h"
#include "ui/DealErrorView.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIButton.h"
#include "uikit/Application.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "support/SocialLinks.h"
#include "uikit/ScreenReader.h"
#include "uikit/UIKit.h"
#include "uikit/Window.h"

using namespace uikit;

namespace {

// Drives the MV detail page through a real window, navigation stack and list screen, talking to
// the harness's HTTP service on a manual clock. The checks cover description folding, layout, how
// the fetched record completes the opener's dictionary, caching, retries and error display, the
// bottom bar's actions, sharing, WeChat, playback and the back button. Each test builds a 320×480
// key window whose navigation controller is rooted at a plain list screen. It pushes pages through
// open, then waits in 0.1 s clock steps until the page holds a record. Results are read through
// ScreenReader, the service's request log and the Analytics event records.
constexpr const char* kIndent = "               ";
// MVs of the fixture catalogue by the length of their description.
constexpr long long kManyLines = 100001;  // also the one with six related MVs
constexpr long long kOneLine = 100002;
constexpr long long kTwoLines = 100003;
constexpr long long kThreeLines = 100004;

// A function-local static, built on first use, so that every measurement in the tests uses the
// same 12-point system font.
const Font& font() {
    static const Font f = Font::systemFont(12);
    return f;
}
// Folded heights in the tests are whole multiples of this value, e.g. three lines fold to 3 ×
// lineHeight().
double lineHeight() { return font().lineHeight(); }
// The description's height by the text formula, as the page's 304-point label measures it.
double measured(const std::string& description) {
    // The kIndent prefix is included because the page's content label text is kIndent plus the
    // description, as the folding test checks. The 1000-point bound caps any height this helper
    // can report.
    return font().sizeOfText(kIndent + description, Size{304, 1000}, LineBreakMode::TruncateTail).height;
}

// Collects, in recorded order, the labels of every "event" record with the given name. An empty
// result is how tests assert that an action logged nothing.
std::vector<std::string> eventLabels(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& r : base::Analytics::shared().recordsOfKind("event"))
        if (r.name == name) out.push_back(r.label);
    return out;
}

// The fixture's window, list and navigation controller live for one test; open and make build
// pages on top of them.
class DetailMVTest : public krmtest::HarnessTest {
protected:
    // The uikit reset runs before the product reset. The window is made key and visible last, so
    // pushed pages land in a displayed hierarchy that Finger and ScreenReader act on.
    void SetUp() override {
        uikit::resetForTests();
        resetProduct();
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        list = std::make_shared<ViewController>();
        nav = std::make_shared<NavigationController>(list);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    // Hides the window first, then repeats the same resets as SetUp, so singletons such as the
    // memory cache or the remembered pop screen start each test the same.
    void TearDown() override {
        window->setHidden(true);
        resetProduct();
        uikit::resetForTests();
    }
    // Static so SetUp and TearDown share one list of product singletons to reset.
    static void resetProduct() {
        CueBackground::resetSharedInstance();
        ShareConfig::resetForTests();
        ShareMemCache::resetForTests();
        UserAccountInfo::resetForTests();
        ImageManager::resetForTests();
        CoreDataObject::resetForTesting();
        VideoDataStore::resetForTesting();
    }

    // Builds a page without pushing it, for tests that present it modally or push it themselves.
    // backType 1 is the default here, and BackLeavesByTheBackType overrides it per case. The tests
    // below show that the page writes its completed values into the caller's own value.
    std::shared_ptr<DetailMVViewController> make(const base::Value& mv) {
        auto page = std::make_shared<DetailMVViewController>("DetailMVViewController");
        page->setDetailViewDict(mv);
        page->backType = 1;
        page->setHidesBottomBarWhenPushed(true);
        return page;
    }
    // Pushed by the list screen, as every list does.
    std::shared_ptr<DetailMVViewController> open(const base::Value& mv, bool waitRecord = true,
                                                 const std::function<void(DetailMVViewController&)>& configure = {}) {
        // The configure callback runs before the push, so flags such as isFromWeixin or backType
        // are in place before the page loads.
        auto page = make(mv);
        if (configure) configure(*page);
        // Records the list as the screen to return to; the back-button and related-row tests check
        // that it stays or is cleared.
        ShareConfig::getInstance().setSharePopViewController(list);
        nav->pushViewController(page, false);
        // Pass waitRecord false when the test expects a failure, a delayed cached record or no
        // request at all.
        if (waitRecord) {
            EXPECT_TRUE(shown(page));
        }
        return page;
    }
    // Runs the loop until the page shows a record.
    bool shown(const std::shared_ptr<DetailMVViewController>& page) {
        // Each poll advances the manual clock by 0.1 s. A record cached and shown 0.1 s after
        // appearing is therefore seen on the first poll that crosses that delay.
        return harness.runUntil([&] {
            harness.advance(0.1);
            return !page->mvDetailDict().isNull();
        });
    }
    bool screenShows(const std::string& text) {
        // Same polling as shown, matching a substring of all on-screen text joined together.
        return harness.runUntil([&] {
            harness.advance(0.1);
            return ScreenReader::screenTextJoined().find(text) != std::string::npos;
        });
    }
    bool errorViewShown(const std::shared_ptr<DetailMVViewController>& page) {
        // True only when an error view exists, has a superview and is not hidden. A detached or
        // hidden error view counts as not shown.
        auto v = page->dealErrorView();
        return v && v->superview() && !v->isHidden();
    }
    // Tests compare this count before and after an action to prove that a request was, or was not,
    // sent.
    size_t shows() { return harness.service().requestCount("video/show.json"); }
    // The same catalogue record the service answers with, so expected texts come from the data the
    // page received.
    base::Value fixture(long long id) { return harness.service().catalogue().mv(id); }
    static void tapTag(int tag) {
        // An ASSERT in a void helper returns only from the helper, so the calling test goes on
        // after a missing tag. Only the failure is recorded.
        auto views = ScreenReader::viewsWithTag(tag);
        ASSERT_FALSE(views.empty()) << tag;
        // Taps the last match when several views share the tag.
        Finger::tap(views.back());
    }
    static void tapText(const std::string& text) {
        auto views = ScreenReader::viewsWithText(text);
        ASSERT_FALSE(views.empty()) << text;
        Finger::tap(views.back());
    }
    // A record the stand-in answers for every "video/show.json" while the fault lasts.
    void answer(const base::Value& record) {
        // The body is the record's JSON, so the page parses it as a server answer. A later
        // setFault on the same path replaces it, as several tests do.
        harness.service().setFault("video/show.json", service::Fault::withBody(record.toJSON()));
    }

    // Held for the whole test so the hierarchy stays alive between harness steps.
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> list;
    std::shared_ptr<NavigationController> nav;
};

TEST_F(DetailMVTest, TheDescriptionFoldsToAtMostThreeLines) {
    const double L = lineHeight();
    // Height of the fold button's title text. The button's y position is derived from it, not from
    // the content font's line height.
    const double th = font().sizeOfText("展开全部").height;
    struct Case {
        long long id;
        int lines;  // by the text formula; 4 for "more than three"
    } cases[] = {{kOneLine, 1}, {kTwoLines, 2}, {kThreeLines, 3}, {kManyLines, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string description = fixture(c.id).stringValue("description");
        const double h = measured(description);
        // The fixtures cover each length.
        if (c.lines < 4) {
            // Exact equality holds because the measured height of a one- to three-line text is a
            // whole number of lines, e.g. two lines give 2L.
            ASSERT_EQ(h, c.lines * L);
        }
        else ASSERT_GT(h, 3 * L);

        auto page = open(base::Value::dict({{"id", c.id}}));
        auto view = page->detailView;
        // min caps the folded height at three lines: kManyLines (4) folds to 3L, and kTwoLines
        // stays 2L.
        const double folded = std::min(c.lines, 3) * L;
        EXPECT_EQ(view->contentLabel()->frame(), (Rect{8, 10, 304, folded}));
        // A single line gives 0; two or three lines give their own height; a long description
        // gives the three-line height.
        EXPECT_EQ(page->unflodContentLabelHeight(), c.lines == 1 ? 0 : folded);
        EXPECT_EQ(view->contentLabel()->text(), kIndent + description);
        // Only a description longer than three lines shows the fold button.
        EXPECT_EQ(view->unfoldButton()->isHidden(), c.lines <= 3);
        // Every record is shown in the restored layout: the fold button 2 points below three lines.
        EXPECT_EQ(view->unfoldButton()->frame().y(), 10 + 3 * th + 2);
        EXPECT_EQ(view->videoTitleLabel()->text(), fixture(c.id).stringValue("title"));
        EXPECT_EQ(view->nameLabel()->text(), fixture(c.id).stringValue("artistName"));
        // Popping back to the list lets the next case push a fresh page onto the same stack.
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(DetailMVTest, UnfoldThenFoldRestoresEveryFrameAndAReloadFoldsAgain) {
    auto page = open(base::Value::dict({{"id", kManyLines}}));
    auto view = page->detailView;
    // A reload restores all but the description part's own height, which nothing shows.
    auto restored = [&] {
        return std::vector<Rect>{view->contentLabel()->frame(), view->unfoldButton()->frame(),
                                 view->thirdView->frame(), view->trendsBackgroundeView->frame(),
                                 Rect{Point{}, view->theScrollview()->contentSize()}};
    };
    auto frames = [&] {
        auto all = restored();
        // secondView goes last, at index 5, so the reload check can compare just the first five
        // entries.
        all.push_back(view->secondView->frame());
        return all;
    };
    const auto folded = frames();
    const double h = measured(fixture(kManyLines).stringValue("description"));
    // The extra height unfolding adds. For example, if the description measures 5L, then d is 2L,
    // and the button and thirdView each move down by 2L.
    const double d = h - 3 * lineHeight();

    Finger::tap(view->unfoldButton());
    // Unfolding changes both the title and the button's icon image.
    EXPECT_EQ(view->unfoldButonTitle(), "收起");
    EXPECT_EQ(std::dynamic_pointer_cast<ImageView>(view->unfoldButton()->subviews()[0])->image()->name(), "regain");
    const auto unfolded = frames();
    EXPECT_EQ(unfolded[0].height(), h);
    EXPECT_EQ(unfolded[1].y(), folded[1].y() + d);
    EXPECT_EQ(unfolded[2].y(), folded[2].y() + d);
    EXPECT_EQ(unfolded[3].height(), folded[3].height() + d);
    // 640 is the scroll content height at creation (see the layout test), so unfolding grows it by
    // exactly d.
    EXPECT_EQ(unfolded[4].height(), 640 + d);
    EXPECT_EQ(unfolded[5].height(), folded[5].height() + d);

    Finger::tap(view->unfoldButton());
    // Folding again must restore all six frames exactly, with no drift left over from the unfold.
    EXPECT_EQ(frames(), folded);
    EXPECT_EQ(view->unfoldButonTitle(), "展开全部");
    EXPECT_EQ(std::dynamic_pointer_cast<ImageView>(view->unfoldButton()->subviews()[0])->image()->name(), "unfold");
    // One DetailInfo_Click event per tap, so two taps give two labels.
    EXPECT_EQ(eventLabels("DetailInfo_Click").size(), 2u);

    // Unfolded when the player opens; its closing reloads the record, folded, from the cache.
    Finger::tap(view->unfoldButton());
    Finger::tap(view->playButton());
    harness.advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<KRMMoviePlayerViewController>(page->presentedViewController()));
    // Dismissing the player makes the page appear again, which reloads the record from the cache.
    page->dismissModalViewControllerAnimated(false);
    harness.advance(0.05);
    // At 0.05 s the unfolded state remains; after 0.11 s in total the cached record has been
    // applied and the description is folded.
    EXPECT_EQ(view->unfoldButonTitle(), "收起");  // the cached record shows 0.1 s after appearing
    harness.advance(0.06);
    EXPECT_EQ(view->unfoldButonTitle(), "展开全部");
    const auto reloaded = restored();
    EXPECT_EQ(reloaded, std::vector<Rect>(folded.begin(), folded.begin() + 5));
    // Still one request: the reload came from the cache, not the network.
    EXPECT_EQ(shows(), 1u);
    Finger::tap(view->unfoldButton());
    // Unfolding after the reload reproduces the first unfold's frames.
    EXPECT_EQ(restored(), std::vector<Rect>(unfolded.begin(), unfolded.begin() + 5));
}

TEST_F(DetailMVTest, TheContentViewsLayoutAndItsPinnedTop) {
    auto view = DetailMvView::create(Rect{0, 0, 320, 460});
    const double th = font().sizeOfText("展开全部").height;
    const double tw = font().sizeOfText("展开全部").width;
    // The three parts stack: secondView starts at 0 + 103, thirdView at 103 + 81 = 184, and
    // thirdView's 451 points end at 635.
    EXPECT_EQ(view->fristView->frame(), (Rect{0, 0, 320, 103}));
    EXPECT_EQ(view->secondView->frame(), (Rect{0, 103, 320, 81}));
    EXPECT_EQ(view->thirdView->frame(), (Rect{0, 184, 320, 451}));
    EXPECT_EQ(view->theTableView()->frame(), (Rect{0, 29, 320, 328}));
    EXPECT_EQ(view->theScrollview()->contentSize(), (Size{0, 640}));
    // Created 3 points below three title lines; a restore puts it 2 points below.
    EXPECT_EQ(view->unfoldButton()->frame(), (Rect{320 - (tw + 25), 10 + 3 * th + 3, tw + 25, th}));
    EXPECT_TRUE(view->unfoldButton()->isHidden());
    view->restoreView();
    // restoreView moves the button up by one point, to 2 points below the three title lines.
    EXPECT_EQ(view->unfoldButton()->frame().y(), 10 + 3 * th + 2);

    // Dragging down at the top leaves the offset at 0; dragging up scrolls.
    auto page = open(base::Value::dict({{"id", kManyLines}}));
    auto scroll = page->detailView->theScrollview();
    // Drags from y 200 to 320 in 0.3 s over 10 steps. The one-second advance lets any bounce or
    // deceleration settle before the offset is read.
    Finger::drag({160, 200}, {160, 320}, 0.3, 10);
    harness.advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    Finger::drag({160, 320}, {160, 200}, 0.3, 10);
    harness.advance(1);
    EXPECT_GT(scroll->contentOffset().y, 0);
    // Of six related MVs only four rows lie in the table's 328 points.
    EXPECT_EQ(page->tableViewControl->dataAry.size(), 6u);
    size_t visible = 0;
    for (const auto& cell : page->detailView->theTableView()->visibleCells())
        visible += cell->frame().maxY() <= 328;
    EXPECT_EQ(visible, 4u);
}

TEST_F(DetailMVTest, TheRecordCompletesTheOpenersOwnDictionary) {
    const base::Value record = fixture(kManyLines);
    // Mixes values that should be replaced (url, videoSize), one that should not (the empty
    // title), and keys the page must leave alone (status, description).
    base::Value mine = base::Value::dict({{"id", kManyLines},
                                          {"title", ""},
                                          {"url", "http://media.krm.test/old.mp4"},
                                          {"status", 404},
                                          {"description", "我的描述"},
                                          {"videoSize", "1"}});
    open(mine);
    EXPECT_EQ(mine.stringValue("title"), "");  // an empty text stays empty
    // The old url and the videoSize of "1" are overwritten with the record's values.
    EXPECT_EQ(mine.stringValue("url"), record.stringValue("url"));
    EXPECT_EQ(mine.stringValue("hdUrl"), record.stringValue("hdUrl"));
    EXPECT_EQ(mine.stringValue("artistName"), record.stringValue("artistName"));
    EXPECT_EQ(mine.stringValue("thumbnailPic"), record.stringValue("thumbnailPic"));
    EXPECT_EQ(mine["videoSize"], record["videoSize"]);
    EXPECT_EQ(mine["uhdVideoSize"], record["uhdVideoSize"]);
    // Only those keys are written.
    EXPECT_EQ(mine.intValue("status"), 404);
    EXPECT_EQ(mine.stringValue("description"), "我的描述");
    // These keys are not added to the opener's dictionary.
    for (const char* key : {"uhdUrl", "relatedVideos", "area"}) EXPECT_FALSE(mine.has(key)) << key;
}

TEST_F(DetailMVTest, TheMvTabsRowAndItsCachedListShowTheCompletedValues) {
    auto tab = std::make_shared<MVViewController>();
    nav->setViewControllers({tab}, false);
    // Waits until the tab's list holds its 20 rows before selecting.
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return tab->tableViewControl && tab->tableViewControl->dataAry.size() == 20;
    }));
    // The row shares storage with the table data, so the edits below are what the detail page
    // receives.
    base::Value row = tab->tableViewControl->dataAry[0];
    // Stales artistName and drops hdUrl so the test can see completion restore both.
    row.set("artistName", "旧的名字");
    row.remove("hdUrl");
    tab->theTableView->userSelectRow(IndexPath::make(0, 0));
    harness.advance(1);
    auto page = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(shown(page));
    const base::Value record = fixture(row.longLongValue("id"));
    EXPECT_EQ(row.stringValue("artistName"), record.stringValue("artistName"));
    EXPECT_EQ(row.stringValue("hdUrl"), record.stringValue("hdUrl"));
    base::Value cached = ShareMemCache::getInstance().mvModuleCacheData("ML").arrayValue("videos")[0];
    // The cache's first video is the very same object as the row, so completion is visible through
    // the cache as well.
    EXPECT_TRUE(cached.sameObject(row));
    EXPECT_EQ(cached.stringValue("artistName"), record.stringValue("artistName"));
}

TEST_F(DetailMVTest, ARecordOfWrongShapeShowsEmptyTextsAndLeavesTheOpenersValues) {
    // Every field has the wrong type: a number title, null texts, an array url and a dictionary
    // where related videos are expected.
    answer(base::Value::dict({{"id", 5},
                              {"title", 7},
                              {"artistName", nullptr},
                              {"description", nullptr},
                              {"url", base::Value::array({"x"})},
                              {"relatedVideos", base::Value::dict({{"a", 1}})}}));
    base::Value mine = base::Value::dict({{"id", 5}, {"title", "标题"}, {"url", "u"}, {"artistName", "歌手"}});
    auto page = open(mine);
    EXPECT_EQ(page->detailView->videoTitleLabel()->text(), "");
    EXPECT_EQ(page->detailView->nameLabel()->text(), "");
    // A null description leaves only the indent, which measures one line high.
    EXPECT_EQ(page->detailView->contentLabel()->text(), kIndent);
    EXPECT_EQ(page->detailView->contentLabel()->frame().height(), lineHeight());
    // A relatedVideos value that is a dictionary yields no rows.
    EXPECT_TRUE(page->tableViewControl->dataAry.empty());
    // Values of the wrong type are not copied into the opener's dictionary, so its texts survive.
    EXPECT_EQ(mine.stringValue("title"), "标题");
    EXPECT_EQ(mine.stringValue("url"), "u");
    EXPECT_EQ(mine.stringValue("artistName"), "歌手");
    // A dictionary answer still counts as a record, so the bottom bar becomes visible.
    EXPECT_EQ(page->bottomBar->alpha(), 1);

    // A "success" that is not a dictionary is a server error.
    nav->popViewControllerAnimated(false);
    // The body parses as JSON but is an array, so the page shows the error view and keeps no
    // record.
    harness.service().setFault("video/show.json", service::Fault::withBody("[1,2]"));
    auto failed = open(base::Value::dict({{"id", 6}}), false);
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return errorViewShown(failed);
    }));
    EXPECT_TRUE(failed->mvDetailDict().isNull());
}

TEST_F(DetailMVTest, ACachedRecordShowsWithoutARequestAndAnIdOfZeroIsAskedEveryTime) {
    open(base::Value::dict({{"id", kOneLine}}));
    EXPECT_EQ(shows(), 1u);
    // The request carries the id as a form field.
    EXPECT_EQ(harness.service().lastRequest("video/show.json").field("id"), std::to_string(kOneLine));
    nav->popViewControllerAnimated(false);
    auto again = open(base::Value::dict({{"id", kOneLine}}), false);
    // At 0.09 s the cached record is not yet shown; by 0.11 s it is, with no new request.
    harness.advance(0.09);
    EXPECT_TRUE(again->mvDetailDict().isNull());
    harness.advance(0.02);
    EXPECT_FALSE(again->mvDetailDict().isNull());
    EXPECT_EQ(shows(), 1u);
    nav->popViewControllerAnimated(false);

    // Ids of 0 and −3 are not served from the cache: two opens send two requests each time. answer
    // supplies a record because the catalogue has none for these ids.
    for (long long id : {0LL, -3LL}) {
        answer(base::Value::dict({{"id", id}, {"title", "零"}}));
        const size_t before = shows();
        open(base::Value::dict({{"id", id}}));
        nav->popViewControllerAnimated(false);
        open(base::Value::dict({{"id", id}}));
        nav->popViewControllerAnimated(false);
        EXPECT_EQ(shows(), before + 2) << id;
    }

    // Without an id nothing is sent and the page does not spin.
    const size_t before = shows();
    auto noId = open(base::Value::dict({{"title", "无"}}), false);
    harness.advance(1);
    EXPECT_EQ(shows(), before);
    // With no id, the loading indicator stays transparent, since nothing is awaited.
    EXPECT_EQ(noId->loadingView()->alpha(), 0);
}

TEST_F(DetailMVTest, ADroppedConnectionIsSentFiveTimesThenToldByTheErrorViewOrAnAlert) {
    // Every send is dropped. The page tries five times, then shows the network error text, and its
    // retry counter is back at 0.
    harness.service().setFault("video/show.json", service::Fault::drop());
    auto page = open(base::Value::dict({{"id", kOneLine}}), false);
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return errorViewShown(page);
    }));
    EXPECT_EQ(shows(), 5u);
    EXPECT_NE(ScreenReader::screenTextJoined().find("你的网络好像不给力"), std::string::npos);
    EXPECT_EQ(page->retryCount(), 0u);
    nav->popViewControllerAnimated(false);

    // With related MVs listed the failure is an alert over them.
    base::Value related = base::Value::array({fixture(kTwoLines), fixture(kThreeLines)});
    // An id of 0 is requested on every appearance, so the modal round trip below sends again.
    answer(base::Value::dict({{"id", 0}, {"title", "零"}, {"relatedVideos", related}}));
    auto listed = open(base::Value::dict({{"id", 0}}));
    ASSERT_EQ(listed->tableViewControl->dataAry.size(), 2u);
    harness.service().setFault("video/show.json", service::Fault::drop());
    // Clearing the log makes the next five sends the only ones counted.
    harness.service().clearRequests();
    listed->presentModalViewController(std::make_shared<ViewController>(), false);
    listed->dismissModalViewControllerAnimated(false);  // appears again: an id of 0 is asked again
    ASSERT_TRUE(screenShows("你的网络好像不给力"));
    EXPECT_EQ(shows(), 5u);
    // With related rows listed, the failure appears as an alert, not the full-page error view.
    EXPECT_FALSE(errorViewShown(listed));

    // No network: the error view at once, nothing sent.
    nav->popViewControllerAnimated(false);
    harness.service().clearRequests();
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    // With the network marked unreachable, the page shows the error view within 0.5 s and sends
    // nothing.
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    auto offline = open(base::Value::dict({{"id", kTwoLines}}), false);
    harness.advance(0.5);
    EXPECT_TRUE(errorViewShown(offline));
    EXPECT_EQ(shows(), 0u);
}

TEST_F(DetailMVTest, ThePageThatLeftHearsNoResendOrCachedRecord) {
    // Caches kOneLine, so the next open shows it from the cache after 0.1 s.
    open(base::Value::dict({{"id", kOneLine}}));
    nav->popViewControllerAnimated(false);
    std::weak_ptr<DetailMVViewController> weak;
    {
        auto page = open(base::Value::dict({{"id", kOneLine}}), false);  // cached: shown 0.1 s later
        weak = page;
        // Popped before its 0.1 s delayed display, inside a scope that also drops the test's own
        // reference.
        nav->popViewControllerAnimated(false);
    }
    harness.advance(0.5);
    // Expiry after the clock passes the display delay shows that the page was released.
    EXPECT_TRUE(weak.expired());
    harness.service().setFault("video/show.json", service::Fault::drop());
    {
        auto page = open(base::Value::dict({{"id", kTwoLines}}), false);
        weak = page;
        // Waits for a second send, so the page is in its retry sequence when it is popped.
        ASSERT_TRUE(harness.waitForServiceRequests("video/show.json", 2));
        nav->popViewControllerAnimated(false);
    }
    EXPECT_TRUE(weak.expired());
    // A send that left before the page did may still be on its way to the stand-in.
    harness.runUntil([] { return false; }, 0.3);
    const size_t sent = shows();
    harness.advance(2);
    harness.runUntil([] { return false; }, 0.3);
    // Two more seconds on the clock add no sends, so the released page's retries did not continue.
    EXPECT_EQ(shows(), sent);
}

TEST_F(DetailMVTest, TheBarsActionsGetTheCompletedMvWhileNoActionIsInProgress) {
    // A token issued for account 1001 lets the add, favourite and download requests go through as
    // that user.
    UserAccountInfo::getInstance()->access_token = harness.service().accounts().issueToken(1001);
    // 2LL << 30 is 2147483648 bytes of free disk.
    base::Device::current().freeDiskBytes = 2LL << 30;
    // Holds the detail request unanswered, so the page stays in its state before the first record.
    harness.service().setFault("video/show.json", service::Fault::hold());
    base::Value mine = base::Value::dict({{"id", kManyLines}});
    auto page = open(mine, false);
    ASSERT_TRUE(harness.waitForServiceRequests("video/show.json", 1));
    // Before the first record the bar is invisible and sharing does nothing.
    EXPECT_EQ(page->bottomBar->alpha(), 0);
    // Bottom-bar codes 3, 4 and 5, plus the share sheet's first button, are all pressed before the
    // record arrives. The checks below show none of them opened a sheet, sent to WeChat, logged
    // Share_Type or showed the cue.
    for (int code : {3, 4, 5}) page->bottomButtonTouched(code);
    ActionSheet sheet("分享MV到", nullptr, "取消", "", {"新浪微博"});
    page->clickedButtonAtIndex(sheet, 0);
    harness.advance(1);
    EXPECT_TRUE(ScreenReader::viewsOfClass("UIActionSheet").empty());
    EXPECT_TRUE(sdk::WeChatClient::shared().sent().empty());
    EXPECT_TRUE(eventLabels("Share_Type").empty());
    EXPECT_FALSE(CueBackground::sharedInstance()->isVisible());

    // Clears faults before releasing, so the held request's answer comes back and later requests
    // are served normally.
    harness.service().clearFaults();
    harness.service().releaseHeld();
    ASSERT_TRUE(shown(page));
    EXPECT_EQ(page->bottomBar->alpha(), 1);
    tapTag(1001);
    // The favourite waits for the add's answer (the user's 澜单).
    ASSERT_TRUE(harness.runUntil([&] { return page->addToPlayList->loadingView()->labelText().empty(); }));
    tapTag(1002);
    // The download waits for the favourite's answer and its tip.
    ASSERT_TRUE(harness.runUntil([&] { return page->favMv->loadingView()->labelText().empty(); }));
    harness.advance(3);
    tapTag(1003);
    // All three actions received the opener's own dictionary object, not a copy.
    EXPECT_TRUE(page->addToPlayList->dataDict().sameObject(mine));
    EXPECT_EQ(page->addToPlayList->sheetsShown(), 1);
    EXPECT_TRUE(page->favMv->favDict().sameObject(mine));
    EXPECT_TRUE(page->downLoadMv->downVideoDict().sameObject(mine));
    EXPECT_FALSE(mine.stringValue("hdUrl").empty());  // completed before it reached them
    EXPECT_EQ(eventLabels("Add_PlayList"), std::vector<std::string>{"MV详情"});
    EXPECT_EQ(eventLabels("Fav_Moive"), std::vector<std::string>{"MV详情"});
    EXPECT_EQ(eventLabels("Cache_Video"), std::vector<std::string>{"MV详情"});
    // The server consents; the download's "queued" tip closes itself.
    ASSERT_TRUE(screenShows("添加到下载队列成功"));
    harness.advance(1);

    // While an action's indicator shows a text, add, favourite and download wait.
    page->favMv->loadingView()->setLabelText("收藏中");
    EXPECT_FALSE(page->isTouchedOver());
    tapTag(1001);
    tapTag(1003);
    EXPECT_EQ(page->addToPlayList->sheetsShown(), 1);
    EXPECT_EQ(eventLabels("Add_PlayList").size(), 1u);
    EXPECT_EQ(eventLabels("Cache_Video").size(), 1u);
    page->favMv->loadingView()->setLabelText("");
    // Once the text is cleared, add works again and shows its second sheet.
    tapTag(1001);
    EXPECT_EQ(page->addToPlayList->sheetsShown(), 2);
}

TEST_F(DetailMVTest, EachNetworkReceivesTheMvsTextAndLinks) {
    // A regular expression matched against image URLs; its effect is seen in the images fields
    // checked below.
    ShareConfig::getInstance().filterImageUrlStr = "img\\.krm\\.test/img/[^?]*";
    // Links every network from kSina through kRenren, so no login prompt interrupts sharing.
    for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type) krmtest::linkSocialNetwork(harness, type);
    const base::Value record = fixture(kManyLines);
    open(base::Value::dict({{"id", kManyLines}}));
    const std::string text = "我正在使用#汐·澜声坊 免流量客户端# 观看" + record.stringValue("artistName") + " 的《" +
                             record.stringValue("title") + "》,好音乐好应用，推荐给大家！";
    // The share link ends with the id of kManyLines.
    const std::string link = "http://www.krm.test/video/100001";
    const char* buttons[] = {"新浪微博", "QQ空间", "腾讯微博", "人人网"};
    for (int i = 0; i < 4; ++i) {
        // Tag 1004 opens the share sheet; each pass picks one network by its button text.
        tapTag(1004);
        harness.advance(1);
        tapText(buttons[i]);
        harness.advance(1);
        // Renren skips the confirmation of the composed text; the other networks confirm it with
        // the green button.
        if (i != ShareUtil::kRenren) {
            auto green = ScreenReader::viewsWithImage("Alert_Sure_Green");
            ASSERT_FALSE(green.empty()) << buttons[i];
            Finger::tap(green.back());  // the composed text as offered
            harness.advance(1);
        }
        // The sharing indicator covers the page until the network answers.
        ASSERT_TRUE(harness.runUntil([&] {
            harness.advance(0.05);
            // The wait ends only once this network's post is logged and the "分享中" indicator has
            // gone.
            return harness.service().social().log().size() > static_cast<size_t>(i) &&
                   ScreenReader::screenTextJoined().find("分享中") == std::string::npos;
        }));
        harness.advance(2);
    }
    // A fifth sheet is cancelled. It still logs a Share_Type with an empty label and a fifth
    // Share_Video.
    tapTag(1004);
    harness.advance(1);
    tapText("取消");
    harness.advance(1);

    // What each network received (the four went out in parallel).
    ASSERT_TRUE(harness.runUntil([&] { return harness.service().social().log().size() >= 4; }));
    const auto log = harness.service().social().log();
    ASSERT_EQ(log.size(), 4u);
    // Returns the named field from the first log entry for that network, or "(none)" when absent.
    auto field = [&](int type, const std::string& name) {
        for (const auto& e : log)
            if (e.network == krmtest::socialNetworkOf(type))
                for (const auto& [k, v] : e.fields)
                    if (k == name) return v;
        return std::string("(none)");
    };
    // Sina and Tencent get the text and the link joined by a space, while Qzone takes them as
    // separate fields.
    EXPECT_EQ(field(ShareUtil::kSina, "status"), text + " " + link);
    EXPECT_EQ(field(ShareUtil::kQzone, "comment"), text);
    EXPECT_EQ(field(ShareUtil::kQzone, "title"), record.stringValue("title"));
    EXPECT_EQ(field(ShareUtil::kQzone, "url"), link);
    EXPECT_EQ(field(ShareUtil::kTencent, "content"), text + " " + link);
    EXPECT_EQ(field(ShareUtil::kQzone, "images"), record.stringValue("thumbnailPic"));
    EXPECT_EQ(field(ShareUtil::kTencent, "pic_url"), record.stringValue("thumbnailPic"));
    EXPECT_EQ(field(ShareUtil::kRenren, "url"), link);  // a Renren link share carries no text
    EXPECT_EQ(field(ShareUtil::kRenren, "comment"), "(none)");
    EXPECT_EQ(eventLabels("Share_Type"), (std::vector<std::string>{"新浪微博", "QQ空间", "腾讯微博", "人人网", ""}));
    EXPECT_EQ(eventLabels("Share_Video").size(), 5u);
}

TEST_F(DetailMVTest, AnUnlinkedNetworkOffersItsShareLoginPage) {
    auto page = open(base::Value::dict({{"id", kOneLine}}));
    tapTag(1004);
    harness.advance(1);
    tapText("腾讯微博");
    // Sharing to an unlinked network asks first. The confirmation presents that network's share
    // login page, and nothing is posted.
    ASSERT_TRUE(screenShows("您还未设置该分享账号，要现在设置吗?"));
    EXPECT_NE(ScreenReader::screenTextJoined().find("警告"), std::string::npos);
    auto green = ScreenReader::viewsWithImage("Alert_Sure_Green");
    ASSERT_FALSE(green.empty());
    Finger::tap(green.back());
    harness.advance(1);
    auto login = std::dynamic_pointer_cast<ShareLoginViewController>(page->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->type(), ShareUtil::kTencent);
    harness.advance(1);
    EXPECT_TRUE(harness.service().social().log().empty());
    // The choice is logged even though nothing was shared.
    EXPECT_EQ(eventLabels("Share_Type"), std::vector<std::string>{"腾讯微博"});
}

TEST_F(DetailMVTest, WeChatGetsTheMvOrTheInstallPrompt) {
    auto& wx = sdk::WeChatClient::shared();
    wx.registerApp("wx0123456789abcdef");
    wx.setInstallUrl("http://weixin.krm.test/download");
    const base::Value record = fixture(kOneLine);
    open(base::Value::dict({{"id", kOneLine}}));
    // Tag 1005 sends a message request whose video URL carries the MV's id, 100002 for kOneLine.
    tapTag(1005);
    ASSERT_EQ(wx.sent().size(), 1u);
    EXPECT_EQ(wx.sent()[0].kind, sdk::WeChatClient::Sent::Kind::MessageRequest);
    EXPECT_EQ(wx.sent()[0].message.videoUrl, "http://api.krm.test/weixin/video?vid=100002&isXue=1");
    EXPECT_EQ(wx.sent()[0].message.title, record.stringValue("title"));
    EXPECT_EQ(wx.sent()[0].message.description, record.stringValue("description"));
    EXPECT_EQ(eventLabels("Weixin_Type"), std::vector<std::string>{"从澜声坊打开微信分享"});
    nav->popViewControllerAnimated(false);

    // Null texts go as empty ones.
    answer(base::Value::dict({{"id", 0}, {"title", nullptr}, {"description", nullptr}}));
    open(base::Value::dict({{"id", 0}}));
    tapTag(1005);
    ASSERT_EQ(wx.sent().size(), 2u);
    EXPECT_EQ(wx.sent()[1].message.title, "");
    EXPECT_EQ(wx.sent()[1].message.description, "");
    EXPECT_EQ(wx.sent()[1].message.videoUrl, "http://api.krm.test/weixin/video?vid=0&isXue=1");

    // Without WeChat: the install prompt, whose green button opens the install page.
    wx.setInstalled(false);
    tapTag(1005);
    ASSERT_TRUE(screenShows("您还没有安装微信，要下载安装吗？"));
    auto green = ScreenReader::viewsWithImage("Alert_Sure_Green");
    ASSERT_FALSE(green.empty());
    Finger::tap(green.back());
    harness.advance(1);
    EXPECT_EQ(wx.sent().size(), 2u);
    const auto& opened = Application::sharedApplication().openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "http://weixin.krm.test/download");
}

TEST_F(DetailMVTest, InWeChatModeTheOneButtonAnswersWeChatAndOnlyThePlayButtonPlays) {
    auto& wx = sdk::WeChatClient::shared();
    wx.registerApp("wx0123456789abcdef");
    // Handling a request URL leaves the client with a request pending, which the page's single
    // button answers.
    ASSERT_TRUE(wx.handleOpenURL(wx.makeRequestURL(), {}));
    // isFromWeixin must be set before the push, through configure, because it decides the page's
    // layout as it loads.
    auto page = open(base::Value::dict({{"id", kManyLines}}), true, [](DetailMVViewController& p) { p.isFromWeixin = true; });
    // In this mode the related part is hidden, no table controller is made, and the bar holds only
    // button 1006.
    EXPECT_TRUE(page->detailView->thirdView->isHidden());
    EXPECT_FALSE(page->tableViewControl);
    EXPECT_FALSE(page->detailView->unfoldButton()->isHidden());  // a long description still folds
    ASSERT_EQ(page->bottomBar->subviews().size(), 1u);
    EXPECT_EQ(page->bottomBar->subviews()[0]->tag(), 1006);
    tapTag(1006);
    ASSERT_EQ(wx.sent().size(), 1u);
    EXPECT_EQ(wx.sent()[0].kind, sdk::WeChatClient::Sent::Kind::MessageResponse);
    // The response answers the pending request, carrying the MV's video URL.
    EXPECT_TRUE(wx.sent()[0].requestPending);
    EXPECT_EQ(wx.sent()[0].message.videoUrl, "http://api.krm.test/weixin/video?vid=100001&isXue=1");
    EXPECT_EQ(eventLabels("Weixin_Type"), std::vector<std::string>{"从微信打开澜声坊分享"});

    // Here the poster does not play, while the play button still presents the player.
    Finger::tap(page->detailView->videoHeadImage());
    harness.advance(1);
    EXPECT_FALSE(page->presentedViewController());
    Finger::tap(page->detailView->playButton());
    harness.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<KRMMoviePlayerViewController>(page->presentedViewController()));
}

TEST_F(DetailMVTest, ThePosterAndARelatedThumbnailPlayAndARelatedRowOpensItsPage) {
    auto page = open(base::Value::dict({{"id", kManyLines}}));
    // The poster's image arrives from the image host and takes its rounded corners.
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.1);
        return page->detailView->videoHeadImage()->image() != nullptr;
    }));
    EXPECT_EQ(page->detailView->videoHeadImage()->layer().cornerRadius, 2.5);
    EXPECT_TRUE(page->detailView->videoHeadImage()->layer().masksToBounds);

    Finger::tap(page->detailView->videoHeadImage());
    harness.advance(1);
    auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(page->presentedViewController());
    ASSERT_TRUE(player);
    // The player gets the completed MV (its own copy of it).
    EXPECT_EQ(player->dataDict().longLongValue("id"), page->detailViewDict().longLongValue("id"));
    EXPECT_FALSE(player->dataDict().stringValue("hdUrl").empty());
    EXPECT_EQ(player->dataDict().stringValue("hdUrl"), page->detailViewDict().stringValue("hdUrl"));
    page->dismissModalViewControllerAnimated(false);
    harness.advance(1);

    const base::Value second = page->tableViewControl->dataAry[1];
    // Plays related row 1 without opening its page; each play logs Play_Movie labelled "MV详情".
    page->playVideoCellRow(1);
    harness.advance(1);
    player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(page->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->dataDict().longLongValue("id"), second.longLongValue("id"));
    EXPECT_EQ(eventLabels("Play_Movie"), (std::vector<std::string>{"MV详情", "MV详情"}));
    page->dismissModalViewControllerAnimated(false);
    harness.advance(1);

    // Selecting a row pushes a new detail page on the row's own object with the same backType. The
    // remembered list screen is unchanged.
    page->detailView->theTableView()->userSelectRow(IndexPath::make(1, 0));
    harness.advance(1);
    auto related = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
    ASSERT_TRUE(related && related != page);
    EXPECT_TRUE(related->detailViewDict().sameObject(second));
    EXPECT_EQ(related->backType, page->backType);
    EXPECT_EQ(ShareConfig::getInstance().sharePopViewController.lock(), list);
}

TEST_F(DetailMVTest, BackLeavesByTheBackType) {
    auto& board = ShareConfig::getInstance();
    // 0 and 1: back to the remembered list screen past a related page; 1 with the flip.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        // Types 0 and 1 leave a related page straight back to the remembered list, skipping the
        // first page. Only type 1 animates the flipFromRight transition.
        auto page = open(base::Value::dict({{"id", kManyLines}}), true, [type](DetailMVViewController& p) { p.backType = type; });
        page->detailView->theTableView()->userSelectRow(IndexPath::make(0, 0));
        harness.advance(1);
        auto related = std::dynamic_pointer_cast<DetailMVViewController>(nav->topViewController());
        ASSERT_TRUE(related && related != page);
        // Clearing the log first means only animations caused by this back tap are inspected.
        View::clearAnimationLog();
        Finger::tap(related->backButton());
        harness.advance(1);
        EXPECT_EQ(nav->topViewController(), list);
        EXPECT_EQ(board.sharePopViewController.lock(), list);  // still remembered
        bool flipped = false;
        for (const auto& a : View::animationLog()) flipped |= a.transition == "flipFromRight";
        EXPECT_EQ(flipped, type == 1);
    }

    // A remembered screen on no stack, or gone: this page alone pops with the flip, and is forgotten.
    auto other = std::make_shared<ViewController>();
    for (bool gone : {false, true}) {
        SCOPED_TRACE(gone);
        auto first = open(base::Value::dict({{"id", kOneLine}}));
        auto second = make(base::Value::dict({{"id", kTwoLines}}));
        nav->pushViewController(second, false);
        ASSERT_TRUE(shown(second));
        board.setSharePopViewController(other);
        // The second case frees the screen, so the remembered weak pointer is already dead before
        // back is tapped.
        if (gone) other.reset();
        View::clearAnimationLog();
        Finger::tap(second->backButton());
        harness.advance(1);
        EXPECT_EQ(nav->topViewController(), first);
        // In both cases back pops only this page, with the flip, and the remembered screen is
        // cleared.
        EXPECT_TRUE(board.sharePopViewController.expired());
        bool flipped = false;
        for (const auto& a : View::animationLog()) flipped |= a.transition == "flipFromRight";
        EXPECT_TRUE(flipped);
        // Returns to the list so the next case starts from the same stack.
        nav->popToRootViewControllerAnimated(false);
    }

    // 2 dismisses; 4 dismisses too unless WeChat launched the application, which then hears the back.
    struct Case {
        int type;
        bool weixin;
    };
    // Types 2 and 4 are presented modally. Back dismisses them, except type 4 under a WeChat
    // launch, which stays presented and sends a ShowMessageResponse.
    for (const Case c : {Case{2, false}, Case{4, false}, Case{4, true}}) {
        const int type = c.type;
        const bool weixin = c.weixin;
        board.isWeixinLaunch = weixin;
        auto page = make(base::Value::dict({{"id", kThreeLines}}));
        page->backType = type;
        list->presentModalViewController(std::make_shared<NavigationController>(page), false);
        ASSERT_TRUE(shown(page));
        Finger::tap(page->backButton());
        harness.advance(1);
        EXPECT_EQ(list->presentedViewController() == nullptr, !weixin) << type << weixin;
        EXPECT_EQ(sdk::WeChatClient::shared().sent().size(), weixin ? 1u : 0u);
        if (weixin) {
            EXPECT_EQ(sdk::WeChatClient::shared().sent()[0].kind, sdk::WeChatClient::Sent::Kind::ShowMessageResponse);
        }
        // Dismisses whatever is still presented so the next case presents onto a clean list.
        list->dismissModalViewControllerAnimated(false);
        harness.advance(1);
    }
}

}  // namespace
