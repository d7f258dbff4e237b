/*
 * Runs the MV tab: an area strip above a paged table of videos. A chosen area goes through
 * queryQListByIndex either to its cached list, shown 0.1 s later by showCachedList, or to
 * sendListPage, which asks "video/list.json". requestSucess shows the reply through
 * dealWithSuccessData and stores it in ShareMemCache. areaKey holds the area on screen and
 * chosenArea_ the area on its way. pages_ follows the request in flight: begin starts it, and
 * answered, serverError, failed or drop ends it.
 */
#include "catalogue/MVViewController.h"

#include "account/BadgeUtil.h"
#include "base/Analytics.h"
#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/ExpandVideoTableViewCell.h"

using namespace uikit;

namespace {
// This delay is the window in which another choice may replace chosenArea_; the scheduled closure
// checks for that before it shows anything.
constexpr double kCachedListDelay = 0.1;

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

// The area code of "PUSH_DATA_VIDEO" (a keyed archive of the code), "" when none.
std::string pushedArea() {
    base::Value stored = defaults().objectForKey(MVViewController::kPushDataKey);
    if (stored.isNull()) return {};
    // The push may be stored either as archived data or as the plain value; both give the code as
    // a string.
    base::Value code = stored.isData() ? base::KeyedArchive::unarchive(stored.dataValue()) : stored;
    return code.stringValue();
}
}  // namespace

// The push key passed here is kPushDataKey, the same default that pushedArea reads and
// dealWithSuccessData clears.
MVViewController::MVViewController()
    : AreaTabViewController("MVViewController", {kAreaItemsKey, "video/get_mv_areas.json", kPushDataKey, "Title_MV",
                                                 "TextFlow_MV", "MV", 56}) {}

// ---- View ----

void MVViewController::viewDidLoad() {
    AreaTabViewController::viewDidLoad();
    // The list is laid out below the area strip, which is kStripHeight tall.
    makeList(kStripHeight);
    auto self = std::static_pointer_cast<MVViewController>(shared_from_this());
    tableViewControl = TableViewControl::initWithTableView(theTableView);
    tableViewControl->cellHeight = 82;
    tableViewControl->pageSize = 20;
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);
    // pages_ is made after tableViewControl because it holds that control and dataRequest.
    // dropRequestInFlight checks it for null because a drop may come before this line.
    pages_ = std::make_unique<ListPageFlow>(*this, tableViewControl, *dataRequest);
    pages_->useCount();
}

void MVViewController::viewWillAppear(bool animated) {
    AreaTabViewController::viewWillAppear(animated);
    std::weak_ptr<MVViewController> weak = std::static_pointer_cast<MVViewController>(shared_from_this());
    // Deferred to after the appearance; the weak pointer lets a closed page go. It ends any
    // floor-refresh view left showing from an earlier pull.
    scheduled_.after(0, [weak] {
        if (auto self = weak.lock())
            self->tableViewControl->doneLoadingTPullFloorRefreshView(self->tableViewControl->floorRefreshHeaderView());
    });
}

void MVViewController::showAreasFromStore() {
    auto& cache = ShareMemCache::getInstance();
    const std::string current = cache.currentMvArea();
    // The cache's current area is used only when it has a cached list; otherwise a fresh request
    // goes out.
    if (!current.empty() && !cache.mvModuleCacheData(current).isNull())
        showCachedList(current);
    else
        refreshNewestData();
}

void MVViewController::queryQListByIndex(const base::Value& area) {
    if (isScroll_) return;  // a new scroll has begun
    const std::string code = area.stringValue("code");
    if (code.empty()) return;
    if (!ShareMemCache::getInstance().mvModuleCacheData(code).isNull()) {
        showLoadingView();
        showCachedList(code);
        return;
    }
    if (DataRequest::isReachable()) {
        // Online: the area already on screen is not asked for again. While a request is in flight,
        // choosing a different area than the one on its way turns the strip back to the shown area
        // instead of sending.
        if (code == areaKey) return;
        if (pages_->idle()) {
            base::Analytics::shared().event("MV_Area_Change", area.stringValue("name"));
            showLoadingView();
            sendListPage({code, 0, ListPageRequest::Kind::FirstPage});
        } else if (code != chosenArea_) {
            turnStripBackToShownArea();
        }
        return;
    }
    // Reached only with no cached list and no network.
    chooseAreaOffline(code);
}

