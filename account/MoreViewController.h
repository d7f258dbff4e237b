#pragma once
// The More menu, the screen of the fifth tab: a grouped menu leading to the
// account, the traffic page, the share settings, the store's rating page, the
// push settings, the guide, feedback, help and about pages. Each row's screen
// is made fresh on its tap, in one place (screenForRow); a row whose screen
// cannot be made does nothing. The account row's nickname follows every
// login and logout ("refreshMoreView").

#include <memory>

#include "account/MoreUITableView.h"
#include "base/NotificationCenter.h"
#include "sharing/ShareUtil.h"
#include "ui/MainBaseViewController.h"
#include "uikit/TableView.h"

class MoreViewController : public MainBaseViewController, public MoreTableViewControlDelegate, public ShareDelegate {
public:
    static constexpr const char* kPushSetEvent = "PushSet_Click";
    static constexpr const char* kGuideEvent = "Guide_Click";
    static constexpr const char* kSinaNotLinkedText = "您还未设置新浪微博账号，要现在设置吗?";

    MoreViewController() = default;
    ~MoreViewController() override;
    std::string className() const override { return "MoreViewController"; }

    void viewDidLoad() override;

    // A row's tap: an index path outside the table does nothing.
    void didSelectCellWithIndexPath(const uikit::IndexPath& indexPath) override;
    // Reloads the whole menu (the account row's nickname).
    void refreshTable();
    // Asks whether to link Sina Weibo now; yes opens its login page, which
    // follows the official account at once after the link. The type is not read.
    void shareNoAuthorize(int type) override;
    bool respondsToShareOperation(ShareDelegate::Operation op) const override {
        return op == ShareDelegate::Operation::ShareNoAuthorize;
    }

    const std::shared_ptr<uikit::TableView>& theTableView() const { return theTableView_; }
    const std::shared_ptr<MoreUITableView>& moreTableView() const { return moreTableView_; }

private:
    // A new screen for the row, or null when the row opens none (the rating
    // row) or its screen is not there to make.
    std::shared_ptr<uikit::ViewController> screenForRow(MoreRow row) const;

    std::shared_ptr<uikit::TableView> theTableView_;
    std::shared_ptr<MoreUITableView> moreTableView_;
    base::NotificationCenter::ObserverToken refreshObserver_;
};
