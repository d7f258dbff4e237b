// The detail pages' bottom bar and the favourite, download and add-to-playlist
// actions, on a screen of their own, against the stand-in over real HTTP.

#include <gtest/gtest.h>

#include "account/LoginViewController.h"
#include "base/Device.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "core/VideoDataStore.h"
#include "playback/AddToPlayList.h"
#include "playback/DetailBottomBar.h"
#include "playback/DownLoadMvObj.h"
#include "playback/FavObj.h"
#include "support/Harness.h"
#include "ui/CueBackground.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/UIKit.h"
#include "uikit/Window.h"

using namespace uikit;
using service::Fault;

namespace {

struct Codes : DetailBottomBarDelegate {
    std::vector<int> got;
    bool answers = true;
    bool answersBottomButtonTouched() const override { return answers; }
    void bottomButtonTouched(int code) override { got.push_back(code); }
};

constexpr const char* kFavMvPath = "video/favorites/create.json";
constexpr const char* kFavListPath = "playlist/favorites/create.json";
constexpr const char* kDownPath = "download/video.json";

class ItemActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::resetForTests();
        CueBackground::resetSharedInstance();
        UserAccountInfo::resetForTests();
        CoreDataObject::resetForTesting();
        VideoDataStore::resetForTesting();
        base::Device::current().freeDiskBytes = 2LL << 30;
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        screen = std::make_shared<ViewController>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        harness.service().clearFaults();
        harness.service().releaseHeld();
        window->setHidden(true);
        CueBackground::resetSharedInstance();
        UserAccountInfo::resetForTests();
        CoreDataObject::resetForTesting();
        VideoDataStore::resetForTesting();
        uikit::resetForTests();
    }
    // The tester (user 1001) logged in on the device with a token the stand-in knows.
    std::string logIn() {
        const std::string token = harness.service().accounts().issueToken(1001);
        UserAccountInfo::getInstance()->storeDataWithLoginDict(
            base::Value::dict({{"access_token", token}, {"user", base::Value::dict({{"uid", 1001}})}}));
        return token;
    }
    size_t sent(const char* path) { return harness.service().requestCount(path); }
    // The fixture MV as the catalogue pages hand it to the actions.
    base::Value mv(long long id) { return harness.service().catalogue().mv(id).deepCopy(); }
    static std::vector<std::shared_ptr<DownVideo>> downloads() {
        std::vector<std::shared_ptr<DownVideo>> out;
        auto rows = CoreDataObject::getInstance()->queryResultsByEntityName(DownVideo::kEntityName, std::nullopt, "", true);
        for (const auto& row : rows.value_or(std::vector<CoreDataObject::Object>{}))
            if (auto d = std::dynamic_pointer_cast<DownVideo>(row)) out.push_back(d);
        return out;
    }
    static std::vector<std::shared_ptr<VideoInfo>> records(long long videoId) {
        std::vector<std::shared_ptr<VideoInfo>> out;
        auto rows = CoreDataObject::getInstance()->queryResultsByEntityName(
            VideoInfo::kEntityName, store::Predicate::equal("videoId", store::Field{static_cast<std::int64_t>(videoId)}),
            "", true);
        for (const auto& row : rows.value_or(std::vector<CoreDataObject::Object>{}))
            if (auto v = std::dynamic_pointer_cast<VideoInfo>(row)) out.push_back(v);
        return out;
    }
    // Runs the loop until the screen shows the text (a reply's outcome).
    bool waitFor(const std::string& text) {
        return harness.runUntil([&] { return ScreenReader::screenTextJoined().find(text) != std::string::npos; });
    }
    // Lets toasts and alerts close.
    void closeAlerts() {
        for (auto& b : ScreenReader::viewsWithImage("Alert_Sure_Green")) Finger::tap(b);
        harness.advance(3);
    }
    static void offline() { base::Reachability::setNetwork(base::NetworkStatus::NotReachable); }
    std::string shown() {
        harness.advance(0.1);
        return ScreenReader::screenTextJoined();
    }
    // The login screen presented over the screen, with its back type; -1 when none.
    int presentedLoginBackType() {
        auto nav = std::dynamic_pointer_cast<NavigationController>(screen->presentedViewController());
        auto login = nav ? std::dynamic_pointer_cast<LoginViewController>(nav->topViewController()) : nullptr;
        return login ? login->backType() : -1;
    }

    krmtest::Harness harness;
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> screen;
};