void MVViewController::showCachedList(const std::string& area) {
    // The cached list wins over a page still on its way.
    dropRequestInFlight();
    chosenArea_ = area;
    std::weak_ptr<MVViewController> weak = std::static_pointer_cast<MVViewController>(shared_from_this());
    scheduled_.after(kCachedListDelay, [weak, area] {
        auto self = weak.lock();
        if (!self || self->chosenArea_ != area) return;  // another area was chosen meanwhile
        self->dealWithSuccessData(ShareMemCache::getInstance().mvModuleCacheData(area),
                                  {area, 0, ListPageRequest::Kind::FirstPage});
    }, "cachedList");
}

// ---- Pages ----

std::string MVViewController::currentArea() const {
    // The area on its way comes first, then the one on screen, then the strip's first area.
    if (!chosenArea_.empty()) return chosenArea_;
    if (!areaKey.empty()) return areaKey;
    return firstArea();
}

void MVViewController::refreshNewestData(ListPageRequest::Kind kind) {
    tableViewControl->refreshState = 0;
    // A waiting push area wins over the current one until dealWithSuccessData clears the push.
    std::string area = pushedArea();
    if (area.empty()) area = currentArea();
    sendListPage({area, 0, kind});
}

// The shown area's next page, after every record the server sent for it.
void MVViewController::refreshMoreData() {
    tableViewControl->refreshState = 1;
    sendListPage(pages_->nextPage());
}

void MVViewController::sendListPage(const ListPageRequest& request) {
    // An empty key ends the pull and the loading view without sending anything.
    if (request.key.empty()) {
        // No area known yet: the area reply will ask for the page.
        hideLoadingView();
        tableViewControl->doneLoading(request);
        return;
    }
    // This stops a pending cached show of the same area from overwriting the reply that is on its
    // way.
    scheduled_.cancel("cachedList");
    pages_->begin(request);
    // A pull-up stays in the shown area, so it does not mark a new area as on its way.
    if (request.kind != ListPageRequest::Kind::PullUp) chosenArea_ = request.key;
    sendWithContext("video/list.json#GET#", base::Value::dict({{"offset", request.offset}, {"area", request.key}}),
                    request, &MVViewController::requestSucess, &MVViewController::requestError);
}

// A request replaced or given up before its reply: no reply will end its pull.
void MVViewController::dropRequestInFlight() {
    if (pages_) pages_->drop();
}

void MVViewController::reloadHeadRefresh() {
    auto self = std::static_pointer_cast<MVViewController>(shared_from_this());
    pages_->pull(ListPageRequest::Kind::PullDown, true, [self](const ListPageRequest& r) { self->sendListPage(r); },
                 [self] { self->refreshNewestData(ListPageRequest::Kind::PullDown); });
}

void MVViewController::reloadFloorRefresh() {
    auto self = std::static_pointer_cast<MVViewController>(shared_from_this());
    // Whether a further page is offered at all is the list engine's rule.
    pages_->pull(ListPageRequest::Kind::PullUp, true, [self](const ListPageRequest& r) { self->sendListPage(r); },
                 [self] { self->refreshMoreData(); });
}

