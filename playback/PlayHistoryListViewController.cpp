/*
 * Wires the history table to a CoreDataTableViewController, which is its data source and delegate,
 * and to a VideoCellControl, which fills cells and reports thumbnail taps. This controller is the
 * delegate of both. refreshNewestData fetches the entries and hands their records to the list
 * engine. takeCellRows then rebuilds the cell control's MV dictionaries in the same order before
 * the table reloads, and customCell calls it again to keep the two aligned. Playing and deleting
 * both start from entryAt. A tap plays at once or after a refetch, and a deletion rebuilds the
 * list after a delay. Closures capture weak pointers, so a dismissed screen is skipped, not kept
 * alive.
 */
#include "playback/PlayHistoryListViewController.h"

#include <cstdlib>

#include "base/Analytics.h"
#include "base/SharedState.h"
#include "base/Device.h"
#include "catalogue/DetailMVViewController.h"
#include "core/CoreDataObject.h"
#include "core/RecentlyVideo.h"
#include "core/ShareConfig.h"
#include "core/VideoInfo.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "ui/CueAlertView.h"
#include "ui/CustomNavigation.h"
#include "ui/KRMUIButton.h"
#include "ui/VideoTableViewCell.h"
#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

using namespace uikit;

PlayHistoryListViewController::PlayHistoryListViewController(std::string nibName)
    : PushedListScreen<UserDetailBaseViewController>(std::move(nibName)) {}
PlayHistoryListViewController::~PlayHistoryListViewController() = default;

// A function-local static shared by every instance. StoredMVRefetch is given this reference.
int& PlayHistoryListViewController::retryCount() {
    static int count = 0;
    return count;
}

namespace {
// A new process starts counting at 0 (tests: each test is one).
[[maybe_unused]] const bool kRetryCountReset =
    base::registerSharedStateReset([] { PlayHistoryListViewController::retryCount() = 0; });
}  // namespace

// ---- View ----

void PlayHistoryListViewController::viewDidLoad() {
    PushedListScreen<UserDetailBaseViewController>::viewDidLoad();
    auto self = selfAs<PlayHistoryListViewController>();
    std::weak_ptr<PlayHistoryListViewController> weak = self;
    const Rect app = Screen::mainScreen().applicationFrame();
    view()->setFrame(app);
    // In WeChat mode there is no delete-all button, and swipe editing is also turned off below.
    if (!isFromWeixin()) {
        deleteAllButton = makeBarButton("delAll", [weak](Button&) {
            if (auto s = weak.lock()) s->editTableView();
        });
        navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(deleteAllButton));
    }
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_PlayHis")));

    // The table is 44 points shorter than the app frame. For example, a 320 by 460 frame gives a
    // 320 by 416 table.
    theTableView = std::make_shared<TableView>(Rect{0, 0, app.width(), app.height() - 44});
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorColor(Color::clearColor());
    view()->addSubview(theTableView);

    cellControl = VideoCellControl::initWithTableView(theTableView, view(), self);
    cellControl->isFromWeixin = isFromWeixin();
    cellControl->setPlayVideoDelegate(self);
    tableViewControl = CoreDataTableViewController::initWithTableView(theTableView, 0);
    // The list engine calls back into customTableView, customCell and didSelectRowAtIndexPath
    // through the delegates set next.
    theTableView->setDataSource(tableViewControl);
    theTableView->setDelegate(tableViewControl);
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setEditTableViewDelegate(self);
    tableViewControl->isEdit = !isFromWeixin();
    // playVideoCellRow uses refetch_ without a null check, so it is made here, before any rows
    // exist.
    refetch_ = std::make_unique<StoredMVRefetch>(self, retryCount());
    // viewWillAppear refreshes too, so the first appearance rebuilds the list twice.
    refreshNewestData();
}

void PlayHistoryListViewController::viewWillAppear(bool animated) {
    PushedListScreen<UserDetailBaseViewController>::viewWillAppear(animated);
    // The version is parsed with atof. For example, "4.3.5" gives 4.3, and text that does not
    // parse gives 0; both are below 5.0.
    if (std::atof(base::Device::current().systemVersion.c_str()) < 5.0) {
        std::weak_ptr<PlayHistoryListViewController> weak = selfAs<PlayHistoryListViewController>();
        scheduled_.after(kHideTabBarDelay, [weak] {
            if (auto s = weak.lock()) s->showTabBar(false);
        }, "tabBar");
        Application::sharedApplication().setStatusBarHidden(false);
    }
    refreshNewestData();
}

