#include "catalogue/ArtistManageViewController.h"

#include "catalogue/AddSubscriptionViewController.h"
#include "catalogue/ArtistSubObj.h"
#include "catalogue/DetailArtistViewController.h"
#include "catalogue/OrderRecommendViewController.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/KRMUIButton.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

using namespace uikit;

namespace {
// How far the server's pages of the list have been read: the module's count,
// which every subscription and cancellation elsewhere keeps in step.
const PageCount& moduleCount() { return ShareMemCache::getInstance().pageCount(ShareMemCache::kArtistManageModule); }
}  // namespace

ArtistManageViewController::ArtistManageViewController()
    : cellController_(std::make_shared<ArtistSubscriptionCellController>()) {}

// ---- View ----

void ArtistManageViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    auto self = selfAs<ArtistManageViewController>();
    const Rect app = Screen::mainScreen().applicationFrame();
    const double w = app.size.width, h = app.size.height;
    view()->setFrame(app);

    std::weak_ptr<ArtistManageViewController> weak = self;
    editBtn1 = makeBarButton("editButton", [weak](Button&) {
        if (auto s = weak.lock()) s->editTableView();
    });
    navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(editBtn1));
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_ArtistManage")));

    view()->addSubview(TrendsBackgroundView::create(Rect{0, 0, w, h - 44}));
    theTableView = std::make_shared<TableView>(Rect{0, 0, w, h - 83});
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorColor(Color::clearColor());
    view()->addSubview(theTableView);

    auto bar = Image::named("BottomBar_Icon");
    userLableImageView = std::make_shared<ImageView>(bar);
    userLableImageView->setFrame(Rect{0, h - bar->size().height - 44, w, bar->size().height});
    view()->addSubview(userLableImageView);
    auto add = Image::named("AddArtist_Button");
    addButton = Button::buttonWithType(ButtonType::Custom);
    addButton->setImage(add, ControlState::Normal);
    addButton->setImage(Image::named("AddArtist_Button_Sel"), ControlState::Highlighted);
    addButton->setFrame(Rect{0, 0, add->size().width, add->size().height});
    addButton->setCenter(Point{w / 2, h - 70});
    addButton->addAction([weak](Control&) {
        if (auto s = weak.lock()) s->addArtistBtnClick();
    }, ControlEvent::TouchUpInside);
    view()->addSubview(addButton);

    tableViewControl = CoreDataTableViewController::initWithTableView(theTableView);
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);
    tableViewControl->setEditTableViewDelegate(self);
    tableViewControl->isEdit = true;

    dataRequest = std::make_unique<DataRequest>();
    pages_ = std::make_unique<ListPageFlow>(*this, tableViewControl, *dataRequest);
    pages_->useCount(moduleCount);
    // The flow, the engine and the deletes go with the screen.
    deletes_ = std::make_unique<ListDeletes>(ArtistSubObj::kDeletePath, *pages_, tableViewControl, nullptr,
                                             [this] { reloadFloorRefresh(); });
    // A subscription or cancellation answered after its screen went has patched the module.
    subscriptionsObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        DetailArtistViewController::kRefreshCellNotification, [weak](const base::Notification&) {
            auto self = weak.lock();
            if (self && self->isViewLoaded()) self->refreshDataTable();
        });
    if (!DataRequest::isReachable()) showErrorView(0, std::string(kWeakNetworkText));
}

void ArtistManageViewController::viewWillAppear(bool animated) {
    DetailBaseViewController::viewWillAppear(animated);
    refreshDataTable();
    if (theTableView && theTableView->isEditing()) endEditing(false);
}

void ArtistManageViewController::loginChanged() {
    // A page under way was asked with the former token.
    scheduled_.cancel("cachedList");
    pages_->drop();
    awaitingRows_ = true;
    tableViewControl->forgetRows();
}

void ArtistManageViewController::clickBackButton(Button&) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ArtistManageViewController::refreshViewData() { refreshNewestData(); }

void ArtistManageViewController::addArtistBtnClick() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<AddSubscriptionViewController>(), true);
}

// ---- Pages ----

void ArtistManageViewController::refreshDataTable() {
    // A list read before a cancellation lands would bring the artist back.
    if (deletes_->waits([this] { refreshDataTable(); })) return;
    showLoadingView();
    base::Value module = ShareMemCache::getInstance().artistManageModuleCacheData();
    if (!module.isDict()) {
        refreshNewestData();
        return;
    }
    // The cached list wins over a page still on its way.
    pages_->drop();
    tableViewControl->refreshState = 0;
    std::weak_ptr<ArtistManageViewController> weak = selfAs<ArtistManageViewController>();
    scheduled_.after(kCachedListDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The module as it is now: patches made meanwhile show too.
        base::Value now = ShareMemCache::getInstance().artistManageModuleCacheData();
        if (now.isDict()) self->dealWithSuccessData(now, {kListPath, 0, ListPageRequest::Kind::FirstPage});
        else self->refreshNewestData();
    }, "cachedList");
}

void ArtistManageViewController::refreshNewestData(ListPageRequest::Kind kind) {
    tableViewControl->refreshState = 0;
    sendPage({kListPath, 0, kind});
}

