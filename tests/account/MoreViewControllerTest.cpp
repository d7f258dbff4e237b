// The More menu: its groups, cells and heights, the account row's name
// following logins and logouts against the stand-in, and where each row
// leads (the login screen or the account page, another screen pushed, the
// store's rating page, or nothing yet); and the traffic and about pages it opens.

#include "AccountScreenFixture.h"

#include "account/AboutViewController.h"
#include "account/FreeServcieViewController.h"
#include "account/GuideViewController.h"
#include "account/HelpViewController.h"
#include "account/MoreViewController.h"
#include "account/BadgeUtil.h"
#include "base/Analytics.h"
#include "base/Device.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "core/NetworkFlowUtil.h"
#include "sharing/ShareLoginViewController.h"
#include "ui/MoreUITableViewCell.h"
#include "uikit/Application.h"
#include "uikit/Image.h"
#include "uikit/TableView.h"

namespace {

using uikit::IndexPath;

// The exact address the rating row must ask the application to open; the row test compares the
// last opened URL with it character for character.
constexpr const char* kReviewAddress =
    "itms-apps://store.krm.test/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=600100200";

// Helpers on top of AccountScreenTest, whose nav, root, window, harness and screen helpers
// (pushOverRoot, type, tap, settle, showing, shown) the tests below rely on.
class MoreViewControllerTest : public AccountScreenTest {
protected:
    // The menu as the More tab shows it: pushed over the library page.
    std::shared_ptr<MoreViewController> openMenu() { return pushOverRoot(std::make_shared<MoreViewController>()); }
    // The row brought into view, as the table shows it.
    std::shared_ptr<MoreUITableViewCell> cell(const std::shared_ptr<MoreViewController>& menu, int section, int row) {
        // IndexPath::make takes the row first and the section second, the reverse of this helper's
        // own parameters.
        const auto ip = IndexPath::make(row, section);
        // Scroll the row into view and lay it out first. cellForRowAtIndexPath only hands out
        // cells for rows on screen, so rows in the lower groups would otherwise come back null.
        menu->theTableView()->scrollToRowAtIndexPath(ip, uikit::TableViewScrollPosition::Middle, false);
        uikit::View::runLayoutPass();
        // The cast gives null when the row is not a MoreUITableViewCell, and callers assert on
        // that.
        return std::dynamic_pointer_cast<MoreUITableViewCell>(menu->theTableView()->cellForRowAtIndexPath(ip));
    }
    // An ASSERT inside this void helper only leaves the helper. The calling test goes on after a
    // failed tap, so later checks report against whatever screen is still showing.
    void tapRow(const std::shared_ptr<MoreViewController>& menu, int section, int row) {
        auto c = cell(menu, section, row);
        ASSERT_TRUE(c);
        ASSERT_TRUE(uikit::Finger::tap(c));
        // One second of harness time lets the push, present or open that the tap starts finish
        // before the caller looks at nav.
        harness.advance(1);
    }
    // Gives the normalized image name of an ImageView, or "" when the view is not an ImageView or
    // shows no image. A missing accessory or background therefore compares as empty.
    static std::string imageName(const std::shared_ptr<uikit::View>& view) {
        auto image = std::dynamic_pointer_cast<uikit::ImageView>(view);
        return image && image->image() ? uikit::Image::normalizeName(image->image()->name()) : "";
    }
    // Reads row 0 of section 0 without scrolling, so it only sees the account row while that row
    // is on screen. The marker text keeps a scrolled-away row from passing as an empty name.
    static std::string accountName(const std::shared_ptr<MoreViewController>& menu) {
        auto c = std::dynamic_pointer_cast<MoreUITableViewCell>(
            menu->theTableView()->cellForRowAtIndexPath(IndexPath::make(0, 0)));
        return c ? c->userNameLabel()->text() : "(no account row on screen)";
    }
    // Lists the names of every "event" record in recorded order. Each test resets Analytics first,
    // so only its own taps show up.
    static std::vector<std::string> events() {
        std::vector<std::string> names;
        for (const auto& r : base::Analytics::shared().recordsOfKind("event")) names.push_back(r.name);
        return names;
    }
};

TEST_F(MoreViewControllerTest, FourGroupsOfPictureCellsWithTheirTextsAndHeights) {
    auto menu = openMenu();
    auto table = menu->theTableView();
    EXPECT_EQ(table->style(), uikit::TableViewStyle::Grouped);
    // 460 minus a 44-point navigation bar and a 49-point tab bar leaves a table 367 points tall
    // and 320 wide.
    EXPECT_EQ(table->frame(), (uikit::Rect{0, 0, 320, 460 - 44 - 49})) << "between the navigation bar and the tab bar";
    ASSERT_EQ(table->numberOfSections(), 4);
    // One entry per row of the menu. Each entry gives the label text, the icon, the cell type, the
    // height and the background picture the row must show.
    struct Row {
        int section, row;
        const char* text;
        const char* image;
        int cellType;
        double height;
        const char* background;
    } rows[] = {
        {0, 0, "账号管理", "More_User", 3, 39, "More_HeadCell"},
        {1, 0, "流量服务", "More_FreeFlow", 3, 39, "More_HeadCell"},
        {2, 0, "绑定分享", "More_Share", 0, 47, "More_CellHead"},
        {2, 1, "去为我好评", "More_Grade", 1, 46, "More_CellMiddle"},
        {2, 2, "推送通知", "More_Push", 2, 46, "More_CellFloor"},
        {3, 0, "新手引导", "More_Guide", 0, 47, "More_CellHead"},
        {3, 1, "意见反馈", "More_FeedBack", 1, 46, "More_CellMiddle"},
        {3, 2, "帮助指南", "More_Help", 1, 46, "More_CellMiddle"},
        {3, 3, "关于汐·澜声坊", "More_About", 2, 46, "More_CellFloor"},
    };
    // 1 + 1 + 3 + 4 = 9 rows, one for each entry in rows above.
    const int perSection[] = {1, 1, 3, 4};
    for (int s = 0; s < 4; ++s) EXPECT_EQ(table->numberOfRowsInSection(s), perSection[s]) << s;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // cell() scrolls each row into view in turn, so the rows of groups 2 and 3 can be checked
        // even if they start below the screen.
        auto c = cell(menu, r.section, r.row);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->textLabel()->text(), r.text);
        EXPECT_EQ(imageName(c->imageView()), r.image);
        EXPECT_EQ(imageName(c->accessoryView()), "MoreAccessoryView");
        EXPECT_EQ(c->cellType(), r.cellType);
        EXPECT_EQ(imageName(c->backgroundView()), r.background);
        // Every cell has a userNameLabel. Logged out, even the account row leaves it empty.
        EXPECT_EQ(c->userNameLabel()->text(), "") << "logged out, and no name outside the account row";
        // The height comes from the table's rect, not the cell's frame, so this checks what the
        // table reports. Single rows are 39, the first row of a group is 47, and the rows after it
        // are 46.
        EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::make(r.row, r.section)).height(), r.height);
    }
}

