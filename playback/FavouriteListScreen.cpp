#include "playback/FavouriteListScreen.h"

#include "core/PageCount.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/Request.h"
#include "playback/FavObj.h"
#include "playback/SynchroFlags.h"
#include "playback/SynchroUpload.h"
#include "ui/AlertErrorObj.h"
#include "ui/KRMUIButton.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Image.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

using namespace uikit;

FavouriteListScreen::FavouriteListScreen(std::string nibName, const Kind& kind)
    : PushedListScreen<UserDetailBaseViewController>(std::move(nibName)), kind_(kind) {}

FavouriteListScreen::~FavouriteListScreen() = default;

// ---- View ----

void FavouriteListScreen::viewDidLoad() {
    PushedListScreen<UserDetailBaseViewController>::viewDidLoad();
    auto self = selfAs<FavouriteListScreen>();
    std::weak_ptr<FavouriteListScreen> weak = self;
    const Rect app = Screen::mainScreen().applicationFrame();
    view()->setFrame(app);
    if (!isFromWeixin()) {
        editButton = addEditBarButton([weak] {
            if (auto s = weak.lock()) s->editTableView();
        });
    }
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named(kind_.titleImage)));

    theTableView = std::make_shared<TableView>(Rect{0, 0, app.width(), app.height() - 44});
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorColor(Color::clearColor());
    view()->addSubview(theTableView);

    tableViewControl = CoreDataTableViewController::initWithTableView(theTableView);
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);
    tableViewControl->setEditTableViewDelegate(self);
    tableViewControl->isEdit = !isFromWeixin();

    dataRequest = std::make_unique<DataRequest>();
    pages_ = std::make_unique<ListPageFlow>(*this, tableViewControl, *dataRequest);
    const char* module = kind_.module;
    pages_->useCount([module]() -> const PageCount& { return ShareMemCache::getInstance().pageCount(module); });
    // The flow, the engine and the deletes go with the screen.
    deletes_ = std::make_unique<ListDeletes>(
        kind_.deletePath, *pages_, tableViewControl,
        [this](size_t) {
            theTableView->reloadData();
            rowsChanged();
        },
        [this] { reloadFloorRefresh(); });
    observer_ = base::NotificationCenter::defaultCenter().addObserver(kind_.notification, [weak](const base::Notification&) {
        if (auto s = weak.lock()) s->refreshDataTable();
    });
    if (!DataRequest::isReachable()) showErrorView(0, std::string(kWeakNetworkText));
}

void FavouriteListScreen::viewWillAppear(bool animated) {
    PushedListScreen<UserDetailBaseViewController>::viewWillAppear(animated);
    if (isPull) {
        isPull = false;
        return;
    }
    requestData();
}

void FavouriteListScreen::loginChanged() {
    isPull = false;
    scheduled_.cancel("cachedList");
    // A page under way was asked with the former token. An upload or a
    // delete under way is the user's own write: it is left to finish.
    pages_->drop();
    tableViewControl->forgetRows();
    rowsChanged();
}

void FavouriteListScreen::viewWillDisappear(bool animated) {
    PushedListScreen<UserDetailBaseViewController>::viewWillDisappear(animated);
    // Rows come from the server only: no store controller reports to this list.
    if (tableViewControl && tableViewControl->fetchedResultsController())
        tableViewControl->setFetchedResultsController(nullptr);
}

void FavouriteListScreen::refreshViewData() { requestData(); }

void FavouriteListScreen::requestData() {
    // Nobody's favourites to ask for.
    if (!DataRequest::isLogin()) {
        hideLoadingView();
        return;
    }
    if (SynchroFlags::needsUpload(kind_.flag))
        synchroData();
    else
        refreshDataTable();
}

// ---- The one-time upload ----

void FavouriteListScreen::synchroData() {
    showLoadingView(std::string(kSynchroText));
    // A new upload, with its own resends; one under way keeps its count.
    if (!uploading_) retryCount() = 0;
    refreshSynchroData();
}

void FavouriteListScreen::refreshSynchroData() {
    // The process's one upload of the kind: joined, never sent twice.
    if (uploading_) return;
    scheduled_.cancel("cachedList");
    pages_->drop();
    uploading_ = true;
    SynchroUpload::start(kind_.flag, std::weak_ptr(selfAs<FavouriteListScreen>()), &FavouriteListScreen::nothingToUpload,
                         &FavouriteListScreen::requestSuccessSynchro, &FavouriteListScreen::requestErrorSynchro);
}

void FavouriteListScreen::nothingToUpload() {
    uploading_ = false;
    showLoadingView();
    refreshNewestData();
}

void FavouriteListScreen::requestSuccessSynchro(const base::Value& reply) {
    uploading_ = false;
    refreshPending_ = false;
    retryCount() = 0;
    hideLoadingView();
    if (reply.has("error")) {
        // The flag stays: the next opening uploads again.
        const std::string message = reply.stringValue("display_message");
        showErrorView(1, message.empty() ? std::nullopt : std::optional<std::string>(message));
        return;
    }
    showLoadingView();
    refreshNewestData();
}