// Neither skips nor repeats an artist: the offset counts what the server sent,
// less the artists cancelled since, and not an artist subscribed since (the
// server lists it last); a page's artists held already are not added again.
void ArtistManageViewController::refreshMoreData() {
    tableViewControl->refreshState = 1;
    sendPage({kListPath, static_cast<int>(pages_->offset()), ListPageRequest::Kind::PullUp});
}

void ArtistManageViewController::sendPage(const ListPageRequest& request) {
    if (deletes_->waits([this] { refreshDataTable(); })) return;
    scheduled_.cancel("cachedList");
    pages_->begin(request);
    std::weak_ptr<ArtistManageViewController> weak = selfAs<ArtistManageViewController>();
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::apiBase() + kListPath + "#GET#TOKEN",
        base::Value::dict({{"offset", request.offset}}),
        [weak, request](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSucess(reply, request);
        },
        [weak, request](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed, request);
        });
}

void ArtistManageViewController::requestSucess(const base::Value& reply, const ListPageRequest& request) {
    base::Value success = reply.dictValue("success");
    // A list that is not an array gives no rows: the reply counts as broken,
    // and the rows and the cached pages held stay.
    const bool broken = success.isNull() || (success.has("artist") && !success["artist"].isArray());
    if (reply.has("error") || broken) {
        pages_->serverError(reply, request);
        return;
    }
    pages_->answered();
    // Into the module first: its page count decides whether the list offers more.
    auto& cache = ShareMemCache::getInstance();
    if (request.kind == ListPageRequest::Kind::PullUp) {
        cache.addArtistManageModuleCacheData(success);
    } else {
        cache.delArtistManageModuleCacheData();
        cache.setArtistManageModuleCacheData(success);
    }
    dealWithSuccessData(success, request);
}

void ArtistManageViewController::requestError(const std::shared_ptr<net::Request>& failed,
                                              const ListPageRequest& request) {
    pages_->failed(failed, request);
}

void ArtistManageViewController::dealWithSuccessData(const base::Value& success, const ListPageRequest& request) {
    if (success.isNull()) return;
    hideErrorView();
    hideLoadingView();
    awaitingRows_ = false;
    tableViewControl->tableViewSucessRequest(success, request);
    deletes_->fillIfEmptied();
}

void ArtistManageViewController::reloadHeadRefresh() {
    auto self = selfAs<ArtistManageViewController>();
    // Not while a delete is on the wire: the pull ends without a request.
    pages_->pull(ListPageRequest::Kind::PullDown, !deletes_->busy(), [self](const ListPageRequest& r) { self->sendPage(r); },
                 [self] { self->refreshNewestData(ListPageRequest::Kind::PullDown); });
}

void ArtistManageViewController::reloadFloorRefresh() {
    auto self = selfAs<ArtistManageViewController>();
    pages_->pull(ListPageRequest::Kind::PullUp, !deletes_->busy() && pages_->more(tableViewControl->totalCount),
                 [self](const ListPageRequest& r) { self->sendPage(r); }, [self] { self->refreshMoreData(); });
}

void ArtistManageViewController::refreshFail(const std::shared_ptr<net::Request>& failed) { pages_->refreshFail(failed); }

// ---- Editing ----

void ArtistManageViewController::showEditButton(const std::string& image) {
    if (!editBtn1) return;
    editBtn1->setImage(Image::named(image), ControlState::Normal);
    editBtn1->setImage(Image::named(image + "_Sel"), ControlState::Highlighted);
}

void ArtistManageViewController::editTableView() {
    if (auto item = navigationItem()->rightBarButtonItem())
        if (auto button = std::dynamic_pointer_cast<Button>(item->customView())) editBtn1 = button;
    if (theTableView->isEditing()) {
        endEditing(true);
        return;
    }
    tableViewControl->setEditing(true, true);
    showEditButton("finishButton");
    CoreDataTableViewController::setBarButtonEnabled(navigationItem()->leftBarButtonItem(), false);
    tableViewControl->theTableViewRemoveFloorRefreshHeaderView();
}

void ArtistManageViewController::endEditing(bool restoreFooter) {
    tableViewControl->setEditing(false, true);
    showEditButton("editButton");
    CoreDataTableViewController::setBarButtonEnabled(navigationItem()->leftBarButtonItem(), true);
    if (restoreFooter && pages_->more(tableViewControl->totalCount))
        tableViewControl->addFloorRefreshHeaderViewInTableView(theTableView);
}

void ArtistManageViewController::tableViewCommitEditingTableViewStyle(TableView&, TableViewCellEditingStyle style,
                                                                      const IndexPath& ip) {
    // One delete at a time: the rows wait under its loading view.
    if (style != TableViewCellEditingStyle::Delete || deletes_->busy()) return;
    // A cancellation of the artist sent from a list left meanwhile is still on
    // its way: its answer takes the row away (or leaves it).
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < rows() &&
        WriteRequest::inFlight(ArtistSubObj::writeKey(tableViewControl->dataAry[static_cast<size_t>(ip.row)])))
        return;
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    showLoadingView(std::string(kDeletingText));
    delIndex = ip;
    refreshDeleteOrderArtist();
}