TEST_F(MoreViewControllerTest, TheAccountRowOpensTheLoginOrTheAccountPageAndItsNameFollowsTheLoginAndAForcedLogout) {
    auto menu = openMenu();
    // Logged out, the account row shows no name.
    EXPECT_EQ(accountName(menu), "");
    tapRow(menu, 0, 0);
    auto login = std::dynamic_pointer_cast<LoginViewController>(nav->topViewController());
    ASSERT_TRUE(login) << "logged out: the login screen";
    // backType 0 is the value the menu hands the login screen it pushes.
    EXPECT_EQ(login->backType(), 0);
    EXPECT_TRUE(login->hidesBottomBarWhenPushed());

    // Types credentials the harness's service accepts. settle() lets the login request and its
    // reply run before the login state is read.
    type(login->mailInput(), "13012345678");
    type(login->pwdInput(), "secret123");
    tap(login->loginButton());
    settle();
    ASSERT_TRUE(DataRequest::isLogin());
    // The menu under the login screen has already redrawn its account row, before the login screen
    // leaves.
    EXPECT_EQ(accountName(menu), "测试用户") << "the menu under the login screen is up to date";
    // At 0.45 s the login screen is still on top. The pop starts within the next 0.1 s, and the
    // extra second lets its animation end.
    harness.advance(0.45);
    EXPECT_EQ(nav->topViewController(), login);
    harness.advance(0.1);
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), menu) << "back to the menu half a second after the login";

    // Logged in, the row opens the account page.
    tapRow(menu, 0, 0);
    auto page = std::dynamic_pointer_cast<LogoutViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_EQ(page->nickName(), "测试用户");
    // Pop without animation and drain so the menu is on top again before the account page's step
    // begins.
    nav->popToViewController(menu, false);
    harness.drain();

    // The stand-in forgets every login: the next request with the token logs out, and the name goes at once.
    harness.service().accounts().revokeAll();
    // Any shared object serves as the request's owner here.
    auto owner = std::make_shared<int>(0);
    DataRequest request;
    // A request sent with the stored token. The service now rejects that token, and that rejection
    // is what clears the login and the menu's name.
    request.sendWithError(owner, ShareConfig::apiBase() + "account/message_notify.json#GET#TOKEN", base::Value(),
                          [](base::Value) {});
    settle();
    EXPECT_FALSE(DataRequest::isLogin());
    EXPECT_EQ(accountName(menu), "");
    // The row checks the login state when tapped, not when drawn, so after the forced logout it
    // leads to the login screen again.
    tapRow(menu, 0, 0);
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(nav->topViewController())) << "decided at the tap";
}

