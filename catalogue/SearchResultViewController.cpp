/*
 * The search results page: its header starts a search of artists or MVs, and the table under it
 * lists the pages of the answer. refreshNewestData and refreshMoreData build a ListPageRequest.
 * sendPage turns that request into a service call and registers it with the ListPageFlow.
 * requestSucess then files each answer under the request that asked for it. rowsAreArtists_
 * follows the kind of the last new list shown, and customCellDataAry drops repeated records and
 * decides whether the load-more footer stays. Rows open the artist or MV detail page and MV rows
 * can play. Artist rows subscribe through ArtistSubObj, whose outcome is shown only while the
 * remembered row still holds the same record.
 */
#include "catalogue/SearchResultViewController.h"

#include "base/TextTrim.h"
#include "catalogue/AddSubscriptionViewCell.h"
#include "catalogue/DetailArtistViewController.h"
#include "catalogue/DetailMVViewController.h"
#include "core/ShareConfig.h"
#include "net/FormEncoding.h"
#include "net/Request.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "ui/AlertErrorObj.h"
#include "ui/CustomNavigation.h"
#include "ui/ExpandVideoTableViewCell.h"
#include "ui/KRMUITipView.h"
#include "uikit/Image.h"
#include "uikit/Label.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"
#include "uikit/TabBar.h"
#include "uikit/TabBarController.h"

using namespace uikit;

namespace {

// These kind keys choose the endpoint in sendPage and decide in requestSucess whether the rows are
// artists.
constexpr const char* kArtistKind = "artist";
constexpr const char* kMvKind = "mv";
// A page that brings fewer records is the last one: the load-more footer goes.
constexpr size_t kPageSize = 20;
// A no-results line wider than this many points is split into two lines by showNodataView.
constexpr double kTwoLineWidth = 200;
const Color kTextGreen = Color::rgb255(112, 144, 31);

// The results table hands a touch on to the page as well, so that a touch
// on the results (under the header) ends the editing layout.
class ResultsTableView : public TableView {
public:
    using TableView::TableView;
    void touchesBegan(const Touch& t) override {
        TableView::touchesBegan(t);
        Responder::touchesBegan(t);
    }
};

// The records of a reply's lists, hidden ones included.
size_t recordsOf(const base::Value& success) {
    // This is the count of records the service sent, taken before customCellDataAry drops repeats,
    // so the page offset moves by what was sent.
    return success.arrayValue("artist").size() + success.arrayValue("videos").size();
}

}  // namespace

// The delegates of these objects are set in viewDidLoad, where selfAs can give the page's shared
// pointer.
SearchResultViewController::SearchResultViewController(std::string nibName)
    : DetailBaseViewController(std::move(nibName)),
      cellController_(std::make_shared<AddSubscriptionCellController>()),
      subObj_(std::make_shared<ArtistSubObj>()) {}

// ---- View ----

void SearchResultViewController::loadView() {
    DetailBaseViewController::loadView();
    const Rect app = Screen::mainScreen().applicationFrame();
    // The table starts under the header and takes the rest of the application frame, less 44
    // points.
    theTableView = std::make_shared<ResultsTableView>(
        Rect{0, kHeaderHeight, app.size.width, app.size.height - 44 - kHeaderHeight});
    view()->addSubview(theTableView);
}

void SearchResultViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    auto self = selfAs<SearchResultViewController>();
    // Callbacks hold this weak pointer so that a pending request, timer or notification does not
    // keep a closed page alive.
    std::weak_ptr<SearchResultViewController> weak = self;
    cellController_->setDelegate(self);
    subObj_->setDelegate(self);

    const Rect app = Screen::mainScreen().applicationFrame();
    view()->setFrame(app);
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_Search")));
    theTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    theTableView->setBackgroundColor(Color::clearColor());

    ViewPtr showIn = view();
    // Inside a tab bar controller, the cell control is given the tab bar as its view; otherwise it
    // gets the page's view.
    if (auto tabs = tabBarController()) showIn = tabs->tabBar();
    cellControl = VideoCellControl::initWithTableView(theTableView, showIn, self);
    cellControl->setPlayVideoDelegate(self);
    cellControl->isFromWeixin = isFromWeixin_;

    trends = TrendsBackgroundView::create({0, 0, app.size.width, kHeaderHeight});
    // Turns a member function into a header action that runs only while the page is alive, on top
    // of the owner check in build.
    auto call = [weak](void (SearchResultViewController::*member)()) {
        return [weak, member] {
            if (auto s = weak.lock()) (s.get()->*member)();
        };
    };
    controls.build(*trends, self, weak,
                   {call(&SearchResultViewController::artistAction), call(&SearchResultViewController::mvAction),
                    call(&SearchResultViewController::clearButtonClickHandler),
                    call(&SearchResultViewController::cancelButtonClickHandler),
                    call(&SearchResultViewController::inputBackgroundTouchHandler),
                    call(&SearchResultViewController::searchInputFinished)});
    // build leaves the kind buttons unparented, so the page adds them to the header here.
    trends->addSubview(controls.artistButton);
    trends->addSubview(controls.mvButton);
    // The header is restored from the page's own kind and text. The clear button is shown at load
    // even when the text is empty.
    controls.searchInput->setPlaceholder(isFlag_ ? kArtistPlaceholder : kMvPlaceholder);
    controls.searchInput->setText(searchText_.value_or(""));
    controls.clearButton->setAlpha(1);
    controls.selectAtLoad(isFlag_);
    view()->addSubview(trends);

    tableViewControl = TableViewControl::initWithTableView(theTableView);
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);
    dataRequest = std::make_unique<DataRequest>();
    pages_ = std::make_unique<ListPageFlow>(*this, tableViewControl, *dataRequest);
    pages_->useCount();

    // Also for a list first loaded from the error view.
    refreshCellObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        DetailArtistViewController::kRefreshCellNotification, [weak](const base::Notification&) {
            if (auto s = weak.lock()) s->refreshCurrentSearchCell();
        });
    // A subscription with an unknown outcome: the rows' states are asked again,
    // as after a change of login, unless a new list is on its way already.
    subStateObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        ArtistSubObj::kStateUnknownNotification, [weak](const base::Notification&) {
            auto s = weak.lock();
            if (!s) return;
            const auto& asked = s->pages_->inFlight();
            // A pull-up in flight does not count as a new list, so the states are asked again
            // while one is pending.
            if (asked && asked->kind != ListPageRequest::Kind::PullUp) return;
            s->loginChanged();
        });
    // A subscription made from another screen: the artists listed follow.
    writeObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        WriteRequest::kEndedNotification, [weak](const base::Notification& note) {
            auto s = weak.lock();
            // Only artist rows follow these writes, and the table reloads only when
            // followEndedWrite returns true for the listed rows.
            if (s && s->rowsAreArtists_ && ArtistSubObj::followEndedWrite(s->tableViewControl->dataAry, note.userInfo))
                s->refreshCurrentSearchCell();
        });
    // Without a network, the error view is shown and nothing is sent.
    if (DataRequest::isReachable()) {
        showLoadingView();
        refreshNewestData();
    } else {
        showErrorView(0, std::string(kWeakNetworkText));
    }
}

void SearchResultViewController::refreshCurrentSearchCell() { theTableView->reloadData(); }

// ---- Pages ----

void SearchResultViewController::loginChanged() {
    // Only a shown list of artists has subscription states to refresh. Its own query is sent again
    // as a first page at offset 0, whatever the header now says.
    if (!pages_ || !rowsAreArtists_ || !pages_->shownQuery()) return;
    const ListPageRequest shown = *pages_->shownQuery();
    showLoadingView();
    // refreshState 0 marks a new list (first page or pull-down) and 1 marks a further page.
    // requestSucess reads the same distinction from the request.
    tableViewControl->refreshState = 0;
    sendPage({shown.key, 0, ListPageRequest::Kind::FirstPage, shown.query});
}