void FavouriteListScreen::requestErrorSynchro(const std::shared_ptr<net::Request>&) {
    uploading_ = false;
    int& count = retryCount();
    if (count < kMaxResends) {
        ++count;
        refreshSynchroData();
        return;
    }
    // Given up; the next upload the user starts counts from 0.
    refreshPending_ = false;
    hideLoadingView();
    showErrorView(0, std::string(kWeakNetworkText));
}

// ---- Pages ----

void FavouriteListScreen::refreshDataTable() {
    if (uploading_) {
        // Shown once the server has answered.
        refreshPending_ = true;
        return;
    }
    if (deletes_->waits([this] { refreshDataTable(); })) {
        // One sent from a list the user left: nothing to show until it is done.
        if (!deletes_->deleting()) showLoadingView();
        return;
    }
    showLoadingView();
    if (!cachedList().isDict()) {
        refreshNewestData();
        return;
    }
    // The cached list wins over a page still on its way.
    pages_->drop();
    tableViewControl->refreshState = 0;
    std::weak_ptr<FavouriteListScreen> weak = selfAs<FavouriteListScreen>();
    scheduled_.after(kCachedListDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The list as it is now: patches made meanwhile show too.
        base::Value now = self->cachedList();
        if (now.isDict())
            self->dealWithSuccessData(now, {self->kind_.listPath, 0, ListPageRequest::Kind::FirstPage});
        else
            self->refreshNewestData();
    }, "cachedList");
}

void FavouriteListScreen::refreshNewestData(ListPageRequest::Kind kind) {
    tableViewControl->refreshState = 0;
    sendPage({kind_.listPath, 0, kind});
}

void FavouriteListScreen::refreshMoreData() {
    tableViewControl->refreshState = 1;
    sendPage(pages_->nextPage());
}

void FavouriteListScreen::sendPage(const ListPageRequest& request) {
    scheduled_.cancel("cachedList");
    pages_->begin(request);
    std::weak_ptr<FavouriteListScreen> weak = selfAs<FavouriteListScreen>();
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::apiBase() + kind_.listPath + "#GET#TOKEN",
        base::Value::dict({{"offset", request.offset}}),
        [weak, request](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSucess(reply, request);
        },
        [weak, request](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed, request);
        });
}

void FavouriteListScreen::requestSucess(const base::Value& reply, const ListPageRequest& request) {
    const base::Value success = reply.dictValue("success");
    // A list that is not an array gives no rows: the reply counts as broken,
    // and the rows and cached pages held stay.
    const bool broken = success.isNull() || (success.has(kind_.listKey) && !success[kind_.listKey].isArray());
    if (reply.has("error") || broken) {
        pages_->serverError(reply, request);
        return;
    }
    pages_->answered();
    if (request.kind == ListPageRequest::Kind::PullUp)
        cacheFurtherPage(success);
    else
        cacheFirstPage(success);
    dealWithSuccessData(success, request);
}

void FavouriteListScreen::requestError(const std::shared_ptr<net::Request>& failed, const ListPageRequest& request) {
    pages_->failed(failed, request);
}

void FavouriteListScreen::dealWithSuccessData(const base::Value& success, const ListPageRequest& request) {
    if (success.isNull()) return;
    hideErrorView();
    hideLoadingView();
    theTableView->setDataSource(tableViewControl);
    theTableView->setDelegate(tableViewControl);
    // Counted before the table asks whether there is more.
    pages_->shown(request, success.arrayValue(kind_.listKey).size());
    const size_t before = rows();
    tableViewControl->tableViewSucessRequest(success, request);
    rowsChanged();
    if (pages_->onlyRepeatsWithMore(request, rows() > before ? rows() - before : 0, tableViewControl->totalCount))
        reloadFloorRefresh();
    else
        deletes_->fillIfEmptied();
}

bool FavouriteListScreen::customCellDataAry(base::Value& list, const base::Value& success) {
    // A row the list holds already (a later page repeating one) is not listed twice.
    PageCount::appendNew(list, tableViewControl->dataAry, success.arrayValue(kind_.listKey));
    return true;
}

void FavouriteListScreen::reloadHeadRefresh() {
    auto self = selfAs<FavouriteListScreen>();
    // Not while a delete is on the wire: a page read before it lands would bring the row back.
    pages_->pull(ListPageRequest::Kind::PullDown, !deletes_->busy(), [self](const ListPageRequest& r) { self->sendPage(r); },
                 [self] { self->refreshNewestData(ListPageRequest::Kind::PullDown); });
}

void FavouriteListScreen::reloadFloorRefresh() {
    auto self = selfAs<FavouriteListScreen>();
    pages_->pull(ListPageRequest::Kind::PullUp, !deletes_->busy() && pages_->more(tableViewControl->totalCount),
                 [self](const ListPageRequest& r) { self->sendPage(r); }, [self] { self->refreshMoreData(); });
}

void FavouriteListScreen::refreshFail(const std::shared_ptr<net::Request>& failed) { pages_->refreshFail(failed); }

