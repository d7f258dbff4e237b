/*
 * Drives the subscription feed screen: it builds the table, a TableViewControl that delegates
 * cells and refreshes back to this controller, a VideoCellControl, and a ListPageFlow that tracks
 * each page request. Every load goes through sendPage, which registers a ListPageRequest with the
 * flow and sends it through DataRequest. The reply comes back to requestSucess or requestError
 * together with that same request. On a good reply the table control takes the rows, with repeats
 * filtered by customCellDataAry against orderDataAry_, and the cell control then gets a copy of
 * them. isPull_ is set by didSelectRowAtIndexPath and consumed by the next viewWillAppear.
 */
#include "catalogue/UserOrderViewController.h"

#include "Logging/TraceLog.h"
#include "base/Analytics.h"
#include "base/NotificationCenter.h"
#include "base/UserDefaults.h"
#include "catalogue/ArtistManageViewController.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/SubscribeMVViewCell.h"
#include "core/ShareConfig.h"
#include "net/Request.h"
#include "ui/CustomNavigation.h"
#include "ui/KRMUIButton.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

using namespace uikit;

// ---- View ----

void UserOrderViewController::viewDidLoad() {
    PushedListScreen<DetailBaseViewController>::viewDidLoad();
    // The shared pointer is needed because the table control and cell control take this controller
    // as their delegate.
    auto self = selfAs<UserOrderViewController>();
    const Rect app = Screen::mainScreen().applicationFrame();
    view()->setFrame(app);
    // The weak capture keeps the button's closure from holding the controller alive through its
    // own navigation item.
    std::weak_ptr<UserOrderViewController> weak = self;
    auto artists = makeBarButton("ArtistButton_Icon", [weak](Button&) {
        if (auto s = weak.lock()) s->toArtistTableView();
    });
    navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(artists));
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_UserOrder")));

    // The table is 44 points shorter than the application frame; for example, a 320×460 frame
    // gives a 320×416 table.
    theTableView = std::make_shared<TableView>(Rect{0, 0, app.size.width, app.size.height - 44});
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorColor(Color::clearColor());
    view()->addSubview(theTableView);
    tableViewControl = TableViewControl::initWithTableView(theTableView);
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);

    cellControl = VideoCellControl::initWithTableView(theTableView, view(), self);
    cellControl->isFromWeixin = isFromWeixin();
    dataRequest = std::make_unique<DataRequest>();
    // This must come after tableViewControl and dataRequest exist, since the flow is built on
    // both.
    pages_ = std::make_unique<ListPageFlow>(*this, tableViewControl, *dataRequest);
    pages_->useCount();
    // This only shows the error view; page 1 is still requested through refreshDataTable when the
    // page first appears.
    if (!DataRequest::isReachable()) showErrorView(0, std::string(kWeakNetworkText));
}

void UserOrderViewController::viewWillAppear(bool animated) {
    PushedListScreen<DetailBaseViewController>::viewWillAppear(animated);
    if (isPull_)
        isPull_ = false;  // back from the detail page: the list stays as it was
    else
        refreshDataTable();
    // The weak pointer keeps a released control from being held by the scheduled call, which is
    // queued with zero delay rather than run here.
    std::weak_ptr<TableViewControl> engine = tableViewControl;
    scheduled_.after(0, [engine] {
        if (auto e = engine.lock()) e->doneLoadingTPullFloorRefreshView(e->floorRefreshHeaderView());
    });
}

void UserOrderViewController::loginChanged() {
    // Page 1 again at this appearance, also on a return from a detail page; a
    // page under way was asked with the former token.
    isPull_ = false;
    // Clearing the id set keeps records seen under the former login from being treated as repeats
    // and dropped.
    pages_->drop();
    orderDataAry_.removeAllData();
    tableViewControl->forgetRows();
}

void UserOrderViewController::refreshViewData() { dealData(); }

