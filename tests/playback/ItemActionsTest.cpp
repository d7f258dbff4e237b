// The detail pages' bottom bar and the checks of the favourite, download and
// add-to-playlist actions, on a screen of their own.

#include <gtest/gtest.h>

#include "account/LoginViewController.h"
#include "base/Device.h"
#include "base/Reachability.h"
#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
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

namespace {

krmtest::HarnessOptions noService() {
    krmtest::HarnessOptions o;
    o.startService = false;
    return o;
}

struct Codes : DetailBottomBarDelegate {
    std::vector<int> got;
    void bottomButtonTouched(int code) override { got.push_back(code); }
};

class ItemActionsTest : public ::testing::Test {
protected:
    ItemActionsTest() : harness(noService()) {}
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
        window->setHidden(true);
        CueBackground::resetSharedInstance();
        UserAccountInfo::resetForTests();
        CoreDataObject::resetForTesting();
        VideoDataStore::resetForTesting();
        uikit::resetForTests();
    }
    static void logIn() { UserAccountInfo::getInstance()->access_token = "token"; }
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
        ASSERT_EQ(bar->subviews().size(), c.buttons.size());
        std::vector<int> expected;
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            auto button = std::dynamic_pointer_cast<uikit::Button>(bar->subviews()[i]);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->tag(), c.buttons[i].tag);
            EXPECT_EQ(button->frame(), c.buttons[i].frame);
            EXPECT_EQ(button->backgroundImageForState(ControlState::Normal)->name(), c.buttons[i].image);
            EXPECT_EQ(button->backgroundImageForState(ControlState::Highlighted)->name(),
                      std::string(c.buttons[i].image) + "_Sel");
            EXPECT_FALSE(button->adjustsImageWhenHighlighted());
            Finger::tap(button);
            expected.push_back(c.buttons[i].code);
        }
        EXPECT_EQ(codes->got, expected);
        EXPECT_EQ(bar->codeForTag(1234), -1);
        bar->removeFromSuperview();
    }
    // The WeChat-mode button asks WeChat's way by the flag; a gone delegate hears nothing.
    auto bar = DetailBottomBar::initWithFrame(Rect{0, 350, 320, 66}, 2);
    screen->view()->addSubview(bar);
    auto codes = std::make_shared<Codes>();
    bar->setDelegate(codes);
    bar->setIsWeixinOpen(true);
    Finger::tap(bar->subviews()[0]);
    EXPECT_EQ(codes->got, std::vector<int>{4});
    codes.reset();
    Finger::tap(bar->subviews()[0]);  // nothing to call, nothing breaks
}

TEST_F(ItemActionsTest, FavouriteAndAddNeedANetworkAndALogin) {
    auto fav = FavObj::initWithTheViewController(screen, 0);
    auto add = AddToPlayList::initWithTheViewController(screen, screen->view());
    // Both indicators lie on the screen's view with the tag the screens test.
    EXPECT_EQ(fav->loadingView()->superview(), screen->view());
    EXPECT_EQ(fav->loadingView()->tag(), 6000);
    EXPECT_EQ(add->loadingView()->superview(), screen->view());
    EXPECT_EQ(add->loadingView()->tag(), 6000);

    fav->favVideo(base::Value());  // no item: nothing at all
    EXPECT_EQ(presentedLoginBackType(), -1);

    offline();
    fav->favVideo(kMv);
    EXPECT_NE(shown().find("网络无连接,请稍后重试"), std::string::npos);
    harness.advance(3);
    add->showActionSheet();
    EXPECT_NE(shown().find("网络无连接,请稍后重试!"), std::string::npos);
    harness.advance(3);
    EXPECT_EQ(presentedLoginBackType(), -1);
    EXPECT_TRUE(fav->favDict().isNull());

    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWiFi);
    // Logged out: the login screen, in a navigation controller, leaving as each action needs.
    fav->favVideo(kMv);
    harness.advance(1);
    EXPECT_EQ(presentedLoginBackType(), 3);
    EXPECT_TRUE(fav->favDict().isNull());
    screen->dismissModalViewControllerAnimated(false);
    add->setDataDict(kMv);
    add->showActionSheet();
    harness.advance(1);
    EXPECT_EQ(presentedLoginBackType(), 2);
    EXPECT_EQ(add->sheetsShown(), 0);
    screen->dismissModalViewControllerAnimated(false);

    logIn();
    fav->favVideo(kMv);
    add->showActionSheet();
    EXPECT_TRUE(fav->favDict().sameObject(kMv));
    EXPECT_EQ(add->sheetsShown(), 1);
    EXPECT_EQ(presentedLoginBackType(), -1);
}

TEST_F(ItemActionsTest, DownloadChecksInOrderAndSaysWhy) {
    auto down = DownLoadMvObj::initWithTheViewController(screen);
    EXPECT_EQ(down->loadingView()->superview(), screen->view());
    EXPECT_EQ(down->loadingView()->labelText(), "添加下载队列中");

    // A downloaded MV and one that only the play history holds.
    CoreDataObject* store = CoreDataObject::getInstance();
    ASSERT_TRUE(store);
    auto downloaded = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
    downloaded->setVideoId(7);
    auto record = store->initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
    record->setDownVideo(downloaded);
    auto watched = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
    watched->setVideoId(8);
    store->saveData();

    const long long enough = 300LL * 1024 * 1024 + 1;
    struct Case {
        const char* what;
        bool online;
        long long freeBytes;
        base::Value mv;
        const char* says;  // "" = accepted
    } cases[] = {
        {"offline", false, enough, base::Value::dict({{"id", 1}}), "网络无连接,请稍后重试"},
        {"gone, before the space is read", true, 1, base::Value::dict({{"id", 1}, {"status", 404}}),
         "对不起，您所访问的视频已不存在!"},
        {"blocked", true, enough, base::Value::dict({{"id", 1}, {"status", "403"}}),
         "对不起，您所在的区域因版权问题无法下载该视频!"},
        {"exactly 300 MB free", true, 300LL * 1024 * 1024, base::Value::dict({{"id", 1}}), "你的手机存储空间不多了!"},
        {"downloaded already", true, enough, base::Value::dict({{"id", 7}}), "您已经下载过此MV"},
        {"in the history only", true, enough, base::Value::dict({{"id", "8"}}), ""},
        {"never seen", true, enough, base::Value::dict({{"id", 9}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base::Reachability::setNetwork(c.online ? base::NetworkStatus::ReachableViaWiFi
                                                : base::NetworkStatus::NotReachable);
        base::Device::current().freeDiskBytes = c.freeBytes;
        down->downVideo(c.mv);
        const std::string screenText = shown();
        if (*c.says) {
            EXPECT_NE(screenText.find(c.says), std::string::npos) << screenText;
            EXPECT_TRUE(down->downVideoDict().isNull());  // the refusals come before any acceptance
        } else {
            EXPECT_TRUE(down->downVideoDict().sameObject(c.mv));
            // The stored record of the MV is kept for the download (none for a new MV).
            EXPECT_EQ(down->theDownVideoInfo() == watched, c.mv.longLongValue("id") == 8);
            EXPECT_EQ(down->theDownVideoInfo() == nullptr, c.mv.longLongValue("id") == 9);
        }
        // Let toasts and alerts close.
        for (auto& b : ScreenReader::viewsWithImage("Alert_Sure_Green")) Finger::tap(b);
        harness.advance(3);
    }
}

}  // namespace
