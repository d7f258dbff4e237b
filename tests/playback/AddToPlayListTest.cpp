// Adding an MV to one of the user's own 澜单, or to a new one, against the
// stand-in over real HTTP on the manual clock: the one-time upload of the
// local 澜单, the sheet, the new-澜单 prompt and the replies.

#include <gtest/gtest.h>

#include "base/KeyedArchive.h"
#include "base/NotificationCenter.h"
#include "base/UserDefaults.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "net/FormEncoding.h"
#include "playback/AddToPlayList.h"
#include "playback/SynchroFlags.h"
#include "playback/UserDetailMusicListViewController.h"
#include "playback/UserMusicListViewController.h"
#include "service/UserStore.h"
#include "support/Harness.h"
#include "support/LegacyRows.h"
#include "support/ResendVisits.h"
#include "support/ShownSheet.h"
#include "ui/CueBackground.h"
#include "ui/KRMUITipView.h"
#include "uikit/ActionSheet.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/Screen.h"
#include "uikit/ScreenReader.h"
#include "uikit/TabBarController.h"
#include "uikit/TextField.h"
#include "uikit/Window.h"

using namespace uikit;
using base::Value;
using service::Fault;
namespace legacy = krmtest::legacy;

namespace {

// kTester has no own 澜单 on the service, so its sheet holds only "新建澜单" and "取消". kCollector has
// three, one of them the empty 澜单 20003.
constexpr long long kTester = 1004, kCollector = 1009;  // 1004 keeps no own 澜单
// Each path is a separate service endpoint that the tests count with requestCount and make fail
// with setFault: the own list, the batch upload of local 澜单, creation and adding.
constexpr const char* kList = "playlist/me.json";
constexpr const char* kUpload = "playlist/create_batch.json";
constexpr const char* kCreate = "playlist/create.json";
constexpr const char* kAdd = "playlist/add_video.json";

// The window's first tab is a navigation stack rooted at `screen`, and a second tab exists so a
// test can take `screen` off view. The action is bound to `screen` and shows its tips in `host`, a
// 320x80 view.
class AddToPlayListTest : public krmtest::HarnessTest {
public:
    void SetUp() override {
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        screen = std::make_shared<ViewController>();
        other = std::make_shared<ViewController>();
        nav = std::make_shared<NavigationController>(screen);
        tabs = std::make_shared<TabBarController>();
        tabs->setViewControllers({nav, std::make_shared<NavigationController>(other)});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        host = std::make_shared<View>(Rect{0, 100, 320, 80});
        screen->view()->addSubview(host);
        action = AddToPlayList::initWithTheViewController(screen, screen->view());
        action->setDataDict(mv);
        action->setAlertViewInTheView(host);
        // Each notification appends its tag to `posted`, so tests check both the order and the
        // number of reload notices.
        observers.push_back(base::NotificationCenter::defaultCenter().addObserver(
            AddToPlayList::kRefreshUserPlayList, [this](const base::Notification&) { posted.push_back("user"); }));
        observers.push_back(base::NotificationCenter::defaultCenter().addObserver(
            AddToPlayList::kRefreshDetailUserPlayList, [this](const base::Notification&) { posted.push_back("detail"); }));
    }
    // Clearing faults and releasing held requests stops a request held by a failed assertion from
    // answering during a later test.
    void TearDown() override {
        harness.service().clearFaults();
        harness.service().releaseHeld();
        window->setHidden(true);
        CueBackground::resetSharedInstance();
        Finger::reset();
    }
    // The token comes from the service's own accounts, so list requests carry an access_token the
    // service accepts, as the first test checks.
    void logIn(long long uid) {
        const std::string token = harness.service().accounts().issueToken(uid);
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            Value::dict({{"access_token", token}, {"user", Value::dict({{"uid", uid}})}}));
    }
    // All three flags go into one archived dict under SynchroFlags' key. Setting them true marks
    // local data as not yet uploaded, which needsUpload("USERPLAYLIST") reads back.
    static void setFlags(bool yes) {
        const Value flags = Value::dict({{"FAVPLAYLIST", yes}, {"FAVMV", yes}, {"USERPLAYLIST", yes}});
        base::UserDefaults::standard().setObject(SynchroFlags::kDefaultsKey,
                                                 Value::data(base::KeyedArchive::archive(flags)));
    }
    // Each turn moves the manual clock on by 0.05 s, so timers and animations progress while
    // waiting. The result is false when runUntil gives up.
    bool waitFor(const std::function<bool()>& done) {
        return harness.runUntil([&] {
            harness.advance(0.05);
            return done();
        });
    }
    std::shared_ptr<ActionSheet> sheet() { return krmtest::shownActionSheet(); }
    // Gives an empty list when no sheet is shown. Otherwise it lists every button, cancel
    // included.
    std::vector<std::string> sheetTitles() {
        std::vector<std::string> titles;
        if (auto s = sheet())
            for (int i = 0; i < s->numberOfButtons(); ++i) titles.push_back(s->buttonTitleAtIndex(i));
        return titles;
    }
    // The action's loading view shows a label only while a request runs.
    bool hudIdle() { return action->loadingView()->labelText().empty(); }
    size_t sent(const char* path) { return harness.service().requestCount(path); }
    // Only direct subviews of `host` carrying kTipTag count.
    std::shared_ptr<KRMUITipView> tip() {
        for (const auto& v : host->subviews())
            if (auto t = std::dynamic_pointer_cast<KRMUITipView>(v); t && t->tag() == AddToPlayList::kTipTag) return t;
        return nullptr;
    }
    // Runs the sheet up to the new-澜单 prompt.
    std::shared_ptr<CueTextPromptAlertView> openPrompt() {
        action->showActionSheet();
        if (!waitFor([&] { return sheet() != nullptr; })) return nullptr;
        // Button 0 is "新建澜单". The prompt appears only after kPromptDelay, hence the half-second
        // margin.
        sheet()->buttonTapped(0);
        harness.advance(AddToPlayList::kPromptDelay + 0.5);
        return action->prompt();
    }