void ArtistManageViewController::refreshDeleteOrderArtist() {
    if (delIndex.isNone() || static_cast<size_t>(delIndex.row) >= rows()) {
        hideLoadingView();
        return;
    }
    // The reply acts on this row, whatever the list holds when it comes.
    const base::Value artist = tableViewControl->dataAry[static_cast<size_t>(delIndex.row)];
    scheduled_.cancel("cachedList");
    std::weak_ptr<ArtistManageViewController> weak = selfAs<ArtistManageViewController>();
    delete_ = WriteRequest::send(
        {ArtistSubObj::writeKey(artist)}, ShareConfig::apiBase() + ArtistSubObj::kDeletePath + "#POST#TOKEN",
        base::Value::dict({{"artistId", artist["id"]}}),
        [weak, artist](WriteRequest& write, const base::Value& reply) {
            // The artist's own dictionary (shared with the pages that show it) takes the
            // cancellation, the module drops it where it holds it, and so does every
            // list of the artists, also once this one has gone.
            if (!reply.has("error") && write.sameLogin()) {
                ArtistSubObj::changeSubState(artist, true);
                ListDeletes::deleted(ArtistSubObj::kDeletePath, artist);
            }
            if (auto self = weak.lock()) self->requestSuccessDeleteOrderArtist(reply, artist);
        },
        [weak, id = artist.longLongValue("id")](WriteRequest& write, const std::shared_ptr<net::Request>& failed) {
            // The cancellation may have reached the server: the list, still
            // waiting for the delete, reloads from the server after it.
            if (write.outcomeUnknown()) ArtistSubObj::subStateUnknown({id});
            if (auto self = weak.lock()) self->requestErrorDeleteOrderArtist(failed);
        });
    deletes_->sending(artist, delete_);
}

void ArtistManageViewController::requestSuccessDeleteOrderArtist(const base::Value& reply, const base::Value&) {
    delIndex = IndexPath::none();
    hideLoadingView();
    if (reply.has("error")) {
        const std::string message = reply.stringValue("display_message");
        AlertErrorObj::alertErrorInfo(message);
        deletes_->ended();  // a load asked for meanwhile follows
        return;
    }
    deletes_->ended();
    // The row has gone with every list's (ListDeletes): the module as it is now.
    refreshDataTable();
}

void ArtistManageViewController::requestErrorDeleteOrderArtist(const std::shared_ptr<net::Request>&) {
    delIndex = IndexPath::none();
    hideLoadingView();
    AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
    editTableView();
    deletes_->ended();  // a load asked for meanwhile follows
}

// ---- Rows ----

void ArtistManageViewController::tableViewDataCount(TableView&, long dataCount) {
    if (dataCount >= 1 || awaitingRows_ || pages_->emptiedWithMore(tableViewControl->totalCount)) {
        // Rows, none known yet for this login, or the rest of the list still to be read.
        if (nodataView) nodataView->removeFromSuperview();
        return;
    }
    showPlaceholder();
    if (!isRecommend) {
        isRecommend = true;
        presentModalViewController(std::make_shared<NavigationController>(std::make_shared<OrderRecommendViewController>()),
                                   true);
    }
}

void ArtistManageViewController::showPlaceholder() {
    if (!nodataView) {
        Rect frame = theTableView->frame();
        frame.size.height -= 6;
        nodataView = NoDataView::create(frame);
        nodataView->setImage(Image::named("Nodata"));
        nodataView->setFirstText(kEmptyText);
        nodataView->setOffImage(Image::named("AddArtist_Button"));
        nodataView->setIsIcon(true);
        nodataView->setSecondText(kEmptyHintText);
        if (auto icon = nodataView->iconView()) {
            Rect r = icon->frame();
            r.origin.y -= 10;
            icon->setFrame(r);
        }
    }
    if (nodataView->superviewRaw() != view().get()) view()->insertSubviewBelow(nodataView, userLableImageView);
}

std::shared_ptr<TableViewCell> ArtistManageViewController::customTableView(TableView& table, const IndexPath&) {
    auto reused = std::dynamic_pointer_cast<ArtistSubscriptionViewCell>(
        table.dequeueReusableCellWithIdentifier(ArtistSubscriptionViewCell::kReuseIdentifier));
    if (reused) {
        reused->clearHeadImageView();
        return reused;
    }
    return ArtistSubscriptionViewCell::cellFromNib();
}

void ArtistManageViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) return;
    cellController_->managerTheCell(std::dynamic_pointer_cast<ArtistSubscriptionViewCell>(cell),
                                    tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
}

bool ArtistManageViewController::customCellDataAry(base::Value& list, const base::Value& success) {
    // An artist the list holds already (a later page repeating one) is not listed twice.
    base::Value page = base::Value::array();
    ArtistSubscriptionCellController::appendArtists(page, success);
    PageCount::appendNew(list, tableViewControl->dataAry, page);
    return true;
}

bool ArtistManageViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) return true;
    DetailArtistViewController::openFromArtistList(*this, tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
    return true;
}
