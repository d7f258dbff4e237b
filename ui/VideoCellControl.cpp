/*
 * Connects MV table cells to the rows held in dataAry. managerTheCell tags each cell's thumbnail
 * and add button with its row and fills the cell, and the tap handlers read the row back from
 * those tags. A thumbnail tap stores the row in currentCellIndex and asks the weakly held
 * PlayVideoDelegate to play it; an add tap hands the row to the add-to-playlist action built by
 * the maker installed at start-up. The handlers hold the control weakly, so a control that is gone
 * ignores taps.
 */
#include "ui/VideoCellControl.h"

#include "base/Analytics.h"
#include "core/ImageManager.h"
#include "core/ImageObjectManager.h"

using namespace uikit;

namespace {
// Row 3 gets thumbnail tag 1003, and clickCellImage subtracts this base to get 3 back.
constexpr int kThumbnailTagBase = 1000;
}

VideoCellControl::AddToPlayListMaker& VideoCellControl::makeAddToPlayList() {
    static AddToPlayListMaker maker;
    return maker;
}

VideoCellControl::VideoCellControl() = default;

std::shared_ptr<VideoCellControl> VideoCellControl::initWithTableView(const std::shared_ptr<TableView>& table,
                                                                      const ViewPtr& showInView,
                                                                      const std::shared_ptr<ViewController>& screen) {
    auto control = std::make_shared<VideoCellControl>();
    control->cellInTheTableView = table;
    control->showInTheView = showInView;
    // An unset maker leaves addToPlayList null, and then add taps do nothing.
    if (auto& maker = makeAddToPlayList()) control->addToPlayList = maker(screen, showInView);
    control->imageManagerObj_ = ImageManager::getInstance().managerObj();
    return control;
}

void VideoCellControl::managerTheCell(const std::shared_ptr<VideoTableViewCell>& cell, const IndexPath& ip) {
    if (!cell) return;
    const int n = static_cast<int>(dataAry.size());
    const int r = ip.row;
    // The row equal to the count has no data and is hidden; with 10 rows, row 10 is hidden and
    // rows 0 to 9 are filled below.
    cell->setHidden(r == n);
    cell->setIsFromWeixin(isFromWeixin);
    std::weak_ptr<VideoCellControl> weak = weak_from_this();
    cell->videoHeadImage->setTag(r + kThumbnailTagBase);
    cell->videoHeadImage->setCallbackOnImageTap([weak](CachedImageView& view) {
        if (auto self = weak.lock()) self->clickCellImage(view);
    });
    cell->accessoryButton->setTag(r);
    // Removes this control's earlier handler before adding a new one for the cell's current row.
    cell->accessoryButton->removeTarget(this);
    cell->accessoryButton->addTarget(weak_from_this(), [weak](Control& button) {
        if (auto self = weak.lock()) self->clickCellAccessoryButton(button);
    }, ControlEvent::TouchUpInside);
    if (r >= 0 && r < n) {
        setVideoTableCell(*cell, dataAry[static_cast<size_t>(r)]);
        if (imageManagerObj_ && !cell->videoHeadImage->url().empty()) imageManagerObj_->manage(cell->videoHeadImage);
    }
}

void VideoCellControl::setVideoTableCell(VideoTableViewCell& cell, const base::Value& data) {
    const std::string thumbnail = data.stringValue("thumbnailPic");
    if (!thumbnail.empty()) {
        // An unchanged URL keeps the picture already loaded.
        if (cell.videoHeadImage->url() != thumbnail) {
            cell.videoHeadImage->clear();
            cell.videoHeadImage->setUrl(thumbnail);
        }
        cell.videoHeadImage->showLoadingWheel();
    } else {
        // A reused cell must not keep the picture of the row it showed before.
        cell.videoHeadImage->clear();
    }
    cell.videoTitleLabel->setText(data.stringValue("title"));
    // Rows without an artist show their description in the same label.
    cell.nameLabel->setText(data.has("artistName") ? data.stringValue("artistName") : data.stringValue("description"));
}

void VideoCellControl::playCellVideo() {
    auto delegate = playVideoDelegate();
    if (delegate && delegate->answersPlayVideoCellRow()) delegate->playVideoCellRow(currentCellIndex);
}

void VideoCellControl::clickCellImage(CachedImageView& view) {
    if (isFromWeixin || (cellInTheTableView && cellInTheTableView->isEditing())) return;
    const int row = view.tag() - kThumbnailTagBase;
    if (row < 0 || row >= static_cast<int>(dataAry.size())) return;
    currentCellIndex = row;
    playCellVideo();
}

void VideoCellControl::clickCellAccessoryButton(Control& button) {
    if (isFromWeixin) return;
    // The event is logged before the row is checked, so taps with no usable row are counted too.
    base::Analytics::shared().event("Add_PlayList", "其他");
    const int row = button.tag();
    if (row < 0 || row >= static_cast<int>(dataAry.size()) || !addToPlayList) return;
    addToPlayList->setDataDict(dataAry[static_cast<size_t>(row)]);
    if (cellInTheTableView) addToPlayList->setAlertViewInTheView(cellInTheTableView->cellForRowAtIndexPath(IndexPath::make(row, 0)));
    addToPlayList->showActionSheet();
}
