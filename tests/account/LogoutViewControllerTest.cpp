// The account page against the stand-in: its two layouts by account type, the
// pushes to the password change and the binding, and the logout, which
// deletes the login on the device only once the service has confirmed it.

#include "AccountScreenFixture.h"

#include "account/BadgeUtil.h"
#include "account/MoreViewController.h"
#include "base/Analytics.h"
#include "base/CredentialStore.h"
#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
#include "core/RecentlyVideo.h"
#include "core/VideoInfo.h"
#include "net/NetError.h"
#include "net/Request.h"
#include "ui/KRMUIAlertView.h"
#include "ui/MoreUITableViewCell.h"
#include "uikit/TabBarController.h"
#include "uikit/TableView.h"

namespace {

using service::Fault;
using uikit::IndexPath;

class LogoutViewControllerTest : public AccountScreenTest {
protected:
    // The application's five tabs with the More tab selected, its stack at the menu.
    void openMoreTab() {
        tabs = std::make_shared<uikit::TabBarController>();
        std::vector<uikit::ViewControllerPtr> stacks;
        for (int i = 0; i < 5; ++i)
            stacks.push_back(std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>()));
        moreNav = std::static_pointer_cast<uikit::NavigationController>(stacks[4]);
        menu = std::make_shared<MoreViewController>();
        moreNav->pushViewController(menu, false);
        tabs->setViewControllers(stacks);
        tabs->setSelectedIndex(4);
        window->setRootViewController(tabs);
        harness.drain();
        uikit::View::runLayoutPass();
    }
    // A finger on the menu's account row.
    void tapAccountRow() {
        auto cell = menu->theTableView()->cellForRowAtIndexPath(IndexPath::make(0, 0));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(uikit::Finger::tap(cell));
        harness.advance(1);
    }
    std::shared_ptr<LogoutViewController> openPage() {
        tapAccountRow();
        auto page = std::dynamic_pointer_cast<LogoutViewController>(moreNav->topViewController());
        EXPECT_TRUE(page) << "logged in: the account page";
        if (page) {
            EXPECT_TRUE(page->hidesBottomBarWhenPushed());
        }
        return page;
    }
    void logOut(const std::shared_ptr<LogoutViewController>& page) {
        tap(page->logoutButton);
        settle();
        harness.advance(0.1);
    }
    // A login record holding this user dictionary (no request).
    static void storeUser(const base::Value& user) {
        auto info = UserAccountInfo::getInstance();
        info->storeAccessToken(std::string("token"));
        info->storeUserInfo(user);
    }
    static bool onScreen(const std::shared_ptr<uikit::View>& v) {
        const uikit::Rect r = v->frameInWindow();
        return r.x() >= 0 && r.y() >= 0 && r.maxX() <= 320 && r.maxY() <= 480;
    }

    std::shared_ptr<uikit::TabBarController> tabs;
    std::shared_ptr<uikit::NavigationController> moreNav;
    std::shared_ptr<MoreViewController> menu;
};

