/*
 * Runs the share settings screen. viewDidLoad builds the table with a ShareSetUITableView as both
 * its data source and its delegate, makes this screen that source's switch delegate and subscribes
 * to the switch status notification. switchValueChange is the main path: turning a switch on needs
 * a network and opens the login page, while turning one off asks first and then unlinks through a
 * ShareUtil. changeSwitchStatus resets only the last switch touched to its stored state. Deferred
 * work holds weak references and does nothing once the screen is gone.
 */
#include "sharing/ShareSetViewController.h"

#include "base/UserDefaults.h"
#include "core/DataRequest.h"
#include "sharing/ShareLoginViewController.h"
#include "ui/AlertErrorObj.h"
#include "ui/AlertInputRules.h"
#include "ui/CueAlertView.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Application.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

ShareSetViewController::~ShareSetViewController() = default;

std::optional<std::string> ShareSetViewController::getCacheDataByIndex(int row) {
    return ShareSetUITableView::switchKey(row);
}

void ShareSetViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    const uikit::Rect app = uikit::Screen::mainScreen().applicationFrame();
    auto root = view();
    root->setFrame(app);
    auto title = std::make_shared<uikit::ImageView>(uikit::Image::named("Title_ShareSet.png"));
    title->sizeToFit();
    navigationItem()->setTitleView(title);
    if (auto nav = navigationController()) {
        nav->view()->sizeToFit();
        nav->view()->setBackgroundColor(uikit::Color::blackColor());
    }

    std::weak_ptr<ShareSetViewController> weakSelf = selfAs<ShareSetViewController>();
    tableSource_ = std::make_shared<ShareSetUITableView>();
    tableSource_->setRow(row_);
    tableSource_->setSwitchDelegate(weakSelf);

    // Four rows of 45 points plus 30 gives 210 points; the panel behind the table adds 15 more,
    // for 225.
    const double tableHeight = ShareSetUITableView::kRows * ShareSetUITableView::kRowHeight + 30;
    theTableView_ = std::make_shared<uikit::TableView>(uikit::Rect{0, 30, app.width(), tableHeight},
                                                       uikit::TableViewStyle::Plain);
    theTableView_->setDataSource(tableSource_);
    theTableView_->setDelegate(tableSource_);
    theTableView_->setBackgroundColor(uikit::Color::clearColor());
    // The frame holds all four rows (180 points), so scrolling is turned off.
    theTableView_->setScrollEnabled(false);
    theTableView_->setSeparatorStyle(uikit::TableViewCellSeparatorStyle::None);

    auto background = uikit::Image::named("backgroundView.png");
    auto backgroundView =
        std::make_shared<uikit::ImageView>(background ? background->stretchableImage(0, 0) : background);
    backgroundView->setFrame({0, 0, app.width(), app.height() - 44});
    root->addSubview(backgroundView);
    auto panel = TrendsBackgroundView::create({0, 0, uikit::Screen::mainScreen().bounds().width(), tableHeight + 15});
    panel->addSubview(theTableView_);
    root->addSubview(panel);
    if (auto shadow = shadowView()) root->bringSubviewToFront(shadow);

    // The token is kept as a member. The callback holds only a weak reference, so a notification
    // that arrives after the screen is gone does nothing.
    switchObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        ShareUtil::kChangeSwitchStatusNotification, [weakSelf](const base::Notification&) {
            if (auto self = weakSelf.lock()) self->changeSwitchStatus();
        });
}

void ShareSetViewController::viewWillAppear(bool animated) {
    DetailBaseViewController::viewWillAppear(animated);
    // The tab bar is hidden only when systemBelow5 is true, 0.3 seconds after the base class has
    // run.
    if (!alert_input::systemBelow5()) return;
    std::weak_ptr<ShareSetViewController> weakSelf = selfAs<ShareSetViewController>();
    scheduled_.after(0.3, [weakSelf] {
        if (auto self = weakSelf.lock()) self->showTabBar(false);
    });
}

void ShareSetViewController::showTabBar(bool show) { BaseViewController::showCustomTabBar(*this, show); }

void ShareSetViewController::clickBackButton(uikit::Button&) {
    if (backType_ == 0) {
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    } else {
        dismissModalViewControllerAnimated(true);
    }
}

void ShareSetViewController::changeSwitchStatus() {
    // Nothing happens if no switch has been touched yet or if that switch has been destroyed.
    auto sw = lastSwitch_.lock();
    if (!sw) return;
    sw->setOn(ShareSetUITableView::storedOn(sw->row()), true);
}

void ShareSetViewController::switchValueChange(KRMUISwitch& sender, bool isOn) {
    // With no network, neither direction goes ahead and lastSwitch_ keeps its earlier value.
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        // Nothing was linked or unlinked: the switch goes back to what is stored.
        sender.setOn(ShareSetUITableView::storedOn(sender.row()), true);
        return;
    }
    lastSwitch_ = sender.selfAs<KRMUISwitch>();
    const int row = sender.row();
    // Rows 0 to 3 become the share type of the same number, and any higher row becomes -1.
    const int type = row > 3 ? -1 : row;
    const bool storedOn = ShareSetUITableView::storedOn(row);
    std::weak_ptr<ShareSetViewController> weakSelf = selfAs<ShareSetViewController>();

    if (isOn) {
        // Turning on a network that is already stored as linked needs no login.
        if (storedOn) return;
        auto login = std::make_shared<ShareLoginViewController>();
        login->setType(type);
        presentModalViewController(login, true);
        // Off until the link completes: the share object's notification turns it on.
        scheduled_.after(kRereadDelay, [weakSelf] {
            if (auto self = weakSelf.lock()) self->changeSwitchStatus();
        });
        return;
    }

    // Turning off a network that is not stored as linked needs nothing more.
    if (!storedOn) return;
    std::weak_ptr<KRMUISwitch> weakSwitch = sender.selfAs<KRMUISwitch>();
    auto alert = CueAlertView::alertWithTitle(std::string("警告"), std::string(kUnlinkQuestion));
    // Cancelling puts the switch back on, because the link is kept.
    alert->setCancelButtonWithBlock([weakSwitch] {
        if (auto sw = weakSwitch.lock()) sw->setOn(true, true);
    });
    alert->setSureButtonWithColor("red", [weakSelf, type, row] {
        auto self = weakSelf.lock();
        if (!self) return;
        // The ShareUtil is stored in shareUtil_ so that it stays alive after the alert closes; a
        // later unlink replaces it.
        self->shareUtil_ = ShareUtil::initWithDelegate(self, type);
        self->shareUtil_->logout();
        if (auto key = getCacheDataByIndex(row)) {
            auto& defaults = base::UserDefaults::standard();
            // The switch key is set to false rather than removed; storedOn reads both of those as
            // off.
            defaults.setBool(*key, false);
            defaults.synchronize();
        }
    });
    alert->show();
}

void ShareSetViewController::didSelectRowAtIndexPath(const uikit::IndexPath&) {}