void SearchResultViewController::refreshViewData() {
    showLoadingView();
    refreshNewestData();
}

void SearchResultViewController::refreshNewestData(ListPageRequest::Kind kind) {
    const std::string escaped = net::percentEncode(base::trimmingWhitespaceAndNewlines(searchText_.value_or("")));
    // For example, a text of "  " trims to "", so it alerts. The pull-down header is then closed
    // after kPullEndDelay so that its spinner stops.
    if (escaped.empty() || !searchText_) {
        hideLoadingView();
        AlertErrorObj::alertErrorInfo(std::string(kEmptyTextMessage));
        std::weak_ptr<TableViewControl> engine = tableViewControl;
        scheduled_.after(ListPageFlow::kPullEndDelay, [engine] {
            if (auto e = engine.lock()) e->doneLoadingTPullHeadRefreshView(e->headRefreshHeaderView());
        });
        return;
    }
    tableViewControl->refreshState = 0;
    // The kind comes from the selected header button at the moment of sending, not from the rows
    // shown.
    isFlag_ = controls.artistSelected();
    const std::string trimmed = base::trimmingWhitespaceAndNewlines(*searchText_);
    // The query carries the trimmed, unescaped text; sendPage does the escaping.
    sendPage({isFlag_ ? kArtistKind : kMvKind, 0, kind, base::Value::dict({{"text", trimmed}})});
}

// A further page continues the search whose rows are shown (its text, kind
// and count), whatever the header or a later search that was not answered say.
void SearchResultViewController::refreshMoreData() {
    const ListPageRequest next = pages_->nextPage();
    // With no answered search, or an empty shown text, this alerts and closes the footer instead
    // of sending.
    if (!pages_->shownQuery() || next.query.stringValue("text").empty()) {
        AlertErrorObj::alertErrorInfo(std::string(kEmptyTextMessage));
        std::weak_ptr<TableViewControl> engine = tableViewControl;
        scheduled_.after(ListPageFlow::kPullEndDelay, [engine] {
            if (auto e = engine.lock()) e->doneLoadingTPullFloorRefreshView(e->floorRefreshHeaderView());
        });
        return;
    }
    // This marks the request as a further page so that its rows are added to the list rather than
    // replacing it.
    tableViewControl->refreshState = 1;
    sendPage(next);
}

unsigned SearchResultViewController::videoCount() const {
    // This is the page flow's offset, or 0 before viewDidLoad has made the flow.
    return pages_ ? static_cast<unsigned>(pages_->count().offset()) : 0;
}

// The first page sends the keyword escaped by the client (the service
// decodes it once more), later pages send it as it is.
void SearchResultViewController::sendPage(const ListPageRequest& request) {
    const std::string trimmed = request.query.stringValue("text");
    base::Value params = base::Value::dict();
    // A further page sends its offset with the plain text. A first page or pull-down sends only
    // the escaped text, with no offset.
    if (request.kind == ListPageRequest::Kind::PullUp) {
        params.set("offset", request.offset);
        params.set("keyword", trimmed);
    } else {
        params.set("keyword", net::percentEncode(trimmed));
    }
    const bool artists = request.key == kArtistKind;
    // Artist searches use apiBase with a spec ending in "#GET#TOKEN"; MV searches use apiBasePlain
    // with "#GET#".
    const std::string spec = artists ? ShareConfig::apiBase() + kArtistPath + "#GET#TOKEN"
                                     : ShareConfig::apiBasePlain() + kVideoPath + "#GET#";
    // The request is registered before sending, so that answered or failed later concern this
    // request.
    pages_->begin(request);
    std::weak_ptr<SearchResultViewController> weak = selfAs<SearchResultViewController>();
    dataRequest->sendWithError(
        shared_from_this(), spec, params,
        [weak, request](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSucess(reply, request);
        },
        [weak, request](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed, request);
        });
}

