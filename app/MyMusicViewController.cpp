/*
 * Builds the library page: navigation buttons that depend on WeChat mode, a fixed-size menu table
 * inside a background view, and observers for the new-message and read notifications. Those
 * observers drive a count badge on the first row's icon. Loading the view pushes the tab's screen
 * at once, and the back button pushes it again. Each appearance schedules a move of the tab bar
 * below the screen, 0.3 s later, under the name hideTabBar. A disappearance that follows the back
 * button cancels that move and puts the bar back. Every callback that refers to the page holds it
 * weakly.
 */
#include "app/MyMusicViewController.h"

#include <cstdlib>

#include "account/BadgeUtil.h"
#include "account/LoginViewController.h"
#include "account/MoreViewController.h"
#include "base/Device.h"
#include "catalogue/FirstViewController.h"
#include "catalogue/MVViewController.h"
#include "catalogue/MusicListViewController.h"
#include "catalogue/QViewController.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/UserOrderViewController.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "playback/DownLoadViewController.h"
#include "playback/FavMVListViewController.h"
#include "playback/FavMVViewController.h"
#include "playback/PlayHistoryListViewController.h"
#include "playback/UserMusicListViewController.h"
#include "sdk/WeChatClient.h"
#include "ui/KRMUIButton.h"
#include "ui/MainBaseViewController.h"
#include "ui/ScreenHooks.h"
#include "ui/SubMessageView.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"
#include "uikit/TabBar.h"
#include "uikit/TabBarController.h"

namespace {

// atof reads only the leading number, so "4.3.3" gives 4.3 (below 5) and "5.1" gives 5.1.
bool systemBelow5() { return std::atof(base::Device::current().systemVersion.c_str()) < 5.0; }

// Every screen stack is rooted at a library page, so the screen bases get
// what they need of the higher layers before any screen appears.
void installScreenHooks() {
    auto& hooks = ScreenHooks::shared();
    // A hideAllTabBarBadge hook that is already set counts as installed, so later pages leave all
    // three hooks as they are.
    if (hooks.hideAllTabBarBadge) return;
    hooks.hideAllTabBarBadge = [] { BadgeUtil::hideAllTabBarBadge(); };
    hooks.showAllTabBarBadge = [] { BadgeUtil::showAllTabBarBadge(); };
    hooks.makeSearchViewController = [](bool isFromWeixin) -> std::shared_ptr<uikit::ViewController> {
        auto search = std::make_shared<SearchViewController>();
        search->setIsFromWeixin(isFromWeixin);
        return search;
    };
}

// Builds a list screen from its nib name and passes the page's WeChat mode on to it.
template <class Screen>
std::shared_ptr<uikit::ViewController> listScreen(bool isFromWeixin, std::string nibName) {
    auto screen = std::make_shared<Screen>(std::move(nibName));
    screen->setIsFromWeixin(isFromWeixin);
    return screen;
}

}  // namespace

MyMusicViewController::MyMusicViewController() { installScreenHooks(); }

MyMusicViewController::~MyMusicViewController() = default;

std::function<void()>& MyMusicViewController::sendEmptyWeixinResponse() {
    // Made once, on the first call. Anything assigned through the returned reference stays in
    // place for the rest of the program.
    static std::function<void()> send = [] { sdk::WeChatClient::shared().sendShowMessageResponse(); };
    return send;
}

void MyMusicViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto& app = uikit::Application::sharedApplication();
    app.setStatusBarHidden(false);
    app.setStatusBarOrientation(uikit::DeviceOrientation::Portrait, false);
    const uikit::Rect appFrame = uikit::Screen::mainScreen().applicationFrame();
    view()->setFrame(appFrame);

    std::weak_ptr<MyMusicViewController> weakSelf = selfAs<MyMusicViewController>();
    // Turns a member function into a button action. A tap after the page is gone does nothing.
    auto call = [weakSelf](void (MyMusicViewController::*action)()) {
        return [weakSelf, action](uikit::Button&) {
            if (auto self = weakSelf.lock()) ((*self).*action)();
        };
    };
    // In WeChat mode the right button searches and the left one returns. Otherwise the system back
    // button is hidden and the right button runs toBack.
    if (isFromWeixin_) {
        rightButton_ = makeBarButton("Search", call(&MyMusicViewController::toSearchView));
        leftButton_ = makeBarButton("return", call(&MyMusicViewController::toBack));
        navigationItem()->setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(leftButton_));
    } else {
        navigationItem()->setHidesBackButton(true);
        rightButton_ = makeBarButton("Navigation_Back", call(&MyMusicViewController::toBack));
    }
    navigationItem()->setRightBarButtonItem(uikit::BarButtonItem::withCustomView(rightButton_));
    navigationItem()->setTitleView(std::make_shared<uikit::ImageView>(uikit::Image::named("Title_MyMusic")));

    auto& center = base::NotificationCenter::defaultCenter();
    // The tokens live in members for as long as the page does, and each callback checks that the
    // page is still alive.
    subNewMessageObserver_ = center.addObserver(MainBaseViewController::kSubNewMessageNotification,
                                                [weakSelf](const base::Notification& n) {
                                                    if (auto self = weakSelf.lock()) self->newSubMessageNotification(n);
                                                });
    readedMessageObserver_ = center.addObserver(MainBaseViewController::kReadedMessageNotification,
                                                [weakSelf](const base::Notification& n) {
                                                    if (auto self = weakSelf.lock()) self->cancelSubMessage(n);
                                                });

    myMusicTableView_ = std::make_shared<MyMusicUITableView>();
    myMusicTableView_->setTableviewControlDelegate(weakSelf);

    // The 400-point height is only a starting value; it is replaced below.
    theTableView_ = std::make_shared<uikit::TableView>(uikit::Rect{0, 30, appFrame.width(), 400},
                                                       uikit::TableViewStyle::Plain);
    theTableView_->setDelegate(myMusicTableView_);
    theTableView_->setDataSource(myMusicTableView_);
    theTableView_->setBackgroundColor(uikit::Color::clearColor());
    theTableView_->setScrollEnabled(false);
    theTableView_->setSeparatorStyle(uikit::TableViewCellSeparatorStyle::None);
    // The table's own row height (not the 45 each row gets) sizes it.
    uikit::Rect tableFrame = theTableView_->frame();
    // For example, if rowHeight() is 44, the height becomes 44 × 6 + 30 = 294.
    tableFrame.size.height =
        theTableView_->rowHeight() * myMusicTableView_->numberOfRowsInSection(*theTableView_, 0) + 30;
    theTableView_->setFrame(tableFrame);

    // The background starts at the top of the page and is 15 points taller than the table's
    // height, for example 294 + 15 = 309.
    auto background = TrendsBackgroundView::create(uikit::Rect{0, 0, appFrame.width(), tableFrame.height() + 15});
    background->addSubview(theTableView_);
    view()->addSubview(background);

    // The first hideTabBar call reads this flag, and on systems below 5 that call skips the move.
    isFirst_ = true;
    // Without animation isBack_ stays false, so the disappearance this push causes leaves the
    // scheduled tab-bar move in place.
    toTabBarView(false);
}

std::shared_ptr<uikit::ViewController> MyMusicViewController::makeTabScreen() const {
    // An unknown tab type yields null, so toTabBarView pushes nothing.
    switch (tabBarType_) {
        case 0: return std::make_shared<FirstViewController>();
        case 1: return std::make_shared<MVViewController>();
        case 2: return std::make_shared<QViewController>();
        case 3: return std::make_shared<MusicListViewController>();
        case 4: return std::make_shared<MoreViewController>();
        default: return nullptr;
    }
}

void MyMusicViewController::toTabBarView(bool animated) {
    if (isFromWeixin_) return;
    // Only an animated push, which comes from the back button, marks the next disappearance as a
    // return to the tab screen.
    if (animated) isBack_ = true;
    auto screen = makeTabScreen();
    auto nav = navigationController();
    // Nothing happens without a screen or without a navigation controller.
    if (!screen || !nav) return;
    nav->pushViewController(screen, animated);
}

void MyMusicViewController::toBack() {
    if (isFromWeixin_) {
        // The function may have been emptied through its reference; an empty one is skipped.
        if (auto& send = sendEmptyWeixinResponse()) send();
        return;
    }
    toTabBarView(true);
}

void MyMusicViewController::toSearchView() {
    auto search = std::make_shared<SearchViewController>();
    search->setIsFromWeixin(isFromWeixin_);
    if (auto nav = navigationController()) nav->pushViewController(search, true);
}

// Rows 0 and 1 are built directly. Rows 2 to 5 are loaded from nibs named after their classes. Any
// other row gives null and nothing is pushed.
std::shared_ptr<uikit::ViewController> MyMusicViewController::makeRowScreen(int row) const {
    switch (row) {
        case 0: {
            auto feed = std::make_shared<UserOrderViewController>();
            feed->setIsFromWeiXin(isFromWeixin_);
            return feed;
        }
        case 1: {
            auto downloads = std::make_shared<DownLoadViewController>();
            downloads->setIsFromWeixin(isFromWeixin_);
            return downloads;
        }
        case 2: return listScreen<UserMusicListViewController>(isFromWeixin_, "UserMusicListViewController");
        case 3: return listScreen<FavMVViewController>(isFromWeixin_, "FavMVViewController");
        case 4: return listScreen<FavMVListViewController>(isFromWeixin_, "FavMVListViewController");
        case 5: return listScreen<PlayHistoryListViewController>(isFromWeixin_, "PlayHistoryListViewController");
        default: return nullptr;
    }
}