void UserOrderViewController::dealData() {
    // The loading view appears only on this path; the pull paths go to refreshNewestData or
    // sendPage without it.
    showLoadingView();
    refreshNewestData();
}

void UserOrderViewController::refreshDataTable() { dealData(); }

void UserOrderViewController::toArtistTableView() {
    base::Analytics::shared().event("To_ArtistControl", "艺人管理");
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<ArtistManageViewController>(), true);
}

// ---- Pages ----

void UserOrderViewController::refreshNewestData(ListPageRequest::Kind kind) {
    // The state is set before sending: 0 for a first page here, 1 for a floor refresh in
    // refreshMoreData.
    tableViewControl->refreshState = 0;
    sendPage({kFeedPath, 0, kind});
}

// The offset counts the records the server sent, repeats included, as the
// server pages: the list reaches its end even when a repeat was dropped.
void UserOrderViewController::refreshMoreData() {
    tableViewControl->refreshState = 1;
    sendPage(pages_->nextPage());
}

void UserOrderViewController::sendPage(const ListPageRequest& request) {
    // The flow is told of the request before it is sent, so the reply or failure can be matched
    // against it.
    pages_->begin(request);
    base::Value params = base::Value::dict();
    // Only a pull-up carries an offset; a first page and a pull-down ask without one.
    if (request.kind == ListPageRequest::Kind::PullUp) params.set("offset", request.offset);
    std::weak_ptr<UserOrderViewController> weak = selfAs<UserOrderViewController>();
    // Each callback captures its request by value, so a late reply is still handed back with the
    // request that caused it.
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::apiBase() + kFeedPath + "#GET#TOKEN", params,
        [weak, request](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSucess(reply, request);
        },
        [weak, request](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed, request);
        });
}

void UserOrderViewController::requestSucess(const base::Value& reply, const ListPageRequest& request) {
    base::Value success = reply.dictValue("success");
    // A list that is not an array gives no rows: the reply counts as broken,
    // and the rows and the cached pages held stay.
    const bool broken = success.isNull() || (success.has("data") && !success["data"].isArray());
    if (reply.has("error") || broken) {
        // The rows, the message and the badges stay.
        pages_->serverError(reply, request);
        return;
    }
    pages_->answered();
    // Ids shown before are welcome again on a new first page, once it is shown:
    // a first page that fails leaves the rows, and their ids, as they were.
    if (request.kind != ListPageRequest::Kind::PullUp) orderDataAry_.removeAllData();
    // The count given is the raw size of "data", before customCellDataAry drops repeats. For
    // example, 20 records with 2 repeats add 18 rows but still count 20.
    pages_->shown(request, success.arrayValue("data").size());
    dealWithSuccessData(success, request);
    auto& defaults = base::UserDefaults::standard();
    // The stored key is removed and synchronized only when it exists.
    if (defaults.exists(kSubMessageKey)) {
        defaults.removeObjectForKey(kSubMessageKey);
        defaults.synchronize();
    }
    // This is posted on every answered load, even when no rows were added.
    base::NotificationCenter::defaultCenter().post(kReadedMessageNotification);
    // Whatever its type, a count other than 0 is logged as its text.
    const base::Value unread = success["unreadCount"];
    // For example, null, 0, 0.0 and "0" count as zero, while "00" or 3 is logged.
    const bool zero = unread.isNull() || (unread.isNumber() && unread.doubleValue() == 0) || unread.stringValue() == "0";
    if (!zero && TraceLog::log().isEnabled())
        TraceLog::log().logWithFormat("清空艺人订阅未读数,未读数为:%s", unread.description().c_str());
}

void UserOrderViewController::requestError(const std::shared_ptr<net::Request>& failed,
                                           const ListPageRequest& request) {
    // Failures are left wholly to the flow; the rows shown stay as they are here.
    pages_->failed(failed, request);
}

void UserOrderViewController::dealWithSuccessData(const base::Value& success, const ListPageRequest& request) {
    hideLoadingView();
    hideErrorView();
    // Order matters: the table control updates its dataAry first, then the cell control copies it.
    tableViewControl->tableViewSucessRequest(success, request);
    cellControl->dataAry = tableViewControl->dataAry;
}

