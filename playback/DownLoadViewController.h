#pragma once
// The downloads screen: the download rows of the local store, unfinished ones
// first (newest queued first), then finished ones (newest finished first),
// above a line on their total size and the device's free space. A tap pauses
// a waiting or running download, resumes a paused one (fetching its MV again
// first when a route change emptied its addresses) and plays a finished one
// from its file, or offers to download it again when the file is gone. In
// edit mode a row is deleted with its files. The list is rebuilt on every
// "refershDownInterface" of the download engine, after a delete and after a
// re-download; a pause or resume only redraws the table, and a running row's
// progress object fills its cell in between.
//
// WeChat mode (set before the view loads): finished rows only, no editing, and
// a tap opens the MV detail page, which answers WeChat.
//
// The rows held by the list engine are the DownVideo records in display
// order; the cell control's rows are their MV dictionaries in the same order.
// A download whose MV record is missing is not listed. The list engine is
// given no fetched-results controller: the rows listed give the count, so a
// row never shows without its record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "playback/StoredMVRefetch.h"
#include "ui/AttributedLabel.h"
#include "ui/CoreDataTableViewController.h"
#include "ui/NoDataView.h"
#include "ui/PlayVideoDelegate.h"
#include "ui/PushedListScreen.h"
#include "ui/VideoCellControl.h"

class DownLoadTableViewCell;
class DownVideo;
class ImageObjectManager;
class KRMUIButton;

class DownLoadViewController : public PushedListScreen<DetailBaseViewController>,
                               public TableViewControlDelegate,
                               public EditTableViewDelegate,
                               public PlayVideoDelegate {
public:
    static constexpr const char* kFinishedCellIdentifier = "downFinishView";
    static constexpr const char* kUnfinishedCellIdentifier = "downingView";
    static constexpr const char* kVolumeFormat = "%d 首MV共 %.2f %s (剩余可用空间 %.2f %s)";
    static constexpr const char* kNoNetworkText = "无网络连接,无法下载";
    static constexpr const char* kFileGoneTitle = "警告";
    static constexpr const char* kFileGoneMessage = "此视频已经被删除(可能是被iOS系统自动清理),重新下载吗?";
    static constexpr const char* kEmptyText = "您没有下载的MV";
    static constexpr const char* kEmptyHintText = "下载一个MV只需点击MV详情视图上的";
    static constexpr const char* kWaitingText = "等待下载";
    static constexpr const char* kPausedText = "下载暂停";
    static constexpr const char* kResumeTipText = "点击可继续下载";
    static constexpr int kLineTag = 66;
    static constexpr double kDeleteReloadDelay = 0.2;
    // The table is this much shorter than the application frame; the strip
    // under it overlaps its last 10 points.
    static constexpr double kTableShortening = 78;

    DownLoadViewController();
    ~DownLoadViewController() override;
    std::string className() const override { return "DownLoadViewController"; }

    // The fetch's retry counter, shared by every downloads screen; each fetch starts it at 0.
    static int& retryCount();

    std::shared_ptr<uikit::TableView> theTableView;
    std::shared_ptr<CoreDataTableViewController> tableViewControl;
    std::shared_ptr<VideoCellControl> cellControl;
    std::shared_ptr<ImageObjectManager> downLoadMangerObj;
    std::shared_ptr<AttributedLabel> downVolumeLabel;
    std::shared_ptr<NoDataView> nodataView;
    std::shared_ptr<KRMUIButton> editButton;
    // The row whose MV was fetched last.
    std::shared_ptr<DownVideo> currentDownVideo;

    void viewDidLoad() override;
    void clickBackButton(uikit::Button& sender) override;

    // Rebuilds the rows, the cell control's rows and the storage line.
    void refreshData();
    // The storage line for a total of bytes and the count of finished MVs.
    void refreshvolumeLabel(std::int64_t totalBytes, int fileCount);
    void refreshTable();
    // refreshData, then the table is reloaded.
    void refreshDataTable();

    // A row by its display index; null outside the rows.
    std::shared_ptr<DownVideo> rowAt(int index) const;
    // Waiting again and handed to the download engine.
    void cellAfreshDown(const std::shared_ptr<DownVideo>& row);
    // Paused, and its transfer stops at once.
    void cellPauseDown(const std::shared_ptr<DownVideo>& row);
    // Removes the MV's finished and partial files; false when one could not be removed.
    bool deleteCellDownFile(const std::shared_ptr<DownVideo>& row);
    // The edit button: editing on or off.
    void editTableView();
    void setEditing(bool editing, bool animated);
    // A tap on a row, by its row.
    void selectRow(const std::shared_ptr<DownVideo>& row);

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) override;

    // EditTableViewDelegate
    void tableViewDataCount(uikit::TableView& table, long dataCount) override;
    bool answersCommitEditingTableViewStyle() const override { return true; }
    void tableViewCommitEditingTableViewStyle(uikit::TableView& table, uikit::TableViewCellEditingStyle style,
                                              const uikit::IndexPath& ip) override;

    // PlayVideoDelegate: a finished row's thumbnail, as a tap on its row.
    void playVideoCellRow(int row) override;

private:
    void fillUnfinished(DownLoadTableViewCell& cell, const DownVideo& row);
    void showEditButton(const std::string& image);
    void offerDownloadAgain(const std::shared_ptr<DownVideo>& row);
    void fetchAgain(const std::shared_ptr<DownVideo>& row);

    std::unique_ptr<StoredMVRefetch> refetch_;
    base::NotificationCenter::ObserverToken refreshObserver_;
    base::Scheduled scheduled_;
    // The row a touch selected, until the touch's thumbnail report is past.
    std::shared_ptr<DownVideo> selectedByTouch_;
};