    // The id 100070 is what add and create requests must carry as vid or vids.
    Value mv = Value::dict({{"id", 100070}, {"title", "要加的MV"}});
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> screen, other;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<View> host;
    std::shared_ptr<AddToPlayList> action;
    std::vector<std::string> posted;
    std::vector<base::NotificationCenter::ObserverToken> observers;
};

TEST_F(AddToPlayListTest, TheSheetListsTheUsersPlaylistsAfterNewAndShowsOnlyOverTheVisibleScreen) {
    struct Case {
        const char* what;
        long long uid;
        std::function<void(AddToPlayListTest&)> meanwhile;
        std::vector<std::string> titles;  // empty: no sheet
    } cases[] = {
        {"no 澜单", kTester, nullptr, {"新建澜单", "取消"}},
        {"three 澜单, newest first", kCollector, nullptr, {"新建澜单", "空澜单", "周末 \"派对\" \\ 合集", "通勤路上", "取消"}},
        {"the screen covered meanwhile", kCollector,
         [](AddToPlayListTest& t) { t.nav->pushViewController(std::make_shared<ViewController>(), false); }, {}},
        {"another tab selected meanwhile", kCollector, [](AddToPlayListTest& t) { t.tabs->setSelectedIndex(1); }, {}},
    };
    // The cases share one fixture in sequence, so each ends by restoring the first tab and the
    // root screen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logIn(c.uid);
        const size_t before = sent(kList);
        // Holding the list request leaves the loading view up long enough to check it and to
        // change the screen before the reply arrives.
        harness.service().setFault(kList, Fault::hold());
        action->showActionSheet();
        ASSERT_TRUE(harness.waitForServiceRequests(kList, before + 1));
        EXPECT_EQ(action->loadingView()->labelText(), "请求澜单数据中");
        EXPECT_EQ(action->loadingView()->tag(), 6000);
        // Covering the screen or selecting another tab while the list loads must suppress the
        // sheet, which is why those cases expect no titles.
        if (c.meanwhile) c.meanwhile(*this);
        harness.service().clearFaults();
        harness.service().releaseHeld();
        ASSERT_TRUE(waitFor([&] { return hudIdle(); }));
        // The extra half second lets the sheet finish appearing before its titles are read.
        harness.advance(0.5);
        EXPECT_EQ(sheetTitles(), c.titles);
        if (auto s = sheet()) {
            EXPECT_EQ(s->title(), "添加MV到");
            EXPECT_EQ(s->cancelButtonIndex(), s->numberOfButtons() - 1);
            s->buttonTapped(s->cancelButtonIndex());
            harness.advance(1);
        }
        const auto request = harness.service().lastRequest(kList);
        EXPECT_FALSE(request.field("access_token").empty());
        // Only the first page of 20 is asked for, even for users with more 澜单.
        EXPECT_EQ(request.field("size"), "20") << "the first page only";
        // Back to the plain layout.
        tabs->setSelectedIndex(0);
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
    // setFlags is never called here, so nothing is marked for upload.
    EXPECT_EQ(sent(kUpload), 0u) << "no SYNCHRO_DICT: nothing to upload";
}