TEST_F(MoreViewControllerTest, TheAccountRowShowsOnlyATextNickname) {
    auto menu = openMenu();
    struct Case {
        const char* what;
        base::Value user;
        const char* shown;
    } cases[] = {
        {"a nickname", base::Value::dict({{"uid", 7}, {"nickName", "小读者"}}), "小读者"},
        {"no nickname", base::Value::dict({{"uid", 7}}), ""},
        {"a number", base::Value::dict({{"nickName", 12345}}), ""},
        {"a dictionary", base::Value::dict({{"nickName", base::Value::dict({{"a", 1}})}}), ""},
        {"no user information", base::Value(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shared account object. Each case writes a token and its own user record over the
        // last case's.
        auto info = UserAccountInfo::getInstance();
        info->storeAccessToken(std::string("token"));
        info->storeUserInfo(c.user);
        // Posting the refresh notification makes the menu read the user record again. Only a
        // string nickName is shown; a number, a dictionary, a missing key or a null record all
        // show "".
        base::NotificationCenter::defaultCenter().post(UserAccountInfo::kRefreshMoreViewNotification);
        EXPECT_EQ(accountName(menu), c.shown);
    }
}

// Each row's tap: what is pushed (with the bottom bar hidden), what the system
// is asked to open, and which analytics events are reported.
TEST_F(MoreViewControllerTest, EachRowLeadsToItsScreenOrToNothingYet) {
    auto menu = openMenu();
    auto& app = uikit::Application::sharedApplication();
    // presentsGuide defaults to false, so only the guide row's entry sets it.
    struct Case {
        int section, row;
        const char* pushed;  // "" for nothing
        const char* event;   // "" for none
        bool opensStore;
        bool presentsGuide = false;
    } cases[] = {
        {0, 0, "LoginViewController", "", false},
        {1, 0, "FreeServcieViewController", "", false},
        {2, 0, "ShareSetViewController", "", false},
        {2, 1, "", "", true},
        {2, 2, "PushSetViewController", "PushSet_Click", false},
        {3, 0, "", "Guide_Click", false, true},
        {3, 1, "FeedBackViewController", "", false},
        {3, 2, "HelpViewController", "", false},
        {3, 3, "AboutViewController", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.section) + "," + std::to_string(c.row));
        // Reset per row so events() holds only this tap's events.
        base::Analytics::reset();
        // Counts the URLs opened so far. Only the rating row may add one.
        const size_t opened = app.openedURLs().size();
        tapRow(menu, c.section, c.row);
        auto top = nav->topViewController();
        // Tests the first character: an empty pushed means the tap must leave the menu on top.
        if (*c.pushed) {
            ASSERT_NE(top, menu);
            EXPECT_EQ(top->className(), c.pushed);
            EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        } else {
            EXPECT_EQ(top, menu);
            // Two controllers, root and menu, shows that nothing was pushed and left on the stack.
            EXPECT_EQ(nav->viewControllers().size(), 2u);
        }
        auto guide = std::dynamic_pointer_cast<GuideViewController>(menu->presentedViewController());
        if (c.presentsGuide) {
            ASSERT_TRUE(guide);
            // The guide is presented, not pushed, with type 1.
            EXPECT_EQ(guide->type(), 1) << "the guide that closes itself";
        } else {
            EXPECT_FALSE(menu->presentedViewController()) << "nothing presented";
        }
        EXPECT_EQ(events(), *c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
        ASSERT_EQ(app.openedURLs().size(), opened + (c.opensStore ? 1 : 0));
        if (c.opensStore) {
            EXPECT_EQ(app.openedURLs().back(), kReviewAddress);
        }
        // Return to the menu before the next row so every tap starts from the same stack.
        if (top != menu) nav->popToViewController(menu, false);
        // For the guide row, dismiss it, tap again and compare pointers. The second tap must
        // present a different GuideViewController object.
        if (guide) {
            menu->dismissViewController(false);
            // Each tap makes a guide of its own.
            tapRow(menu, c.section, c.row);
            EXPECT_NE(menu->presentedViewController(), guide);
            EXPECT_TRUE(std::dynamic_pointer_cast<GuideViewController>(menu->presentedViewController()));
            menu->dismissViewController(false);
        }
        // Drain leftover animations and delayed work so they do not spill into the next row's
        // checks.
        harness.drain();
    }
    // Checked once, after all rows: each tap's selection was cleared.
    EXPECT_TRUE(menu->theTableView()->indexPathForSelectedRow().isNone()) << "every tapped row was deselected";
}

TEST_F(MoreViewControllerTest, AnIndexPathOutsideTheMenuDoesNothing) {
    auto menu = openMenu();
    auto& app = uikit::Application::sharedApplication();
    base::Analytics::reset();
    // make is (row, section). These paths are one step outside the menu: section 4 does not exist,
    // section 0 has 1 row, section 2 has 3, and section 3 has 4. Negative values and none() are
    // included too.
    for (IndexPath ip : {IndexPath::make(0, 4), IndexPath::make(1, 0), IndexPath::make(3, 2), IndexPath::make(4, 3),
                         IndexPath::make(-1, 0), IndexPath::make(0, -1), IndexPath::none()}) {
        SCOPED_TRACE(ip.describe());
        // Called directly, since no cell exists to tap for these paths.
        menu->didSelectCellWithIndexPath(ip);
        harness.advance(1);
        EXPECT_EQ(nav->topViewController(), menu);
        EXPECT_TRUE(app.openedURLs().empty());
        EXPECT_TRUE(events().empty());
    }
}

TEST_F(MoreViewControllerTest, TheTrafficPageShowsWhatWasCountedWhenTheVisitBegan) {
    // Mobile data is set before the page is opened so the traffic figures apply.
    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);  // traffic is counted off Wi-Fi
    // 1024 × 1024 = 1048576 bytes.
    constexpr double kMegabyte = 1024 * 1024;
    auto menu = openMenu();
    // Returns the page or null. It uses EXPECT, because gtest's ASSERT macros only work in
    // functions returning void, and callers assert on the result.
    auto visit = [&](const char* traffic, const char* saving) {
        tapRow(menu, 1, 0);
        auto page = std::dynamic_pointer_cast<FreeServcieViewController>(nav->topViewController());
        EXPECT_TRUE(page);
        if (!page) return page;
        EXPECT_EQ(page->trafficLabel()->text(), traffic);
        EXPECT_EQ(page->savingLabel()->text(), saving);
        EXPECT_TRUE(showing("当月累计使用:")) << shown();
        EXPECT_TRUE(showing(std::string(traffic))) << shown();
        EXPECT_TRUE(showing(std::string("为您节省:"))) << shown();
        EXPECT_TRUE(showing(std::string(saving))) << shown();
        EXPECT_EQ(page->trafficLabel()->frame(), (uikit::Rect{180, 28, 100, 20}));
        EXPECT_EQ(page->savingLabel()->frame(), (uikit::Rect{180, 72, 100, 20}));
        return page;
    };
    auto leave = [&](const std::shared_ptr<FreeServcieViewController>& page) {
        tap(page->backButton());
        harness.advance(1);
        ASSERT_EQ(nav->topViewController(), menu);
    };

    // No count stored yet, so the first visit shows zeros.
    ASSERT_TRUE(base::UserDefaults::standard().objectForKey(NetworkFlowUtil::kDefaultsKey).isNull());
    auto page = visit("0.0 M", "0.0 元");
    ASSERT_TRUE(page);
    leave(page);

    // 100 MB shows "100.0 M" and a saving of 30.7 元. Both saving figures here come to about 0.307
    // 元 per megabyte at one decimal.
    NetworkFlowUtil::getInstance().setNetworkFlow(100 * kMegabyte);
    page = visit("100.0 M", "30.7 元");
    ASSERT_TRUE(page);
    // Counted while the page is open: shown on the next visit.
    NetworkFlowUtil::getInstance().setNetworkFlow(412 * kMegabyte);
    harness.advance(1);
    EXPECT_EQ(page->trafficLabel()->text(), "100.0 M");
    EXPECT_EQ(page->savingLabel()->text(), "30.7 元");
    leave(page);

    // setNetworkFlow added to the earlier 100 MB: 100 + 412 = 512 MB, shown as 157.3 元.
    page = visit("512.0 M", "157.3 元");
    ASSERT_TRUE(page);
}

TEST_F(MoreViewControllerTest, TheAboutPageShowsTheBuildNumberAndTheWebSite) {
    auto menu = openMenu();
    for (const char* build : {"1.0", "2.3.1 (417)"}) {
        SCOPED_TRACE(build);
        // The build string the about page must repeat after "版本号: ". Both a short form and one
        // with a number in parentheses are tried.
        base::Device::current().appBuild = build;
        // Show every tab badge first, so the check below proves the about page hides them.
        BadgeUtil::showAllBadge();
        base::Analytics::reset();
        tapRow(menu, 3, 3);
        auto page = std::dynamic_pointer_cast<AboutViewController>(nav->topViewController());
        ASSERT_TRUE(page);
        shown();
        EXPECT_FALSE(uikit::ScreenReader::viewsWithText("版本号: " + std::string(build)).empty()) << shown();
        EXPECT_FALSE(uikit::ScreenReader::viewsWithText("官方网站: " + ShareConfig::webSite()).empty()) << shown();
        EXPECT_FALSE(BadgeUtil::isShown()) << "the tab badges are hidden";
        // The about page refuses landscape right.
        EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(uikit::InterfaceOrientation::LandscapeRight));
        tap(page->backButton());
        harness.advance(1);
        ASSERT_EQ(nav->topViewController(), menu);
        // Counts records of one kind named AboutViewController. Analytics is reset at the start of
        // each build, so one visit gives exactly one begin and one end.
        auto pages = [](const char* kind) {
            size_t n = 0;
            for (const auto& r : base::Analytics::shared().recordsOfKind(kind)) n += r.name == "AboutViewController";
            return n;
        };
        EXPECT_EQ(pages("beginPage"), 1u);
        EXPECT_EQ(pages("endPage"), 1u);
    }
}

}  // namespace

