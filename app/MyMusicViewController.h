#pragma once
// The library page: the user's own corner (subscriptions, downloads, own
// playlists, favourite MVs and playlists, play history) and the root of each
// tab's navigation stack. As soon as its view loads it pushes its tab's screen
// (tab type 0 home, 1 MV, 2 chart, 3 playlists, 4 More) without animation; the
// tab screen's library button pops back to it and its own back button pushes
// the tab's screen again. While the page, or a screen opened from its rows, is
// on top, the tab bar is moved below the screen.
//
// WeChat mode (the window's root for a request from WeChat): no tab screen, a
// search and a return button, and the rows open their lists in WeChat mode.

#include <functional>
#include <memory>

#include "app/MyMusicUITableView.h"
#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "ui/BaseViewController.h"

class KRMUIButton;
class SubMessageView;

class MyMusicViewController : public BaseViewController,
                              public MyMusicTableViewControlDelegate {
public:
    MyMusicViewController();
    ~MyMusicViewController() override;
    std::string className() const override { return "MyMusicViewController"; }

    int tabBarType() const { return tabBarType_; }
    void setTabBarType(int type) { tabBarType_ = type; }
    bool isFromWeixin() const { return isFromWeixin_; }
    void setIsFromWeixin(bool v) { isFromWeixin_ = v; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Pushes the tab's screen (nothing in WeChat mode or for an unknown type).
    void toTabBarView(bool animated);
    // The back button: in WeChat mode answers WeChat with an empty message and
    // stays; otherwise pushes the tab's screen again, bringing the tab bar back.
    void toBack();
    // The search button of WeChat mode.
    void toSearchView();
    void didSelectCellWithIndexPath(const uikit::IndexPath& indexPath) override;
    // Moves the tab bar below the screen.
    void hideTabBar();

    void newSubMessage(const base::Value& message);
    void newSubMessageNotification(const base::Notification& notification);
    void cancelSubMessage(const base::Notification& notification);

    const std::shared_ptr<uikit::TableView>& theTableView() const { return theTableView_; }
    const std::shared_ptr<MyMusicUITableView>& myMusicTableView() const { return myMusicTableView_; }
    const std::shared_ptr<SubMessageView>& messageView() const { return messageView_; }
    const std::shared_ptr<KRMUIButton>& rightButton() const { return rightButton_; }
    const std::shared_ptr<KRMUIButton>& leftButton() const { return leftButton_; }

    // Sends WeChat the empty show-message answer through the WeChat client
    // (tests may put another action in its place).
    static std::function<void()>& sendEmptyWeixinResponse();

protected:
    // The badge counted the former login's unread feed.
    void loginChanged() override;

private:
    void hideSubMessage();
    std::shared_ptr<uikit::ViewController> makeTabScreen() const;
    std::shared_ptr<uikit::ViewController> makeRowScreen(int row) const;
    std::shared_ptr<uikit::TableViewCell> firstRowCell() const;

    bool isBack_ = false;
    bool isFirst_ = false;
    std::shared_ptr<SubMessageView> messageView_;
    std::shared_ptr<uikit::TableView> theTableView_;
    std::shared_ptr<MyMusicUITableView> myMusicTableView_;
    bool isFromWeixin_ = false;
    int tabBarType_ = 0;
    std::shared_ptr<KRMUIButton> rightButton_;
    std::shared_ptr<KRMUIButton> leftButton_;
    base::NotificationCenter::ObserverToken subNewMessageObserver_;
    base::NotificationCenter::ObserverToken readedMessageObserver_;
    // Delayed calls die with the page.
    base::Scheduled scheduled_;
};
