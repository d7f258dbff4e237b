// The share settings screen: its four rows, and what each switch does (the
// login page to link, the question to unlink, the stored state it follows).

#include <gtest/gtest.h>

#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "sharing/ShareLoginViewController.h"
#include "sharing/ShareSetViewController.h"
#include "sharing/ShareUtil.h"
#include "support/Harness.h"
#include "ui/CueAlertView.h"
#include "ui/CueBackground.h"
#include "ui/KRMUIButton.h"
#include "uikit/Finger.h"
#include "uikit/NavigationController.h"
#include "uikit/Screen.h"
#include "uikit/ScreenReader.h"
#include "uikit/UIKit.h"
#include "uikit/Window.h"

using namespace uikit;

namespace {

// Every test starts from fresh UI, background and share-config state: a key window whose
// navigation controller has the settings screen pushed over a plain root, with an observer
// counting change-switch notifications in `changes`.
class ShareSetViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::resetForTests();
        CueBackground::resetSharedInstance();
        ShareConfig::resetForTests();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        root = std::make_shared<ViewController>();
        nav = std::make_shared<NavigationController>(root);
        window->setRootViewController(nav);
        screen = std::make_shared<ShareSetViewController>();
        nav->pushViewController(screen, false);
        // Draining pending work and running layout lets the table build its cells before any test
        // reads them through cell().
        harness.drain();
        View::runLayoutPass();
        // The observer counts each kChangeSwitchStatusNotification post, so a test can check that
        // a cancelled unlink posts none and a confirmed one posts exactly one.
        observer = base::NotificationCenter::defaultCenter().addObserver(
            ShareUtil::kChangeSwitchStatusNotification, [this](const base::Notification&) { ++changes; });
    }
    void TearDown() override {
        observer.reset();
        window->setHidden(true);
        CueBackground::resetSharedInstance();
        uikit::resetForTests();
    }
    std::shared_ptr<TableViewCell> cell(int row) {
        return screen->theTableView()->cellForRowAtIndexPath(IndexPath::make(row, 0));
    }
    // Returns null when the row has no cell or its tagged view is not a KRMUISwitch, so callers
    // that dereference it assume the row exists.
    std::shared_ptr<KRMUISwitch> toggle(int row) {
        auto c = cell(row);
        return c ? std::dynamic_pointer_cast<KRMUISwitch>(c->viewWithTag(ShareSetUITableView::kSwitchTag)) : nullptr;
    }
    // The ASSERTs here leave only this helper, not the test. The short 0.1 second advance lets the
    // tap be handled while later-timed effects, such as a switch falling back, stay pending for
    // the test to watch.
    void flip(int row) {
        auto sw = toggle(row);
        ASSERT_TRUE(sw);
        ASSERT_TRUE(Finger::tap(sw));
        harness.advance(0.1);
    }
    // Taps the last of the views showing the image, then waits a second so the alert can close and
    // its choice take effect.
    void tapImage(const std::string& image) {
        auto views = ScreenReader::viewsWithImage(image);
        ASSERT_FALSE(views.empty()) << image;
        Finger::tap(views.back());
        harness.advance(1);
    }
    // A substring search over all text on screen joined together, so it matches text split across
    // views too.
    static bool shows(const std::string& text) {
        return ScreenReader::screenTextJoined().find(text) != std::string::npos;
    }

    krmtest::Harness harness;
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<ShareSetViewController> screen;
    base::NotificationCenter::ObserverToken observer;
    int changes = 0;
};

TEST_F(ShareSetViewControllerTest, FourRowsWithTheirSwitchesOnScreenWhateverIsLinked) {
    ShareUtil::setLinkMarkers(ShareUtil::kQzone, true);
    ShareUtil::setLinkMarkers(ShareUtil::kRenren, true);
    // Made again so the rows read what is stored now.
    nav->popViewControllerAnimated(false);
    screen = std::make_shared<ShareSetViewController>();
    nav->pushViewController(screen, false);
    harness.drain();
    View::runLayoutPass();

    // Rows go Sina Weibo, Qzone, Tencent Weibo, Renren, so a network constant such as
    // ShareUtil::kRenren doubles as its row index, here row 3.
    ASSERT_EQ(screen->theTableView()->numberOfRowsInSection(0), 4);
    struct Row {
        const char* title;
        const char* image;
        bool on;
    } rows[] = {{"新浪微博", "Share_SinaWeibo.png", false},
                {"QQ空间", "Share_QQZone.png", true},
                {"腾讯微博", "Share_QQWeibo.png", false},
                {"人人网", "Share_RenRen.png", true}};
    const Rect bounds = Screen::mainScreen().bounds();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].title);
        auto c = cell(i);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->textLabel()->text(), rows[i].title);
        ASSERT_TRUE(c->imageView()->image());
        EXPECT_EQ(Image::normalizeName(c->imageView()->image()->name()), Image::normalizeName(rows[i].image));
        // All four rows share one grey title, so none is picked out.
        EXPECT_EQ(c->textLabel()->textColor(), Color::rgb255(196, 196, 196)) << "no row is picked out";
        auto sw = toggle(i);
        ASSERT_TRUE(sw);
        EXPECT_EQ(sw->isOn(), rows[i].on);
        // Each switch carries its row index, which its handler uses to know which network was
        // touched.
        EXPECT_EQ(sw->row(), i);
        // Where a finger finds it: on the screen, 115 points right of the row's centre.
        const Point at = Finger::screenCenterOf(sw);
        const Point row = Finger::screenCenterOf(c);
        // The switch's centre sits 115 points right of and 1 point below the row's centre.
        EXPECT_DOUBLE_EQ(at.x, row.x + 115);
        EXPECT_DOUBLE_EQ(at.y, row.y + 1);
        const Rect r = sw->frameInWindow();
        EXPECT_TRUE(r.minX() >= bounds.minX() && r.maxX() <= bounds.maxX() && r.minY() >= bounds.minY() &&
                    r.maxY() <= bounds.maxY());
        EXPECT_EQ(Finger::viewAt(at), sw) << "nothing covers it";
        EXPECT_TRUE(c->viewWithTag(ShareSetUITableView::kTopLineTag));
        // Every row has a top line; only the last row, index 3, also has a bottom line.
        EXPECT_EQ(bool(c->viewWithTag(ShareSetUITableView::kBottomLineTag)), i == 3);
    }
    EXPECT_EQ(ShareSetViewController::getCacheDataByIndex(2), "SNS_SET_QWEIBO");
    // Indexes follow the row order, so 2 gives Tencent Weibo's key; 4 is past the last row and
    // gives nothing.
    EXPECT_EQ(ShareSetViewController::getCacheDataByIndex(4), std::nullopt);
}