void UserOrderViewController::reloadHeadRefresh() {
    auto self = selfAs<UserOrderViewController>();
    // A head refresh is always allowed; pull gets sendPage for a request the flow supplies and
    // refreshNewestData with the PullDown kind.
    pages_->pull(ListPageRequest::Kind::PullDown, true, [self](const ListPageRequest& r) { self->sendPage(r); },
                 [self] { self->refreshNewestData(ListPageRequest::Kind::PullDown); });
}

void UserOrderViewController::reloadFloorRefresh() {
    auto self = selfAs<UserOrderViewController>();
    // A floor refresh goes ahead only when the flow reports more records than totalCount has
    // shown.
    pages_->pull(ListPageRequest::Kind::PullUp, pages_->more(tableViewControl->totalCount),
                 [self](const ListPageRequest& r) { self->sendPage(r); }, [self] { self->refreshMoreData(); });
}

void UserOrderViewController::refreshFail(const std::shared_ptr<net::Request>& failed) { pages_->refreshFail(failed); }

// ---- Rows ----

void UserOrderViewController::artistTableView(TableView&, int dataCount) {
    // When there are rows, the placeholder is removed and the background image view is set again
    // on each call.
    if (dataCount > 0) {
        if (nodataView) nodataView->removeFromSuperview();
        theTableView->setBackgroundView(std::make_shared<ImageView>(Image::named("backgroundView")));
        return;
    }
    // The placeholder is built once, at the table's frame, and reused whenever the list is empty.
    if (!nodataView) {
        nodataView = NoDataView::create(theTableView->frame());
        nodataView->setImage(Image::named("Nodata"));
        nodataView->setFirstText(kEmptyText);
        nodataView->setOffImage(Image::named("UserOrder_WarnIcon"));
        nodataView->setIsIcon(true);
        nodataView->setSecondText(kEmptyHintText);
    }
    view()->addSubview(nodataView);
}

std::shared_ptr<TableViewCell> UserOrderViewController::customTableView(TableView& table, const IndexPath&) {
    std::shared_ptr<VideoTableViewCell> cell =
        std::dynamic_pointer_cast<VideoTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    // A reused cell has its thumbnail cleared so the previous row's image does not show before the
    // new one loads.
    if (cell)
        cell->videoHeadImage->clear();
    else
        cell = SubscribeMVViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier, isFromWeixin());
    // The flag is set on every call, so reused cells follow the page's current mode.
    cell->setIsFromWeixin(isFromWeixin());
    return cell;
}

void UserOrderViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    // The cast succeeds for cells from customTableView, which are always VideoTableViewCell.
    cellControl->managerTheCell(std::dynamic_pointer_cast<VideoTableViewCell>(cell), ip);
}

bool UserOrderViewController::customCellDataAry(base::Value& list, const base::Value& success) {
    // A record shown since the last first page, or one without an id, is dropped
    // (and still counted in the next page's offset).
    for (const auto& mv : success.arrayValue("data").items())
        if (orderDataAry_.addData(mv, "id")) list.append(mv);
    return true;
}

bool UserOrderViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    // A row outside dataAry does nothing but still reports the selection as handled.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) return true;
    base::Analytics::shared().event("To_MVDetail", "我的订阅MV");
    // This makes the next viewWillAppear keep the list instead of reloading page 1.
    isPull_ = true;
    auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
    detail->setDetailViewDict(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
    detail->isFromWeixin = isFromWeixin();
    // This controller is registered as the share pop target before the detail page is pushed.
    ShareConfig::getInstance().setSharePopViewController(selfAs<ViewController>());
    detail->backType = 1;
    if (auto nav = navigationController())
        CustomNavigation::pushViewController(*nav, detail, ViewAnimationTransition::FlipFromLeft);
    return true;
}