const base::Value kMv = base::Value::dict({{"id", 100001}, {"title", "透明的约定"}});

TEST_F(ItemActionsTest, TheBarsButtonsAndTheirCodesByType) {
    struct Button {
        int tag;
        Rect frame;
        const char* image;
        int code;
    };
    struct Case {
        int type;
        std::vector<Button> buttons;
    } cases[] = {
        {0,
         {{1001, {0, 0, 64, 66}, "DetailBottomBar_Add", 0},
          {1002, {64, 0, 64, 66}, "DetailBottomBar_Fav", 1},
          {1003, {128, 0, 64, 66}, "DownButton", 2},
          {1004, {192, 0, 64, 66}, "DetailBottomBar_Share", 3},
          {1005, {256, 0, 64, 66}, "DetailBottomBar_Weixin", 4}}},
        {1,
         {{1001, {0, 0, 106, 65}, "DetailBottomBar_Fav_List", 1},
          {1002, {106, 0, 108, 66}, "DetailBottomBar_Share_List", 3},
          {1003, {214, 0, 106, 65}, "DetailBottomBar_Weixin_List", 4}}},
        {2, {{1006, {0, 0, 320, 63}, "Share_FromWeixin", 5}}},
        {7, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto bar = DetailBottomBar::initWithFrame(Rect{0, 350, 320, 66}, c.type);
        auto codes = std::make_shared<Codes>();
        bar->setDelegate(codes);
        screen->view()->addSubview(bar);
        // The bar must create exactly as many subviews as the case lists, and all of them must be
        // buttons, in the listed order; type 7 gets none.
        ASSERT_EQ(bar->subviews().size(), c.buttons.size());
        std::vector<int> expected;
        // Each button is checked for tag, frame and images, then tapped in turn, so the codes the
        // delegate collects must match the listed codes in the same order.
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            auto button = std::dynamic_pointer_cast<uikit::Button>(bar->subviews()[i]);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->tag(), c.buttons[i].tag);
            EXPECT_EQ(button->frame(), c.buttons[i].frame);
            // The highlighted image is named after the normal one with _Sel appended; for example
            // DetailBottomBar_Fav gives DetailBottomBar_Fav_Sel.
            EXPECT_EQ(button->backgroundImageForState(ControlState::Normal)->name(), c.buttons[i].image);
            EXPECT_EQ(button->backgroundImageForState(ControlState::Highlighted)->name(),
                      std::string(c.buttons[i].image) + "_Sel");
            EXPECT_FALSE(button->adjustsImageWhenHighlighted());
            Finger::tap(button);
            expected.push_back(c.buttons[i].code);
        }
        EXPECT_EQ(codes->got, expected);
        // A tag that belongs to no button maps to -1.
        EXPECT_EQ(bar->codeForTag(1234), -1);
        // The bar is taken off the view so the next type's bar is the only one on the screen.
        bar->removeFromSuperview();
    }
    // The WeChat-mode button asks WeChat's way by the flag; a gone delegate hears nothing.
    auto bar = DetailBottomBar::initWithFrame(Rect{0, 350, 320, 66}, 2);
    screen->view()->addSubview(bar);
    auto codes = std::make_shared<Codes>();
    bar->setDelegate(codes);
    // With the flag set, the single type 2 button reports code 4 rather than its usual 5.
    bar->setIsWeixinOpen(true);
    Finger::tap(bar->subviews()[0]);
    EXPECT_EQ(codes->got, std::vector<int>{4});
    // The bar asks answersBottomButtonTouched before forwarding, so the code list stays at one
    // entry.
    codes->answers = false;  // a delegate that leaves the taps to others is not called
    Finger::tap(bar->subviews()[0]);
    EXPECT_EQ(codes->got, std::vector<int>{4});
    // Dropping the test's only reference to the delegate; the next tap must not crash.
    codes.reset();
    Finger::tap(bar->subviews()[0]);  // nothing to call, nothing breaks
}