TEST_F(LogoutViewControllerTest, TheLayoutFollowsTheAccountType) {
    struct Case {
        const char* what;
        base::Value user;
        bool mobile;
        const char* nick;
        const char* phone;
        const char* email;
    } cases[] = {
        {"mobile account",
         base::Value::dict({{"nickName", "手机用户"}, {"phone", "15611112222"}, {"email", ""}, {"bindStatus", 1}}), true,
         "手机用户", "15611112222", ""},
        {"bound account",
         base::Value::dict(
             {{"nickName", "测试用户"}, {"phone", "13012345678"}, {"email", "tester@krm.test"}, {"bindStatus", 3}}),
         false, "测试用户", "13012345678", "tester@krm.test"},
        {"no binding status, no values", base::Value::dict({{"uid", 7}}), false, "", "", ""},
        {"values of other types", base::Value::dict({{"nickName", 5}, {"phone", 156}, {"bindStatus", "1"}}), true, "",
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        storeUser(c.user);
        auto page = pushOverRoot(std::make_shared<LogoutViewController>());
        shown();
        EXPECT_EQ(page->loginInfoLabel()->text(), c.nick);
        EXPECT_EQ(page->phoneNum(), c.phone);
        EXPECT_TRUE(showing("欢迎您:")) << shown();
        EXPECT_TRUE(showing("登陆手机号:")) << shown();
        EXPECT_EQ(showing("澜声坊账号:"), !c.mobile) << shown();
        EXPECT_EQ(page->loginEmail(), c.email);
        if (*c.phone) {
            EXPECT_FALSE(uikit::ScreenReader::viewsWithText(c.phone).empty()) << shown();
        }
        if (*c.email) {
            EXPECT_FALSE(uikit::ScreenReader::viewsWithText(c.email).empty()) << shown();
        }
        EXPECT_EQ(page->mergeButton() != nullptr, c.mobile);

        // Every button lies on the screen, the logout above the change, the bind button below both.
        std::vector<std::shared_ptr<uikit::View>> buttons = {page->logoutButton, page->changePWDButton};
        if (page->mergeButton()) buttons.push_back(page->mergeButton());
        for (const auto& b : buttons) {
            EXPECT_TRUE(onScreen(b)) << b->frameInWindow().y();
            EXPECT_EQ(b->frameInWindow().width(), 246);
            EXPECT_EQ(b->frameInWindow().height(), 50);
            EXPECT_EQ(b->frameInWindow().x(), 38);
        }
        const double logoutY = page->logoutButton->frameInWindow().y();
        EXPECT_EQ(page->changePWDButton->frameInWindow().y(), logoutY + 65);
        EXPECT_EQ(logoutY - page->view()->frameInWindow().y(), c.mobile ? 118 : 145);
        if (page->mergeButton()) {
            EXPECT_EQ(page->mergeButton()->frameInWindow().y(), logoutY + 65 + 50 + 65);
        }
        // The phone row sits 25 points above the logout button.
        auto phoneCaption = uikit::ScreenReader::viewWithText("登陆手机号:");
        ASSERT_TRUE(phoneCaption);
        EXPECT_EQ(phoneCaption->frameInWindow().y(), logoutY - 25);
    }
}

TEST_F(LogoutViewControllerTest, ItsButtonsPushThePasswordChangeAndTheBinding) {
    storeUser(base::Value::dict({{"nickName", "手机用户"}, {"bindStatus", 1}}));
    base::Analytics::reset();
    BadgeUtil::showAllBadge();
    auto page = pushOverRoot(std::make_shared<LogoutViewController>());
    EXPECT_FALSE(BadgeUtil::isShown());
    std::vector<std::string> begins;
    for (const auto& r : base::Analytics::shared().recordsOfKind("beginPage")) begins.push_back(r.name);
    EXPECT_NE(std::find(begins.begin(), begins.end(), "LoginViewController"), begins.end())
        << "the page reports itself under the login screen's name";

    tap(page->changePWDButton);
    harness.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ChangePWDViewController>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    harness.drain();
    tap(page->mergeButton());
    harness.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<MergeEmailAccountViewController>(nav->topViewController()));
}

