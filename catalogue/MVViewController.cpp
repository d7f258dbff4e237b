#include "catalogue/MVViewController.h"

#include "account/BadgeUtil.h"
#include "base/Analytics.h"
#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "catalogue/DetailMVViewController.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/Request.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "ui/AlertErrorObj.h"
#include "ui/CustomNavigation.h"
#include "ui/ExpandVideoTableViewCell.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"
#include "uikit/TabBar.h"
#include "uikit/TabBarController.h"

using namespace uikit;

namespace {
constexpr const char* kNoNetworkText = "网络无连接,请刷新重试!";
constexpr const char* kWeakNetworkText = "你的网络好像不给力";
constexpr const char* kCellIdentifier = "MVVideo";
constexpr double kCachedListDelay = 0.1;

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

// The area code of "PUSH_DATA_VIDEO" (a keyed archive of the code), "" when none.
std::string pushedArea() {
    base::Value stored = defaults().objectForKey(MVViewController::kPushDataKey);
    if (stored.isNull()) return {};
    base::Value code = stored.isData() ? base::KeyedArchive::unarchive(stored.dataValue()) : stored;
    return code.stringValue();
}

// The areas a list can be asked for: entries with a code of sane length (the
// list comes over plain HTTP and is kept for a day).
base::Value usableAreas(const base::Value& items) {
    constexpr size_t kMaxAreaCodeBytes = 64;
    base::Value areas = base::Value::array();
    for (const auto& area : items.items()) {
        if (!area.isDict()) continue;
        const std::string code = area.stringValue("code");
        if (!code.empty() && code.size() <= kMaxAreaCodeBytes) areas.append(area);
    }
    return areas;
}
}  // namespace

MVViewController::MVViewController() : MainBaseViewController("MVViewController") {}

// ---- View ----

void MVViewController::viewDidLoad() {
    MainBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<MVViewController>(shared_from_this());
    const double width = Screen::mainScreen().applicationFrame().size.width;
    auto title = std::make_shared<ImageView>(Image::named("Title_MV.png"));
    navigationItem()->setTitleView(title);
    dataRequest = std::make_unique<DataRequest>();

    view()->addSubview(TrendsBackgroundView::create(Rect{0, 0, width, 56}));
    const Rect bounds = view()->bounds();
    theTableView = std::make_shared<TableView>(Rect{0, 50, bounds.size.width, bounds.size.height - 50});
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    view()->addSubview(theTableView);
    auto line = std::make_shared<ImageView>(Image::named("horizontalLine.png"));
    line->setFrame(Rect{0, -2, width, 2});
    theTableView->addSubview(line);

    ViewPtr tabBar;
    if (auto nav = navigationController())
        if (auto tabs = nav->tabBarController()) tabBar = tabs->tabBar();
    cellControl = VideoCellControl::initWithTableView(theTableView, tabBar, self);
    cellControl->setPlayVideoDelegate(self);
    tableViewControl = TableViewControl::initWithTableView(theTableView);
    tableViewControl->cellHeight = 82;
    tableViewControl->pageSize = 20;
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);
}

void MVViewController::viewDidUnload() {
    MainBaseViewController::viewDidUnload();
    isScrolled_ = false;
}

void MVViewController::viewWillAppear(bool animated) {
    MainBaseViewController::viewWillAppear(animated);
    if (cellControl && !cellControl->dataAry.empty() && defaults().exists(kPushDataKey)) {
        showLoadingView();
        refreshNewestData();
    } else if (isPull_) {
        isPull_ = false;  // back from the detail page or the player: nothing to reload
    } else {
        queryAreaItems();
    }
    std::weak_ptr<MVViewController> weak = std::static_pointer_cast<MVViewController>(shared_from_this());
    scheduled_.after(0, [weak] {
        if (auto self = weak.lock())
            self->tableViewControl->doneLoadingTPullFloorRefreshView(self->tableViewControl->floorRefreshHeaderView());
    });
}

void MVViewController::refreshViewData() { queryAreaItems(); }

// ---- Areas ----

void MVViewController::queryAreaItems() {
    retryCount_ = 0;
    queryAreaItemsKeepingRetries();
}

