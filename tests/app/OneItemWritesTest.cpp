// Two writes of one item made on two screens, the first held by the stand-in
// while the second is tapped, then answered: a favourite and its delete;
// subscriptions, their cancellation and the recommended batch; an add to an
// own 澜单, a save of its rows and its delete. The service ends as the user
// was last told, and no screen says otherwise; also with a change of login
// between the two (the second then the new login's own write). Over real
// HTTP against the stand-in, on the manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/AddSubscriptionViewCell.h"
#include "catalogue/AddSubscriptionViewController.h"
#include "catalogue/ArtistManageViewController.h"
#include "catalogue/ArtistSubObj.h"
#include "catalogue/OrderRecommendViewController.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "core/WriteRequest.h"
#include "playback/AddToPlayList.h"
#include "playback/FavMVListViewController.h"
#include "playback/FavMVViewController.h"
#include "playback/FavObj.h"
#include "playback/UserDetailMusicListViewController.h"
#include "playback/UserMusicListViewController.h"
#include "service/UserStore.h"
#include "support/LoginOverHttp.h"
#include "support/ResendVisits.h"
#include "support/ScreenStackTest.h"
#include "support/ShownSheet.h"
#include "ui/KRMUIButton.h"
#include "uikit/ActionSheet.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/ScreenReader.h"
#include "uikit/View.h"

using namespace uikit;
using base::Value;
using service::Fault;
using Ids = std::vector<long long>;
using FavKind = service::UserStore::FavKind;

namespace {

// A login as the tests use it: `phone` and `password` go to `logInOverHttp`, and `uid` is the key
// the service's user store uses for favourites and subscriptions, which the checks read directly.
struct User {
    const char* phone;
    const char* password;
    long long uid;
};
// The tester owns 上班路上 (20004: 100010–100013) and subscribes 503 and 507;
// nobody subscribes to none; the collector keeps 45 favourite MVs and four 澜单.
constexpr User kTester{"13012345678", "secret123", 1001};
constexpr User kNobody{"18600000000", "subs1234", 1004};
// The favourite pairs log in as this user, because `favourite()` reads the first row of a
// favourites list and `openFavourites` waits for that list to be non-empty.
constexpr User kCollector{"18600000045", "favs1234", 1009};

constexpr long long kStar = 501;  // 星光乐队, the first artist the finder lists
// The id of the tester's own 澜单. `openOwn`, `ownOnService`, `ownExists`, the list delete and the
// sheet title in `addToOwn` all refer to this one 澜单.
constexpr long long kOwn = 20004;
// The MV that `addToOwn` sends. After an add, the checks expect it at the head of the own 澜单,
// ahead of the rows it already had, e.g. {100070, 100010, 100011, 100012, 100013}.
constexpr long long kAdded = 100070;

// What the screens tell of a write that was made, and what they tell of one refused.
const char* const kDoneTips[] = {FavObj::kDoneText, "订阅成功", "取消订阅成功", "批量订阅成功", "添加MV到澜单成功"};
// `listen()` records only texts equal to an entry of `kDoneTips` or of this table. A refusal whose
// text is not listed here never reaches `told`, and `refusalsTold()` stays empty for it.
const char* const kRefusals[] = {"你已经订阅了该艺人", "你还没有订阅该艺人", "该MV未被收藏", "该澜单未被收藏",
                                 "该MV已在澜单中", "该澜单不存在", "服务器拒绝了"};

// Drives the application's screens the way a user would, on the manual clock. Everything shown on
// screen goes through `listen()` into `told`. The checks then compare `told` with the user store
// that the service reads and writes.
class OneItemWritesTest : public krmtest::ScreenStackTest {
public:
    // The stack in a tab, as in the application: the add-to-澜单 sheet shows only over the tab shown.
    void SetUp() override {
        // The base `SetUp` runs first because it creates `nav` and `window`, which the tab bar is
        // then built from.
        ScreenStackTest::SetUp();
        tabs = std::make_shared<TabBarController>();
        // A second tab holds an empty stack, so the stack under test is only one of two tabs, as
        // in the application.
        tabs->setViewControllers({nav, std::make_shared<NavigationController>(std::make_shared<ViewController>())});
        // Tab 0 must be the one shown: per the comment above, the sheet `addToOwn` waits for
        // appears only over the shown tab, and that tab holds `nav`.
        tabs->setSelectedIndex(0);
        window->setRootViewController(tabs);
    }
    void TearDown() override {
        // Faults are cleared before the release, so a held write that a failed road left behind,
        // or a request sent in answer to it, is not held again while the base tears down.
        harness.service().clearFaults();
        harness.service().releaseHeld();
        ScreenStackTest::TearDown();
    }