TEST_F(LogoutViewControllerTest, ALogoutEmptiesWhatTheLoginHeldAndLeavesForTheHomeTab) {
    std::vector<long long> cancelled;
    ShareConfig::setDownloadCancelHook([&](std::optional<long long> id) { cancelled.push_back(id.value_or(-1)); });
    CoreDataObject* store = CoreDataObject::getInstance();
    ASSERT_TRUE(store);
    auto video = [&](long long id) {
        auto v = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        v->setDataForDict(base::Value::dict({{"id", id}, {"url", "http://media.krm.test/mv/" + std::to_string(id)}}));
        return v;
    };
    const std::int64_t states[] = {DownVideo::Waiting, DownVideo::Running, DownVideo::Finished};
    std::vector<std::shared_ptr<DownVideo>> downloads;
    for (int i = 0; i < 3; ++i) {
        auto d = store->initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
        d->setDownState(states[i]);
        d->setDownDate(100.0 * (i + 1));
        d->setDownVideo(video(100001 + i));
        downloads.push_back(d);
    }
    auto played = store->initManagedObjectByEntityNameAs<RecentlyVideo>(RecentlyVideo::kEntityName);
    played->setRecentlyVideo(video(100009));
    store->saveData();

    ASSERT_TRUE(logIn("13012345678", "secret123"));
    const std::string token = LogoutViewControllerTest::token();
    ShareMemCache::getInstance().setFirstModuleCacheData(base::Value::dict({{"videos", base::Value::array()}}));
    openMoreTab();
    auto page = openPage();
    ASSERT_TRUE(page);

    // What has happened when the menu hears of the logout.
    struct Seen {
        bool loggedIn = true, cached = true, tip = false;
        size_t tab = 9;
    } seen;
    auto observer = base::NotificationCenter::defaultCenter().addObserver(
        UserAccountInfo::kRefreshMoreViewNotification, [&](const base::Notification&) {
            seen.loggedIn = DataRequest::isLogin();
            seen.cached = !ShareMemCache::getInstance().firstModuleCacheData().isNull();
            seen.tip = !uikit::ScreenReader::viewsOfClass("KRMUIAlertView").empty();
            seen.tab = tabs->selectedIndex();
        });
    refreshMoreView = 0;
    logOut(page);

    ASSERT_EQ(sent("account/logout.json"), 1u);
    EXPECT_EQ(last("account/logout.json").field("access_token"), token);
    EXPECT_FALSE(harness.service().accounts().isValid(token)) << "the stand-in ended the token";
    // Waiting and running downloads paused, every stored address emptied.
    EXPECT_EQ(downloads[0]->downState(), DownVideo::Paused);
    EXPECT_EQ(downloads[1]->downState(), DownVideo::Paused);
    EXPECT_EQ(downloads[2]->downState(), DownVideo::Finished);
    EXPECT_EQ(cancelled, (std::vector<long long>{100002, 100001}));
    for (const auto& d : downloads) EXPECT_EQ(d->downVideo()->videoUrl(), "");
    EXPECT_EQ(played->recentlyVideo()->videoUrl(), "");
    // The login gone from the credential store, the reply cache empty.
    EXPECT_FALSE(DataRequest::isLogin());
    EXPECT_FALSE(base::CredentialStore::get(UserAccountInfo::kStoreKey).has_value());
    UserAccountInfo::resetForTests();
    EXPECT_FALSE(DataRequest::isLogin()) << "also after a restart";
    EXPECT_TRUE(ShareMemCache::getInstance().firstModuleCacheData().isNull());
    // The tip, then the menu told, then the home tab.
    EXPECT_EQ(refreshMoreView, 1);
    EXPECT_FALSE(seen.loggedIn);
    EXPECT_FALSE(seen.cached);
    EXPECT_TRUE(seen.tip);
    EXPECT_EQ(seen.tab, 4u);
    EXPECT_TRUE(showing("退出成功!")) << shown();
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    harness.advance(1);
    EXPECT_EQ(moreNav->topViewController(), menu) << "the More tab's stack is back at the menu";
    EXPECT_EQ(moreNav->viewControllers().size(), 2u);

    // Back on the More tab, the account row opens the login screen.
    tabs->setSelectedIndex(4);
    harness.drain();
    uikit::View::runLayoutPass();
    tapAccountRow();
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(moreNav->topViewController()));
    ShareConfig::setDownloadCancelHook(nullptr);
}

