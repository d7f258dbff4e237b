/*
 * Fills in the favourite-MV list on the shared FavouriteListScreen. Its Kind gives the MV sync
 * flag, the paths, the reply key "videos", the notification and the texts, with no resends of a
 * failed delete. A VideoCellControl made in viewDidLoad draws the cells and reports thumbnail taps
 * to playVideoCellRow. Its dataAry is copied from the list engine's rows whenever they change and
 * again before each cell is filled, so row indices match the table's. Each tap on a row pushes a
 * newly made detail page.
 */
#include "playback/FavMVViewController.h"

#include "base/Analytics.h"
#include "base/SharedState.h"
#include "catalogue/DetailMVViewController.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "playback/FavObj.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "playback/SynchroFlags.h"
#include "ui/AlertErrorObj.h"
#include "ui/CustomNavigation.h"
#include "ui/VideoTableViewCell.h"
#include "uikit/NavigationController.h"

using namespace uikit;

// With 0 resends, deleteFailed runs on the first failure.
const FavouriteListScreen::Kind FavMVViewController::kKind = {
    SynchroFlags::kFavMv,
    "video/favorites.json",
    "video/favorites/delete.json",
    "videos",
    FavObj::kRefreshFavMv,
    "Title_FavMV",
    "您还未收藏MV",
    "收藏一个MV只需轻触MV详情上的",
    0,  // a failed delete is told at once
    [](const base::Value& row) { ShareMemCache::getInstance().favMvMoudleCacheDataDelVieoInfo(row); },
    [] { FavObj::favouritesUnknown(FavObj::kMv); },
    ShareMemCache::kFavMvModule,
    FavObj::kMv,
};

// One counter is shared by every instance and is reached through the retryCount override.
int& FavMVViewController::retryCounter() {
    static int count = 0;
    return count;
}

namespace {
// A new process starts counting at 0 (tests: each test is one).
[[maybe_unused]] const bool kRetryCountReset = base::registerSharedStateReset([] { FavMVViewController::retryCounter() = 0; });
}  // namespace

// The control gets this screen as both owner and play delegate. The WeChat flag is copied only at
// load, so a later change does not reach the control.
void FavMVViewController::viewDidLoad() {
    FavouriteListScreen::viewDidLoad();
    auto self = selfAs<FavMVViewController>();
    cellControl = VideoCellControl::initWithTableView(theTableView, view(), self);
    cellControl->isFromWeixin = isFromWeixin();
    cellControl->setPlayVideoDelegate(self);
}

base::Value FavMVViewController::cachedList() const { return ShareMemCache::getInstance().favMvModuleCacheData(); }
void FavMVViewController::cacheFirstPage(const base::Value& success) {
    ShareMemCache::getInstance().setFavMvModuleCacheData(success);
}
void FavMVViewController::cacheFurtherPage(const base::Value& success) {
    ShareMemCache::getInstance().addFavMvMoudleCacheData(success);
}

// The loading view goes, the no-network text shows and edit mode ends, whereas the 澜单 list stays
// editing.
void FavMVViewController::deleteFailed(const base::Value&) {
    hideLoadingView();
    AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
    if (theTableView->isEditing()) endEditing();
}

// Before viewDidLoad there is no control yet, and the copy is skipped.
void FavMVViewController::rowsChanged() {
    if (cellControl) cellControl->dataAry = tableViewControl->dataAry;
}

Rect FavMVViewController::emptyViewFrame() { return view()->frame(); }

// ---- Cells and taps ----

std::shared_ptr<TableViewCell> FavMVViewController::customTableView(TableView& table, const IndexPath&) {
    // A reused cell has its thumbnail cleared so the former row's image does not show. Animation
    // is off while editing.
    auto cell = std::dynamic_pointer_cast<VideoTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (cell)
        cell->videoHeadImage->clear();
    else
        cell = VideoTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier, isFromWeixin());
    // The WeChat flag is set on every cell, whether reused or new.
    cell->setIsFromWeixin(isFromWeixin());
    cell->imageIsAnimation = !table.isEditing();
    return cell;
}

void FavMVViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    if (!hasRow(ip.row)) return;
    // The rows are copied again before each cell, so the control indexes the same rows the table
    // is drawing.
    cellControl->dataAry = tableViewControl->dataAry;
    cellControl->managerTheCell(std::dynamic_pointer_cast<VideoTableViewCell>(cell), ip);
}

bool FavMVViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    auto nav = navigationController();
    if (!hasRow(ip.row) || !nav) return true;
    base::Analytics::shared().event("To_MVDetail", "收藏MV");
    isPull = true;
    // A new detail page is made for each tap, so there is no stack check as in the 澜单 list.
    auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
    detail->setDetailViewDict(rowAt(ip.row));
    detail->isFromFavView = true;
    detail->isFromWeixin = isFromWeixin();
    detail->backType = 1;
    // The share configuration is pointed at this screen before the push.
    ShareConfig::getInstance().setSharePopViewController(selfAs<ViewController>());
    CustomNavigation::pushViewController(*nav, detail, ViewAnimationTransition::FlipFromLeft);
    return true;
}

void FavMVViewController::playVideoCellRow(int row) {
    // Thumbnail taps do nothing in WeChat mode, while editing, or for a row outside the list.
    if (!hasRow(row) || isFromWeixin() || theTableView->isEditing()) return;
    isPull = true;
    presentModalViewController(KRMMoviePlayerViewController::initWithDataDict(rowAt(row), 0), true);
}
