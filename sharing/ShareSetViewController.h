#pragma once
// The share settings screen: the four social networks with one switch each.
// Switching one on opens its share login page; switching one off asks first
// and then unlinks it. A switch shows the stored switch key of its network
// when the list is made, and the last one touched follows every completed,
// failed or cancelled link ("changeSwitchStatus").

#include <memory>
#include <optional>
#include <string>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "sharing/ShareSetUITableView.h"
#include "sharing/ShareUtil.h"
#include "ui/DetailBaseViewController.h"
#include "uikit/TableView.h"

class ShareSetViewController : public DetailBaseViewController,
                               public KRMUISwitchDelegate,
                               public ShareDelegate {
public:
    static constexpr const char* kNoNetworkText = "网络无法连接,请稍后重试!";
    static constexpr const char* kUnlinkQuestion = "您确定要注销授权的账户吗?";
    // How long after the login page opens the switch is set back to the stored state.
    static constexpr double kRereadDelay = 0.5;

    ShareSetViewController() = default;
    ~ShareSetViewController() override;
    std::string className() const override { return "ShareSetViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void clickBackButton(uikit::Button& sender) override;
    void showTabBar(bool show) override;

    // The last touched switch takes its network's stored state.
    void changeSwitchStatus();
    void switchValueChange(KRMUISwitch& sender, bool isOn) override;
    // Touching a row outside its switch does nothing.
    void didSelectRowAtIndexPath(const uikit::IndexPath& indexPath) override;
    // The stored switch key of rows 0 to 3, none for any other.
    static std::optional<std::string> getCacheDataByIndex(int row);

    const std::shared_ptr<uikit::TableView>& theTableView() const { return theTableView_; }
    const std::shared_ptr<ShareSetUITableView>& tableSource() const { return tableSource_; }
    // 0: back pops the screen; any other: it closes the modal page.
    int backType() const { return backType_; }
    void setBackType(int t) { backType_ = t; }
    // The row whose title is green; -1 none.
    int row() const { return row_; }
    void setRow(int r) { row_ = r; }
    const std::shared_ptr<ShareUtil>& shareUtil() const { return shareUtil_; }

private:
    std::shared_ptr<uikit::TableView> theTableView_;
    std::shared_ptr<ShareSetUITableView> tableSource_;
    std::shared_ptr<ShareUtil> shareUtil_;
    std::weak_ptr<KRMUISwitch> lastSwitch_;  // not retained
    int backType_ = 0;
    int row_ = -1;
    base::NotificationCenter::ObserverToken switchObserver_;
    base::Scheduled scheduled_;
};