// ---- The list ----

void PlayHistoryListViewController::refreshNewestData() {
    CoreDataObject* store = CoreDataObject::getInstance();
    // Before viewDidLoad has made tableViewControl, a refresh does nothing.
    if (!store || !tableViewControl) return;
    // A negative count from the store is clamped to 0 before the unsigned cast.
    tableViewControl->totalCount = static_cast<unsigned>(std::max<std::int64_t>(0, store->queryCountByNSDictionary(RecentlyVideo::kEntityName)));
    tableViewControl->refreshState = 0;
    // Newest first, and at most kShownEntries (100) records.
    const base::Value description = base::Value::dict({{"entityName", RecentlyVideo::kEntityName},
                                                       {"field", "recentlyDate"},
                                                       {"ascending", false},
                                                       {"limit", kShownEntries}});
    // An entry that lost its MV has nothing to show or play.
    auto controller = store->queryResultsByNSDictionary(description, tableViewControl,
                                                        store::Predicate::notEqual("recentlyVideo", store::Field{}));
    tableViewControl->setFetchedResultsController(controller);
    // A failed query leaves the list empty rather than stale.
    tableViewControl->setRecords(controller ? controller->fetchedObjects()
                                            : std::vector<std::shared_ptr<store::ManagedObject>>{});
    // The rebuild is forced, since an unchanged record may hold a refilled MV.
    takeCellRows(true);
    theTableView->reloadData();
}

void PlayHistoryListViewController::takeCellRows(bool anew) {
    const auto& held = tableViewControl->records();
    // Nothing is done when the held records are the same pointers in the same order and the cell
    // control has as many rows.
    if (!anew && held == cellRowsOf_ && cellControl->dataAry.size() == held.size()) return;
    cellRowsOf_ = held;
    base::Value dicts = base::Value::array();
    for (const auto& object : held) {
        auto entry = std::dynamic_pointer_cast<RecentlyVideo>(object);
        auto video = entry ? entry->recentlyVideo() : nullptr;
        // Every row keeps its place, so that a cell shows its own row's MV.
        dicts.append(video ? video->videoInfoDict() : base::Value::dict());
    }
    cellControl->dataAry = dicts;
}

std::shared_ptr<RecentlyVideo> PlayHistoryListViewController::entryAt(int index) const {
    // Callers treat null as "nothing to do". Deleted entries and entries without an MV give null
    // too.
    if (!tableViewControl || index < 0) return nullptr;
    auto entry = tableViewControl->rowAtIndex(static_cast<size_t>(index)).recordAs<RecentlyVideo>();
    if (!entry || entry->isDeleted() || !entry->recentlyVideo()) return nullptr;
    return entry;
}

// ---- Cells ----

std::shared_ptr<TableViewCell> PlayHistoryListViewController::customTableView(TableView& table, const IndexPath&) {
    auto cell = std::dynamic_pointer_cast<VideoTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    // A reused cell's thumbnail is cleared so the previous row's image is not left in it.
    if (cell)
        cell->videoHeadImage->clear();
    else
        cell = VideoTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier, isFromWeixin());
    cell->setIsFromWeixin(isFromWeixin());
    return cell;
}

void PlayHistoryListViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    // The rows held may have followed a store change since the last rebuild.
    takeCellRows();
    cellControl->managerTheCell(std::dynamic_pointer_cast<VideoTableViewCell>(cell), ip);
}

bool PlayHistoryListViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    auto entry = entryAt(ip.row);
    // A row with no usable entry is still reported as handled.
    if (!entry) return true;
    base::Analytics::shared().event("To_MVDetail", "播放历史");
    auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
    detail->setDetailViewDict(entry->recentlyVideo()->videoInfoDict());
    detail->isFromFavView = true;
    detail->isFromWeixin = isFromWeixin();
    detail->backType = 1;
    // This screen is set as the share pop controller before the detail page is pushed.
    ShareConfig::getInstance().setSharePopViewController(selfAs<ViewController>());
    if (auto nav = navigationController())
        CustomNavigation::pushViewController(*nav, detail, ViewAnimationTransition::FlipFromLeft);
    return true;
}

