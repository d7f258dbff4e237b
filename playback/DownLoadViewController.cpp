/*
 * Runs the downloads screen. It lists the stored download records: the unfinished ones first, in
 * query order, unless isFromWeixin, then the finished ones, newest finish first. A footer line
 * gives the number of finished MVs, their total size and the free disk space. refreshData rebuilds
 * both the record list and the MV dictionaries that cells read by row position; the engine's
 * refresh notification runs it and then a reload. A running row's cell is linked to the engine's
 * progress object. Taps go through selectRow to pause, resume, refetch or play. Deletes in edit
 * mode pause the download, remove its files and then the record.
 */
#include "playback/DownLoadViewController.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Logging/TraceLog.h"
#include "base/SharedState.h"
#include "base/RunLoop.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/DownLoadVideoTableViewCell.h"
#include "core/CoreDataObject.h"
#include "core/DataRequest.h"
#include "core/DownVideo.h"
#include "core/ImageManager.h"
#include "core/ShareConfig.h"
#include "core/VideoInfo.h"
#include "playback/DownLoadProgress.h"
#include "playback/DownLoadTableViewCell.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "playback/ShareDownFileObj.h"
#include "ui/AlertErrorObj.h"
#include "ui/CueAlertView.h"
#include "ui/CustomNavigation.h"
#include "ui/KRMUIButton.h"
#include "ui/MediaCellLook.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

using namespace uikit;
namespace fs = std::filesystem;

namespace {

// Every call here reaches the same shared download engine.
ShareDownFileObj& engine() { return ShareDownFileObj::shareDownFileObj(); }

// Answers 0 for a row without an MV; callers read 0 as no id: cellPauseDown then skips the engine
// and deleteCellDownFile removes nothing.
std::int64_t idOf(const DownVideo& row) {
    auto video = row.downVideo();
    return video ? video->videoId() : 0;
}

// Text past 63 characters is cut off by the buffer size.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A figure in megabytes, or in gigabytes above 1024 of them.
std::pair<double, const char*> inUnits(double bytes) {
    // Example: 3,221,225,472 bytes is 3072 MB, above 1024, so it answers 3.0 and "G"; exactly 1024
    // MB stays 1024 and "M".
    double megabytes = bytes / 1024 / 1024;
    if (megabytes > 1024) return {megabytes / 1024, "G"};
    return {megabytes, "M"};
}

}  // namespace

DownLoadViewController::DownLoadViewController() = default;
DownLoadViewController::~DownLoadViewController() = default;

// One counter per process, shared by every instance of the screen and handed to the refetcher when
// the view loads.
int& DownLoadViewController::retryCount() {
    static int count = 0;
    return count;
}

namespace {
// A new process starts counting at 0 (tests: each test is one).
[[maybe_unused]] const bool kRetryCountReset =
    base::registerSharedStateReset([] { DownLoadViewController::retryCount() = 0; });
}  // namespace

// ---- View ----

