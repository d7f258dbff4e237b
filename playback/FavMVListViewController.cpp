/*
 * Fills in the favourite 澜单 list on the shared FavouriteListScreen. Its Kind table gives the sync
 * flag, the fetch and delete paths, the reply key "playLists", the refresh notification, the
 * texts, and the callbacks that drop a row from the cache or mark the favourites unknown. The base
 * reads and writes the playlist module of ShareMemCache through cachedList and the two cache
 * hooks. It asks mayDelete before a delete, and calls deleteFailed once the resends are spent. A
 * tapped row pushes the one detail page made in viewDidLoad, and a tapped picture presents the
 * player.
 */
#include "playback/FavMVListViewController.h"

#include <algorithm>

#include "account/LoginViewController.h"
#include "base/Analytics.h"
#include "base/SharedState.h"
#include "core/ImageManager.h"
#include "core/ShareMemCache.h"
#include "playback/FavObj.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "playback/SynchroFlags.h"
#include "ui/AlertErrorObj.h"
#include "ui/CustomNavigation.h"
#include "ui/VideoListTableViewCell.h"
#include "uikit/Image.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"

using namespace uikit;

// The resend count is the base's maximum, so a failed delete is sent again before deleteFailed
// runs; the MV list gives 0 here.
const FavouriteListScreen::Kind FavMVListViewController::kKind = {
    SynchroFlags::kFavPlaylist,
    "playlist/favorites.json",
    "playlist/favorites/delete.json",
    "playLists",
    FavObj::kRefreshFavPlayList,
    "Title_FavMVList",
    "您还未收藏澜单",
    "收藏一个澜单只需轻触澜单详情上的",
    FavouriteListScreen::kMaxResends,
    [](const base::Value& row) { ShareMemCache::getInstance().favMusicListMoudleCacheDataDelVieoInfo(row); },
    [] { FavObj::favouritesUnknown(FavObj::kPlaylist); },
    ShareMemCache::kFavMusicListModule,
    FavObj::kPlaylist,
};

// One counter is shared by every instance of this class and is reached through the retryCount
// override; as a function-local static it exists before its first use.
int& FavMVListViewController::retryCounter() {
    static int count = 0;
    return count;
}

namespace {
// The reset is registered during static initialisation, so every shared-state reset puts the
// counter back to 0; the bool only exists to make that call.
[[maybe_unused]] const bool kRetryCountReset =
    base::registerSharedStateReset([] { FavMVListViewController::retryCounter() = 0; });
}  // namespace

// The base setup runs first. detailMusicList is made once and reused for every row, which is why
// didSelectRowAtIndexPath checks the navigation stack before pushing it.
void FavMVListViewController::viewDidLoad() {
    FavouriteListScreen::viewDidLoad();
    videoListObjManager = ImageManager::getInstance().managerObj();
    detailMusicList = std::make_shared<DetailMusicListViewController>("DetailMusicListViewController");
    detailMusicList->isFromWeixin = isFromWeixin();
}

base::Value FavMVListViewController::cachedList() const {
    return ShareMemCache::getInstance().favMusicListModuleCacheData();
}
void FavMVListViewController::cacheFirstPage(const base::Value& success) {
    ShareMemCache::getInstance().setFavMusicListModuleCacheData(success);
}
void FavMVListViewController::cacheFurtherPage(const base::Value& success) {
    ShareMemCache::getInstance().addFavMusicListMoudleCacheData(success);
}


// Without a login, the login screen is presented modally inside its own navigation controller, and
// false tells the base not to delete.
bool FavMVListViewController::mayDelete() {
    if (DataRequest::isLogin()) return true;
    auto login = std::make_shared<LoginViewController>();
    login->isFromLogoutView = true;
    login->setBackType(2);  // leaves by dismissing
    presentModalViewController(std::make_shared<NavigationController>(login), true);
    return false;
}

void FavMVListViewController::deleteFailed(const base::Value&) {
    // After its resends; edit mode stays.
    hideLoadingView();
    AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
}

Rect FavMVListViewController::emptyViewFrame() { return theTableView->frame(); }

// The background image is set only when there are rows; with 0 rows, only the base's handling
// applies.
void FavMVListViewController::tableViewDataCount(TableView& table, long dataCount) {
    FavouriteListScreen::tableViewDataCount(table, dataCount);
    if (dataCount > 0) table.setBackgroundView(std::make_shared<ImageView>(Image::named("backgroundView")));
}

// ---- Cells and taps ----

std::shared_ptr<TableViewCell> FavMVListViewController::customTableView(TableView& table, const IndexPath&) {
    // A reused cell has its picture cleared so the former row's image does not show, and picture
    // animation is off while the table is editing.
    auto cell = std::dynamic_pointer_cast<VideoListTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (cell)
        cell->listHeadImageView->clear();
    else
        cell = VideoListTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier, isFromWeixin());
    cell->imageIsAnimation = !table.isEditing();
    return cell;
}

void FavMVListViewController::customCell(const std::shared_ptr<TableViewCell>& tableCell, const IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<VideoListTableViewCell>(tableCell);
    // A cell of another type, or a row outside the list, is left untouched.
    if (!cell || !hasRow(ip.row)) return;
    cell->setVideoListTableCellWithData(rowAt(ip.row));
    // The row index is stored as the picture's tag, which is how clickCellImage finds the row; a
    // reused cell gets its new index here.
    cell->listHeadImageView->setTag(ip.row);
    if (videoListObjManager && !cell->listHeadImageView->url().empty()) videoListObjManager->manage(cell->listHeadImageView);
    // The tap callback holds the screen weakly, so a cell outliving the screen does nothing when
    // tapped and forms no reference cycle.
    std::weak_ptr<FavMVListViewController> weak = selfAs<FavMVListViewController>();
    cell->listHeadImageView->setCallbackOnImageTap([weak](CachedImageView& picture) {
        if (auto self = weak.lock()) self->clickCellImage(picture);
    });
}

bool FavMVListViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    auto nav = navigationController();
    if (!hasRow(ip.row) || !detailMusicList || !nav) return true;
    // The one page cannot be pushed while it is already on the stack.
    const auto& stack = nav->viewControllers();
    if (std::find(stack.begin(), stack.end(), detailMusicList) != stack.end()) return true;
    base::Analytics::shared().event("To_ListDetail", "收藏澜单");
    isPull = true;
    detailMusicList->setDetailViewDict(rowAt(ip.row));
    detailMusicList->isFromFavView = true;
    detailMusicList->isFromWeixin = isFromWeixin();
    // Emptied as it appears (a late reply of the 澜单 shown before is dropped too).
    detailMusicList->isClear = true;
    // The former 澜单's rows are replaced by an empty array before the push, so they never show on
    // the reused page.
    if (detailMusicList->tableViewControl) detailMusicList->tableViewControl->dataAry = base::Value::array();
    CustomNavigation::pushViewController(*nav, detailMusicList, ViewAnimationTransition::FlipFromLeft);
    return true;
}

// Taps are ignored in WeChat mode, while editing, and when the tag is past the rows.
void FavMVListViewController::clickCellImage(CachedImageView& picture) {
    if (isFromWeixin() || theTableView->isEditing() || !hasRow(picture.tag())) return;
    currentCellRow = picture.tag();
    playCellVideo();
}

// The player is built from the whole row and starts at index 0.
void FavMVListViewController::playCellVideo() {
    if (!hasRow(currentCellRow)) return;
    isPull = true;
    auto player = KRMMoviePlayerViewController::initWithDataDict(rowAt(currentCellRow), 1);
    player->setCurrentPlay(0);
    presentModalViewController(player, true);
}