    using krmtest::HarnessTest::harness;

    // ---- Running, with what the screens tell on the way ----

    // Each tip or refusal shown, in the order it first showed.
    std::vector<std::string> told;
    // The texts seen on screen by the previous `listen()`. A text counts as told only if it is
    // absent here, so a tip that stays up for many ticks is recorded once.
    std::vector<std::string> shownBefore;

    // Drops trailing ASCII '!' and spaces, so "订阅成功! " compares equal to "订阅成功" in the tables.
    // Other trailing marks are kept.
    static std::string plain(std::string text) {
        while (!text.empty() && (text.back() == '!' || text.back() == ' ')) text.pop_back();
        return text;
    }
    void listen() {
        // The layout pass comes first, so views changed by the last clock advance are laid out
        // before the screen reader reads their text.
        View::runLayoutPass();
        std::vector<std::string> now;
        for (const auto& text : ScreenReader::screenText()) now.push_back(plain(text));
        for (const auto& text : now) {
            const bool said = std::any_of(std::begin(kDoneTips), std::end(kDoneTips), [&](const char* t) { return text == t; }) ||
                              std::any_of(std::begin(kRefusals), std::end(kRefusals), [&](const char* t) { return text == t; });
            // Recorded on appearance only. A tip that leaves the screen for one tick and comes
            // back is appended a second time.
            if (said && std::find(shownBefore.begin(), shownBefore.end(), text) == shownBefore.end()) told.push_back(text);
        }
        // Replaced on every call, so "shown before" always means the previous tick only.
        shownBefore = now;
    }
    // Each step advances the manual clock 0.1 s and then listens, so tips that appear while
    // waiting are still recorded. The result is that of `harness.runUntil`, which callers assert
    // on as whether `done` came true.
    bool until(const std::function<bool()>& done) {
        return harness.runUntil([&] {
            harness.advance(0.1);
            listen();
            return done();
        });
    }
    // The time is summed in doubles. For `pass(1)`, ten steps of 0.1 add up to just under 1.0, so
    // the loop runs 11 ticks and the clock moves 1.1 s.
    void pass(double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            harness.advance(0.1);
            listen();
        }
    }
    // Scans from the newest text backwards and returns the most recent done tip. It returns an
    // empty string when none was told, which the delete-then-add check relies on with `EXPECT_NE`.
    std::string lastDone() const {
        for (auto it = told.rbegin(); it != told.rend(); ++it)
            if (std::any_of(std::begin(kDoneTips), std::end(kDoneTips), [&](const char* t) { return *it == t; })) return *it;
        return "";
    }
    // Refusals are kept in the order they were told. The checks expect an empty vector, so a
    // single refusal shown anywhere in a road fails it.
    std::vector<std::string> refusalsTold() const {
        std::vector<std::string> out;
        for (const auto& text : told)
            if (std::any_of(std::begin(kRefusals), std::end(kRefusals), [&](const char* t) { return text == t; }))
                out.push_back(text);
        return out;
    }

    // ---- Logins ----

    void logIn(const User& user) { ASSERT_TRUE(krmtest::logInOverHttp(harness, user.phone, user.password)); }
    // Logged out on the device only: the write on its way is still the former login's on the service.
    static void logOutHere() { UserAccountInfo::getInstance()->delStoreData(); }

    // ---- Screens: each pushed on the stack shown, as the user goes on ----

    std::shared_ptr<NavigationController> topNav() {
        // Follows presented navigation controllers down from `nav`, stopping at the first
        // presented controller that is not one. Pushes and pops then land on the recommended
        // artists once the manage screen presents them.
        std::shared_ptr<NavigationController> top = nav;
        while (auto presented = std::dynamic_pointer_cast<NavigationController>(top->presentedViewController()))
            top = presented;
        return top;
    }
    template <class Screen>
    std::shared_ptr<Screen> pushed(std::shared_ptr<Screen> screen) {
        // The push is unanimated, and a second of ticks follows so the screen can start its load
        // and any tip it shows is heard.
        topNav()->pushViewController(screen, false);
        pass(1);
        return screen;
    }
    template <class Screen>
    std::shared_ptr<Screen> shown() {
        // Null when the top screen is not a `Screen`; every caller asserts on it.
        return std::dynamic_pointer_cast<Screen>(topNav()->topViewController());
    }
    void back() {
        auto top = topNav();
        // Pops only within the top stack; a presented stack is left presented.
        top->popViewControllerAnimated(false);
        pass(1);
    }

    // ---- Favourites ----