void DownLoadViewController::viewDidLoad() {
    PushedListScreen<DetailBaseViewController>::viewDidLoad();
    auto self = selfAs<DownLoadViewController>();
    // Callbacks hold only a weak pointer, so the bar button and the notification observer do not
    // keep the screen alive, and they do nothing once it is gone.
    std::weak_ptr<DownLoadViewController> weak = self;
    const Rect app = Screen::mainScreen().applicationFrame();
    view()->setFrame(app);
    // isFromWeixin gets no edit button, and the table controller below also turns editing off for
    // it.
    if (!isFromWeixin()) {
        editButton = addEditBarButton([weak] {
            if (auto s = weak.lock()) s->editTableView();
        });
    }
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_DownCatch")));

    // The table is shorter than the screen by kTableShortening. The footer strip starts 10 points
    // above the table's bottom and is 44 points high. The volume label sits 73 points above the
    // screen's bottom, over that strip.
    const double tableHeight = app.height() - kTableShortening;
    theTableView = std::make_shared<TableView>(Rect{0, 0, app.width(), tableHeight});
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorColor(Color::clearColor());
    view()->addSubview(theTableView);
    auto strip = std::make_shared<ImageView>(Image::named("DownVolume.png")->stretchableImage(0, 0));
    strip->setFrame({0, tableHeight - 10, app.width(), 44});
    view()->addSubview(strip);
    downVolumeLabel = std::make_shared<AttributedLabel>(Rect{0, app.height() - 73, app.width(), 15});
    downVolumeLabel->setBackgroundColor(Color::clearColor());
    downVolumeLabel->setTextAlignment(TextAlignment::Center);
    downVolumeLabel->setFont(media_cell::font());
    downVolumeLabel->setTextColor(Color::withWhite(0.5, 0.8));
    downVolumeLabel->setShadowColor(Color::blackColor());
    downVolumeLabel->setShadowOffset(Size{0, 1});
    view()->addSubview(downVolumeLabel);

    tableViewControl = CoreDataTableViewController::initWithTableView(theTableView, 0);
    tableViewControl->cellHeight = DownLoadTableViewCell::kCellHeight;
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setEditTableViewDelegate(self);
    tableViewControl->isEdit = !isFromWeixin();
    // A delete acts only on a row of the table in edit mode (see the commit).
    tableViewControl->deletesOnlyWhileEditing = true;
    theTableView->setDataSource(tableViewControl);
    theTableView->setDelegate(tableViewControl);

    cellControl = VideoCellControl::initWithTableView(theTableView, view(), self);
    cellControl->isFromWeixin = isFromWeixin();
    cellControl->setPlayVideoDelegate(self);
    downLoadMangerObj = ImageManager::getInstance().managerObj();
    refetch_ = std::make_unique<StoredMVRefetch>(self, retryCount());

    // Each engine refresh notification re-queries the store and reloads the table.
    refreshObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        ShareDownFileObj::kRefreshNotification, [weak](const base::Notification&) {
            if (auto s = weak.lock()) s->refreshDataTable();
        });
    // The first fill happens once the table, its controllers and the footer label all exist, since
    // refreshData needs the table controller and the label.
    refreshData();
}

void DownLoadViewController::clickBackButton(Button& sender) {
    // setEditing also disables the left bar item, so the way back stays closed until editing ends.
    if (theTableView && theTableView->isEditing()) return;  // the way back opens when editing ends
    PushedListScreen<DetailBaseViewController>::clickBackButton(sender);
}

// ---- The list ----

void DownLoadViewController::refreshData() {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store || !tableViewControl) return;
    // Every download record, ordered on downDate; the finished ones are reordered below.
    auto all = store->queryResultsByEntityName(DownVideo::kEntityName, std::nullopt, "downDate", false);
    if (!all) return;
    std::vector<std::shared_ptr<store::ManagedObject>> unfinished, finished;
    for (const auto& object : *all) {
        auto row = std::dynamic_pointer_cast<DownVideo>(object);
        // A record without an MV could neither be shown nor played, so it is skipped.
        if (!row || !row->downVideo()) continue;  // nothing to show or play
        (row->downState() == DownVideo::Finished ? finished : unfinished).push_back(row);
    }
    // stable_sort puts the latest finishDate first; equal dates keep their downDate order from the
    // query.
    std::stable_sort(finished.begin(), finished.end(), [](const auto& a, const auto& b) {
        return std::static_pointer_cast<DownVideo>(a)->finishDate() > std::static_pointer_cast<DownVideo>(b)->finishDate();
    });
    const int finishedCount = static_cast<int>(finished.size());
    std::vector<std::shared_ptr<store::ManagedObject>> rows;
    // isFromWeixin lists only finished downloads.
    if (!isFromWeixin()) rows = std::move(unfinished);
    rows.insert(rows.end(), finished.begin(), finished.end());

    // Built anew each time: the cells of a row read its MV by its place.
    base::Value dicts = base::Value::array();
    std::int64_t total = 0;
    auto& downloads = engine();
    for (const auto& object : rows) {
        auto row = std::static_pointer_cast<DownVideo>(object);
        auto video = row->downVideo();
        dicts.append(video->videoInfoDict());
        // Only a finished download has its file; the others add nothing.
        if (row->downState() == DownVideo::Finished) total += downloads.downFileVolume(video->videoId());
    }
    // The record list and the dictionary array have the same order, so a row index picks the same
    // download in both.
    tableViewControl->setRecords(std::move(rows));
    cellControl->dataAry = dicts;
    refreshvolumeLabel(total, finishedCount);
}