TEST_F(ItemActionsTest, FavouriteAndAddNeedANetworkAndALogin) {
    // Type 0 favours MVs; the test below uses type 1 for lists.
    auto fav = FavObj::initWithTheViewController(screen, 0);
    auto add = AddToPlayList::initWithTheViewController(screen, screen->view());
    // Both indicators lie on the screen's view with the tag the screens test.
    EXPECT_EQ(fav->loadingView()->superview(), screen->view());
    EXPECT_EQ(fav->loadingView()->tag(), 6000);
    EXPECT_EQ(add->loadingView()->superview(), screen->view());
    EXPECT_EQ(add->loadingView()->tag(), 6000);

    // A null item returns before the network or login checks, so no login screen is presented.
    fav->favVideo(base::Value());  // no item: nothing at all
    EXPECT_EQ(presentedLoginBackType(), -1);

    // Offline, both actions show their own offline text and stop there. The favourite's text has
    // no trailing mark, and find would also accept it inside the longer text.
    offline();
    fav->favVideo(kMv);
    EXPECT_NE(shown().find("网络无连接,请稍后重试"), std::string::npos);
    // Three seconds let the first toast close before the add sheet's text is read.
    harness.advance(3);
    add->showActionSheet();
    EXPECT_NE(shown().find("网络无连接,请稍后重试!"), std::string::npos);
    harness.advance(3);
    EXPECT_EQ(presentedLoginBackType(), -1);
    // Nothing was kept from the refused favourite.
    EXPECT_TRUE(fav->favDict().isNull());

    // Online but logged out: each action presents the login screen instead of doing its work.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    // Logged out: the login screen, in a navigation controller, leaving as each action needs.
    fav->favVideo(kMv);
    harness.advance(1);
    // The favourite asks for back type 3 and the add sheet for back type 2. The favourite is not
    // stored and nothing is sent.
    EXPECT_EQ(presentedLoginBackType(), 3);
    EXPECT_TRUE(fav->favDict().isNull());
    EXPECT_EQ(sent(kFavMvPath), 0u);
    // Dismissed without animation, so the next presentation is not blocked by one still on screen.
    screen->dismissModalViewControllerAnimated(false);
    add->setDataDict(kMv);
    add->showActionSheet();
    harness.advance(1);
    EXPECT_EQ(presentedLoginBackType(), 2);
    EXPECT_EQ(add->sheetsShown(), 0);
    screen->dismissModalViewControllerAnimated(false);

    // Logged in, the favourite is not carried out by the login: the user taps again.
    const std::string token = logIn();
    // Logging in by itself sends nothing; the earlier tap is not replayed.
    EXPECT_EQ(sent(kFavMvPath), 0u);
    fav->favVideo(kMv);
    add->showActionSheet();
    // The item is kept by identity (sameObject), not as an equal copy.
    EXPECT_TRUE(fav->favDict().sameObject(kMv));
    EXPECT_EQ(add->sheetsShown(), 1);
    EXPECT_EQ(presentedLoginBackType(), -1);
    // The POST is asynchronous, so the test waits for it before reading its fields. The id travels
    // as decimal text.
    ASSERT_TRUE(harness.waitForServiceRequests(kFavMvPath, 1));
    const auto request = harness.service().requests(kFavMvPath).at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.field("access_token"), token);
    EXPECT_EQ(request.field("id"), "100001");
}

