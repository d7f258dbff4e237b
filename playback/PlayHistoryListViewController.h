#pragma once
// The play history: the 100 newest entries of the local store, newest first,
// rebuilt on each appearance. A thumbnail plays the entry's MV at once, or
// after fetching it again when a route change emptied its addresses; a row
// opens the MV's detail page. Outside WeChat mode an entry is deleted with a
// swipe, and all of them behind the delete-all button's warning.
//
// The list engine follows a fetched-results controller over the entries, so
// the rows held are the entries in the store's order; the cell control's rows
// are their MV dictionaries in the same order, taken again whenever the rows
// held change and whenever the list is rebuilt (a fetch may have refilled an
// entry's MV meanwhile). Entries without an MV record are not listed.

#include <memory>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "playback/StoredMVRefetch.h"
#include "ui/CoreDataTableViewController.h"
#include "ui/NoDataView.h"
#include "ui/PlayVideoDelegate.h"
#include "ui/PushedListScreen.h"
#include "ui/UserDetailBaseViewController.h"
#include "ui/VideoCellControl.h"

class RecentlyVideo;
class KRMUIButton;

class PlayHistoryListViewController : public PushedListScreen<UserDetailBaseViewController>,
                                      public TableViewControlDelegate,
                                      public EditTableViewDelegate,
                                      public PlayVideoDelegate {
public:
    static constexpr const char* kCellIdentifier = "PlayHistoryListView";
    static constexpr const char* kEmptyText = "您还未播放MV";
    static constexpr const char* kDeleteAllTitle = "警告";
    static constexpr const char* kDeleteAllMessage = "您确定要删除所有的播放记录?";
    static constexpr double kDeleteReloadDelay = 0.2;
    static constexpr double kHideTabBarDelay = 0.3;
    static constexpr long long kShownEntries = 100;

    explicit PlayHistoryListViewController(std::string nibName = {});
    ~PlayHistoryListViewController() override;
    std::string className() const override { return "PlayHistoryListViewController"; }

    // The fetch's retry counter, shared by every history screen; each fetch starts it at 0.
    static int& retryCount();

    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<CoreDataTableViewController> tableViewControl;
    std::shared_ptr<VideoCellControl> cellControl;
    std::shared_ptr<NoDataView> nodataView;
    std::shared_ptr<KRMUIButton> deleteAllButton;
    // The entry whose MV was fetched last.
    std::shared_ptr<RecentlyVideo> currentRecentlyVideo;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The list again from the store.
    void refreshNewestData();
    // An entry by its row; null outside the rows.
    std::shared_ptr<RecentlyVideo> entryAt(int index) const;
    // The delete-all button: asks first.
    void editTableView();
    // Deletes every entry (the downloads keep their MV records).
    void deleteAllEntries();

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) override;

    // EditTableViewDelegate
    void tableViewDataCount(uikit::TableView& table, long dataCount) override;
    bool answersCommitEditingTableViewStyle() const override { return true; }
    void tableViewCommitEditingTableViewStyle(uikit::TableView& table, uikit::TableViewCellEditingStyle style,
                                              const uikit::IndexPath& ip) override;

    // PlayVideoDelegate: a thumbnail plays its entry.
    void playVideoCellRow(int row) override;

private:
    // The cell control's rows follow the rows held; `anew` takes them again
    // also from unchanged records, whose MV may have been refilled.
    void takeCellRows(bool anew = false);
    void play(const base::Value& mv);

    std::unique_ptr<StoredMVRefetch> refetch_;
    std::vector<std::shared_ptr<store::ManagedObject>> cellRowsOf_;
    base::Scheduled scheduled_;
};