void MVViewController::requestSucess(const base::Value& reply, const ListPageRequest& request) {
    // Every reply, shown or not, ends the loading view and the pull that asked for it.
    hideLoadingView();
    base::Value success = reply.dictValue("success");
    // With no "error", the reply is still rejected when "success" is missing or its "videos" is
    // not an array. For example, {"success":{"videos":{}}} is rejected, but {"success":{}} passes.
    const bool wrongShape = !reply.has("error") && (success.isNull() || (success.has("videos") && !success["videos"].isArray()));
    if (reply.has("error") || wrongShape) {
        pages_->serverError(reply, request);
        if (!tableViewControl->dataAry.empty() && request.key != areaKey) turnStripBackToShownArea();
        return;
    }
    pages_->answered();
    // Shown only as the list of the area on screen or on its way there.
    if (request.key == areaKey || request.key == chosenArea_)
        dealWithSuccessData(success, request);
    else
        tableViewControl->doneLoadingPullRefreshView();
    // Cached under its own area in any case; the cache's current area stays the one on screen.
    auto& cache = ShareMemCache::getInstance();
    // The current area is read before the cache writes and written back after them, so it stays
    // the area on screen.
    const std::string current = cache.currentMvArea();
    // A pull-up adds to the area's cached pages; every other kind replaces them.
    if (request.kind == ListPageRequest::Kind::PullUp)
        cache.addMvCacheData(success, request.key);
    else
        cache.setMvModuleCacheData(success, request.key);
    cache.setCurrentMvArea(current);
}

void MVViewController::requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request) {
    pages_->failed(failed, request);
}

void MVViewController::refreshFail(const std::shared_ptr<net::Request>& failed) {
    // The failing request's area is read before refreshFail is told, falling back to the shown
    // area.
    const std::string asked = pages_->failing() ? pages_->failing()->key : areaKey;
    pages_->refreshFail(failed);
    if (!tableViewControl->dataAry.empty() && asked != areaKey) turnStripBackToShownArea();
}

void MVViewController::dealWithSuccessData(const base::Value& success, const ListPageRequest& request) {
    if (success.isNull()) return;
    hideErrorView();
    hideLoadingView();
    // Counted before the table asks whether there is more.
    pages_->shown(request, success.arrayValue("videos").size());
    tableViewControl->tableViewSucessRequest(success, request);
    cellControl->dataAry = tableViewControl->dataAry;
    areaKey = request.key;
    // The arrival ends the on-its-way state, unless another area was chosen in the meantime.
    if (chosenArea_ == areaKey) chosenArea_.clear();
    ShareMemCache::getInstance().setCurrentMvArea(areaKey);
    // Only a request whose refreshState() is 0 reloads the table and scrolls back to the first
    // row. Other requests keep the scroll position.
    if (request.refreshState() == 0) {
        theTableView->reloadData();
        if (theTableView->numberOfRowsInSection(0) > 0)
            theTableView->scrollToRowAtIndexPath(IndexPath::make(0, 0), TableViewScrollPosition::Top, true);
    }
    // The pushed area and the video badge key are removed once a list has been shown, so the push
    // acts only once.
    if (defaults().exists(kPushDataKey)) {
        defaults().removeObjectForKey(kPushDataKey);
        defaults().removeObjectForKey(BadgeUtil::kVideoKey);
        defaults().synchronize();
    }
    BadgeUtil::hideTabBarBadge(kBadgeSlot, true);
}

// ---- Rows ----

std::shared_ptr<TableViewCell> MVViewController::customTableView(TableView& table, const IndexPath&) {
    if (auto reused = dequeueVideoCell(table)) return reused;
    return ExpandVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier);
}

void MVViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    cellControl->managerTheCell(std::dynamic_pointer_cast<VideoTableViewCell>(cell), ip);
}

bool MVViewController::customCellDataAry(base::Value& rows, const base::Value& success) {
    // The reply's "videos" are passed to PageCount::appendNew together with the rows the table
    // already holds.
    PageCount::appendNew(rows, tableViewControl->dataAry, success.arrayValue("videos"));
    return true;
}

bool MVViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    // A row outside the list is ignored, but the tap is still reported as handled.
    if (ip.row < 0 || ip.row >= static_cast<int>(tableViewControl->dataAry.size())) return true;
    openDetail(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
    return true;
}

void MVViewController::toMyMusciView(Button& sender) {
    // Leaving for my music resets the cache's current area to the strip's first area, so
    // showAreasFromStore starts there next time.
    if (!areaItems.empty()) ShareMemCache::getInstance().setCurrentMvArea(firstArea());
    MainBaseViewController::toMyMusciView(sender);
}
