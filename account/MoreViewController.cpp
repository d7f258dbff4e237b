/*
 * viewDidLoad builds a grouped table whose data source and delegate are the same MoreUITableView,
 * which reports taps back to this controller through a weak reference. The refresh observer also
 * captures the controller weakly. A tap is mapped by rowAt to a MoreRow. The rating row opens the
 * store URL, the guide is presented modally, and every other screen from screenForRow is pushed on
 * the navigation controller with the bottom bar hidden. shareNoAuthorize, the share-delegate
 * callback, asks through an alert before presenting the Sina login modally.
 */
#include "account/MoreViewController.h"

#include "account/AboutViewController.h"
#include "account/FeedBackViewController.h"
#include "account/FreeServcieViewController.h"
#include "account/GuideViewController.h"
#include "account/HelpViewController.h"
#include "account/LoginViewController.h"
#include "account/LogoutViewController.h"
#include "account/PushSetViewController.h"
#include "base/Analytics.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "sharing/ShareLoginViewController.h"
#include "sharing/ShareSetViewController.h"
#include "ui/CueAlertView.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Application.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

MoreViewController::~MoreViewController() = default;

void MoreViewController::viewDidLoad() {
    // The base class sets up its views first; shadowView, used at the end, is one of them.
    MainBaseViewController::viewDidLoad();
    const uikit::Rect app = uikit::Screen::mainScreen().applicationFrame();
    view()->setFrame(app);
    navigationItem()->setTitleView(std::make_shared<uikit::ImageView>(uikit::Image::named("Title_More")));
    // Clears the navigation controller's background so the views behind it show through.
    if (auto nav = navigationController()) nav->view()->setBackgroundColor(uikit::Color::clearColor());

    // Weak so that neither the table helper nor the observer keeps this controller alive.
    std::weak_ptr<MoreViewController> weakSelf = selfAs<MoreViewController>();
    moreTableView_ = std::make_shared<MoreUITableView>();
    // The helper holds the delegate weakly; moreTableView_ is what keeps the helper alive.
    moreTableView_->setTableviewControlDelegate(weakSelf);

    // Under the navigation bar and above the tab bar.
    theTableView_ = std::make_shared<uikit::TableView>(uikit::Rect{0, 0, app.width(), app.height() - 44 - 49},
                                                       uikit::TableViewStyle::Grouped);
    // The background is sized to the table's bounds at creation and not resized later here.
    theTableView_->setBackgroundView(TrendsBackgroundView::create(theTableView_->bounds()));
    theTableView_->setBackgroundColor(uikit::Color::clearColor());
    theTableView_->setSeparatorStyle(uikit::TableViewCellSeparatorStyle::None);
    theTableView_->setDataSource(moreTableView_);
    theTableView_->setDelegate(moreTableView_);

    // The token is kept as a member for as long as the controller lives.
    refreshObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        UserAccountInfo::kRefreshMoreViewNotification, [weakSelf](const base::Notification&) {
            if (auto self = weakSelf.lock()) self->refreshTable();
        });
    view()->addSubview(theTableView_);
    // addSubview put the table on top, so the shadow view is raised above it again.
    if (auto shadow = shadowView()) view()->bringSubviewToFront(shadow);
}

void MoreViewController::refreshTable() {
    // Before viewDidLoad there is no table, and the call does nothing.
    if (theTableView_) theTableView_->reloadData();
}

std::shared_ptr<uikit::ViewController> MoreViewController::screenForRow(MoreRow row) const {
    switch (row) {
        case MoreRow::Account: {
            // Decided at the tap: a login made or lost since the menu showed counts.
            if (DataRequest::isLogin()) return std::make_shared<LogoutViewController>();
            auto login = std::make_shared<LoginViewController>();
            login->setBackType(0);
            return login;
        }
        case MoreRow::Traffic: return std::make_shared<FreeServcieViewController>();
        case MoreRow::ShareSettings: return std::make_shared<ShareSetViewController>();
        case MoreRow::Rating: return nullptr;         // opens the store, no screen
        case MoreRow::PushSettings: return std::make_shared<PushSetViewController>();
        case MoreRow::Guide: {
            // A new guide for each tap, closed by its own button.
            auto guide = std::make_shared<GuideViewController>();
            guide->setType(1);
            return guide;
        }
        case MoreRow::FeedBack: return std::make_shared<FeedBackViewController>();
        case MoreRow::Help: return std::make_shared<HelpViewController>();
        case MoreRow::About: return std::make_shared<AboutViewController>();
        case MoreRow::None: return nullptr;
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
}

void MoreViewController::didSelectCellWithIndexPath(const uikit::IndexPath& indexPath) {
    const MoreRow row = MoreUITableView::rowAt(indexPath);
    if (row == MoreRow::None) return;
    // Handled before screenForRow, which returns null for this row.
    if (row == MoreRow::Rating) {
        uikit::Application::sharedApplication().openURL(ShareConfig::appReviewUrl());
        return;
    }
    // Both events are logged before the screen is made, so they count even if no screen follows.
    if (row == MoreRow::PushSettings) base::Analytics::shared().event(kPushSetEvent);
    if (row == MoreRow::Guide) base::Analytics::shared().event(kGuideEvent);

    auto screen = screenForRow(row);
    if (!screen) return;
    // The guide is presented modally rather than pushed, so the bottom bar setting is not applied
    // to it.
    if (row == MoreRow::Guide) {
        presentViewController(screen, true);
        return;
    }
    auto nav = navigationController();
    // Without a navigation controller, the new screen is dropped and the tap does nothing.
    if (!nav) return;
    // Must be set before the push to take effect for this screen.
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

void MoreViewController::shareNoAuthorize(int) {
    auto alert = CueAlertView::alertWithTitle(std::string("警告"), std::string(kSinaNotLinkedText));
    // An empty block: cancelling does nothing beyond the alert's own handling.
    alert->setCancelButtonWithBlock({});
    std::weak_ptr<MoreViewController> weakSelf = selfAs<MoreViewController>();
    // If the controller has gone by the time the button is tapped, nothing is presented.
    alert->setSureButtonWithColor("green", [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto login = std::make_shared<ShareLoginViewController>();
        login->setType(ShareUtil::kSina);
        login->setIsShip(true);
        self->presentModalViewController(login, true);
    });
    alert->show();
}