void MVViewController::queryAreaItemsKeepingRetries() {
    bool fromStore = false;
    base::Value stored = defaults().objectForKey(kAreaItemsKey);
    base::Value archived = stored.isData() ? base::KeyedArchive::unarchive(stored.dataValue()) : base::Value();
    if (archived.isDict()) {
        const double age = base::RunLoop::main().wallNow() - archived["time"].dateValue();
        // A time in the future (a clock set back) makes the list stale, not young.
        // Stored dates pass through the archive's epoch, so allow a millisecond
        // of rounding: a list a whole day old is stale.
        base::Value items = usableAreas(archived.arrayValue("areaItems"));
        if (age >= 0 && age < kAreaListLifetime - 1e-3 && !items.empty()) {
            areaItems = items;
            addTextFlowView(areaItems);
            fromStore = true;
        }
    }
    if (!DataRequest::isReachable()) {
        showErrorView(0, std::string(kWeakNetworkText));
        return;
    }
    showLoadingView();
    if (!fromStore) {
        dropRequestInFlight();  // the client's one transfer goes to the area list now
        auto self = std::static_pointer_cast<MVViewController>(shared_from_this());
        dataRequest->sendWithError(self, ShareConfig::contentBase() + "video/get_mv_areas.json#GET#", base::Value::dict(),
                                   weakCall(&MVViewController::requestAreaTypeSucess),
                                   weakCall(&MVViewController::requestAreaTypeError));
        return;
    }
    auto& cache = ShareMemCache::getInstance();
    const std::string current = cache.currentMvArea();
    if (!current.empty() && !cache.mvModuleCacheData(current).isNull())
        showCachedList(current);
    else
        refreshNewestData();
}

void MVViewController::requestAreaTypeSucess(const base::Value& reply) {
    if (reply.has("error")) {
        showErrorView(1, reply.stringValue("display_message"));
        return;
    }
    base::Value areas = usableAreas(reply.arrayValue("success"));
    areaItems = areas;
    defaults().setObject(kAreaItemsKey,
                         base::Value::data(base::KeyedArchive::archive(base::Value::dict(
                             {{"areaItems", areas}, {"time", base::Value::date(base::RunLoop::main().wallNow())}}))));
    defaults().synchronize();
    addTextFlowView(areaItems);
    refreshNewestData();
}

void MVViewController::requestAreaTypeError(const std::shared_ptr<net::Request>& failed) {
    const int code = failed ? failed->errorCode() : 0;
    if (retryCount_ < 3 && code != TableViewControl::kCancelledCode) {
        ++retryCount_;
        queryAreaItemsKeepingRetries();
        return;
    }
    hideLoadingView();
    retryCount_ = 0;
    if (code == TableViewControl::kCancelledCode) {
        if (areaItems.empty()) showErrorView(0, std::string(kWeakNetworkText));
        return;
    }
    if (!areaItems.empty())
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
    else
        showErrorView(0, std::string(kWeakNetworkText));
}

void MVViewController::addTextFlowView(const base::Value& areas) {
    if (auto existing = std::dynamic_pointer_cast<KRMTextFlowView>(view()->viewWithTag(kStripTag))) {
        textFlowView = existing;
    } else {
        const double width = Screen::mainScreen().bounds().size.width;
        auto background = std::make_shared<ImageView>(Image::named("TextFlow_MV.png"));
        background->setFrame(Rect{0, 0, width, 50});
        background->setAlpha(0.7);
        view()->addSubview(background);
        textFlowView = std::make_shared<KRMTextFlowView>(Rect{0, 0, width, 50});
        textFlowView->setTag(kStripTag);
        textFlowView->setTextFlowDelegate(std::static_pointer_cast<MVViewController>(shared_from_this()));
        view()->addSubview(textFlowView);
        // A new strip rests on its first word: the next scroll that ends is the user's choice.
        isScrolled_ = true;
    }
    textFlowView->setItems(areas);
}

int MVViewController::getIndexByText(const std::string& code) const {
    for (size_t i = 0; i < areaItems.size(); ++i)
        if (areaItems[i].stringValue("code") == code) return static_cast<int>(i);
    return -1;
}

void MVViewController::turnStripBackToShownArea() {
    // Back to the list on screen; with none yet, to the one on its way.
    const std::string target = areaKey.empty() ? chosenArea_ : areaKey;
    if (chosenArea_ != target) chosenArea_.clear();  // no longer wanted on screen
    const int index = getIndexByText(target);
    if (index < 0 || !textFlowView) return;  // no known area to return to
    isScrolled_ = false;
    textFlowView->scrollToItemAtIndex(index, true);
}

void MVViewController::textFlowViewDidScrollingBeginText(KRMTextFlowView&, const std::string&, int) { isScroll_ = true; }