    std::shared_ptr<FavouriteListScreen> openFavourites(FavKind kind) {
        std::shared_ptr<FavouriteListScreen> list;
        // The MV kind gets the MV favourites screen; every other kind gets the list screen.
        if (kind == FavKind::Mv)
            list = pushed(std::make_shared<FavMVViewController>());
        else
            list = pushed(std::make_shared<FavMVListViewController>());
        // Waits for the load to end with rows. An empty favourites list makes this expectation
        // fail once `runUntil` gives up.
        EXPECT_TRUE(until([&] { return !loading(*list) && !list->tableViewControl->dataAry.empty(); }));
        return list;
    }
    static bool lists(const FavouriteListScreen& list, long long id) {
        // Matches the row data's "id", not the cells, so rows scrolled out of view count too.
        for (const auto& row : list.tableViewControl->dataAry.items())
            if (row.longLongValue("id") == id) return true;
        return false;
    }
    // The item the favourites list leads with (held by the collector).
    long long favourite(FavKind kind) {
        auto list = openFavourites(kind);
        // The id of the list's first row. Going back afterwards leaves the stack as it was before
        // the call.
        const long long id = list->tableViewControl->dataAry[0].longLongValue("id");
        back();
        return id;
    }
    void deleteFavourite(FavKind kind, long long id) {
        auto list = openFavourites(kind);
        // Edit mode is turned on before the delete, as a user must do, and the half second lets it
        // take effect.
        Finger::tap(list->editButton);
        pass(0.5);
        const auto& rows = list->tableViewControl->dataAry;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].longLongValue("id") == id) {
                // Deletes the first row with the id and stops there. The failure below is reported
                // only when no row has the id.
                EXPECT_TRUE(list->theTableView->userDeleteRow(IndexPath::make(static_cast<int>(i), 0)));
                return;
            }
        ADD_FAILURE() << "the list does not show " << id;
    }
    // The favourite button of a page showing the item.
    void heart(FavKind kind, long long id) {
        // A blank page hosts the favourite action, as the item's own page would; its kind picks
        // the MV or 澜单 type.
        auto page = pushed(std::make_shared<ViewController>());
        const unsigned type = kind == FavKind::Mv ? FavObj::kMv : FavObj::kPlaylist;
        auto action = FavObj::initWithTheViewController(page, type);
        // Held in `keep` so the action outlives this call and is still there when its held request
        // is answered.
        keep.push_back(action);
        const auto& catalogue = harness.service().catalogue();
        // The catalogue entry is deep-copied, so whatever the action does to the value it is given
        // leaves the catalogue as it was.
        action->favVideo(kind == FavKind::Mv ? catalogue.mv(id).deepCopy() : catalogue.playlist(id).deepCopy());
    }
    bool favoured(const User& user, FavKind kind, long long id) {
        // Reads the user store itself, not any screen: this is what the service holds for that
        // user.
        const Ids held = harness.service().userStore().favourites(user.uid, kind);
        return std::find(held.begin(), held.end(), id) != held.end();
    }

    // ---- Subscriptions ----

    bool subscribed(const User& user, long long artist) {
        const Ids held = harness.service().userStore().subscriptions(user.uid);
        return std::find(held.begin(), held.end(), artist) != held.end();
    }
    // The subscribed artists; nobody's is empty and presents the recommended artists.
    std::shared_ptr<OrderRecommendViewController> openRecommended() {
        // For `kNobody` the manage screen presents the recommended artists. This waits until
        // `topNav()` is no longer `nav`, i.e. some navigation controller is presented.
        pushed(std::make_shared<ArtistManageViewController>());
        EXPECT_TRUE(until([&] { return topNav() != nav; }));
        pass(1);  // the presentation
        auto recommend = shown<OrderRecommendViewController>();
        EXPECT_TRUE(recommend);
        if (recommend) {
            // Six artists must be listed before the batch button is useful; the finder-then-batch
            // check expects six subscriptions afterwards.
            EXPECT_TRUE(until([&] { return !loading(*recommend) && recommend->artistInfoAry.size() == 6; }));
        }
        return recommend;
    }
    void batch() {
        auto recommend = openRecommended();
        if (recommend) {
            EXPECT_TRUE(Finger::tap(recommend->addAllButton));
        }
    }
    // The artist finder, pushed anew on the stack shown, once it lists artists.
    std::shared_ptr<AddSubscriptionViewController> openFinder() {
        // A new finder is pushed each time, so two opens give two separate finders, each loading
        // its own rows.
        auto finder = pushed(std::make_shared<AddSubscriptionViewController>());
        EXPECT_TRUE(until([&] { return !loading(*finder) && !finder->tableViewControl->dataAry.empty(); }));
        return finder;
    }
    // The subscribe button of the finder's row of the artist; false when it cannot be pressed.
    static bool pressInFinder(AddSubscriptionViewController& finder, long long artist) {
        const auto& rows = finder.tableViewControl->dataAry;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].longLongValue("id") != artist) continue;
            // Goes through the table's cell for the row. False when the artist has no row, the
            // cell is not an `AddSubscriptionViewCell`, or the tap on its button does not go
            // through.
            auto cell = std::dynamic_pointer_cast<AddSubscriptionViewCell>(
                finder.theTableView->cellForRowAtIndexPath(IndexPath::make(static_cast<int>(i), 0)));
            return cell && Finger::tap(cell->subButton);
        }
        return false;
    }
    static bool finderShowsSubscribed(AddSubscriptionViewController& finder, long long artist) {
        for (const auto& row : finder.tableViewControl->dataAry.items())
            if (row.longLongValue("id") == artist) return row.boolValue("sub");
        return false;
    }

    // ---- Own 澜单 ----

    std::shared_ptr<UserDetailMusicListViewController> openOwn() {
        auto page = std::make_shared<UserDetailMusicListViewController>();
        // The page is given the title and count the service holds now: an empty title and a count
        // of 0 if the 澜单 no longer exists.
        const auto own = harness.service().userStore().ownPlaylist(kOwn);
        page->setUserPlayListDict(Value::dict({{"id", kOwn},
                                               {"title", own ? own->title : std::string()},
                                               {"videoCount", static_cast<long long>(own ? own->videoIds.size() : 0)}}));
        pushed(page);
        // Waits for rows, so opening a 澜单 without videos fails this expectation.
        EXPECT_TRUE(until([&] { return !loading(*page) && !page->tableViewControl->dataAry.empty(); }));
        return page;
    }
    static Ids rowsOf(const UserDetailMusicListViewController& page) {
        Ids ids;
        // Ids in row order, so comparing with `ownOnService` also checks the order.
        for (const auto& row : page.tableViewControl->dataAry.items()) ids.push_back(row.longLongValue("id"));
        return ids;
    }
    Ids ownOnService() {
        const auto own = harness.service().userStore().ownPlaylist(kOwn);
        // Empty once the 澜单 has been deleted.
        return own ? own->videoIds : Ids{};
    }
    bool ownExists() { return harness.service().userStore().ownPlaylist(kOwn).has_value(); }
    // The add button of an MV's page: the sheet of the user's 澜单, then the 澜单.
    void addToOwn() {
        auto page = pushed(std::make_shared<ViewController>());
        // The add action is built on a blank page, as an MV's page would have it, and kept alive
        // in `keep` like the favourite actions.
        auto action = AddToPlayList::initWithTheViewController(page, page->view());
        keep.push_back(action);
        action->setDataDict(Value::dict({{"id", kAdded}, {"title", "要加的MV"}}));
        action->setAlertViewInTheView(page->view());
        action->showActionSheet();
        std::shared_ptr<ActionSheet> sheet;
        // An `ASSERT` inside this helper returns only from `addToOwn`. The caller's next `ASSERT`
        // or `HasFatalFailure` check is what stops the road.
        ASSERT_TRUE(until([&] { return (sheet = krmtest::shownActionSheet()) != nullptr; }));
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            if (sheet->buttonTitleAtIndex(i) == "上班路上") {
                sheet->buttonTapped(i);
                return;
            }
        ADD_FAILURE() << "the sheet does not list 上班路上";
    }
    // The page's edit: the second row out, then the finish button (a save).
    static void editOutSecondRow(UserDetailMusicListViewController& page) {
        Finger::tap(page.editButton);
        // If the first tap did not put the table into editing, nothing is deleted and no finish
        // tap is made, so no save is sent.
        if (!page.theTableView->isEditing()) return;  // not offered
        page.theTableView->userDeleteRow(IndexPath::make(1, 0));
        // The second tap ends editing, which is the save the pair holds or waits on.
        Finger::tap(page.editButton);
    }

    // Type-erased owners, so actions of any class stay alive. The loop clears them at the start of
    // each road.
    std::vector<std::shared_ptr<void>> keep;  // the actions of pages made in a road
    std::shared_ptr<TabBarController> tabs;
};