TEST_F(AddToPlayListTest, LocalPlaylistsGoUpOnceBeforeTheList) {
    logIn(kTester);
    // The local rows must be marked for upload before the action runs, or it only lists.
    setFlags(true);
    legacy::ownPlaylist("x", 100, {100001, 100002});
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += "歌";
    legacy::ownPlaylist(sixty, 200, {100003});
    legacy::ownPlaylist("say \"hi\" \\ there", 300, {});
    action->showActionSheet();
    // The sync label is set as soon as the action starts, before any reply.
    EXPECT_EQ(action->loadingView()->labelText(), "同步数据中");
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    EXPECT_TRUE(hudIdle());
    ASSERT_EQ(sent(kUpload), 1u);
    const auto own = harness.service().userStore().ownPlaylists(kTester);
    ASSERT_EQ(own.size(), 3u);
    // The service returns them in reverse order of the local rows here. A one-character title
    // gains "*", the sixty-character title is cut to fifty, and quotes and backslashes pass
    // through unchanged.
    EXPECT_EQ(own[2].title, "x*");
    EXPECT_EQ(own[2].videoIds.size(), 2u);
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += "歌";
    EXPECT_EQ(own[1].title, fifty);
    EXPECT_EQ(own[0].title, "say \"hi\" \\ there");
    EXPECT_TRUE(own[0].videoIds.empty());
    EXPECT_FALSE(SynchroFlags::needsUpload("USERPLAYLIST"));
    // Five buttons are "新建澜单", the three uploaded 澜单 and cancel, so index 4 is cancel.
    EXPECT_EQ(sheetTitles().size(), 5u) << "the uploaded 澜单 are offered";
    sheet()->buttonTapped(4);
    harness.advance(1);

    // A second run lists only.
    action->showActionSheet();
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    // The flag was cleared after the first upload, so the second run sends no upload.
    EXPECT_EQ(sent(kUpload), 1u);
}

TEST_F(AddToPlayListTest, TheUploadFlagChangesOnlyOnSuccessOrWithNothingToUpload) {
    logIn(kTester);
    setFlags(true);
    // Nothing local: cleared without a request, the list follows.
    action->showActionSheet();
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    EXPECT_EQ(sent(kUpload), 0u);
    EXPECT_FALSE(SynchroFlags::needsUpload("USERPLAYLIST"));
    // With no 澜单 the sheet is "新建澜单" then cancel, so index 1 cancels.
    sheet()->buttonTapped(1);
    harness.advance(1);

    // A server error or a failed transfer keeps it.
    setFlags(true);
    legacy::ownPlaylist("ab", 100, {100001});
    struct Case {
        Fault fault;
        const char* message;
    } cases[] = {{Fault::errorReply(20500, "busy", "服务器正忙").once(), "服务器正忙"},
                 {Fault::drop().once(), "网络无连接,请稍后重试!"}};
    for (const auto& c : cases) {
        harness.service().setFault(kUpload, c.fault);
        const size_t before = sent(kUpload);
        action->showActionSheet();
        ASSERT_TRUE(waitFor([&] { return ScreenReader::screenTextJoined().find(c.message) != std::string::npos; }));
        // Exactly one attempt per run, and the flag stays set for a later run.
        EXPECT_EQ(sent(kUpload), before + 1) << "no resend";
        EXPECT_TRUE(hudIdle());
        EXPECT_TRUE(SynchroFlags::needsUpload("USERPLAYLIST"));
        EXPECT_FALSE(sheet()) << "no list after a failed upload";
        // Letting the message expire and resetting the shared background keeps one case's message
        // from satisfying the next case's wait.
        harness.advance(3);
        CueBackground::resetSharedInstance();
    }
}