// The user asked to leave and the service no longer knows the login: a logout
// answered "this login has already ended" completes on the device as a
// confirmed one does. Its token was ended by a first logout whose reply was
// lost, or it expired.
TEST_F(LogoutViewControllerTest, ALogoutOfALoginTheServiceHasEndedCompletesOnTheDevice) {
    struct Case {
        const char* what;
        Fault fault;
        size_t sends;
    } cases[] = {
        {"answered that the login has ended",
         Fault::errorReply(20314, "access_token is invalid", "登录已失效,请重新登录").once(), 1},
        {"the first reply lost, the resend carrying the ended token", Fault::drop().once(), 2},
    };
    CoreDataObject* store = CoreDataObject::getInstance();
    ASSERT_TRUE(store);
    long long id = 100001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        harness.service().clearFaults();
        harness.service().clearRequests();
        auto waiting = store->initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
        waiting->setDownState(DownVideo::Waiting);
        auto video = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        video->setDataForDict(base::Value::dict({{"id", id++}, {"url", "http://media.krm.test/mv/1"}}));
        waiting->setDownVideo(video);
        store->saveData();
        ASSERT_TRUE(logIn("13012345678", "secret123"));
        ShareMemCache::getInstance().setFirstModuleCacheData(base::Value::dict({{"videos", base::Value::array()}}));
        openMoreTab();
        auto page = openPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->nickName(), "测试用户");
        harness.service().setFault("account/logout.json", c.fault);
        logOut(page);

        EXPECT_EQ(sent("account/logout.json"), c.sends);
        EXPECT_TRUE(showing("退出成功!")) << shown();
        EXPECT_FALSE(showing("错误")) << shown();
        EXPECT_EQ(tabs->selectedIndex(), 0u) << "the home tab";
        EXPECT_FALSE(DataRequest::isLogin());
        EXPECT_TRUE(ShareMemCache::getInstance().firstModuleCacheData().isNull()) << "the reply cache emptied";
        EXPECT_EQ(waiting->downState(), DownVideo::Paused) << "the downloads paused";
        harness.advance(1);
        EXPECT_TRUE(moreNav->topViewController() == menu) << "the More tab's stack back at the menu";
        auto row = menu->theTableView()->cellForRowAtIndexPath(IndexPath::make(0, 0));
        auto cell = std::dynamic_pointer_cast<MoreUITableViewCell>(row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->userNameLabel()->text(), "") << "the account row logged out";
        harness.advance(3);
    }
}

// With the logger on (nothing in the client turns it on), the account screens'
// lines tell what happened without a password or a token.
TEST_F(LogoutViewControllerTest, TheAccountScreensLogNeitherPasswordsNorTokens) {
    auto& log = TraceLog::log();
    log.setEnabled(true);
    ASSERT_TRUE(logIn("15611112222", "mobile1234"));
    std::vector<std::string> tokens = {token()};
    openMoreTab();
    auto page = openPage();
    ASSERT_TRUE(page);

    // The binding: its transfer fails once (before it reaches the service) and is sent again.
    tap(page->mergeButton());
    harness.advance(1);
    auto binding = std::dynamic_pointer_cast<MergeEmailAccountViewController>(moreNav->topViewController());
    ASSERT_TRUE(binding);
    binding->emailField()->textField()->setText("site@krm.test");
    type(binding->loginPWDField(), "site5678");
    dismissKeyboard();
    auto dropped = net::Request::create(krmtest::Harness::url(krmtest::kApiHost, "account/bind_email.json"));
    dropped->failWithoutSending({net::ConnectionFailure, "connection dropped"});
    ASSERT_TRUE(harness.waitFor(dropped));
    binding->bindRequestError(dropped);
    settle();
    harness.advance(2);
    ASSERT_EQ(sent("account/bind_email.json"), 1u);
    ASSERT_EQ(UserAccountInfo::getInstance()->getUserType(), 3) << shown();
    tokens.push_back(token());
    tap(uikit::ScreenReader::viewWithImage("Alert_Sure_Green"));
    harness.advance(1);

    // The password change, then the logout.
    tap(page->changePWDButton);
    harness.advance(1);
    auto change = std::dynamic_pointer_cast<ChangePWDViewController>(moreNav->topViewController());
    ASSERT_TRUE(change);
    change->oldPWDField()->textField()->setText("site5678");
    type(change->newPWDField(), "changed99");
    dismissKeyboard();
    tap(change->confirmButton());
    settle();
    harness.advance(2);
    tap(uikit::ScreenReader::viewWithImage("Alert_Sure_Green"));
    harness.advance(1);
    ASSERT_EQ(moreNav->topViewController(), page);
    logOut(page);
    ASSERT_FALSE(DataRequest::isLogin());

    log.flush();
    std::string entries;
    for (const auto& e : log.logEntries()) entries += e + "\n";
    for (const char* told : {"userInfo:", "Failed", "account/bind_email.json", "account/change/password.json",
                             "account/logout.json"})
        EXPECT_NE(entries.find(told), std::string::npos) << told << "\n" << entries;
    for (const std::string& secret : {std::string("mobile1234"), std::string("site5678"), std::string("changed99")})
        EXPECT_EQ(entries.find(secret), std::string::npos) << secret << "\n" << entries;
    for (const std::string& t : tokens) EXPECT_EQ(entries.find(t), std::string::npos) << entries;
    log.setEnabled(false);
}