// One write made on a screen, as a user makes it, from the stack as it is.
struct Write {
    // Used in the assertion messages of the loop.
    const char* what;
    const char* path;  // the request it sends
    // Run from whatever stack the previous step left. It must leave the request on its way, or the
    // loop's waits fail.
    std::function<void(OneItemWritesTest&)> make;
};

struct Pair {
    std::string what;
    User user;
    // A null `phone` (`User{}`) marks "none". The loop then skips the run with a change of login.
    User other;  // who makes the second write after a change of login (none: the pair needs one login)
    // Run after login and before the hold is set, so its own requests are answered normally. May
    // be null.
    std::function<void(OneItemWritesTest&)> before;  // what the user did first (opened, edited)
    Write first, second;
    // Once both have been answered: the service and the screens, after a change of login or not.
    std::function<void(OneItemWritesTest&, bool loginChanged)> check;
};

TEST_F(OneItemWritesTest, TheServiceEndsAsTheUserWasLastTold) {
    using T = OneItemWritesTest;
    // Static, so the lambdas below can reach them without captures. `pickFavourite`, run as a
    // pair's `before`, sets both at the start of each road; the writes and checks read them later.
    static FavKind favKind;
    static long long favId = 0;
    // The delete path depends on the kind; the delete goes through the favourites list's swipe.
    const auto favouriteDeleted = [](FavKind kind) {
        return Write{"the favourites list deletes it", kind == FavKind::Mv ? "video/favorites/delete.json" : "playlist/favorites/delete.json",
                     [kind](T& t) { t.deleteFavourite(kind, favId); }};
    };
    const auto favouriteMade = [](FavKind kind) {
        return Write{"its page favourites it", kind == FavKind::Mv ? FavObj::kMvPath : FavObj::kPlaylistPath,
                     [kind](T& t) { t.heart(kind, favId); }};
    };
    // Becomes a pair's `before`: it records the kind and the id the collector's list leads with,
    // so the writes and check use that item.
    const auto pickFavourite = [](FavKind kind) {
        return [kind](T& t) {
            favKind = kind;
            favId = t.favourite(kind);
        };
    };
    // The second press comes after two seconds, when the first subscribe has had time to land. The
    // check that uses this write expects no delete request, so that press must not send a cancel.
    const Write finderSubscribes{"the finder subscribes 501, then presses again", ArtistSubObj::kCreatePath, [](T& t) {
                                     auto finder = t.openFinder();
                                     ASSERT_TRUE(finder);
                                     ASSERT_FALSE(finderShowsSubscribed(*finder, kStar));
                                     EXPECT_TRUE(pressInFinder(*finder, kStar));
                                     t.pass(2);
                                     pressInFinder(*finder, kStar);  // a cancel, if the row says subscribed by now
                                     t.pass(2);
                                 }};

    std::vector<Pair> pairs;
    // One pair per favourite kind; the login may change between the delete and the new favourite.
    for (FavKind kind : {FavKind::Mv, FavKind::Playlist}) {
        const std::string name = kind == FavKind::Mv ? "an MV's favourite" : "a 澜单's favourite";
        pairs.push_back({name + ": deleted, then favourited again", kCollector, kTester, pickFavourite(kind),
                         favouriteDeleted(kind), favouriteMade(kind), [](T& t, bool changed) {
                             // The user who made the second write: the tester after a change of
                             // login, the collector otherwise.
                             const User& second = changed ? kTester : kCollector;
                             EXPECT_EQ(t.lastDone(), FavObj::kDoneText);
                             EXPECT_TRUE(t.favoured(second, favKind, favId)) << "the favourite told last";
                             if (changed) {
                                 // The collector's delete, made first and held, still stands after
                                 // the other login's favourite.
                                 EXPECT_FALSE(t.favoured(kCollector, favKind, favId)) << "the former login's delete";
                             }
                             // Leaves the heart's page before reopening the list, so the list is
                             // loaded anew from the service.
                             t.back();
                             auto list = t.openFavourites(favKind);
                             EXPECT_TRUE(lists(*list, favId)) << "the list shows the favourite";
                         }});
    }
    // The reverse order, with one login only: the favourite is held while the list deletes the
    // same item.
    pairs.push_back({"an MV's favourite: favourited again, then deleted", kCollector, User{}, pickFavourite(FavKind::Mv),
                     favouriteMade(FavKind::Mv), favouriteDeleted(FavKind::Mv), [](T& t, bool) {
                         EXPECT_EQ(t.refusalsTold(), std::vector<std::string>{});
                         EXPECT_FALSE(t.favoured(kCollector, FavKind::Mv, favId)) << "the delete made last";
                         // Two pops: the list the delete was made from, then the heart's page
                         // under it.
                         t.back();
                         t.back();
                         auto list = t.openFavourites(FavKind::Mv);
                         EXPECT_FALSE(lists(*list, favId));
                     }});
    pairs.push_back({"a subscription: the recommended batch, then the finder", kNobody, kTester, nullptr,
                     Write{"the recommended batch", ArtistSubObj::kBatchPath, [](T& t) { t.batch(); }}, finderSubscribes,
                     [](T& t, bool changed) {
                         EXPECT_EQ(t.refusalsTold(), std::vector<std::string>{});
                         EXPECT_EQ(t.lastDone(), "订阅成功") << "the finder's subscription, told once the batch has landed";
                         EXPECT_TRUE(t.subscribed(changed ? kTester : kNobody, kStar));
                         EXPECT_TRUE(t.subscribed(kNobody, kStar)) << "the batch";
                         auto finder = t.shown<AddSubscriptionViewController>();
                         ASSERT_TRUE(finder);
                         EXPECT_TRUE(finderShowsSubscribed(*finder, kStar));
                         // Counted since the road's `clearRequests`: the finder's second press
                         // must not have sent a cancel.
                         EXPECT_EQ(t.harness.service().requestCount(ArtistSubObj::kDeletePath), 0u);
                         // Every row of the finder says what the service holds for its login, the
                         // batch's artists among them.
                         for (const auto& row : finder->tableViewControl->dataAry.items())
                             EXPECT_EQ(row.boolValue("sub"), t.subscribed(changed ? kTester : kNobody, row.longLongValue("id")))
                                 << row.longLongValue("id");
                     }});
    // The recommended artists are opened first, so that popping the finder returns to them for the
    // second write.
    pairs.push_back({"a subscription: the finder, then the recommended batch", kNobody, User{}, nullptr,
                     Write{"the finder subscribes 501", ArtistSubObj::kCreatePath,
                           [](T& t) {
                               auto recommend = t.openRecommended();
                               ASSERT_TRUE(recommend);
                               auto finder = t.openFinder();
                               ASSERT_TRUE(finder);
                               EXPECT_TRUE(pressInFinder(*finder, kStar));
                           }},
                     Write{"the recommended batch", ArtistSubObj::kBatchPath,
                           [](T& t) {
                               t.back();
                               auto recommend = t.shown<OrderRecommendViewController>();
                               ASSERT_TRUE(recommend);
                               // The recommended screen may load again on reappearing; the batch
                               // is tapped only after that load ends.
                               ASSERT_TRUE(t.until([&] { return !loading(*recommend); })) << "the batch shown again";
                               EXPECT_TRUE(Finger::tap(recommend->addAllButton));
                           }},
                     [](T& t, bool) {
                         EXPECT_EQ(t.refusalsTold(), std::vector<std::string>{});
                         EXPECT_EQ(t.lastDone(), "批量订阅成功");
                         // As many subscriptions as the recommended screen listed, and no refusal
                         // for 501 being subscribed twice.
                         EXPECT_EQ(t.harness.service().userStore().subscriptions(kNobody.uid).size(), 6u);
                     }});
    // Two finders, each pressing 501; with a change of login the second press is the tester's own.
    pairs.push_back({"a subscription: the finder, then the finder opened again", kNobody, kTester, nullptr,
                     Write{"the finder subscribes 501", ArtistSubObj::kCreatePath,
                           [](T& t) {
                               auto finder = t.openFinder();
                               ASSERT_TRUE(finder);
                               EXPECT_TRUE(pressInFinder(*finder, kStar));
                           }},
                     Write{"another finder subscribes 501", ArtistSubObj::kCreatePath,
                           [](T& t) {
                               auto finder = t.openFinder();
                               ASSERT_TRUE(finder);
                               EXPECT_TRUE(pressInFinder(*finder, kStar));
                           }},
                     [](T& t, bool changed) {
                         EXPECT_EQ(t.refusalsTold(), std::vector<std::string>{});
                         EXPECT_EQ(t.lastDone(), "订阅成功");
                         EXPECT_TRUE(t.subscribed(kNobody, kStar));
                         if (changed) {
                             EXPECT_TRUE(t.subscribed(kTester, kStar)) << "the new login's own subscription";
                         } else {
                             // Requests are counted since the road began, so exactly one create
                             // means the second finder sent none.
                             EXPECT_EQ(t.harness.service().requestCount(ArtistSubObj::kCreatePath), 1u)
                                 << "the one on its way made it";
                         }
                     }});
    // `before` opens the own page, so the MV page that `addToOwn` pushes sits on it and `back()`
    // returns to it for the edit.
    pairs.push_back({"an own 澜单: an add from an MV's page, then an edit on its page", kTester, User{},
                     [](T& t) { t.openOwn(); },
                     Write{"an MV's page adds 100070", AddToPlayList::kAddPath, [](T& t) { t.addToOwn(); }},
                     Write{"its page: the second row out, finished", UserDetailMusicListViewController::kUpdatePath,
                           [](T& t) {
                               t.back();
                               auto page = t.shown<UserDetailMusicListViewController>();
                               ASSERT_TRUE(page);
                               editOutSecondRow(*page);
                               t.pass(1);
                           }},
                     [](T& t, bool) {
                         // Its tip was on the MV's page, left: what the page then shows is the add.
                         EXPECT_EQ(t.refusalsTold(), std::vector<std::string>{});
                         // The add is at the head and all four earlier rows are kept.
                         EXPECT_EQ(t.ownOnService(), (Ids{kAdded, 100010, 100011, 100012, 100013}))
                             << "the add made is kept; no edit was offered on rows from before it";
                         auto page = t.shown<UserDetailMusicListViewController>();
                         ASSERT_TRUE(page);
                         EXPECT_TRUE(t.until([&] { return !loading(*page) && rowsOf(*page) == t.ownOnService(); }))
                             << "the page shows what the service holds";
                     }});
    pairs.push_back({"an own 澜单: an add from an MV's page, then a swipe-delete on its page", kTester, User{},
                     [](T& t) { t.openOwn(); },
                     Write{"an MV's page adds 100070", AddToPlayList::kAddPath, [](T& t) { t.addToOwn(); }},
                     Write{"its page swipes the second row out", UserDetailMusicListViewController::kUpdatePath,
                           [](T& t) {
                               t.back();
                               auto page = t.shown<UserDetailMusicListViewController>();
                               ASSERT_TRUE(page);
                               page->theTableView->userDeleteRow(IndexPath::make(1, 0));
                               t.pass(1);
                           }},
                     [](T& t, bool) {
                         EXPECT_EQ(t.refusalsTold(), std::vector<std::string>{});
                         EXPECT_EQ(t.ownOnService(), (Ids{kAdded, 100010, 100011, 100012, 100013}))
                             << "no row taken from rows from before the add";
                         auto page = t.shown<UserDetailMusicListViewController>();
                         ASSERT_TRUE(page);
                         EXPECT_TRUE(t.until([&] { return !loading(*page) && rowsOf(*page) == t.ownOnService(); }));
                     }});
    // The edit starts, and row 1 (100011) comes out, before the hold. The add is made while the
    // page is still editing, and the finish is the held-back second write.
    pairs.push_back({"an own 澜单: an add from another tab while its page is in edit mode, then finished",
                     kTester, User{},
                     [](T& t) {
                         auto page = t.openOwn();
                         Finger::tap(page->editButton);
                         page->theTableView->userDeleteRow(IndexPath::make(1, 0));
                         t.pass(0.5);
                     },
                     Write{"an MV's page adds 100070", AddToPlayList::kAddPath,
                           [](T& t) {
                               // The page stays in edit mode under the MV's page, as on another tab.
                               t.addToOwn();
                           }},
                     Write{"the page's finish button", UserDetailMusicListViewController::kUpdatePath,
                           [](T& t) {
                               t.back();
                               auto page = t.shown<UserDetailMusicListViewController>();
                               // The page must still be in edit mode when the MV page is popped;
                               // otherwise the finish tap would start a new edit.
                               ASSERT_TRUE(page && page->theTableView->isEditing());
                               Finger::tap(page->editButton);
                           }},
                     [](T& t, bool) {
                         EXPECT_EQ(t.refusalsTold(), std::vector<std::string>{});
                         // The removal of 100011 is applied to the list that includes the add:
                         // 100070 at the head, 100011 gone.
                         EXPECT_EQ(t.ownOnService(), (Ids{kAdded, 100010, 100012, 100013}))
                             << "the edit, built on the add told";
                         auto page = t.shown<UserDetailMusicListViewController>();
                         ASSERT_TRUE(page);
                         EXPECT_EQ(rowsOf(*page), t.ownOnService());
                     }});
    pairs.push_back({"an own 澜单: a swipe-delete saved, then an add from an MV's page", kTester, User{},
                     [](T& t) { t.openOwn(); },
                     Write{"its page swipes the second row out", UserDetailMusicListViewController::kUpdatePath,
                           [](T& t) {
                               // The page `before` opened; its swipe-delete is the write that is
                               // held.
                               auto page = t.shown<UserDetailMusicListViewController>();
                               ASSERT_TRUE(page);
                               page->theTableView->userDeleteRow(IndexPath::make(1, 0));
                           }},
                     Write{"an MV's page adds 100070", AddToPlayList::kAddPath, [](T& t) { t.addToOwn(); }},
                     [](T& t, bool) {
                         EXPECT_EQ(t.refusalsTold(), std::vector<std::string>{});
                         EXPECT_EQ(t.lastDone(), "添加MV到澜单成功");
                         // Both writes took effect: 100011 gone and 100070 at the head.
                         EXPECT_EQ(t.ownOnService(), (Ids{kAdded, 100010, 100012, 100013}));
                         t.back();
                         auto page = t.shown<UserDetailMusicListViewController>();
                         ASSERT_TRUE(page);
                         EXPECT_TRUE(t.until([&] { return !loading(*page) && rowsOf(*page) == t.ownOnService(); }));
                     }});
    pairs.push_back({"an own 澜单: deleted from the list, then an add to it", kTester, User{}, nullptr,
                     Write{"the own 澜单 list deletes it", UserMusicListViewController::kDeletePath,
                           [](T& t) {
                               auto list = t.pushed(std::make_shared<UserMusicListViewController>());
                               // Waits for both of the tester's own 澜单 to be listed before
                               // deleting one.
                               ASSERT_TRUE(t.until([&] { return !loading(*list) && list->tableViewControl->dataAry.size() == 2; }));
                               Finger::tap(list->editButton);
                               t.pass(0.5);
                               const auto& rows = list->tableViewControl->dataAry;
                               for (size_t i = 0; i < rows.size(); ++i)
                                   if (rows[i].longLongValue("id") == kOwn) {
                                       EXPECT_TRUE(list->theTableView->userDeleteRow(IndexPath::make(static_cast<int>(i), 0)));
                                   }
                           }},
                     Write{"an MV's page adds 100070", AddToPlayList::kAddPath, [](T& t) { t.addToOwn(); }},
                     [](T& t, bool) {
                         // The held delete is answered first, so the 澜单 is gone whatever the add
                         // was told.
                         EXPECT_FALSE(t.ownExists()) << "the delete went first";
                         EXPECT_NE(t.lastDone(), "添加MV到澜单成功") << "an add to a 澜单 deleted is not told as made";
                     }});

    for (const Pair& pair : pairs) {
        for (const bool change : {false, true}) {
            // Pairs without an `other` run only without a change of login.
            if (change && !pair.other.phone) continue;
            SCOPED_TRACE(pair.what + (change ? ", with a change of login between" : ""));
            // Each road starts from the opener with an empty cache, the store as seeded, no
            // counted requests and no kept actions, so roads do not see each other's writes.
            backToOpener();
            ShareMemCache::resetForTests();
            harness.service().userStore().reset();
            harness.service().clearRequests();
            keep.clear();
            logIn(pair.user);
            if (pair.before) pair.before(*this);
            // A fatal failure in `before` ends the whole test, not just this road.
            if (HasFatalFailure()) return;

            // The hold is set before the first write is made, so its request stays unanswered at
            // the service.
            harness.service().setFault(pair.first.path, Fault::hold());
            pair.first.make(*this);
            ASSERT_TRUE(harness.waitForServiceRequests(pair.first.path, 1)) << pair.first.what;
            // Both waits must pass: the request has reached the service and is held there.
            ASSERT_TRUE(harness.waitForHeld());
            if (change) {
                // The device forgets the login while the held write stays the former login's at
                // the service.
                logOutHere();
                logIn(pair.other);
            }
            told.clear();
            // Clearing `shownBefore` as well means any tip still on screen when the second write
            // is made is heard again and recorded.
            shownBefore.clear();
            // A baseline, because the two writes can share a path (two finders both send the
            // create path).
            const size_t secondBefore = harness.service().requestCount(pair.second.path);
            pair.second.make(*this);
            if (HasFatalFailure()) return;
            pass(1);
            // Real time too: a request sent at once would be on the wire by now.
            EXPECT_FALSE(harness.waitForServiceRequests(pair.second.path, secondBefore + 1, 0.5))
                << pair.second.what << " waits for the write on its way";

            // The same order as `TearDown`: faults are cleared, then the held write is released.
            harness.service().clearFaults();
            harness.service().releaseHeld();
            ASSERT_TRUE(until([&] { return harness.service().inFlight() == 0; }));
            // Two settles with time between them, so requests sent in answer to replies, such as
            // reloads and the second write sent once the first is answered, are also done before
            // the check.
            krmtest::settleNetwork(harness);
            pass(3);
            krmtest::settleNetwork(harness);
            pass(1);
            // `change` tells the check which login made the second write.
            pair.check(*this, change);
            // Closes whatever failure messages are still open before the next road.
            krmtest::closeFailureMessages(harness);
        }
    }
}

}  // namespace