TEST_F(AddToPlayListTest, ANewPlaylistNameIsCheckedThenSentAsTypedEscapedOnce) {
    logIn(kTester);
    auto prompt = openPrompt();
    ASSERT_TRUE(prompt);
    // Refused names keep the prompt open.
    for (const char* bad : {"  ", "a ", "\t"}) {
        prompt->textField()->setText(bad);
        // Returning false keeps the prompt open and sends nothing.
        EXPECT_FALSE(prompt->textFieldShouldReturn(*prompt->textField())) << bad;
        harness.advance(0.1);
        EXPECT_NE(ScreenReader::screenTextJoined().find("澜单名称长度过短, 请重新输入!"), std::string::npos) << bad;
        harness.advance(3);
    }
    EXPECT_EQ(sent(kCreate), 0u);

    // The name mixes a leading blank, quotes, "+" and an emoji. After the service decodes the
    // form, it must still equal percentEncode(name), so the client escapes it exactly once beyond
    // form encoding.
    const std::string name = " 我的 \"歌单\"+1 🎵";
    prompt->textField()->setText(name);
    EXPECT_TRUE(prompt->textFieldShouldReturn(*prompt->textField()));
    ASSERT_TRUE(waitFor([&] { return sent(kCreate) == 1 && hudIdle(); }));
    const auto request = harness.service().lastRequest(kCreate);
    EXPECT_EQ(request.field("title"), net::percentEncode(name)) << "the form decoded: escaped once";
    EXPECT_EQ(request.field("vids"), "100070");
    const auto own = harness.service().userStore().ownPlaylists(kTester);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].title, name) << "stored as typed, blanks included";
    // The user-list notice comes before the detail notice.
    EXPECT_EQ(posted, (std::vector<std::string>{"user", "detail"}));
    EXPECT_FALSE(tip());
    // The success tip appears only after kTipDelay.
    harness.advance(AddToPlayList::kTipDelay);
    ASSERT_TRUE(tip());
    EXPECT_EQ(tip()->title(), "添加MV到澜单成功");
    EXPECT_EQ(tip()->type(), 0);
    ASSERT_FALSE(tip()->subviews().empty());
    const Point panel = tip()->subviews()[0]->center();  // the tip's panel
    // The panel is centred in host coordinates: 320/2 = 160 and 80/2 = 40.
    EXPECT_EQ(panel.x, 160) << "centred in the host";
    EXPECT_EQ(panel.y, 40);
}

TEST_F(AddToPlayListTest, AddingPatchesTheCachedDetailAndARepeatShowsTheServersTip) {
    logIn(kCollector);
    const long long listId = 20003;  // the empty 澜单
    Value detail = Value::dict({{"id", listId}, {"videoCount", 0}, {"videos", Value::array()}});
    // The empty 澜单's detail is cached as if its page had been opened, so the add must patch it.
    ShareMemCache::getInstance().setDetailVideoListCache(detail, listId);
    action->showActionSheet();
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    ASSERT_EQ(sheetTitles()[1], "空澜单");
    sheet()->buttonTapped(1);
    // The adding label shows at the tap, before the request is answered.
    EXPECT_EQ(action->loadingView()->labelText(), "添加MV到澜单中");
    ASSERT_TRUE(waitFor([&] { return sent(kAdd) == 1 && hudIdle(); }));
    const auto request = harness.service().lastRequest(kAdd);
    EXPECT_EQ(request.field("id"), std::to_string(listId));
    EXPECT_EQ(request.field("vid"), "100070");
    EXPECT_EQ(harness.service().userStore().ownPlaylist(listId)->videoIds, std::vector<long long>{100070});
    EXPECT_EQ(posted, (std::vector<std::string>{"user", "detail"}));
    const Value cached = ShareMemCache::getInstance().detailInfoVideoListId(listId);
    EXPECT_EQ(cached.longLongValue("videoCount"), 1);
    // The cached count goes from 0 to 1, and the appended entry is the very dict given to
    // setDataDict.
    EXPECT_TRUE(cached.arrayValue("videos")[0].sameObject(mv));
    harness.advance(AddToPlayList::kTipDelay);
    ASSERT_TRUE(tip());
    EXPECT_EQ(tip()->title(), "添加MV到澜单成功");
    harness.advance(3);
    // The subviews are copied first because removing each view changes the host's list.
    for (auto v : std::vector<ViewPtr>(host->subviews())) v->removeFromSuperview();

    // The same MV again: the server's message as an error tip in the host.
    action->showActionSheet();
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    sheet()->buttonTapped(1);
    // A second add of the same MV is refused by the service, and its message shows as a tip of
    // type 1.
    ASSERT_TRUE(waitFor([&] { return sent(kAdd) == 2 && hudIdle() && tip(); }));
    EXPECT_EQ(tip()->type(), 1);
    EXPECT_EQ(tip()->title(), "该MV已在澜单中");
    EXPECT_EQ(posted.size(), 2u) << "nothing posted for a refusal";
    // A refusal neither posts notices nor patches the cache, so the count stays 1.
    EXPECT_EQ(ShareMemCache::getInstance().detailInfoVideoListId(listId).longLongValue("videoCount"), 1);
}

