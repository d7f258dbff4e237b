#pragma once
// The base of the five tab screens: the library button (left) and the search
// button (right) in the navigation bar, the unread-subscription badge on the
// library button ("subNewMessage" / "readedMessage"; a change of login takes
// it away at the next appearance), the tab badges shown again on every
// appearance, and the tab screens' analytics events.

#include <memory>

#include "base/NotificationCenter.h"
#include "base/Value.h"
#include "ui/BaseViewController.h"
#include "uikit/Button.h"

class KRMUIButton;
class SubMessageView;

class MainBaseViewController : public BaseViewController {
public:
    static constexpr const char* kSubNewMessageNotification = "subNewMessage";
    static constexpr const char* kReadedMessageNotification = "readedMessage";

    explicit MainBaseViewController(std::string nibName = {});
    std::string className() const override { return "MainBaseViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The library button: back to the library page under this screen.
    virtual void toMyMusciView(uikit::Button& sender);
    // The search button: pushes the search page.
    virtual void toSearchView(uikit::Button& sender);

    // Shows the unread-subscription count of {"unreadCount": n}; nothing for
    // null or a count of 0 (a badge already shown keeps its count).
    void newSubMessage(const base::Value& message);
    void newSubMessageNotification(const base::Notification& notification);
    // Removes the badge and clears the message on the settings board.
    void cancelSubMessage(const base::Notification& notification);
    // The feed was read: no message, no "sub_artist" count on the settings board.
    static void clearSubMessageData();

    const std::shared_ptr<KRMUIButton>& libraryButton() const { return libraryButton_; }
    const std::shared_ptr<KRMUIButton>& searchButton() const { return searchButton_; }
    const std::shared_ptr<SubMessageView>& messageView() const { return messageView_; }

protected:
    // The badge counted the former login's unread feed.
    void loginChanged() override;

private:
    void hideSubMessage();
    std::shared_ptr<SubMessageView> messageView_;
    std::shared_ptr<KRMUIButton> libraryButton_;
    std::shared_ptr<KRMUIButton> searchButton_;
    base::NotificationCenter::ObserverToken subNewMessageObserver_;
    base::NotificationCenter::ObserverToken readedMessageObserver_;
};