TEST_F(ItemActionsTest, AFavouriteGoesToTheFrontOfTheCachedListAndTheListsReload) {
    logIn();
    std::vector<std::string> posted;
    // Each observer records its notification's name when it is posted. Both observers are held in
    // variables so they stay registered for the whole test.
    auto observe = [&](const char* name) {
        return base::NotificationCenter::defaultCenter().addObserver(name, [&posted, name](auto&) { posted.push_back(name); });
    };
    auto mvObserver = observe("refreshFavMv");
    auto listObserver = observe("refreshFavPlayList");
    // The favourite MVs were loaded; the favourite 澜单 never were.
    auto& cache = ShareMemCache::getInstance();
    // The MV favourites cache is seeded with one video and a count of 7. The list cache is left
    // unset.
    cache.setFavMvModuleCacheData(base::Value::dict(
        {{"videos", base::Value::array({base::Value::dict({{"id", 100002}})})}, {"totalCount", 7}}));

    struct Case {
        unsigned type;
        base::Value item;
        const char* path;
        const char* notification;
    } cases[] = {
        {0, mv(100001), kFavMvPath, "refreshFavMv"},
        {1, base::Value::dict({{"id", "9001"}, {"title", "澜单"}}), kFavListPath, "refreshFavPlayList"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        posted.clear();
        // A fresh FavObj per case: type 0 posts to the MV path and type 1 to the list path. The
        // list id is text ("9001"), and the request field must equal that text.
        auto fav = FavObj::initWithTheViewController(screen, c.type);
        fav->favVideo(c.item);
        // While the server is asked the indicator says so: the detail pages hold their buttons.
        EXPECT_EQ(fav->loadingView()->labelText(), "收藏中");
        EXPECT_EQ(screen->view()->subviews().back(), fav->loadingView());
        // The success text appears only after the reply arrives; the indicator text is cleared by
        // then.
        ASSERT_TRUE(waitFor("您已经收藏成功"));
        EXPECT_EQ(fav->loadingView()->labelText(), "");
        EXPECT_EQ(posted, std::vector<std::string>{c.notification});
        EXPECT_EQ(harness.service().requests(c.path).at(0).field("id"), c.item.stringValue("id"));
        closeAlerts();
    }
    // The MV favourite goes to the front of the cached videos: 1 + 1 = 2 entries, and the count
    // goes from 7 to 8. The list cache, never loaded, stays null rather than being created.
    const base::Value favMvs = cache.favMvModuleCacheData();
    ASSERT_EQ(favMvs.arrayValue("videos").size(), 2u);
    EXPECT_TRUE(favMvs.arrayValue("videos")[0].isEqual(mv(100001)));
    EXPECT_EQ(favMvs.longLongValue("totalCount"), 8);
    EXPECT_TRUE(cache.favMusicListModuleCacheData().isNull()) << "a list never loaded stays absent";
    using Kind = service::UserStore::FavKind;
    // The service stored each favourite once. The list id sent as text was stored as the number
    // 9001.
    EXPECT_EQ(harness.service().userStore().favourites(1001, Kind::Mv), std::vector<long long>{100001});
    EXPECT_EQ(harness.service().userStore().favourites(1001, Kind::Playlist), std::vector<long long>{9001});
}

// A refusal changes nothing. A failed transfer may come after the server took
// the favourite: the cached favourites go and their screens are told, so that
// they ask the server.
TEST_F(ItemActionsTest, AFavouriteThatFailsSaysWhyAndChangesNothingItCannotKnow) {
    logIn();
    int posted = 0;
    // Counts refreshFavMv posts in each case; the test resets it to zero before each case.
    auto observer = base::NotificationCenter::defaultCenter().addObserver("refreshFavMv", [&](auto&) { ++posted; });
    auto fav = FavObj::initWithTheViewController(screen, 0);
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        base::Value item;
        const char* says;  // "" = nothing sent, nothing said
        bool unknown = false;  // the outcome on the server
    } cases[] = {
        {"the server refuses", Fault::errorReply(20404, "video does not exist", "该视频已下架"), mv(100001), "该视频已下架"},
        {"the server refuses with a code only",
         Fault::withBody(R"({"error_code":20001,"display_message":"服务器拒绝了"})"), mv(100001), "服务器拒绝了"},
        {"the transfer fails", Fault::redirect("https://elsewhere.krm.test/", 307), mv(100001), "网络无连接,请稍后重试!", true},
        {"an unknown MV", std::nullopt, base::Value::dict({{"id", 424242}}), "对不起，您所访问的视频已不存在!"},
        {"no id", std::nullopt, base::Value::dict({{"title", "无"}}), ""},
        {"id 0", std::nullopt, base::Value::dict({{"id", 0}}), ""},
        {"a negative id", std::nullopt, base::Value::dict({{"id", -5}}), ""},
        {"a fraction", std::nullopt, base::Value::dict({{"id", 1.5}}), ""},
        {"text not all digits", std::nullopt, base::Value::dict({{"id", "12a"}}), ""},
        {"an id of the wrong type", std::nullopt, base::Value::dict({{"id", base::Value::array()}}), ""},
    };
    // Counts the cases expected to reach the server: those whose text is not empty. The rest must
    // be rejected locally by the id check: a missing id, 0, a negative number, a fraction, text
    // with a non-digit, or a non-scalar value.
    size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cache is reset to an empty list with count 0 before each case, so any change made by
        // the case can be seen.
        ShareMemCache::getInstance().setFavMvModuleCacheData(
            base::Value::dict({{"videos", base::Value::array()}, {"totalCount", 0}}));
        posted = 0;
        // Only the current case's failure is set on the favourite path; the cases without one hit
        // the catalogue as it is.
        harness.service().clearFaults();
        if (c.fault) harness.service().setFault(kFavMvPath, *c.fault);
        fav->favVideo(c.item);
        // Testing the first character, so the empty string marks a local rejection.
        if (*c.says) {
            ++requests;
            EXPECT_TRUE(waitFor(c.says));
        } else {
            // A local rejection shows no text; after a second the indicator must still be hidden.
            harness.advance(1);
            EXPECT_TRUE(fav->loadingView()->isHidden());
        }
        EXPECT_EQ(sent(kFavMvPath), requests);
        EXPECT_EQ(fav->loadingView()->labelText(), "") << "the detail page takes taps again";
        // Only the failed transfer posts the refresh. Its cached favourites are removed (null)
        // rather than left at count 0, so the screens ask the server again.
        EXPECT_EQ(posted, c.unknown ? 1 : 0);
        const base::Value cached = ShareMemCache::getInstance().favMvModuleCacheData();
        if (c.unknown) {
            EXPECT_TRUE(cached.isNull());
        } else {
            EXPECT_EQ(cached.longLongValue("totalCount"), 0);
            EXPECT_TRUE(cached.arrayValue("videos").empty());
        }
        closeAlerts();
    }
    // No case left a favourite on the server, the redirected one included.
    EXPECT_TRUE(harness.service().userStore().favourites(1001, service::UserStore::FavKind::Mv).empty());
}