void DownLoadViewController::refreshvolumeLabel(std::int64_t totalBytes, int fileCount) {
    if (!downVolumeLabel) return;
    const auto [size, sizeUnit] = inUnits(static_cast<double>(totalBytes));
    // Free space is converted the same way, so each figure picks M or G on its own.
    const auto [free, freeUnit] = inUnits(static_cast<double>(ShareConfig::freeDiskSpaceInBytes()));
    const std::string count = std::to_string(fileCount);
    const std::string sizeText = format("%.2f", size);
    const std::string freeText = format("%.2f", free);
    // The three figures are green where they stand in the line.
    const std::string beforeSize = count + " 首MV共 ";
    const std::string beforeFree = beforeSize + sizeText + " " + sizeUnit + " (剩余可用空间 ";
    downVolumeLabel->setText(beforeFree + freeText + " " + freeUnit + ")");
    const auto figure = [&](const std::string& before, const std::string& text) {
        downVolumeLabel->setTextColor(media_cell::green(), {utf16Length(before), utf16Length(text)});
    };
    figure("", count);
    figure(beforeSize, sizeText);
    figure(beforeFree, freeText);
}

void DownLoadViewController::refreshTable() {
    if (theTableView) theTableView->reloadData();
}

void DownLoadViewController::refreshDataTable() {
    // Trace marks before and after the re-query.
    TraceLog::log().logWithFormat("refreshDataTable1");
    refreshData();
    TraceLog::log().logWithFormat("refreshDataTable2");
    refreshTable();
}

std::shared_ptr<DownVideo> DownLoadViewController::rowAt(int index) const {
    if (!tableViewControl || index < 0) return nullptr;
    // A negative index or a missing table controller answers null; callers must handle a null row.
    return tableViewControl->rowAtIndex(static_cast<size_t>(index)).recordAs<DownVideo>();
}

// ---- Cells ----

std::shared_ptr<TableViewCell> DownLoadViewController::customTableView(TableView& table, const IndexPath& ip) {
    auto row = rowAt(ip.row);
    // Thumbnails fade in only outside edit mode, so entering or leaving editing does not animate
    // every row.
    const bool animated = !table.isEditing();
    // Finished rows, and every row when isFromWeixin, use the finished-download cell; all other
    // rows use DownLoadTableViewCell.
    if (isFromWeixin() || (row && row->downState() == DownVideo::Finished)) {
        auto cell = std::dynamic_pointer_cast<DownLoadVideoTableViewCell>(
            table.dequeueReusableCellWithIdentifier(kFinishedCellIdentifier));
        if (!cell)
            cell = DownLoadVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, kFinishedCellIdentifier,
                                                             isFromWeixin());
        cell->imageIsAnimation = animated;
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<DownLoadTableViewCell>(
        table.dequeueReusableCellWithIdentifier(kUnfinishedCellIdentifier));
    if (cell) {
        // It showed another download: that one's reports must not reach it.
        cell->unlinkProgress();
        // Clears the reused cell's old thumbnail so that it does not show against another MV.
        cell->videoHeadImage->clear();
    } else {
        cell = DownLoadTableViewCell::create(kUnfinishedCellIdentifier);
    }
    cell->imageIsAnimation = animated;
    return cell;
}

void DownLoadViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    if (!cell) return;
    auto row = rowAt(ip.row);
    if (auto finished = std::dynamic_pointer_cast<DownLoadVideoTableViewCell>(cell)) {
        // Finished cells are filled by the cell controller, which reads the dictionary at this
        // row's index.
        cellControl->managerTheCell(finished, ip);
    } else if (auto unfinished = std::dynamic_pointer_cast<DownLoadTableViewCell>(cell)) {
        // A row deleted a moment ago stays listed until the reload.
        if (row && !row->isDeleted() && row->downVideo() && !isFromWeixin()) {
            fillUnfinished(*unfinished, *row);
            // The loading wheel and the image manager run only when the row has a thumbnail
            // address.
            if (!unfinished->videoHeadImage->url().empty()) {
                unfinished->videoHeadImage->showLoadingWheel();
                if (downLoadMangerObj) downLoadMangerObj->manage(unfinished->videoHeadImage);
            }
        }
    }
    // The line over the list belongs to its first row only.
    auto line = cell->viewWithTag(kLineTag);
    // Cells are reused across positions, so the line is added when a cell comes to row 0 and
    // removed when it leaves it; the tag finds it again.
    if (ip.row == 0 && !line) {
        auto view = std::make_shared<ImageView>(Image::named("horizontalLine"));
        view->setFrame({0, -1, Screen::mainScreen().bounds().size.width, 2});
        view->setTag(kLineTag);
        cell->addSubview(view);
    } else if (ip.row != 0 && line) {
        line->removeFromSuperview();
    }
}

