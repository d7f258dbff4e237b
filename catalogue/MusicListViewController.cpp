/*
 * Drives the playlists tab. viewDidLoad builds the table, its TableViewControl and a ListPageFlow
 * over the DataRequest. viewWillAppear then does one of three things: reloads the first page, does
 * nothing after a pushed page or the player, or shows the cached list. Every request goes through
 * sendListPage, which cancels a pending cached-list show, tells pages_ which page is on its way
 * and routes the reply to requestSucess or requestError. Pages that succeed reach the table
 * through dealWithSuccessData and are written back to ShareMemCache. Row and thumbnail taps set
 * isPull, so the next appearance leaves the list as it is.
 */
#include "catalogue/MusicListViewController.h"

#include <algorithm>

#include "account/BadgeUtil.h"
#include "base/Analytics.h"
#include "base/UserDefaults.h"
#include "catalogue/DetailMusicListViewController.h"
#include "core/ImageManager.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/Request.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "ui/CustomNavigation.h"
#include "ui/VideoListTableViewCell.h"
#include "uikit/Image.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

using namespace uikit;

namespace {
base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
}  // namespace

// ---- View ----

void MusicListViewController::viewDidLoad() {
    MainBaseViewController::viewDidLoad();
    // The shared self is handed to the table control as both of its delegates, so the controller
    // must already be owned by a shared_ptr when the view loads.
    auto self = std::static_pointer_cast<MusicListViewController>(shared_from_this());
    view()->setFrame(Screen::mainScreen().applicationFrame());
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_QlistGood.png")));
    // May be null; customCell checks it before handing a thumbnail over.
    videoListObjManager = ImageManager::getInstance().managerObj();
    dataRequest = std::make_unique<DataRequest>();

    theTableView = std::make_shared<TableView>(view()->bounds());
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    view()->addSubview(theTableView);
    tableViewControl = TableViewControl::initWithTableView(theTableView);
    tableViewControl->cellHeight = 82;
    tableViewControl->pageSize = 20;
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);

    // Takes the table control and the request object, so it is created only after both exist.
    pages_ = std::make_unique<ListPageFlow>(*this, tableViewControl, *dataRequest);
    pages_->useCount();
    // One detail page is made here and reused for every row; didSelectRowAtIndexPath refuses to
    // push it while it is on the stack.
    detailMusicList = std::make_shared<DetailMusicListViewController>("DetailMusicListViewController");
    // Only the error view is shown here; viewWillAppear still asks for data.
    if (!DataRequest::isReachable()) showErrorView(0, std::string(kWeakNetworkText));
}

void MusicListViewController::viewWillAppear(bool animated) {
    MainBaseViewController::viewWillAppear(animated);
    // A push marker reloads only over a list already shown; with an empty list the else branch
    // (cached list or first page) covers it.
    if (!tableViewControl->dataAry.empty() && defaults().exists(kPushDataKey)) {
        showLoadingView();
        refreshNewestData();
    } else if (isPull) {
        isPull = false;  // back from the playlist page or the player: nothing to reload
    } else {
        dealData();
    }
    // On the next turn of the run loop, any pull-up view still showing is ended. The engine is
    // held weakly, so a table control gone by then is skipped.
    std::weak_ptr<TableViewControl> engine = tableViewControl;
    scheduled_.after(0, [engine] {
        if (auto e = engine.lock()) e->doneLoadingTPullFloorRefreshView(e->floorRefreshHeaderView());
    });
}

// Same path as an appearance without marker or isPull: the cached list, else the first page.
void MusicListViewController::refreshViewData() { dealData(); }

// ---- Pages ----