void SearchResultViewController::requestSucess(const base::Value& reply, const ListPageRequest& request) {
    // Every reply, broken ones included, ends the in-flight request before anything else.
    pages_->answered();
    hideLoadingView();
    hideErrorView();
    const base::Value success = reply["success"];
    // A reply with neither list (or lists that are not arrays) is broken, as a server error.
    const bool broken = !success.isDict() || (!success["videos"].isArray() && !success["artist"].isArray());
    if (!reply.isDict() || reply.has("error") || broken) {
        // The rows stay; the pull that asked can pull again.
        tableViewControl->doneLoading(request);
        const std::string message = reply.stringValue("display_message");
        AlertErrorObj::alertErrorInfo(message);
        return;
    }
    // Only a new list sets the row kind. A further page continues the shown search and so keeps
    // the kind already there.
    if (request.refreshState() == 0) rowsAreArtists_ = request.key == kArtistKind;
    // The count and text recorded here drive the next page's offset and the no-results wording.
    pages_->shown(request, recordsOf(success));
    shownText_ = request.query.stringValue("text");
    tableViewControl->tableViewSucessRequest(success, request);
    // The cell control reads the same rows as the table control.
    cellControl->dataAry = tableViewControl->dataAry;
    // A new search starts at its first row, wherever the last one was scrolled to.
    if (request.refreshState() == 0) theTableView->setContentOffset(Point{0, 0});
}

void SearchResultViewController::requestError(const std::shared_ptr<net::Request>& failed,
                                              const ListPageRequest& request) {
    // Failures, including retries and error views, are left to the page flow.
    pages_->failed(failed, request);
}

void SearchResultViewController::reloadHeadRefresh() {
    auto self = selfAs<SearchResultViewController>();
    // The flow is given both ways to continue: sending a request it supplies, or a new search from
    // the header text.
    pages_->pull(ListPageRequest::Kind::PullDown, true, [self](const ListPageRequest& r) { self->sendPage(r); },
                 [self] { self->refreshNewestData(ListPageRequest::Kind::PullDown); });
}

void SearchResultViewController::reloadFloorRefresh() {
    auto self = selfAs<SearchResultViewController>();
    // Whether a further page exists is decided from totalCount by the page flow.
    pages_->pull(ListPageRequest::Kind::PullUp, pages_->more(tableViewControl->totalCount),
                 [self](const ListPageRequest& r) { self->sendPage(r); }, [self] { self->refreshMoreData(); });
}

void SearchResultViewController::refreshFail(const std::shared_ptr<net::Request>& failed) {
    pages_->refreshFail(failed);
}

// ---- Rows ----

bool SearchResultViewController::customCellDataAry(base::Value& list, const base::Value& success) {
    // A record already shown (on an earlier page or this one) is not shown again.
    const auto fresh = [&](const base::Value& row) {
        // A record is dropped when it is already in this reply's list or among the rows shown.
        // Equality is judged by PageCount::holds.
        return !PageCount::holds(list, row) && !PageCount::holds(tableViewControl->dataAry, row);
    };
    // A list that is not an array counts as absent; the records are counted by the page flow.
    const base::Value artists = success["artist"];
    // An empty array shows the no-results view with the kind's word. A non-empty one appends its
    // dictionary records and sets the footer from the raw count.
    if (artists.isArray()) {
        if (artists.empty()) {
            showNodataView(kArtistWord);
        } else {
            for (const auto& artist : artists.items())
                if (artist.isDict() && fresh(artist)) list.append(artist);
            adjustPage(artists.size());
        }
    }
    const base::Value videos = success["videos"];
    if (videos.isArray()) {
        if (videos.empty()) {
            showNodataView(kMvWord);
        } else {
            for (const auto& mv : videos.items())
                if (mv.isDict() && mv.longLongValue("id") != 0 && fresh(mv)) list.append(mv);
            adjustPage(videos.size());
        }
    }
    return true;
}