void DownLoadViewController::fillUnfinished(DownLoadTableViewCell& cell, const DownVideo& row) {
    auto video = row.downVideo();
    const std::string thumbnail = video->videoImageUrl();
    // The image is reset only when the address changes, so a reload does not clear a thumbnail
    // already shown.
    if (cell.videoHeadImage->url() != thumbnail) {
        cell.videoHeadImage->clear();
        cell.videoHeadImage->setUrl(thumbnail);
    }
    cell.videoTitleLabel->setText(video->videoTitle());
    // Every state starts with the bar shown; only the paused branch shows the tip instead.
    cell.showStopTip(false);
    cell.stateLabel->setTextColor(Color::withWhite(0.5, 0.8));
    char text[64];
    const std::int64_t state = row.downState();
    if (state == DownVideo::Running) {
        cell.stateView->setImage(Image::named("downStop"));
        cell.stateLabel->setText("");
        cell.movePercentToStatePlace();
        // The engine keys its progress objects by the MV id written as a decimal string.
        auto& progressMap = engine().downProgressDict();
        auto found = progressMap.find(std::to_string(video->videoId()));
        auto progress = found == progressMap.end() ? nullptr : found->second;
        // A null progress still drops a link left over from an earlier download.
        cell.linkProgress(progress);
        // Until its first report reaches the cell: what the download holds so far.
        const double done = progress ? progress->downPrgress
                                     : (row.fileSize() != 0 ? static_cast<double>(row.downedSize()) /
                                                                  static_cast<double>(row.fileSize())
                                                            : 0.0);
        // Logs a progress object whose speed is negative or whose fraction passes 1, with the
        // row's figures beside it.
        if (progress && (progress->downspeedKB < 0 || progress->downPrgress > 1))
            TraceLog::log().logWithFormat("cell:%p,downVideo:%lld,downedSize:%lld，fileSize:%lld,",
                                          static_cast<const void*>(&cell), static_cast<long long>(video->videoId()),
                                          static_cast<long long>(row.downedSize()),
                                          static_cast<long long>(row.fileSize()));
        cell.progressView->setProgress(done);
        std::snprintf(text, sizeof text, "%.2f%%", done * 100);
        cell.percentLabel->setText(text);
        // The speed stays empty until the linked progress object's next report writes it.
        cell.speedLabel->setText("");
        return;
    }
    // Rows that are not running must not receive reports, so their link goes.
    cell.unlinkProgress();
    if (state == DownVideo::Waiting) {
        cell.stateView->setImage(Image::named("downWait"));
        cell.stateLabel->setText(kWaitingText);
    } else if (state == DownVideo::Paused) {
        cell.stateView->setImage(Image::named("downRun"));
        cell.stateLabel->setText(kPausedText);
        cell.showStopTip(true);
        cell.stopTipsLabel->setText(kResumeTipText);
    } else {
        cell.stateLabel->setText("");
    }
    // A file size of 0 shows 0%.
    const double done = row.fileSize() != 0
                            ? static_cast<double>(row.downedSize()) / static_cast<double>(row.fileSize())
                            : 0.0;
    cell.progressView->setProgress(done);
    std::snprintf(text, sizeof text, "%.2f%%", done * 100);
    cell.percentLabel->setText(text);
    cell.movePercentToSpeedPlace();
    cell.speedLabel->setText("");
}

// ---- Taps ----

bool DownLoadViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    auto row = rowAt(ip.row);
    if (!row) return true;
    // A tap on a finished row's thumbnail selects the row too: one tap, one action.
    selectedByTouch_ = row;
    std::weak_ptr<DownLoadViewController> weak = selfAs<DownLoadViewController>();
    scheduled_.after(0, [weak] {
        if (auto s = weak.lock()) s->selectedByTouch_.reset();
    }, "touch");
    selectRow(row);
    return true;
}