void MyMusicViewController::didSelectCellWithIndexPath(const uikit::IndexPath& indexPath) {
    const int row = indexPath.row;
    // Only rows 1 to 4 need a login; rows 0 and 5 open without one.
    if (row >= 1 && row <= 4 && !DataRequest::isLogin()) {
        // The user taps the row again once logged in.
        auto login = std::make_shared<LoginViewController>();
        login->setBackType(2);
        // The login screen is presented modally, wrapped in its own navigation controller, and
        // nothing is pushed.
        presentViewController(std::make_shared<uikit::NavigationController>(login), true);
        return;
    }
    auto screen = makeRowScreen(row);
    auto nav = navigationController();
    if (screen && nav) nav->pushViewController(screen, true);
}

void MyMusicViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // A stored message is shown again each time the page appears.
    const base::Value message = ShareConfig::getInstance().messageData;
    if (!message.isNull()) newSubMessage(message);
    uikit::Application::sharedApplication().setStatusBarHidden(false);
    std::weak_ptr<MyMusicViewController> weakSelf = selfAs<MyMusicViewController>();
    // The name lets viewWillDisappear cancel this call if the page leaves within 0.3 s.
    scheduled_.after(0.3, [weakSelf] {
        if (auto self = weakSelf.lock()) self->hideTabBar();
    }, "hideTabBar");
    // The tab badges are hidden on every appearance, not only the first.
    BadgeUtil::hideAllTabBarBadge();
}

namespace {

// Puts the tab bar controller's bar (and the custom bar's buttons) at barY /
// buttonY and gives the content the height contentHeight.
void placeTabBar(uikit::TabBarController& tabs, double barY, double buttonY, double contentHeight) {
    // Each subview is classed as the tab bar, a custom bar button, or content, and only that one
    // part of its frame changes.
    for (const auto& sub : tabs.view()->subviews()) {
        uikit::Rect frame = sub->frame();
        if (std::dynamic_pointer_cast<uikit::TabBar>(sub))
            frame.origin.y = barY;
        else if (std::dynamic_pointer_cast<KRMUIButton>(sub))
            frame.origin.y = buttonY;
        else
            frame.size.height = contentHeight;
        sub->setFrame(frame);
    }
}

}  // namespace

void MyMusicViewController::hideTabBar() {
    // The flag is cleared on the first call whatever the system. Only that first call is skipped
    // below 5.
    if (isFirst_) {
        isFirst_ = false;
        if (systemBelow5()) return;
    }
    auto tabs = tabBarController();
    if (!tabs) return;
    // For an application frame 460 tall, the bar, buttons and content height all become 480.
    const double below = uikit::Screen::mainScreen().applicationFrame().height() + 20;
    placeTabBar(*tabs, below, below, below);
}

void MyMusicViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // This runs only after toTabBarView(true) set isBack_; the flag is cleared so the next
    // disappearance does nothing.
    if (!isBack_) return;
    isBack_ = false;
    // Leaving within 0.3 s of appearing: the tab bar comes back and stays.
    scheduled_.cancel("hideTabBar");
    if (auto tabs = tabBarController()) {
        const double bottom = uikit::Screen::mainScreen().applicationFrame().height() + 20;
        // For an application frame 460 tall, bottom is 480: the bar goes to y 431, the buttons to
        // y 422, and the content becomes 431 tall.
        placeTabBar(*tabs, bottom - 49, bottom - 58, bottom - 49);
    }
}

std::shared_ptr<uikit::TableViewCell> MyMusicViewController::firstRowCell() const {
    // Returns row 0's cell, or null when there is no table or the table gives no cell.
    return theTableView_ ? theTableView_->cellForRowAtIndexPath(uikit::IndexPath::make(0, 0)) : nullptr;
}

void MyMusicViewController::newSubMessage(const base::Value& message) {
    if (message.isNull()) return;
    const base::Value count = message["unreadCount"];
    // A count of 0 shows nothing and leaves any existing badge as it is.
    if (count.intValue() == 0) return;
    if (!messageView_) {
        // The badge is created once and centred at (29, 8) in the icon's coordinates; later calls
        // only reuse it.
        messageView_ = SubMessageView::create(uikit::Image::named("Badge_Num"), count);
        messageView_->setCenter({29, 8});
    }
    if (auto cell = firstRowCell()) {
        auto icon = cell->imageView();
        // The badge is attached only when it is not already on this icon, so repeated messages
        // never add it twice.
        if (messageView_->superview() != icon) icon->addSubview(messageView_);
    }
    // The count is updated even when no cell is available to carry the badge.
    messageView_->setMessageTitle(count);
}

void MyMusicViewController::newSubMessageNotification(const base::Notification& notification) {
    newSubMessage(notification.userInfo);
}

void MyMusicViewController::cancelSubMessage(const base::Notification&) {
    hideSubMessage();
    MainBaseViewController::clearSubMessageData();
}

void MyMusicViewController::hideSubMessage() {
    auto cell = firstRowCell();
    // The badge is removed only while it hangs on row 0's icon; otherwise nothing happens.
    if (messageView_ && cell && messageView_->superview() == cell->imageView()) messageView_->removeFromSuperview();
}

void MyMusicViewController::loginChanged() {
    // The new login's count, if any, is on the board and shows as the page appears.
    hideSubMessage();
}
