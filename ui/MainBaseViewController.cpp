/*
 * Builds the tab screens' navigation bar buttons and keeps the unread-subscription badge on the
 * library button in step with notifications and the settings board. viewDidLoad makes both buttons
 * and registers the two observers, all holding the screen weakly. viewWillAppear redraws the badge
 * from the board's stored message. The read notification removes the badge and clears that stored
 * data, so the next appearance does not bring it back.
 */
#include "ui/MainBaseViewController.h"

#include "base/Analytics.h"
#include "core/ShareConfig.h"
#include "ui/KRMUIButton.h"
#include "ui/ScreenHooks.h"
#include "ui/SubMessageView.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"

MainBaseViewController::MainBaseViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}

namespace {

// Wraps a member action in a bar-button callback that holds the screen weakly, so the button
// neither keeps the screen alive nor calls into a destroyed one.
std::shared_ptr<KRMUIButton> makeButton(const std::weak_ptr<MainBaseViewController>& weakSelf,
                                        void (MainBaseViewController::*action)(uikit::Button&), const char* image) {
    return BaseViewController::makeBarButton(image, [weakSelf, action](uikit::Button& sender) {
        if (auto self = weakSelf.lock()) ((*self).*action)(sender);
    });
}

}  // namespace

void MainBaseViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The observer blocks capture this weak reference too, so a notification that arrives after
    // the screen is gone does nothing.
    std::weak_ptr<MainBaseViewController> weakSelf = selfAs<MainBaseViewController>();
    searchButton_ = makeButton(weakSelf, &MainBaseViewController::toSearchView, "Search");
    navigationItem()->setRightBarButtonItem(uikit::BarButtonItem::withCustomView(searchButton_));
    libraryButton_ = makeButton(weakSelf, &MainBaseViewController::toMyMusciView, "MyMusicIcon");
    navigationItem()->setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(libraryButton_));

    auto& center = base::NotificationCenter::defaultCenter();
    subNewMessageObserver_ = center.addObserver(kSubNewMessageNotification, [weakSelf](const base::Notification& n) {
        if (auto self = weakSelf.lock()) self->newSubMessageNotification(n);
    });
    readedMessageObserver_ = center.addObserver(kReadedMessageNotification, [weakSelf](const base::Notification& n) {
        if (auto self = weakSelf.lock()) self->cancelSubMessage(n);
    });
}

void MainBaseViewController::viewWillAppear(bool animated) {
    // A change of login takes the former login's badge away first.
    BaseViewController::viewWillAppear(animated);
    // The board's message outlives a hidden badge, so a badge removed by hideSubMessage comes back
    // here unless clearSubMessageData has emptied the message.
    const base::Value message = ShareConfig::getInstance().messageData;
    if (!message.isNull()) newSubMessage(message);
    if (auto& show = ScreenHooks::shared().showAllTabBarBadge) show();
    base::Analytics::shared().event("TabBar_Change", className());
}

void MainBaseViewController::toMyMusciView(uikit::Button&) {
    base::Analytics::shared().event("To_MyMusic", className());
    // Popping returns to whatever controller sits under this one; with no navigation controller
    // the tap only logs the event.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MainBaseViewController::toSearchView(uikit::Button&) {
    base::Analytics::shared().event("To_Search", className());
    auto& make = ScreenHooks::shared().makeSearchViewController;
    auto nav = navigationController();
    if (!make || !nav) return;
    auto search = make(false);
    search->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(search, true);
}

void MainBaseViewController::newSubMessage(const base::Value& message) {
    if (message.isNull()) return;
    const base::Value count = message["unreadCount"];
    if (count.intValue() == 0) return;
    if (!libraryButton_) return;
    // The badge view is made once and reused; hiding only detaches it, so a later message re-adds
    // the same view at its fixed spot on the button.
    if (!messageView_) {
        messageView_ = SubMessageView::create(uikit::Image::named("Badge_Num"), count);
        messageView_->setCenter({35, 13});
    }
    if (messageView_->superview() != libraryButton_) libraryButton_->addSubview(messageView_);
    messageView_->setMessageTitle(count);
}

void MainBaseViewController::newSubMessageNotification(const base::Notification& notification) {
    newSubMessage(notification.userInfo);
}

void MainBaseViewController::cancelSubMessage(const base::Notification&) {
    hideSubMessage();
    clearSubMessageData();
}

void MainBaseViewController::hideSubMessage() {
    if (messageView_ && messageView_->superview() == libraryButton_) messageView_->removeFromSuperview();
}

void MainBaseViewController::loginChanged() { hideSubMessage(); }

void MainBaseViewController::clearSubMessageData() {
    auto& board = ShareConfig::getInstance();
    board.messageData = base::Value();
    board.messageNotifyData.remove("sub_artist");
}