void MVViewController::textFlowViewDidScrollingEndText(KRMTextFlowView&, const std::string&, int endIndex) {
    if (isScrolled_) {
        isScroll_ = false;
        base::Value area = areaItems[static_cast<size_t>(endIndex < 0 ? areaItems.size() : endIndex)];
        std::weak_ptr<MVViewController> weak = std::static_pointer_cast<MVViewController>(shared_from_this());
        scheduled_.after(0, [weak, area] {
            if (auto self = weak.lock()) self->queryQListByIndex(area);
        });
    }
    isScrolled_ = true;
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
        if (code == areaKey) return;
        if (requestIdle()) {
            base::Analytics::shared().event("MV_Area_Change", area.stringValue("name"));
            showLoadingView();
            sendListPage({code, 0, ListPageRequest::Kind::FirstPage});
        } else if (code != chosenArea_) {
            turnStripBackToShownArea();
        }
        return;
    }
    if (!tableViewControl->dataAry.empty()) {
        if (code != areaKey) turnStripBackToShownArea();
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
    } else {
        showErrorView(0, std::string(kWeakNetworkText));
    }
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

bool MVViewController::requestIdle() const {
    if (inFlight_) return false;
    return !dataRequest || !dataRequest->req() || dataRequest->req()->isFinished();
}

std::string MVViewController::currentArea() const {
    if (!chosenArea_.empty()) return chosenArea_;
    if (!areaKey.empty()) return areaKey;
    return areaItems.empty() ? std::string() : areaItems[0].stringValue("code");
}

void MVViewController::refreshNewestData(ListPageRequest::Kind kind) {
    tableViewControl->refreshState = 0;
    std::string area = pushedArea();
    if (area.empty()) area = currentArea();
    sendListPage({area, 0, kind});
}

void MVViewController::refreshMoreData() {
    tableViewControl->refreshState = 1;
    const std::string area = areaKey.empty() ? currentArea() : areaKey;  // the rows' own area
    sendListPage({area, static_cast<int>(tableViewControl->dataAry.size()), ListPageRequest::Kind::PullUp});
}

void MVViewController::sendListPage(const ListPageRequest& request) {
    if (request.key.empty()) {
        // No area known yet: the area reply will ask for the page.
        hideLoadingView();
        tableViewControl->doneLoading(request);
        return;
    }
    scheduled_.cancel("cachedList");
    dropRequestInFlight();
    if (request.kind != ListPageRequest::Kind::PullUp) chosenArea_ = request.key;
    inFlight_ = request;
    std::weak_ptr<MVViewController> weak = std::static_pointer_cast<MVViewController>(shared_from_this());
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::contentBase() + "video/list.json#GET#",
        base::Value::dict({{"offset", request.offset}, {"area", request.key}}),
        [weak, request](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSucess(reply, request);
        },
        [weak, request](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed, request);
        });
}

// A request replaced or given up before its reply: no reply will end its pull.
void MVViewController::dropRequestInFlight() {
    if (!inFlight_) return;
    const ListPageRequest dropped = *inFlight_;
    inFlight_.reset();
    dataRequest->cacelRequest();
    tableViewControl->doneLoading(dropped);
}

void MVViewController::reloadHeadRefresh() {
    const bool reachable = DataRequest::isReachable();
    if (reachable && requestIdle()) {
        if (failing_)
            sendListPage(*failing_);  // the list engine's retry
        else
            refreshNewestData(ListPageRequest::Kind::PullDown);
        return;
    }
    if (!reachable) {
        hideLoadingView();
        showNoNetwork();
    }
    std::weak_ptr<TableViewControl> engine = tableViewControl;
    scheduled_.after(1.0, [engine] {
        if (auto e = engine.lock()) e->doneLoadingTPullHeadRefreshView(e->headRefreshHeaderView());
    });
}

void MVViewController::reloadFloorRefresh() {
    const bool reachable = DataRequest::isReachable();
    if (reachable && requestIdle()) {
        if (failing_)
            sendListPage(*failing_);  // the list engine's retry
        else
            refreshMoreData();
        return;
    }
    if (!reachable) showNoNetwork();
    std::weak_ptr<TableViewControl> engine = tableViewControl;
    scheduled_.after(1.0, [engine] {
        if (auto e = engine.lock()) e->doneLoadingTPullFloorRefreshView(e->floorRefreshHeaderView());
    });
}

void MVViewController::showNoNetwork() {
    if (!tableViewControl->dataAry.empty())
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
    else
        showErrorView(0, std::string(kWeakNetworkText));
}