void SearchResultViewController::adjustPage(size_t records) {
    // For example, a page of 13 records (under 20) removes the footer, while a page of 20 keeps
    // it. Dropped repeats do not change this count.
    if (records < kPageSize)
        tableViewControl->theTableViewRemoveFloorRefreshHeaderView();
    else
        tableViewControl->addFloorRefreshHeaderViewInTableView(theTableView);
    theTableView->setBackgroundView(std::make_shared<ImageView>(Image::named("backgroundView")));
    // The table is added again because showNodataView removes it. The header is kept on top, and
    // any no-results view is removed.
    view()->addSubview(theTableView);
    view()->bringSubviewToFront(theTableView);
    view()->bringSubviewToFront(trends);
    if (nodataView) nodataView->removeFromSuperview();
}

void SearchResultViewController::showNodataView(const std::string& word) {
    // A new view replaces the last one rather than piling onto it.
    if (nodataView) nodataView->removeFromSuperview();
    const double width = Screen::mainScreen().bounds().size.width;
    const Rect page = view()->frame();
    nodataView = std::make_shared<View>(Rect{0, 56, page.size.width, page.size.height});
    nodataView->setBackgroundColor(Color::withPatternImage(Image::named("backgroundView")));
    auto image = std::make_shared<ImageView>(Image::named("Search_NoData"));
    image->setCenter({width / 2, 100});
    nodataView->addSubview(image);

    const Font font = Font::systemFont(12);
    // Three labels are placed in one row: the prefix, the shown search text in green with a space
    // on each side, and the kind word.
    const std::string texts[3] = {kNoResultText, " " + shownText_ + " ", word};
    const Color colours[3] = {Color::darkGrayColor(), kTextGreen, Color::darkGrayColor()};
    const double total = font.widthOf(texts[0] + texts[1] + texts[2]);
    std::shared_ptr<Label> labels[3];
    // The row is centred. For example, with a width of 320 and a total of 180, the first label
    // starts at x = 160 - 90 = 70.
    double x = width / 2 - total / 2;
    for (int i = 0; i < 3; ++i) {
        const double w = font.widthOf(texts[i]);
        labels[i] = std::make_shared<Label>(Rect{x, 180, w, 20});
        labels[i]->setText(texts[i]);
        labels[i]->setFont(font);
        labels[i]->setTextColor(colours[i]);
        labels[i]->setBackgroundColor(Color::clearColor());
        nodataView->addSubview(labels[i]);
        x += w;
    }
    // Over 200 points, the prefix is centred alone under the image at y 180. The text and the kind
    // word are centred together at y 200, 5 points apart.
    if (total > kTwoLineWidth) {
        const double cx = image->center().x;
        labels[0]->setCenter({cx, labels[0]->center().y});
        const double w2 = labels[1]->frame().size.width, w3 = labels[2]->frame().size.width;
        labels[1]->setFrame({cx - (w2 + w3) / 2, 200, w2, 20});
        labels[2]->setFrame({labels[1]->frame().origin.x + w2 + 5, 200, w3, 20});
    }
    view()->addSubview(nodataView);
    // The table is taken out of the view until adjustPage puts it back for a list with records.
    theTableView->removeFromSuperview();
    // The header stays usable for a new search.
    if (trends) view()->bringSubviewToFront(trends);
}

std::shared_ptr<TableViewCell> SearchResultViewController::customTableView(TableView& table, const IndexPath&) {
    // A reused artist cell has its head image cleared; otherwise a cell comes from the nib. MV
    // cells are treated alike, and the Weixin flag is set on new and reused MV cells.
    if (rowsAreArtists_) {
        auto cell = std::dynamic_pointer_cast<ArtistSubscriptionViewCell>(
            table.dequeueReusableCellWithIdentifier(ArtistSubscriptionViewCell::kReuseIdentifier));
        if (cell) {
            cell->clearHeadImageView();
            return cell;
        }
        return AddSubscriptionViewCell::cellFromNib();
    }
    auto cell = std::dynamic_pointer_cast<VideoTableViewCell>(table.dequeueReusableCellWithIdentifier(kMvCellIdentifier));
    if (cell) {
        if (cell->videoHeadImage) cell->videoHeadImage->clear();
    } else {
        cell = ExpandVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, kMvCellIdentifier, isFromWeixin_);
    }
    cell->setIsFromWeixin(isFromWeixin_);
    return cell;
}

void SearchResultViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    if (rowsAreArtists_) {
        // The row index is checked against rows() before dataAry is read, and out-of-range rows
        // are left unconfigured.
        if (ip.row >= 0 && static_cast<size_t>(ip.row) < rows())
            cellController_->managerTheCell(std::dynamic_pointer_cast<ArtistSubscriptionViewCell>(cell), ip,
                                            tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
        return;
    }
    cellControl->managerTheCell(std::dynamic_pointer_cast<VideoTableViewCell>(cell), ip);
}

bool SearchResultViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    // A touch outside the rows still reports true but opens nothing.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) return true;
    const base::Value record = tableViewControl->dataAry[static_cast<size_t>(ip.row)];
    cerrentSelectCellIndex_ = ip;
    ViewControllerPtr page;
    if (rowsAreArtists_) {
        auto artist = std::make_shared<DetailArtistViewController>(DetailArtistViewController::kNibName);
        artist->artistDict = record;  // the row's own object: a subscription there shows here
        artist->setIsFromWeiXin(isFromWeixin_);
        page = artist;
    } else {
        auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
        detail->setDetailViewDict(record);
        detail->isFromFavView = true;
        detail->isFromWeixin = isFromWeixin_;
        detail->backType = 1;
        // The share config is given this page before the MV detail page is pushed.
        ShareConfig::getInstance().setSharePopViewController(selfAs<ViewController>());
        page = detail;
    }
    // The detail page is pushed with a flip transition, and only when the page has a navigation
    // controller.
    if (auto nav = navigationController())
        CustomNavigation::pushViewController(*nav, page, ViewAnimationTransition::FlipFromLeft);
    return true;
}

void SearchResultViewController::playVideoCellRow(int row) {
    // An out-of-range row plays nothing.
    if (row < 0 || static_cast<size_t>(row) >= rows()) return;
    presentModalViewController(
        KRMMoviePlayerViewController::initWithDataDict(tableViewControl->dataAry[static_cast<size_t>(row)], 0), true);
}

// ---- Subscribing from a row ----

