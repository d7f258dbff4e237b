/*
 * Tracks one list screen's page requests between the list engine and the screen's client. begin
 * marks a page in flight, and drop or a reply clears it. failed, serverError and the pull hooks
 * end pulls and choose between an alert and the full-page error view by whether rows are shown.
 * shown and nextPage keep the paging position, and useCount hooks the engine's morePages to it.
 */
#include "ui/ListPageFlow.h"

#include "core/DataRequest.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/BaseViewController.h"
#include "ui/TableViewControl.h"

ListPageFlow::ListPageFlow(BaseViewController& screen, std::shared_ptr<TableViewControl> engine, DataRequest& client)
    : screen_(screen), engine_(std::move(engine)), client_(client) {}

ListPageFlow::~ListPageFlow() {
    // The engine may outlive the flow: it asks it nothing more.
    if (auto engine = engine_.lock()) engine->morePages = nullptr;
}

void ListPageFlow::useCount(std::function<const PageCount&()> countSource) {
    countSource_ = std::move(countSource);
    auto engine = engine_.lock();
    if (!engine) return;
    std::weak_ptr<TableViewControl> weakEngine = engine;
    // The hook captures this, which is why the destructor clears it.
    engine->morePages = [this, weakEngine] {
        auto e = weakEngine.lock();
        return e && more(e->totalCount);
    };
}

bool ListPageFlow::hasRows() const {
    auto engine = engine_.lock();
    return engine && !engine->dataAry.empty();
}

void ListPageFlow::begin(const ListPageRequest& request) {
    // Keeps at most one page in flight: the previous page ends before this one is recorded.
    drop();
    inFlight_ = request;
}

void ListPageFlow::drop() {
    if (!inFlight_) return;
    // Copied before the reset so doneLoading can still end the pull of its kind.
    const ListPageRequest dropped = *inFlight_;
    inFlight_.reset();
    client_.cacelRequest();
    if (auto engine = engine_.lock()) engine->doneLoading(dropped);
}

bool ListPageFlow::idle() const {
    if (inFlight_) return false;
    // Also false while any other transfer of the client is unfinished.
    return !client_.req() || client_.req()->isFinished();
}

void ListPageFlow::shown(const ListPageRequest& request, size_t records) {
    if (request.kind == ListPageRequest::Kind::PullUp) {
        count_.received(records);
        return;
    }
    shown_ = request;
    count_.restart(records);
}

ListPageRequest ListPageFlow::nextPage(long long offset) const {
    ListPageRequest next;
    // Before any page is shown, the key and query stay at their defaults.
    if (shown_) {
        next.key = shown_->key;
        next.query = shown_->query;
    }
    next.offset = static_cast<int>(offset);
    next.kind = ListPageRequest::Kind::PullUp;
    return next;
}

void ListPageFlow::failed(const std::shared_ptr<net::Request>& transfer, const ListPageRequest& request) {
    inFlight_.reset();
    screen_.hideLoadingView();
    auto engine = engine_.lock();
    if (!engine) return;
    // Set only for the engine's call, so a retry through pull() resends this page; it is cleared
    // once the engine has decided.
    failing_ = request;
    engine->tableViewErrorRequest(transfer, request);
    failing_.reset();
}

void ListPageFlow::serverError(const base::Value& reply, const ListPageRequest& request) {
    inFlight_.reset();
    screen_.hideLoadingView();
    if (auto engine = engine_.lock()) engine->doneLoading(request);
    const std::string message = reply.stringValue("display_message");
    // An empty display_message is passed on as no text at all.
    const auto text = message.empty() ? std::nullopt : std::optional<std::string>(message);
    if (hasRows())
        AlertErrorObj::alertErrorInfo(text);
    else
        screen_.showErrorView(1, text);
}

void ListPageFlow::pull(ListPageRequest::Kind kind, bool more,
                        const std::function<void(const ListPageRequest&)>& resend, const std::function<void()>& fresh) {
    const bool reachable = DataRequest::isReachable();
    // For example, with more to load, reachable and idle, and a failed page pending, that page is
    // resent. Offline, the no-network notice shows and the pull ends a second later. With nothing
    // more to load, only the delayed end follows.
    if (more && reachable && idle()) {
        if (failing_)
            resend(*failing_);
        else
            fresh();
        return;
    }
    if (more && !reachable) showNoNetwork();
    endPullLater(kind);
}

void ListPageFlow::endPullLater(ListPageRequest::Kind kind) {
    std::weak_ptr<TableViewControl> engine = engine_;
    // Weak, so a screen gone before the delay keeps no engine alive; the engine receives an empty
    // request carrying just the pull's kind.
    scheduled_.after(kPullEndDelay, [engine, kind] {
        if (auto e = engine.lock()) e->doneLoading({{}, 0, kind});
    });
}

void ListPageFlow::showNoNetwork() {
    screen_.hideLoadingView();
    if (hasRows())
        AlertErrorObj::alertErrorInfo(std::string(BaseViewController::kNoNetworkText));
    else
        screen_.showErrorView(0, std::string(BaseViewController::kWeakNetworkText));
}

void ListPageFlow::refreshFail(const std::shared_ptr<net::Request>& transfer) {
    screen_.hideLoadingView();
    if (hasRows()) {
        // With rows shown, a cancelled transfer ends without an alert.
        if (!transfer || transfer->errorCode() != TableViewControl::kCancelledCode)
            AlertErrorObj::alertErrorInfo(std::string(BaseViewController::kNoNetworkText));
    } else {
        screen_.showErrorView(0, std::string(BaseViewController::kWeakNetworkText));
    }
}