// ---- Playing ----

void PlayHistoryListViewController::playVideoCellRow(int row) {
    auto entry = entryAt(row);
    if (!entry) return;
    auto video = entry->recentlyVideo();
    // If the addresses are intact, the MV plays without a fetch.
    if (!video->hasEmptiedAddress()) {
        play(video->videoInfoDict());
        return;
    }
    currentRecentlyVideo = entry;
    std::weak_ptr<PlayHistoryListViewController> weak = selfAs<PlayHistoryListViewController>();
    refetch_->fetch(entry, video->videoId(),
                    [weak](const std::shared_ptr<store::ManagedObject>& record, const base::Value& mv) {
                        auto self = weak.lock();
                        auto fetched = std::dynamic_pointer_cast<RecentlyVideo>(record);
                        auto info = fetched ? fetched->recentlyVideo() : nullptr;
                        if (!self || !info) return;
                        // The fetched MV is stored into the record before the rows are taken
                        // again.
                        info->setDataForDict(mv);
                        // Its row shows, and hands on, the MV as fetched.
                        self->takeCellRows(true);
                        self->theTableView->reloadData();
                        self->play(info->videoInfoDict());
                    });
}

void PlayHistoryListViewController::play(const base::Value& mv) {
    presentModalViewController(KRMMoviePlayerViewController::initWithDataDict(mv, 0), true);
}

// ---- Deleting ----

void PlayHistoryListViewController::tableViewCommitEditingTableViewStyle(TableView&, TableViewCellEditingStyle style,
                                                                         const IndexPath& ip) {
    // Only a Delete swipe acts, and only outside WeChat mode.
    if (style != TableViewCellEditingStyle::Delete || isFromWeixin()) return;
    auto entry = entryAt(ip.row);
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!entry || !store) return;
    store->deleteEntityByObjectAndField(entry, "recentlyVideo");
    std::weak_ptr<PlayHistoryListViewController> weak = selfAs<PlayHistoryListViewController>();
    // The list is rebuilt 0.2 s later, scheduled under the key "deleted".
    scheduled_.after(kDeleteReloadDelay, [weak] {
        if (auto s = weak.lock()) s->refreshNewestData();
    }, "deleted");
}

void PlayHistoryListViewController::editTableView() {
    auto alert = CueAlertView::alertWithTitle(std::string(kDeleteAllTitle), std::string(kDeleteAllMessage));
    // Cancel closes the warning and does nothing else.
    alert->setCancelButtonWithBlock(nullptr);
    std::weak_ptr<PlayHistoryListViewController> weak = selfAs<PlayHistoryListViewController>();
    alert->setSureButtonWithColor("red", [weak] {
        if (auto s = weak.lock()) s->deleteAllEntries();
    });
    alert->show();
}

void PlayHistoryListViewController::deleteAllEntries() {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store) return;
    // The entries as found now, each deleted once, whatever the list does
    // with the store's reports in between.
    auto found = store->queryResultsByEntityName(RecentlyVideo::kEntityName, std::nullopt, "recentlyDate", false);
    // A failed query deletes nothing, but the list is still rebuilt.
    for (const auto& entry : found.value_or(std::vector<CoreDataObject::Object>{}))
        if (entry && !entry->isDeleted()) store->deleteEntityByObjectAndField(entry, "recentlyVideo");
    refreshNewestData();
}

void PlayHistoryListViewController::tableViewDataCount(TableView&, long dataCount) {
    // Any positive count removes the empty-list view, if one exists.
    if (dataCount > 0) {
        if (nodataView) nodataView->removeFromSuperview();
        return;
    }
    // The empty-list view is made once, sized to the table, and reused afterwards.
    if (!nodataView) {
        nodataView = NoDataView::create(theTableView->frame());
        nodataView->setImage(Image::named("Nodata"));
        nodataView->setFirstText(kEmptyText);
    }
    // The view is re-added only when it is not already in the screen's view.
    if (nodataView->superview() != view()) view()->addSubview(nodataView);
}