void SearchResultViewController::controllerCellIndex(const IndexPath& ip) {
    showLoadingView();
    // The index is kept for the outcome callbacks, which show the result only while that row still
    // holds the same record.
    currentSubCellIndex_ = ip;
    if (rowsAreArtists_ && ip.row >= 0 && static_cast<size_t>(ip.row) < rows()) {
        subObj_->subArtist(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
        return;
    }
    hideLoadingView();  // nothing was sent: nothing would hide it
}

bool SearchResultViewController::subscribedRowHolds() const {
    if (!currentSubCellIndex_ || !rowsAreArtists_) return false;
    const int row = currentSubCellIndex_->row;
    // A new search may have replaced the rows meanwhile.
    return row >= 0 && static_cast<size_t>(row) < rows() &&
           tableViewControl->dataAry[static_cast<size_t>(row)].sameObject(subObj_->artistInfoData());
}

std::shared_ptr<TableViewCell> SearchResultViewController::subscribedCell() const {
    return subscribedRowHolds() ? theTableView->cellForRowAtIndexPath(*currentSubCellIndex_) : nullptr;
}

void SearchResultViewController::subSuccess(const base::Value& success) {
    hideLoadingView();
    if (!subscribedRowHolds()) return;
    // The row is reloaded with a fade. The tip follows after kTipDelay and checks the row again,
    // since the rows may change during the delay.
    theTableView->reloadRowsAtIndexPaths({*currentSubCellIndex_}, TableViewRowAnimation::Fade);
    std::weak_ptr<SearchResultViewController> weak = selfAs<SearchResultViewController>();
    scheduled_.after(kTipDelay, [weak, success] {
        if (auto self = weak.lock()) self->showSuccessTip(success);
    });
}

void SearchResultViewController::showSuccessTip(const base::Value& success) {
    // A true "subState" picks the unsubscribed message, and otherwise the subscribed message is
    // shown.
    if (auto cell = subscribedCell())
        KRMUITipView::showCentredIn(*cell, 0, success.boolValue("subState") ? "取消订阅成功" : "订阅成功");
}

void SearchResultViewController::subError(const base::Value& error) {
    hideLoadingView();
    // The error tip uses style 1 with the service's display message, shown only while the row
    // still holds.
    if (auto cell = subscribedCell()) KRMUITipView::showCentredIn(*cell, 1, error.stringValue("display_message"));
}

void SearchResultViewController::subOutcomeUnknown() {
    // Nothing to tell: the rows and the page ask the service what it holds.
    hideLoadingView();
}

// ---- Header ----

void SearchResultViewController::artistAction() {
    // Only the placeholder changes here; no new search is sent until the text is submitted.
    if (controls.choose(true)) controls.searchInput->setPlaceholder(kArtistPlaceholder);
}

void SearchResultViewController::mvAction() {
    if (controls.choose(false)) controls.searchInput->setPlaceholder(kMvPlaceholder);
}

void SearchResultViewController::searchInputFinished() {
    // The field's text becomes the search text that refreshNewestData trims and checks.
    searchText_ = controls.searchInput->text();
    showLoadingView();
    refreshNewestData();
}

void SearchResultViewController::clearButtonClickHandler() {
    controls.clearText();
    // Clearing sends nothing; the placeholder follows the selected kind.
    controls.searchInput->setPlaceholder(controls.artistSelected() ? kArtistPlaceholder : kMvPlaceholder);
}

void SearchResultViewController::inputBackgroundTouchHandler() { controls.searchInput->becomeFirstResponder(); }

bool SearchResultViewController::shouldChangeCharactersInRange(TextField&, TextRange range,
                                                               const std::string& replacement) {
    controls.applyEdit(range, replacement);
    return true;
}

// The return key does nothing on an empty field.
bool SearchResultViewController::textFieldShouldReturn(TextField& field) { return !field.text().empty(); }

void SearchResultViewController::textFieldDidBeginEditing(TextField&) {
    // Editing starts the layout change only from the normal layout, so the views are not shifted
    // twice. Moving 160 to 134 makes isEditingLayout true.
    if (!controls.isNormalLayout()) return;
    std::weak_ptr<SearchResultViewController> weak = selfAs<SearchResultViewController>();
    View::animate(SearchInputControls::kLayoutDuration, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->controls.inputBackgroundBorder->setAlpha(1);
        self->controls.cancelButton->setAlpha(1);
        self->controls.shiftInput(-SearchInputControls::kEditingShift);
    });
}

void SearchResultViewController::cancelButtonClickHandler() {
    // The cancel button hides at once, while the border fades and the field moves back over
    // kLayoutDuration.
    if (!controls.isEditingLayout()) return;
    controls.cancelButton->setAlpha(0);
    controls.searchInput->resignFirstResponder();
    std::weak_ptr<SearchResultViewController> weak = selfAs<SearchResultViewController>();
    View::animate(SearchInputControls::kLayoutDuration, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->controls.inputBackgroundBorder->setAlpha(0);
        self->controls.shiftInput(SearchInputControls::kEditingShift);
    });
}

// A touch under the header (on the results or the no-results view) ends the
// editing layout; one in the header is the header's.
void SearchResultViewController::touchesBegan(const Touch& touch) {
    if (!DataRequest::isReachable()) return;
    const Point at = touch.locationInView(view().get());
    // A touch below the header and inside the page sends the cancel button's TouchUpInside, which
    // runs cancelButtonClickHandler. Without a network, touches are ignored.
    if (at.y > kHeaderHeight && view()->bounds().contains(at))
        controls.cancelButton->sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void SearchResultViewController::clickBackButton(Button&) {
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // With three or more pages on the stack, this returns to the page two below this one. For
    // example, with [A, B, C, this], the size is 4 and the pop goes to stack[1] = B.
    if (stack.size() >= 3)
        nav->popToViewController(stack[stack.size() - 3], true);
    else
        nav->popViewControllerAnimated(true);
}