void DownLoadViewController::playVideoCellRow(int index) {
    auto row = rowAt(index);
    // Skips the row this tap already selected; a different row still acts.
    if (!row || row == selectedByTouch_) return;
    selectRow(row);
}

void DownLoadViewController::selectRow(const std::shared_ptr<DownVideo>& row) {
    if (!row || row->isDeleted() || !row->downVideo()) return;
    auto video = row->downVideo();
    const std::int64_t id = video->videoId();
    // isFromWeixin opens the MV's detail screen instead of acting on the download.
    if (isFromWeixin()) {
        auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
        detail->isFromWeixin = true;
        detail->isFromFavView = true;
        detail->setDetailViewDict(video->videoInfoDict());
        detail->backType = 1;
        ShareConfig::getInstance().setSharePopViewController(selfAs<ViewController>());
        if (auto nav = navigationController())
            CustomNavigation::pushViewController(*nav, detail, ViewAnimationTransition::FlipFromLeft);
        return;
    }
    CoreDataObject* store = CoreDataObject::getInstance();
    switch (row->downState()) {
        case DownVideo::Finished:
            // A finished row plays when its file exists; without the file the user is offered a
            // fresh download.
            if (ShareDownFileObj::isExistDownFile(id))
                presentModalViewController(KRMMoviePlayerViewController::initWithDataDict(video->videoInfoDict(), 0),
                                           true);
            else
                offerDownloadAgain(row);
            return;
        case DownVideo::Waiting:
        case DownVideo::Running:
            // Waiting and running rows both pause; the flag is cleared so that a later resume sets
            // it anew.
            row->setIsAfresh(false);
            cellPauseDown(row);
            break;
        case DownVideo::Paused:
            // Resuming needs a network; without one the row stays paused and nothing is saved.
            if (!DataRequest::isReachable()) {
                AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
                return;
            }
            // An MV whose address was emptied is fetched again first, and the fetch callback
            // restarts the download.
            if (video->hasEmptiedAddress()) {
                fetchAgain(row);
                return;
            }
            // Set before the engine starts, so DownLoadProgress counts the first report as the
            // whole file so far.
            row->setIsAfresh(true);
            cellAfreshDown(row);
            break;
        default: break;
    }
    // The store is saved and the table reloaded only after a pause or a resume; the branches that
    // return early skip this.
    if (store) store->saveData();
    refreshTable();
}

void DownLoadViewController::offerDownloadAgain(const std::shared_ptr<DownVideo>& row) {
    auto alert = CueAlertView::alertWithTitle(std::string(kFileGoneTitle), std::string(kFileGoneMessage));
    alert->setCancelButtonWithBlock(nullptr);
    std::weak_ptr<DownLoadViewController> weak = selfAs<DownLoadViewController>();
    alert->setSureButtonWithColor("red", [weak, row] {
        auto self = weak.lock();
        // The row is captured itself; a row deleted while the alert was open is left alone.
        if (!self || row->isDeleted()) return;
        row->setIsAfresh(false);
        // A new downDate moves the row in the query's downDate order.
        row->setDownDate(base::RunLoop::main().wallNow());
        // From nothing, as the engine starts over: no stale partial file, and
        // progress measured against the file fetched now.
        engine().startOver(*row, idOf(*row));
        self->cellAfreshDown(row);
        self->refreshDataTable();
    });
    alert->show();
}

void DownLoadViewController::fetchAgain(const std::shared_ptr<DownVideo>& row) {
    // The row being fetched is kept in currentDownVideo.
    currentDownVideo = row;
    std::weak_ptr<DownLoadViewController> weak = selfAs<DownLoadViewController>();
    refetch_->fetch(row, idOf(*row), [weak](const std::shared_ptr<store::ManagedObject>& record, const base::Value& mv) {
        auto self = weak.lock();
        auto download = std::dynamic_pointer_cast<DownVideo>(record);
        if (!self || !download || !download->downVideo()) return;
        // The fetched MV data replaces the stored MV's, and the download restarts from its first
        // report.
        download->downVideo()->setDataForDict(mv);
        download->setIsAfresh(true);
        self->cellAfreshDown(download);
        self->refreshTable();
    });
}