void MusicListViewController::dealData() {
    showLoadingView();
    // No cached list: the first page comes from the network instead.
    if (ShareMemCache::getInstance().musicListModuleCacheData().isNull()) {
        refreshNewestData();
        return;
    }
    // The cached list wins over a page still on its way.
    pages_->drop();
    // 0 marks the coming rows as a first page, as in refreshNewestData; refreshMoreData uses 1.
    tableViewControl->refreshState = 0;
    std::weak_ptr<MusicListViewController> weak = std::static_pointer_cast<MusicListViewController>(shared_from_this());
    // Named "cachedList" so sendListPage can cancel it. The weak pointer lets a closed screen skip
    // it.
    scheduled_.after(kCachedListDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Read when shown: a page that arrived meanwhile is part of it.
        self->dealWithSuccessData(ShareMemCache::getInstance().musicListModuleCacheData(),
                                  {kListKey, 0, ListPageRequest::Kind::FirstPage});
    }, "cachedList");
}

void MusicListViewController::refreshNewestData(ListPageRequest::Kind kind) {
    tableViewControl->refreshState = 0;
    // Pull-down and first load both ask from offset 0; only the kind differs.
    sendListPage({kListKey, 0, kind});
}

// The next page after every record the server sent (the cached pages' included).
void MusicListViewController::refreshMoreData() {
    tableViewControl->refreshState = 1;
    // pages_ picks the offset, e.g. after 40 records received the next page asks from 40.
    sendListPage(pages_->nextPage());
}

void MusicListViewController::sendListPage(const ListPageRequest& request) {
    // A reply must not be overwritten 0.1 s later by the cached list that dealData scheduled.
    scheduled_.cancel("cachedList");
    // pages_ learns the request before it is sent, so a reply or failure is always matched to a
    // known request.
    pages_->begin(request);
    std::weak_ptr<MusicListViewController> weak = std::static_pointer_cast<MusicListViewController>(shared_from_this());
    // The request is captured by value so each handler knows which page it answers; self is weak
    // so a reply after the screen is gone is dropped.
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::contentBase() + "playlist/list.json#GET#",
        base::Value::dict({{"offset", request.offset}}),
        [weak, request](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSucess(reply, request);
        },
        [weak, request](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed, request);
        });
}

void MusicListViewController::reloadHeadRefresh() {
    auto self = std::static_pointer_cast<MusicListViewController>(shared_from_this());
    // Unlike the floor pull, which passes whether more rows remain, the head pull always passes
    // true. It gives pages_ both ways to send: a given request, or a new PullDown first page.
    pages_->pull(ListPageRequest::Kind::PullDown, true, [self](const ListPageRequest& r) { self->sendListPage(r); },
                 [self] { self->refreshNewestData(ListPageRequest::Kind::PullDown); });
}

void MusicListViewController::reloadFloorRefresh() {
    auto self = std::static_pointer_cast<MusicListViewController>(shared_from_this());
    // Whether more remains is judged by pages_ against the total the table control holds.
    pages_->pull(ListPageRequest::Kind::PullUp, pages_->more(tableViewControl->totalCount),
                 [self](const ListPageRequest& r) { self->sendListPage(r); }, [self] { self->refreshMoreData(); });
}

void MusicListViewController::requestSucess(const base::Value& reply, const ListPageRequest& request) {
    const base::Value success = reply.dictValue("success");
    // A reply counts as a server error when it carries "error" or lacks a "success" dictionary.
    if (reply.has("error") || success.isNull()) {
        // The pull that asked ends, so the user can pull again.
        pages_->serverError(reply, request);
        return;
    }
    // pages_ is told of the answer before the rows are shown.
    pages_->answered();
    dealWithSuccessData(success, request);
    auto& cache = ShareMemCache::getInstance();
    // Pull-up pages are added to the cached list and every other kind replaces it, so the cache
    // follows what the table holds.
    if (request.kind == ListPageRequest::Kind::PullUp)
        cache.addMusicListCacheData(success);
    else
        cache.setMusicModuleCacheData(success);
}

void MusicListViewController::requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request) {
    // Network failures go to pages_ with the request they answer.
    pages_->failed(failed, request);
}

void MusicListViewController::refreshFail(const std::shared_ptr<net::Request>& failed) { pages_->refreshFail(failed); }