TEST_F(ItemActionsTest, DownloadChecksInOrderAndSaysWhy) {
    auto down = DownLoadMvObj::initWithTheViewController(screen);
    EXPECT_EQ(down->loadingView()->superview(), screen->view());
    // The indicator's text is set when the object is created, before any download.
    EXPECT_EQ(down->loadingView()->labelText(), "添加下载队列中");

    // A downloaded MV and one that only the play history holds.
    CoreDataObject* store = CoreDataObject::getInstance();
    ASSERT_TRUE(store);
    auto downloaded = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
    downloaded->setVideoId(100002);
    auto record = store->initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
    record->setDownVideo(downloaded);
    auto watched = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
    watched->setDataForDict(mv(100003));
    watched->setVideoId(100003);
    watched->setVideoRef(1);
    store->saveData();

    // 300 × 1024 × 1024 = 314572800 bytes. The free space must be strictly above this: limit fails
    // and limit + 1 passes.
    const long long limit = 300LL * 1024 * 1024;
    auto withId = [](base::Value id) { return base::Value::dict({{"id", id}}); };
    // The status is given as the number 404 and as the text "403". The gone case has only 1 free
    // byte, so its text shows only if the status is checked before the space.
    auto gone = mv(100001);
    gone.set("status", 404);
    auto blocked = mv(100001);
    blocked.set("status", "403");
    struct Case {
        const char* what;
        bool online;
        long long freeBytes;
        base::Value mv;
        const char* says;
        // The checks run in the order the cases list them: network, status, id, free space,
        // already downloaded, and only then the server.
        bool asks;  // the server is asked
    } cases[] = {
        {"offline", false, limit + 1, mv(100001), "网络无连接,请稍后重试", false},
        {"gone, before the space is read", true, 1, gone, "对不起，您所访问的视频已不存在!", false},
        {"blocked", true, limit + 1, blocked, "对不起，您所在的区域因版权问题无法下载该视频!", false},
        {"no id", true, limit + 1, base::Value::dict({{"title", "无"}}), "对不起，您所访问的视频已不存在!", false},
        {"id 0", true, limit + 1, withId(0), "对不起，您所访问的视频已不存在!", false},
        {"a fraction", true, limit + 1, withId(100001.5), "对不起，您所访问的视频已不存在!", false},
        {"text not all digits", true, limit + 1, withId("100001x"), "对不起，您所访问的视频已不存在!", false},
        {"exactly 300 MB free", true, limit, mv(100001), "你的手机存储空间不多了!", false},
        {"free space unreadable", true, -1, mv(100001), "你的手机存储空间不多了!", false},
        {"downloaded already", true, limit + 1, mv(100002), "您已经下载过此MV", false},
        {"the server refuses", true, limit + 1, mv(100030), "该视频暂不提供下载", true},
        {"in the history only", true, limit + 1, mv(100003), "添加到下载队列成功", true},
        {"never seen, one byte above the limit", true, limit + 1, mv(100004), "添加到下载队列成功", true},
        {"waiting in the queue", true, limit + 1, mv(100004), "您已经下载过此MV", false},
    };
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    // The request counter must equal asked after every case. This proves that offline and locally
    // rejected cases send nothing.
    size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base::Reachability::setNetwork(c.online ? base::NetworkStatus::ReachableViaWiFi
                                                : base::NetworkStatus::NotReachable);
        // A negative byte count marks the free space as unreadable, and that is treated as too
        // little space.
        base::Device::current().freeDiskUnreadable = c.freeBytes < 0;
        base::Device::current().freeDiskBytes = c.freeBytes;
        const size_t rowsBefore = downloads().size();
        down->downVideo(c.mv);
        // For cases that reach the server, the indicator is visible and the item is kept by
        // identity straight after the call, before the reply.
        if (c.asks) {
            ++asked;
            EXPECT_FALSE(down->loadingView()->isHidden());
            EXPECT_TRUE(down->downVideoDict().sameObject(c.mv));
        }
        EXPECT_TRUE(waitFor(c.says)) << ScreenReader::screenTextJoined();
        EXPECT_EQ(sent(kDownPath), asked);
        // Only the success text adds a DownVideo row. The last case repeats 100004, just queued,
        // and is told it is already there without asking the server.
        const bool queued = std::string(c.says) == "添加到下载队列成功";
        EXPECT_EQ(downloads().size(), rowsBefore + (queued ? 1 : 0));
        closeAlerts();
    }
    // The MV from the history kept its one record, now counted twice.
    ASSERT_EQ(records(100003).size(), 1u);
    EXPECT_EQ(records(100003)[0], watched);
    EXPECT_EQ(watched->videoRef(), 2);
    ASSERT_TRUE(watched->downVideo());
    EXPECT_NE(watched->downVideo()->downState(), DownVideo::Paused);
    // The new MV got a record of its own, filled from the MV and linked both ways.
    ASSERT_EQ(records(100004).size(), 1u);
    auto fresh = records(100004)[0];
    EXPECT_EQ(fresh->videoRef(), 1);
    ASSERT_TRUE(fresh->downVideo());
    EXPECT_EQ(fresh->downVideo()->downVideo(), fresh);
    EXPECT_TRUE(records(100030).empty()) << "a refusal stores nothing";
    // The consent is asked with the id and no token.
    const auto request = harness.service().requests(kDownPath).back();
    EXPECT_EQ(request.field("id"), "100004");
    EXPECT_FALSE(request.hasField("access_token"));
}