void DownLoadViewController::cellAfreshDown(const std::shared_ptr<DownVideo>& row) {
    if (!row || row->isDeleted()) return;
    // The row is marked waiting before the engine receives it.
    row->setDownState(DownVideo::Waiting);
    engine().downfileWithVideoInfo(row);
}

void DownLoadViewController::cellPauseDown(const std::shared_ptr<DownVideo>& row) {
    if (!row) return;
    row->setDownState(DownVideo::Paused);
    if (const std::int64_t id = idOf(*row)) engine().cancelDownload(id);
}

bool DownLoadViewController::deleteCellDownFile(const std::shared_ptr<DownVideo>& row) {
    if (!row) return false;
    const std::int64_t id = idOf(*row);
    // A row with no id has no files named after it, so the delete may go ahead.
    if (id <= 0) return true;  // no files are named after it
    bool removed = true;
    // The finished file and the engine's temporary file are both tried.
    for (const fs::path& path : {fs::path(ShareDownFileObj::downFilePath(id)),
                                ShareDownFileObj::downloadTempDirectory() / ShareDownFileObj::tempFileName(id)}) {
        std::error_code ec;
        // symlink_status also finds a dangling link; a path that does not exist is skipped and is
        // no failure.
        if (!fs::exists(fs::symlink_status(path, ec))) continue;
        fs::remove(path, ec);
        // A failed removal is logged and makes the answer false, but the other path is still
        // tried.
        if (ec) {
            TraceLog::log().logWithFormat("Error:%s", ec.message().c_str());
            removed = false;
        }
    }
    return removed;
}

// ---- Editing ----

void DownLoadViewController::showEditButton(const std::string& image) {
    if (!editButton) return;
    editButton->setImage(Image::named(image), ControlState::Normal);
    editButton->setImage(Image::named(image + "_Sel"), ControlState::Highlighted);
}

// Toggles editing: edit shows the finish image, finish shows the edit image.
void DownLoadViewController::editTableView() { setEditing(!theTableView->isEditing(), true); }

void DownLoadViewController::setEditing(bool editing, bool animated) {
    if (!theTableView) return;
    tableViewControl->setEditing(editing, animated);
    showEditButton(editing ? "finishButton" : "editButton");
    CoreDataTableViewController::setBarButtonEnabled(navigationItem()->leftBarButtonItem(), !editing);
}

void DownLoadViewController::tableViewCommitEditingTableViewStyle(TableView& table, TableViewCellEditingStyle style,
                                                                  const IndexPath& ip) {
    if (style != TableViewCellEditingStyle::Delete) return;
    auto cell = table.cellForRowAtIndexPath(ip);
    auto row = rowAt(ip.row);
    // Only a cell that is in edit mode, with a live row, can be deleted.
    if (!cell || !cell->isEditing() || !row || row->isDeleted()) return;
    const std::int64_t id = idOf(*row);
    if (!isFromWeixin()) {
        // The download is stopped and its progress entry removed before its files are touched.
        cellPauseDown(row);
        engine().downProgressDict().erase(std::to_string(id));
    }
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!deleteCellDownFile(row)) {
        // The row stays, paused, with what is left of its files.
        if (store) store->saveData();
        refreshTable();
        return;
    }
    // The record goes only after both files are gone.
    if (store) store->deleteEntityByObjectAndField(row, "downVideo");
    std::weak_ptr<DownLoadViewController> weak = selfAs<DownLoadViewController>();
    // The reload waits kDeleteReloadDelay; until then the deleted row stays listed and customCell
    // leaves it unfilled.
    scheduled_.after(kDeleteReloadDelay, [weak] {
        if (auto s = weak.lock()) s->refreshDataTable();
    }, "deleted");
}

void DownLoadViewController::tableViewDataCount(TableView& table, long dataCount) {
    // Any rows: the plain background.
    if (dataCount > 0) {
        table.setBackgroundView(std::make_shared<ImageView>(Image::named("backgroundView")));
        return;
    }
    // The empty view is built once and reused on later empty counts.
    if (!nodataView) {
        nodataView = NoDataView::create(table.bounds());
        nodataView->setImage(Image::named("Nodata"));
        nodataView->setFirstText(kEmptyText);
        nodataView->setOffImage(Image::named("down"));
        nodataView->setIsIcon(true);
        nodataView->setSecondText(kEmptyHintText);
    }
    table.setBackgroundView(nodataView);
}