void MusicListViewController::dealWithSuccessData(const base::Value& success, const ListPageRequest& request) {
    // A null list changes nothing and leaves the loading view up.
    if (success.isNull()) return;
    hideLoadingView();
    hideErrorView();
    // Counted before the table asks whether there is more.
    pages_->shown(request, success.arrayValue("playLists").size());
    tableViewControl->tableViewSucessRequest(success, request);
    // The marker and the badge key are cleared only once a list is shown, so a failed reload
    // leaves the marker for the next appearance to retry.
    if (defaults().exists(kPushDataKey)) {
        defaults().removeObjectForKey(kPushDataKey);
        defaults().removeObjectForKey(BadgeUtil::kMvListKey);
        defaults().synchronize();
    }
    // The slot 3 badge is hidden on every list shown, marker or not.
    BadgeUtil::hideTabBarBadge(kBadgeSlot, true);
}

// ---- Rows ----

bool MusicListViewController::hasRow(int row) const {
    // Guards against thumbnail tags and index paths from a list that has since shrunk.
    return row >= 0 && row < static_cast<int>(tableViewControl->dataAry.size());
}

std::shared_ptr<TableViewCell> MusicListViewController::customTableView(TableView& table, const IndexPath&) {
    // A reused cell's thumbnail is cleared so the previous row's image does not stay on it.
    auto cell = std::dynamic_pointer_cast<VideoListTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (cell) {
        cell->listHeadImageView->clear();
        return cell;
    }
    return VideoListTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier);
}

void MusicListViewController::customCell(const std::shared_ptr<TableViewCell>& tableCell, const IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<VideoListTableViewCell>(tableCell);
    if (!cell || !hasRow(ip.row)) return;
    cell->setVideoListTableCellWithData(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
    // clickCellImage reads the row back from this tag.
    cell->listHeadImageView->setTag(ip.row);
    // The URL is set by the line above, so only cells with an image address are handed to the
    // manager.
    if (videoListObjManager && !cell->listHeadImageView->url().empty()) videoListObjManager->manage(cell->listHeadImageView);
    std::weak_ptr<MusicListViewController> weak = std::static_pointer_cast<MusicListViewController>(shared_from_this());
    cell->listHeadImageView->setCallbackOnImageTap([weak](CachedImageView& thumbnail) {
        if (auto self = weak.lock()) self->clickCellImage(thumbnail);
    });
}

bool MusicListViewController::customCellDataAry(base::Value& rows, const base::Value& success) {
    PageCount::appendNew(rows, tableViewControl->dataAry, success.arrayValue("playLists"));
    return true;
}

bool MusicListViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    auto nav = navigationController();
    // Every path returns true, whether or not a page was pushed.
    if (!hasRow(ip.row) || !detailMusicList || !nav) return true;
    // The one page cannot be pushed while it is already on the stack.
    const auto& stack = nav->viewControllers();
    if (std::find(stack.begin(), stack.end(), detailMusicList) != stack.end()) return true;
    base::Analytics::shared().event("To_ListDetail", "澜单");
    // isPull makes the next viewWillAppear leave the list alone on the way back.
    isPull = true;
    detailMusicList->setDetailViewDict(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
    detailMusicList->setHidesBottomBarWhenPushed(true);
    CustomNavigation::pushViewController(*nav, detailMusicList, ViewAnimationTransition::FlipFromLeft);
    return true;
}

void MusicListViewController::clickCellImage(CachedImageView& thumbnail) {
    // Rows may have changed since the tag was set, so the row is checked before it is stored.
    if (!hasRow(thumbnail.tag())) return;
    currentCellRow = thumbnail.tag();
    playCellVideo();
}

void MusicListViewController::playCellVideo() {
    if (!hasRow(currentCellRow)) return;
    isPull = true;
    auto player = KRMMoviePlayerViewController::initWithDataDict(tableViewControl->dataAry[static_cast<size_t>(currentCellRow)], 1);
    player->setCurrentPlay(0);
    presentModalViewController(player, true);
}