// The menu's own question for Sina Weibo: green opens its login page, which
// follows the official account at once after the link; cancel opens nothing.
TEST_F(MoreViewControllerTest, TheSinaWeiboQuestionOpensItsLoginPageToFollowAtOnce) {
    // Each pass answers the same question, once with cancel and once with the green button.
    auto menu = openMenu();
    for (bool green : {false, true}) {
        SCOPED_TRACE(green ? "green" : "cancel");
        menu->shareNoAuthorize(3);  // the type is not read
        // Half a second for the alert to appear before its text is read.
        harness.advance(0.5);
        EXPECT_NE(uikit::ScreenReader::screenTextJoined().find("您还未设置新浪微博账号，要现在设置吗?"), std::string::npos);
        // The button is found by its picture. back() takes the last view with that picture.
        auto button = uikit::ScreenReader::viewsWithImage(green ? "Alert_Sure_Green" : "Alert_Cancel");
        ASSERT_FALSE(button.empty());
        uikit::Finger::tap(button.back());
        harness.advance(1);
        auto login = std::dynamic_pointer_cast<ShareLoginViewController>(menu->presentedViewController());
        // Only the green button presents a login controller. Cancel leaves nothing presented.
        ASSERT_EQ(bool(login), green);
        if (login) {
            EXPECT_EQ(login->type(), 0);
            EXPECT_TRUE(login->isShip());
            // Both the login controller and its share object must be in the follow-at-once mode.
            EXPECT_TRUE(login->shareUtil()->isShip()) << "handed to its share object";
        }
    }
}