// Twelve own 澜单 make more buttons than the screen holds: the sheet stays on
// the screen, a swipe over it brings the oldest into reach, and "新建澜单",
// the newest and the oldest each take a finger's tap.
TEST_F(AddToPlayListTest, WithMorePlaylistsThanFitEveryEntryOfTheSheetIsTappedOnScreen) {
    logIn(kTester);
    auto& store = harness.service().userStore();
    std::vector<long long> ids;  // oldest first
    // Ids are recorded oldest first. The sheet lists newest first, so "澜单12" sits just under
    // "新建澜单", and "澜单1" needs a scroll.
    for (int i = 1; i <= 12; ++i) ids.push_back(store.createPlaylist(kTester, "澜单" + std::to_string(i), "", "", {}));
    const Rect bounds = Screen::mainScreen().bounds();
    // The button that shows the text, while it lies wholly on screen and takes a tap aimed at it.
    auto reachable = [&](const std::string& text) -> std::shared_ptr<Button> {
        for (const auto& v : ScreenReader::viewsWithText(text))
            for (auto up = v; up; up = up->superview())
                if (auto b = std::dynamic_pointer_cast<Button>(up)) {
                    const bool onScreen = bounds.contains(b->frameInWindow());
                    return onScreen && Finger::viewAt(Finger::screenCenterOf(b)) == b ? b : nullptr;
                }
        return nullptr;
    };
    auto open = [&] {
        action->showActionSheet();
        return waitFor([&] { return sheet() != nullptr; });
    };
    // A quick drag over the middle of the sheet (up for a positive distance), until the list rests.
    auto swipe = [&](double by) {
        // A drag of `by` points centred on y = 240, taking 0.2 s in 10 steps. The five seconds let
        // any deceleration end.
        Finger::drag({160, 240 + by / 2}, {160, 240 - by / 2}, 0.2, 10);
        harness.advance(5);
    };

    ASSERT_TRUE(open());
    // Fourteen buttons: "新建澜单", twelve 澜单 and cancel.
    EXPECT_EQ(sheetTitles().size(), 14u);
    EXPECT_TRUE(bounds.contains(sheet()->frameInWindow())) << toString(sheet()->frameInWindow());
    EXPECT_TRUE(reachable("新建澜单"));
    EXPECT_TRUE(reachable("取消"));
    // No view with that text means the row is not on screen at all.
    EXPECT_FALSE(ScreenReader::viewWithText("澜单1")) << "the oldest lies below the sheet's visible part";
    auto newest = reachable("澜单12");
    ASSERT_TRUE(newest);
    Finger::tap(newest);
    ASSERT_TRUE(waitFor([&] { return sent(kAdd) == 1 && hudIdle(); }));
    EXPECT_EQ(harness.service().lastRequest(kAdd).field("id"), std::to_string(ids[11]));
    EXPECT_EQ(store.ownPlaylist(ids[11])->videoIds, std::vector<long long>{100070});
    harness.advance(3);

    ASSERT_TRUE(open());
    // Scrolling toward the oldest takes "新建澜单" out of view while cancel stays reachable.
    swipe(300);
    EXPECT_FALSE(ScreenReader::viewWithText("新建澜单")) << "scrolled out";
    EXPECT_TRUE(reachable("取消"));
    auto oldest = reachable("澜单1");
    ASSERT_TRUE(oldest);
    Finger::tap(oldest);
    ASSERT_TRUE(waitFor([&] { return sent(kAdd) == 2 && hudIdle(); }));
    EXPECT_EQ(harness.service().lastRequest(kAdd).field("id"), std::to_string(ids[0]));
    EXPECT_EQ(store.ownPlaylist(ids[0])->videoIds, std::vector<long long>{100070});
    harness.advance(3);

    ASSERT_TRUE(open());
    swipe(300);
    // Scrolling back brings "新建澜单" into reach again.
    swipe(-300);
    auto create = reachable("新建澜单");
    ASSERT_TRUE(create);
    Finger::tap(create);
    harness.advance(AddToPlayList::kPromptDelay + 0.5);
    auto prompt = action->prompt();
    ASSERT_TRUE(prompt);
    EXPECT_NE(ScreenReader::screenTextJoined().find("请输入澜单名称"), std::string::npos);
    prompt->textField()->setText("第十三");
    EXPECT_TRUE(prompt->textFieldShouldReturn(*prompt->textField()));
    ASSERT_TRUE(waitFor([&] { return sent(kCreate) == 1 && hudIdle(); }));
    EXPECT_EQ(store.ownPlaylists(kTester).size(), 13u);
    // The new 澜单 is listed first, ahead of the twelve.
    EXPECT_EQ(store.ownPlaylists(kTester)[0].title, "第十三");
}