// ---- Editing ----

void FavouriteListScreen::showEditButton(const std::string& image) {
    if (!editButton) return;
    editButton->setImage(Image::named(image), ControlState::Normal);
    editButton->setImage(Image::named(image + "_Sel"), ControlState::Highlighted);
}

void FavouriteListScreen::editTableView() {
    if (theTableView->isEditing()) {
        endEditing();
        return;
    }
    tableViewControl->setEditing(true, true);
    showEditButton("finishButton");
    CoreDataTableViewController::setBarButtonEnabled(navigationItem()->leftBarButtonItem(), false);
    tableViewControl->setPullViewsShown(false);
}

void FavouriteListScreen::endEditing() {
    tableViewControl->setEditing(false, true);
    showEditButton("editButton");
    CoreDataTableViewController::setBarButtonEnabled(navigationItem()->leftBarButtonItem(), true);
    tableViewControl->setPullViewsShown(true);
}

void FavouriteListScreen::tableViewCommitEditingTableViewStyle(TableView&, TableViewCellEditingStyle style,
                                                               const IndexPath& ip) {
    // One delete at a time: the rows wait under its loading view.
    if (style != TableViewCellEditingStyle::Delete || isFromWeixin() || !hasRow(ip.row) || deletes_->busy()) return;
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    if (!mayDelete()) return;
    showLoadingView(std::string(kDeletingText));
    delIndex = ip;
    refreshDelete();
}

void FavouriteListScreen::refreshDelete() {
    if (delIndex.isNone() || !hasRow(delIndex.row)) {
        hideLoadingView();
        return;
    }
    sendDelete(rowAt(delIndex.row));
}

void FavouriteListScreen::sendDelete(const base::Value& row) {
    scheduled_.cancel("cachedList");
    // Keyed as the item's favourite: a favourite of it made meanwhile goes after the delete.
    const std::string key = FavObj::writeKey(kind_.favType, row["id"]);
    const Kind* kind = &kind_;  // the subclass's static description, there after the screen
    std::weak_ptr<FavouriteListScreen> weak = selfAs<FavouriteListScreen>();
    delete_ = WriteRequest::send(
        {key}, ShareConfig::apiBase() + kind->deletePath + "#POST#TOKEN", base::Value::dict({{"id", row["id"]}}),
        [weak, row, kind](WriteRequest& write, const base::Value& reply) {
            // The cached pages and every list of the kind lose the row, also once this
            // list has gone (not after a change of login: they are another login's).
            if (!reply.has("error") && write.sameLogin()) {
                kind->uncache(row);
                ListDeletes::deleted(kind->deletePath, row);
            }
            if (auto self = weak.lock()) {
                self->requestSuccessDelete(reply, row);
                return;
            }
            if (!reply.has("error")) return;
            const std::string message = reply.stringValue("display_message");
            AlertErrorObj::alertErrorInfo(message);
        },
        [weak, row, kind](WriteRequest& write, const std::shared_ptr<net::Request>& failed) {
            if (write.resends() < kind->deleteResends) {
                write.resend();
                return;
            }
            // The delete may have reached the server: a list still waiting for
            // it reloads from the server after it.
            if (write.outcomeUnknown()) kind->unknown();
            if (auto self = weak.lock())
                self->requestErrorDelete(failed, row, !write.refusedAfterLoss());
            else if (!write.refusedAfterLoss())
                AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        });
    deletes_->sending(row, delete_);
}

void FavouriteListScreen::requestSuccessDelete(const base::Value& reply, const base::Value&) {
    delIndex = IndexPath::none();
    hideLoadingView();
    // Done, the row has gone with every list's (ListDeletes).
    if (reply.has("error")) {
        const std::string message = reply.stringValue("display_message");
        AlertErrorObj::alertErrorInfo(message);
    }
    deletes_->ended();  // a load asked for meanwhile follows
}

void FavouriteListScreen::requestErrorDelete(const std::shared_ptr<net::Request>&, const base::Value& row, bool tell) {
    delIndex = IndexPath::none();
    // Not told where the service may well have deleted it: the list asks it.
    if (tell)
        deleteFailed(row);
    else
        hideLoadingView();
    deletes_->ended();  // a load asked for meanwhile follows
}

// ---- Rows ----

void FavouriteListScreen::tableViewDataCount(TableView&, long dataCount) {
    // Rows, or the rest of the list still to be read.
    if (dataCount > 0 || pages_->emptiedWithMore(tableViewControl->totalCount)) {
        if (nodataView) nodataView->removeFromSuperview();
        return;
    }
    if (!nodataView) {
        nodataView = NoDataView::create(emptyViewFrame());
        nodataView->setImage(Image::named("Nodata"));
        nodataView->setFirstText(kind_.emptyText);
        nodataView->setOffImage(Image::named("FavoritesButton"));
        nodataView->setIsIcon(true);
        nodataView->setSecondText(kind_.emptyHintText);
    }
    if (nodataView->superviewRaw() != view().get()) view()->addSubview(nodataView);
}