void MVViewController::requestSucess(const base::Value& reply, const ListPageRequest& request) {
    inFlight_.reset();
    // Every reply, shown or not, ends the loading view and the pull that asked for it.
    hideLoadingView();
    base::Value success = reply.dictValue("success");
    const bool wrongShape = !reply.has("error") && (success.isNull() || (success.has("videos") && !success["videos"].isArray()));
    if (reply.has("error") || wrongShape) {
        tableViewControl->doneLoadingPullRefreshView();
        const std::string message = reply.stringValue("display_message");
        if (!tableViewControl->dataAry.empty()) {
            AlertErrorObj::alertErrorInfo(message.empty() ? std::nullopt : std::optional<std::string>(message));
            if (request.key != areaKey) turnStripBackToShownArea();
        } else {
            showErrorView(1, message.empty() ? std::nullopt : std::optional<std::string>(message));
        }
        return;
    }
    // Shown only as the list of the area on screen or on its way there.
    if (request.key == areaKey || request.key == chosenArea_)
        dealWithSuccessData(success, request);
    else
        tableViewControl->doneLoadingPullRefreshView();
    // Cached under its own area in any case; the cache's current area stays the one on screen.
    auto& cache = ShareMemCache::getInstance();
    const std::string current = cache.currentMvArea();
    if (request.kind == ListPageRequest::Kind::PullUp)
        cache.addMvCacheData(success, request.key);
    else
        cache.setMvModuleCacheData(success, request.key);
    cache.setCurrentMvArea(current);
}

void MVViewController::requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request) {
    inFlight_.reset();
    failing_ = request;
    tableViewControl->tableViewErrorRequest(failed, request);
    failing_.reset();
}

void MVViewController::refreshFail(const std::shared_ptr<net::Request>& failed) {
    hideLoadingView();
    const std::string asked = failing_ ? failing_->key : areaKey;
    if (!tableViewControl->dataAry.empty()) {
        if (!failed || failed->errorCode() != TableViewControl::kCancelledCode)
            AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        if (asked != areaKey) turnStripBackToShownArea();
    } else {
        showErrorView(0, std::string(kWeakNetworkText));
    }
}

void MVViewController::dealWithSuccessData(const base::Value& success, const ListPageRequest& request) {
    if (success.isNull()) return;
    hideErrorView();
    hideLoadingView();
    tableViewControl->tableViewSucessRequest(success, request);
    cellControl->dataAry = tableViewControl->dataAry;
    areaKey = request.key;
    if (chosenArea_ == areaKey) chosenArea_.clear();
    ShareMemCache::getInstance().setCurrentMvArea(areaKey);
    if (request.refreshState() == 0) {
        theTableView->reloadData();
        if (theTableView->numberOfRowsInSection(0) > 0)
            theTableView->scrollToRowAtIndexPath(IndexPath::make(0, 0), TableViewScrollPosition::Top, true);
    }
    if (defaults().exists(kPushDataKey)) {
        defaults().removeObjectForKey(kPushDataKey);
        defaults().removeObjectForKey(BadgeUtil::kVideoKey);
        defaults().synchronize();
    }
    BadgeUtil::hideTabBarBadge(kBadgeSlot, true);
}

// ---- Rows ----

std::shared_ptr<TableViewCell> MVViewController::customTableView(TableView& table, const IndexPath&) {
    if (auto reused = std::dynamic_pointer_cast<VideoTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier))) {
        reused->videoHeadImage->clear();
        return reused;
    }
    return ExpandVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier);
}

void MVViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    cellControl->managerTheCell(std::dynamic_pointer_cast<VideoTableViewCell>(cell), ip);
}

bool MVViewController::customCellDataAry(base::Value& rows, const base::Value& success) {
    for (const auto& mv : success.arrayValue("videos").items())
        if (mv.isDict()) rows.append(mv);
    return true;
}

bool MVViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    if (ip.row < 0 || ip.row >= static_cast<int>(tableViewControl->dataAry.size())) return true;
    base::Analytics::shared().event("To_MVDetail", "MV");
    isPull_ = true;
    auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
    detail->setDetailViewDict(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
    detail->setHidesBottomBarWhenPushed(true);
    ShareConfig::getInstance().setSharePopViewController(std::static_pointer_cast<ViewController>(shared_from_this()));
    detail->backType = 1;
    if (auto nav = navigationController())
        CustomNavigation::pushViewController(*nav, detail, ViewAnimationTransition::FlipFromLeft);
    return true;
}

void MVViewController::playVideoCellRow(int row) {
    if (row < 0 || row >= static_cast<int>(tableViewControl->dataAry.size())) return;
    base::Analytics::shared().event("Play_Movie", "MV");
    isPull_ = true;
    auto player = KRMMoviePlayerViewController::initWithDataDict(tableViewControl->dataAry[static_cast<size_t>(row)], 0);
    presentModalViewController(player, true);
}

void MVViewController::toMyMusciView(Button& sender) {
    if (!areaItems.empty()) ShareMemCache::getInstance().setCurrentMvArea(areaItems[0].stringValue("code"));
    MainBaseViewController::toMyMusciView(sender);
}