TEST_F(AddToPlayListTest, ASecondRunReplacesTheFirstSilently) {
    logIn(kCollector);
    // The first run's list request is held, then the second run's goes through at once. Releasing
    // the first reply afterwards must add no second sheet and no error message.
    harness.service().setFault(kList, Fault::hold());
    action->showActionSheet();
    ASSERT_TRUE(harness.waitForServiceRequests(kList, 1));
    harness.service().clearFaults();
    action->showActionSheet();
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    harness.service().releaseHeld();
    harness.advance(2);
    EXPECT_EQ(ScreenReader::viewsOfClass("UIActionSheet").size(), 1u) << "one sheet, no message for the first run";
    EXPECT_EQ(ScreenReader::screenTextJoined().find("网络无连接"), std::string::npos);
    EXPECT_TRUE(hudIdle());
}

// The add or the new 澜单 goes on when its action goes with its screen, or
// when the action starts a new run meanwhile: once the stand-in has it, the
// cached 澜单 and its page opened again, and the own 澜单 list open on the
// other tab, show what the stand-in holds.
TEST_F(AddToPlayListTest, AnAddOrANewPlaylistOutlivesItsActionAndANewRun) {
    logIn(kCollector);
    constexpr long long kEmpty = 20003;  // the collector's empty 澜单, "空澜单"
    auto& store = harness.service().userStore();
    // The own-list screen on the other tab loads the collector's three 澜单. Going back to the first
    // tab leaves it loaded while the action's screen is in view.
    auto otherNav = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[1]);
    ASSERT_TRUE(otherNav);
    auto list = std::make_shared<UserMusicListViewController>();
    otherNav->pushViewController(list, false);
    tabs->setSelectedIndex(1);
    ASSERT_TRUE(waitFor([&] { return list->tableViewControl && list->tableViewControl->dataAry.size() == 3; }));
    tabs->setSelectedIndex(0);
    harness.advance(1);
    const auto listedTitles = [&] {
        std::vector<std::string> titles;
        for (const auto& row : list->tableViewControl->dataAry.items()) titles.push_back(row.stringValue("title"));
        return titles;
    };
    const auto serverTitles = [&] {
        std::vector<std::string> titles;
        for (const auto& own : store.ownPlaylists(kCollector)) titles.push_back(own.title);
        return titles;
    };
    struct Road {
        const char* what;
        const char* path;
        long long mv;
        std::function<void()> meanwhile;
    };
    // Each road ends with the action dropped or restarted while its request is held, then checks
    // that the caches still match the service.
    const Road roads[] = {
        {"an add, the action gone with its screen", kAdd, 100071, [this] { action.reset(); }},
        {"an add, then a new run of the action", kAdd, 100072, [this] { action->showActionSheet(); }},
        {"a new 澜单, the action gone with its screen", kCreate, 100073, [this] { action.reset(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // A road that reset the action needs a new one bound to the same screen and host.
        if (!action) {
            action = AddToPlayList::initWithTheViewController(screen, screen->view());
            action->setAlertViewInTheView(host);
        }
        action->setDataDict(Value::dict({{"id", road.mv}, {"title", "要加的MV"}}));
        // The 澜单's page was opened before: its detail is in the reply cache.
        Value videos = Value::array();
        // The cache is rebuilt each round from what the service holds, so it starts in sync before
        // the next add.
        const auto held = store.ownPlaylist(kEmpty);
        for (long long id : held->videoIds) videos.append(Value::dict({{"id", id}}));
        ShareMemCache::getInstance().setDetailVideoListCache(
            Value::dict({{"id", kEmpty}, {"title", "空澜单"}, {"videoCount", static_cast<long long>(videos.size())}, {"videos", videos}}),
            kEmpty);
        const size_t before = sent(road.path);
        harness.service().setFault(road.path, Fault::hold());
        // Creation goes through the prompt. An add goes through the sheet's "空澜单" button.
        const bool create = std::string(road.path) == kCreate;
        if (create) {
            auto prompt = openPrompt();
            ASSERT_TRUE(prompt);
            prompt->textField()->setText("路上新建");
            EXPECT_TRUE(prompt->textFieldShouldReturn(*prompt->textField()));
            harness.advance(1);  // the prompt closes, then sends
        } else {
            action->showActionSheet();
            ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
            ASSERT_EQ(sheetTitles()[1], "空澜单");
            sheet()->buttonTapped(1);
        }
        ASSERT_TRUE(harness.waitForServiceRequests(road.path, before + 1));
        // Waiting until the request is actually held ensures the meanwhile step happens before any
        // answer.
        ASSERT_TRUE(harness.waitForHeld());
        road.meanwhile();
        harness.service().clearFaults();
        harness.service().releaseHeld();
        // The stand-in applies what it held whether or not the client still listens.
        ASSERT_TRUE(waitFor([&] { return harness.service().inFlight() == 0; }));
        krmtest::settleNetwork(harness);
        harness.advance(1);
        // The restarted run leaves a sheet open, and cancelling it keeps it from covering the next
        // round.
        if (auto s = sheet()) s->buttonTapped(s->cancelButtonIndex());
        harness.advance(1);

        if (create) {
            // The newest 澜单 comes first, and the list on the other tab must end up showing the
            // same titles.
            ASSERT_EQ(serverTitles().front(), "路上新建") << "the stand-in made it";
            EXPECT_TRUE(waitFor([&] { return listedTitles() == serverTitles(); }))
                << ::testing::PrintToString(listedTitles());
            continue;
        }
        const auto onServer = store.ownPlaylist(kEmpty)->videoIds;
        // The newest video comes first, and the cached detail must list exactly the service's ids
        // in the same order.
        ASSERT_EQ(onServer.front(), road.mv) << "the stand-in added it";
        std::vector<long long> cached;
        for (const auto& v : ShareMemCache::getInstance().detailInfoVideoListId(kEmpty).arrayValue("videos").items())
            cached.push_back(v.longLongValue("id"));
        EXPECT_EQ(cached, onServer) << "the cached 澜单";
        // Its page opened again shows the cached 澜单.
        auto page = std::make_shared<UserDetailMusicListViewController>();
        // The passed count of 0 is out of date on purpose, so the rows shown must come from the
        // cache.
        page->setUserPlayListDict(Value::dict({{"id", kEmpty}, {"title", "空澜单"}, {"videoCount", 0}}));
        nav->pushViewController(page, false);
        harness.advance(1);
        std::vector<long long> shown;
        for (const auto& v : page->tableViewControl->dataAry.items()) shown.push_back(v.longLongValue("id"));
        EXPECT_EQ(shown, onServer) << "the page opened again";
        nav->popToRootViewControllerAnimated(false);
        harness.advance(1);
    }
}

// An add the stand-in applied whose answer is lost: the 澜单's cached detail
// is forgotten and the own 澜单 screens are told, so its page opened again
// shows what the stand-in holds.
TEST_F(AddToPlayListTest, AnAddWhoseAnswerIsLostLeavesNoCachedDetailThatHidesIt) {
    logIn(kCollector);
    constexpr long long kEmpty = 20003;  // the collector's empty 澜单, "空澜单"
    ShareMemCache::getInstance().setDetailVideoListCache(
        Value::dict({{"id", kEmpty}, {"title", "空澜单"}, {"videoCount", 0}, {"videos", Value::array()}}), kEmpty);
    // Dropping the reply loses only the answer: the service still applies the add, as checked
    // below.
    harness.service().setFault(kAdd, Fault::drop());
    action->showActionSheet();
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    ASSERT_EQ(sheetTitles()[1], "空澜单");
    sheet()->buttonTapped(1);
    ASSERT_TRUE(harness.waitForServiceRequests(kAdd, 1));
    krmtest::settleNetwork(harness);
    ASSERT_TRUE(waitFor([&] { return hudIdle(); }));
    harness.service().clearFaults();
    ASSERT_EQ(harness.service().userStore().ownPlaylist(kEmpty)->videoIds, std::vector<long long>{100070})
        << "the stand-in added it";
    // With no answer the cached detail cannot be patched reliably, so it is removed rather than
    // left showing zero videos.
    EXPECT_TRUE(ShareMemCache::getInstance().detailInfoVideoListId(kEmpty).isNull());
    // The reload notices are still posted, so the own-list screens refetch.
    EXPECT_EQ(posted, (std::vector<std::string>{"user", "detail"}));
    auto page = std::make_shared<UserDetailMusicListViewController>();
    page->setUserPlayListDict(Value::dict({{"id", kEmpty}, {"title", "空澜单"}, {"videoCount", 0}}));
    nav->pushViewController(page, false);
    // With the cache gone, the page must fetch and show the one video.
    EXPECT_TRUE(waitFor([&] {
        const auto& rows = page->tableViewControl->dataAry;
        return rows.size() == 1 && rows[0].longLongValue("id") == 100070;
    })) << "the page opened again";
}

// A refusal that carries only a code and a message is a refusal: the message
// shows, nothing claims the MV went in, and nothing is patched or reloaded.
TEST_F(AddToPlayListTest, ARefusalWithOnlyACodeIsToldAsARefusal) {
    logIn(kCollector);
    constexpr long long kEmpty = 20003;  // "空澜单"
    // The reply body has only an error code and a display message.
    const auto refusal = Fault::withBody(R"({"error_code":20001,"display_message":"服务器拒绝了"})");
    struct Road {
        const char* what;
        const char* path;
        std::function<void()> start;
    };
    const Road roads[] = {
        {"an add", kAdd,
         [this] {
             action->showActionSheet();
             ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
             ASSERT_EQ(sheetTitles()[1], "空澜单");
             sheet()->buttonTapped(1);
         }},
        {"a new 澜单", kCreate,
         [this] {
             auto prompt = openPrompt();
             ASSERT_TRUE(prompt);
             prompt->textField()->setText("新的");
             EXPECT_TRUE(prompt->textFieldShouldReturn(*prompt->textField()));
             harness.advance(1);  // the prompt closes, then sends
         }},
    };
    // Counted before both roads, to prove no 澜单 was created.
    const size_t ownBefore = harness.service().userStore().ownPlaylists(kCollector).size();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // Cleared on each road so a notice from either road would show up.
        posted.clear();
        harness.service().setFault(road.path, refusal);
        const size_t before = sent(road.path);
        road.start();
        ASSERT_TRUE(waitFor([&] { return sent(road.path) == before + 1 && hudIdle(); }));
        harness.advance(AddToPlayList::kTipDelay);
        // The service's message must be on screen, and the success text must not appear.
        EXPECT_FALSE(ScreenReader::viewsContainingText("服务器拒绝了").empty()) << ScreenReader::screenTextJoined();
        EXPECT_TRUE(ScreenReader::viewsContainingText("添加MV到澜单成功").empty());
        EXPECT_TRUE(posted.empty()) << "nothing to reload";
        harness.service().clearFaults();
        // The failure message is closed so it does not carry into the next road.
        krmtest::closeFailureMessages(harness);
    }
    // Neither refusal changed the service: the empty 澜单 stays empty, and the count of own 澜单 is
    // unchanged.
    EXPECT_TRUE(harness.service().userStore().ownPlaylist(kEmpty)->videoIds.empty());
    EXPECT_EQ(harness.service().userStore().ownPlaylists(kCollector).size(), ownBefore);
}

}  // namespace