TEST_F(ItemActionsTest, TheDownloadIsWrittenForTheMvAskedAndOnlyOnce) {
    base::Device::current().freeDiskBytes = 2LL << 30;
    auto& svc = harness.service();

    // A transfer failure says so and stores nothing.
    auto player = DownLoadMvObj::initWithTheViewController(screen);
    svc.setFault(kDownPath, Fault::redirect("https://elsewhere.krm.test/", 307));
    player->downVideo(mv(100001));
    EXPECT_TRUE(waitFor("网络无连接,请稍后重试!"));
    harness.advance(1);
    EXPECT_TRUE(player->loadingView()->isHidden());
    EXPECT_TRUE(records(100001).empty());
    svc.clearFaults();
    closeAlerts();

    // The player asks for A, then for B before A's answer: only B is written; A's record stays as it was.
    CoreDataObject* store = CoreDataObject::getInstance();
    // Record A is saved with a count of 1 before either request, so any change to it would show.
    auto a = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
    a->setVideoId(100001);
    a->setVideoRef(1);
    store->saveData();
    // Two calls on one object before any reply: only the second is written. A's reply, when it
    // comes, must change nothing.
    player->downVideo(mv(100001));
    player->downVideo(mv(100005));
    EXPECT_TRUE(waitFor("添加到下载队列成功"));
    closeAlerts();
    // Runs the loop for half a second with a condition that is never true, giving A's late reply
    // time to arrive.
    harness.runUntil([] { return false; }, 0.5);  // A's answer, had it not been dropped
    // The baseline for the request counts waited on below.
    const size_t asked = sent(kDownPath);
    ASSERT_EQ(downloads().size(), 1u);
    EXPECT_EQ(downloads()[0]->downVideo()->videoId(), 100005);
    // A keeps its count of 1 and gets no DownVideo.
    EXPECT_EQ(a->videoRef(), 1);
    EXPECT_FALSE(a->downVideo());

    // Two screens queue one MV at once: one download, and the second hears it is there.
    auto page = DownLoadMvObj::initWithTheViewController(screen);
    svc.setFault(kDownPath, Fault::hold());
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    player->downVideo(mv(100006));
    page->downVideo(mv(100006));
    // Both requests must arrive before the release, so each object's checks ran before any row
    // existed.
    ASSERT_TRUE(harness.waitForServiceRequests(kDownPath, asked + 2));
    // The failure is cleared first so later requests are not held; the release then lets both
    // answers through.
    svc.clearFaults();
    svc.releaseHeld();
    // The second answer finds the first one's download. One record for 100006 and one more row
    // make two rows in all.
    EXPECT_TRUE(waitFor("您已经下载过此MV"));
    EXPECT_EQ(records(100006).size(), 1u);
    EXPECT_EQ(downloads().size(), 2u);
    closeAlerts();

    // The history record found at the check is deleted before the answer: a fresh one is written.
    auto watched = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
    watched->setVideoId(100007);
    watched->setVideoRef(1);
    store->saveData();
    svc.setFault(kDownPath, Fault::hold());
    page->downVideo(mv(100007));
    EXPECT_EQ(page->theDownVideoInfo(), watched);
    ASSERT_TRUE(harness.waitForServiceRequests(kDownPath, asked + 3));
    // The record is deleted while the reply is held, so by the time the answer arrives the kept
    // record is gone.
    store->deleteEntityByObject(watched);
    store->saveData();
    // And the network goes before the answer: the download waits paused. (The
    // answer on its way still arrives: the stand-in stays reachable offline.)
    harness.keepServiceReachableOffline();
    // The network is dropped before the answer. The answer still arrives, and the new download
    // starts paused.
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    svc.clearFaults();
    svc.releaseHeld();
    EXPECT_TRUE(waitFor("添加到下载队列成功"));
    ASSERT_EQ(records(100007).size(), 1u);
    auto fresh = records(100007)[0];
    // A new record is written in place of the deleted one, with a count of 1 and a paused
    // DownVideo.
    EXPECT_NE(fresh, watched);
    EXPECT_EQ(fresh->videoRef(), 1);
    ASSERT_TRUE(fresh->downVideo());
    EXPECT_EQ(fresh->downVideo()->downState(), DownVideo::Paused);
}

}  // namespace