TEST_F(LogoutViewControllerTest, AFailedLogoutLeavesTheUserLoggedIn) {
    ASSERT_TRUE(logIn("13012345678", "secret123"));
    const std::string before = UserAccountInfo::getInstance()->encode().toJSON();
    openMoreTab();
    auto page = openPage();
    ASSERT_TRUE(page);

    // A server error: its message in the alert "错误".
    harness.service().setFault("account/logout.json", Fault::errorReply(21399, "busy", "服务器繁忙,请稍后再试").once());
    logOut(page);
    EXPECT_TRUE(showing("错误")) << shown();
    EXPECT_TRUE(showing("服务器繁忙,请稍后再试")) << shown();
    EXPECT_TRUE(page->logoutButton->isEnabled());
    EXPECT_EQ(UserAccountInfo::getInstance()->encode().toJSON(), before);
    EXPECT_EQ(refreshMoreView, 0);
    EXPECT_EQ(moreNav->topViewController(), page);
    tap(uikit::ScreenReader::viewWithImage("Alert_Sure_Green"));
    harness.advance(1);

    // Three silent resends, then the message.
    harness.service().setFault("account/logout.json", Fault::drop());
    harness.service().clearRequests();
    logOut(page);
    EXPECT_EQ(sent("account/logout.json"), 4u);
    EXPECT_TRUE(showing("你的网络好像不给力!")) << shown();
    EXPECT_TRUE(page->logoutButton->isEnabled());
    EXPECT_TRUE(DataRequest::isLogin());
    EXPECT_EQ(LogoutViewController::retryCount, 0u);
    harness.advance(3);

    // A transfer cancelled elsewhere gives the message at once.
    harness.service().setFault("account/logout.json", Fault::hold());
    harness.service().clearRequests();
    tap(page->logoutButton);
    ASSERT_TRUE(harness.waitForServiceRequests("account/logout.json", 1));
    auto held = page->logout()->req();
    page->logout()->cancel();
    page->requestError(held);
    settle();
    EXPECT_TRUE(showing("你的网络好像不给力!")) << shown();
    EXPECT_EQ(sent("account/logout.json"), 1u);
    harness.service().clearFaults();
    harness.service().releaseHeld();
}

// Back while the logout is on its way: the logout is not dropped with the
// page. Once the service has ended the login, the device has too: no login,
// no cached replies, the More menu told.
TEST_F(LogoutViewControllerTest, ALogoutOutlivesThePage) {
    ASSERT_TRUE(logIn("13012345678", "secret123"));
    const std::string ended = token();
    openMoreTab();
    auto page = openPage();
    ASSERT_TRUE(page);
    ShareMemCache::getInstance().setFavMvModuleCacheData(base::Value::dict({{"videos", base::Value::array()}}));
    harness.service().setFault("account/logout.json", Fault::hold());
    tap(page->logoutButton);
    ASSERT_TRUE(harness.waitForServiceRequests("account/logout.json", 1));
    ASSERT_TRUE(harness.waitForHeld());
    tap(page->backButton());
    harness.advance(1);
    ASSERT_EQ(moreNav->topViewController(), menu);
    std::weak_ptr<LogoutViewController> gone = page;
    page.reset();
    ASSERT_TRUE(gone.expired());
    harness.service().clearFaults();
    harness.service().releaseHeld();
    settle();
    harness.advance(0.1);

    EXPECT_FALSE(harness.service().accounts().isValid(ended)) << "the service ended the login";
    EXPECT_FALSE(DataRequest::isLogin()) << "and so has the device";
    EXPECT_TRUE(ShareMemCache::getInstance().favMvModuleCacheData().isNull());
    EXPECT_EQ(refreshMoreView, 1);
    EXPECT_TRUE(showing(LogoutViewController::kLoggedOutText)) << shown();
    EXPECT_EQ(tabs->selectedIndex(), 4u) << "where the user is";
}