TEST_F(ShareSetViewControllerTest, SwitchingOnOpensTheLoginPageAndFollowsTheLinkThatEnds) {
    flip(ShareUtil::kRenren);
    auto login = std::dynamic_pointer_cast<ShareLoginViewController>(screen->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->type(), ShareUtil::kRenren);
    // A share login, not a ship one, is opened for the touched network.
    EXPECT_FALSE(login->isShip());
    EXPECT_TRUE(toggle(3)->isOn());
    // Half a second later the switch falls back off, since only a completed link turns it on.
    harness.advance(0.5);
    EXPECT_FALSE(toggle(3)->isOn()) << "off until the link completes";
    // The link completes: the markers and the notification.
    ShareUtil::setLinkMarkers(ShareUtil::kRenren, true);
    base::NotificationCenter::defaultCenter().post(ShareUtil::kChangeSwitchStatusNotification);
    EXPECT_TRUE(toggle(3)->isOn());

    // Switching on a network already stored on opens nothing.
    login->dismissModalViewControllerAnimated(false);
    harness.advance(1);
    // setOn does not fire the switch's handler; it only puts the switch back off so the next tap
    // turns it on again.
    toggle(3)->setOn(false);
    flip(3);
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(ShareSetViewControllerTest, SwitchingOffAsksFirstAndUnlinksOnlyOnConfirm) {
    ShareUtil::setLinkMarkers(ShareUtil::kQzone, true);
    ShareUtil::setLinkMarkers(ShareUtil::kSina, true);
    // Sets the switches to match the stored markers without tapping them.
    for (int row : {0, 1}) toggle(row)->setOn(true);

    // Cancelled: still linked, and the switch back on.
    flip(ShareUtil::kQzone);
    EXPECT_TRUE(shows("您确定要注销授权的账户吗?"));
    tapImage("Alert_Cancel.png");
    EXPECT_TRUE(toggle(1)->isOn());
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("SNS_SET_QZONE"));
    EXPECT_EQ(changes, 0);

    // Confirmed on Sina Weibo: the switch key stored NO, the credential keys gone.
    flip(ShareUtil::kSina);
    tapImage("Alert_Sure_Red.png");
    auto& defaults = base::UserDefaults::standard();
    // A confirmed unlink writes NO to the switch key rather than removing it, while the credential
    // keys are removed.
    EXPECT_TRUE(defaults.exists("SNS_SET_SINA"));
    EXPECT_FALSE(defaults.boolForKey("SNS_SET_SINA"));
    EXPECT_FALSE(defaults.exists("SNS_SET_SINA_APPKEY"));
    EXPECT_FALSE(defaults.exists("SNS_SET_SINA_SECRET"));
    EXPECT_FALSE(toggle(0)->isOn());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(defaults.boolForKey("SNS_SET_QZONE")) << "the other networks stay";

    // Off on a network not stored on asks nothing.
    toggle(2)->setOn(true);
    flip(2);
    EXPECT_FALSE(CueAlertView::isShowed());
}

TEST_F(ShareSetViewControllerTest, WithoutANetworkATouchedSwitchGoesBackAndNothingOpens) {
    ShareUtil::setLinkMarkers(ShareUtil::kTencent, true);
    toggle(2)->setOn(true);
    // With no network, each touched switch returns to its former state, whichever way it was
    // flipped, and the stored key stays as it was.
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    flip(ShareUtil::kSina);
    EXPECT_TRUE(shows("网络无法连接,请稍后重试!"));
    EXPECT_FALSE(toggle(0)->isOn());
    flip(ShareUtil::kTencent);
    EXPECT_TRUE(toggle(2)->isOn());
    harness.advance(1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(CueAlertView::isShowed());
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("SNS_SET_QWEIBO"));
}

TEST_F(ShareSetViewControllerTest, BackPopsOrClosesByBackType) {
    // With the default back type, back pops the screen off the navigation stack.
    screen->clickBackButton(*screen->backButton());
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), root);

    auto modal = std::make_shared<ShareSetViewController>();
    // Back type 2 makes back dismiss the navigation controller that was presented modally, instead
    // of popping.
    modal->setBackType(2);
    root->presentViewController(std::make_shared<NavigationController>(modal), false);
    harness.drain();
    modal->clickBackButton(*modal->backButton());
    harness.advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