// The account page opened again while the logout an earlier visit left is on
// its way waits for it, sends no second one, and goes with its answer.
TEST_F(LogoutViewControllerTest, APageOpenedWhileALogoutIsOnItsWayWaitsForIt) {
    ASSERT_TRUE(logIn("13012345678", "secret123"));
    openMoreTab();
    auto page = openPage();
    ASSERT_TRUE(page);
    harness.service().setFault("account/logout.json", Fault::hold());
    tap(page->logoutButton);
    ASSERT_TRUE(harness.waitForHeld());
    tap(page->backButton());
    harness.advance(1);
    page.reset();
    auto again = openPage();
    ASSERT_TRUE(again);
    auto hud = again->loadingView();
    EXPECT_TRUE(hud && !hud->isHidden() && hud->alpha() > 0) << "waiting";
    EXPECT_FALSE(again->logoutButton->isEnabled());
    tap(again->logoutButton);
    harness.advance(1);
    EXPECT_EQ(harness.service().requestCount("account/logout.json"), 1u);
    harness.service().clearFaults();
    harness.service().releaseHeld();
    settle();
    harness.advance(1);
    EXPECT_EQ(harness.service().requestCount("account/logout.json"), 1u);
    EXPECT_FALSE(DataRequest::isLogin());
    EXPECT_EQ(tabs->selectedIndex(), 0u) << "the page went to the home tab";
    EXPECT_EQ(moreNav->topViewController(), menu);
}

// Each logout has its own three resends: a page left while its logout was
// being resent leaves nothing counted for the next page's logout. The logout
// left behind goes on with its own resends, then says it failed.
TEST_F(LogoutViewControllerTest, EachLogoutHasItsOwnResendsAlsoAfterAPageLeftWhileResending) {
    ASSERT_TRUE(logIn("13012345678", "secret123"));
    const std::function<std::shared_ptr<LogoutViewController>()> visit = [this] {
        openMoreTab();
        auto page = openPage();
        if (page) tap(page->logoutButton);
        return page;
    };
    const char* path = "account/logout.json";
    EXPECT_EQ(sendsOfAVisitAfterOneLeftWhileResending(path, visit, leftBehindTells(path, LogoutViewController::kNoNetworkText)), 4u)
        << "once and three resends";
    EXPECT_TRUE(showing(LogoutViewController::kNoNetworkText)) << shown();
    EXPECT_TRUE(DataRequest::isLogin());
}

// The page is never shown for nobody. Whatever ends the login while it is
// in the More tab's stack (the service answering another request that the
// login has ended, with the page on top or under the password change, or a
// logout left behind by an earlier visit), the page leaves with what is over
// it, and tells nothing nor sends anything of its own; the account row then
// opens the login screen.
TEST_F(LogoutViewControllerTest, AChangeToLoggedOutTakesThePageOffTheStack) {
    struct Case {
        const char* what;
        bool under;  // the password change over the page
    } cases[] = {{"the page on top", false}, {"under the password change", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        harness.service().clearRequests();
        ASSERT_TRUE(logIn("13012345678", "secret123"));
        openMoreTab();
        auto page = openPage();
        ASSERT_TRUE(page);
        if (c.under) {
            tap(page->changePWDButton);
            harness.advance(1);
            ASSERT_NE(moreNav->topViewController(), page);
        }
        ASSERT_TRUE(krmtest::forcedLogoutOverHttp(harness));
        harness.advance(1);
        EXPECT_EQ(moreNav->topViewController(), menu) << "back at the menu";
        EXPECT_EQ(moreNav->viewControllers().size(), 2u);
        EXPECT_EQ(tabs->selectedIndex(), 4u) << "where the user is";
        EXPECT_FALSE(showing(LogoutViewController::kLoggedOutText)) << shown();
        EXPECT_FALSE(showing("欢迎您:")) << shown();
        EXPECT_EQ(sent("account/logout.json"), 0u);
        tapAccountRow();
        EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(moreNav->topViewController()));
    }
}

}  // namespace
