/*
 * Shows the artist list with subscribe buttons, filtered by type, initial and area chosen on a
 * picker inside an action sheet. Every page goes through sendPage. It records the page with
 * pages_, keeps a copy of the parameters for pulls that resend, and routes the reply with its
 * request to searchRequestSucess or requestError. tableViewControl holds the rows in dataAry, and
 * customTableView, customCell and the cell controller fill them. A subscribe press reaches
 * controllerCellIndex as an index path and subObj_ makes the subscription; its outcome finds the
 * row again by identity in rowOf before that row reloads and a tip shows.
 */
#include "catalogue/AddSubscriptionViewController.h"

#include <utility>

#include "catalogue/AddSubscriptionViewCell.h"
#include "catalogue/DetailArtistViewController.h"
#include "catalogue/SearchViewController.h"
#include "core/ShareConfig.h"
#include "net/Request.h"
#include "ui/KRMUIButton.h"
#include "ui/KRMUITipView.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

using namespace uikit;

namespace {


using Mapping = std::pair<const char*, const char*>;
// The picker's texts and the request values they stand for.
constexpr Mapping kTypeValues[] = {{"全部", ""}, {"组合", "Band"}, {"男", "Male"}, {"女", "Female"}, {"其他", "Other"}};
// Only these two initial texts map to values; takeFilters passes any other initial on unchanged.
constexpr Mapping kNameValues[] = {{"其他", "Other"}, {"全部", ""}};
constexpr Mapping kPlaceValues[] = {{"港台", "HT"}, {"内地", "ML"}, {"欧美", "US"}, {"韩国", "KR"},
                                    {"日本", "JP"}, {"全部", ""},   {"其他", "Other"}};

// Returns the value of the first entry whose text matches, or nullopt for a text the table lacks.
template <size_t N>
std::optional<std::string> mapped(const Mapping (&table)[N], const std::string& text) {
    for (const auto& [from, to] : table)
        if (text == from) return std::string(to);
    return std::nullopt;
}

// The picker text that stands for a request value; nullopt when none does.
template <size_t N>
std::optional<std::string> textOf(const Mapping (&table)[N], const std::string& value) {
    // The first entry wins, so in kTypeValues the empty value gives "全部".
    for (const auto& [from, to] : table)
        if (value == to) return std::string(from);
    return std::nullopt;
}

// The filters of a query that a page carries: none when no value is a
// non-empty text, else every value the query holds (an empty text included).
base::Value filtersOf(const base::Value& query) {
    bool any = false;
    // For example, {"singerType": "", "initial": "A"} is kept whole with its empty singerType,
    // while {"singerType": ""} gives a null Value.
    for (const auto& [key, value] : query.entries()) any = any || !value.stringValue().empty();
    return any ? query.deepCopy() : base::Value();
}

void store(std::optional<std::string>& held, const std::string& v) {
    // The optional is assigned only when it is unset or holds a different text.
    if (held != v) held = v;
}

}  // namespace

// Both helpers exist from construction, so viewDidLoad can make the controller their delegate.
AddSubscriptionViewController::AddSubscriptionViewController()
    : cellController_(std::make_shared<AddSubscriptionCellController>()), subObj_(std::make_shared<ArtistSubObj>()) {}

// ---- View ----

void AddSubscriptionViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    auto self = selfAs<AddSubscriptionViewController>();
    cellController_->setDelegate(self);
    subObj_->setDelegate(self);
    const Rect app = Screen::mainScreen().applicationFrame();
    const double w = app.size.width, h = app.size.height;
    view()->setFrame(app);

    // The button, picker and observer closures hold the controller weakly, so they neither keep it
    // alive nor act once it is gone.
    std::weak_ptr<AddSubscriptionViewController> weak = self;
    auto search = makeBarButton("Search", [weak](Button&) {
        if (auto s = weak.lock()) s->searchBtnTouchAction();
    });
    navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(search));
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named("Title_AddSubscription")));

    view()->addSubview(TrendsBackgroundView::create(Rect{0, 0, w, h - 44}));
    // The table is 34 points shorter than the background view behind it.
    theTableView = std::make_shared<TableView>(Rect{0, 0, w, h - 78});
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorColor(Color::clearColor());
    view()->addSubview(theTableView);
    auto line = std::make_shared<ImageView>(Image::named("horizontalLine"));
    // At y -2 the line sits just above the table's content top.
    line->setFrame(Rect{0, -2, w, 2});
    theTableView->addSubview(line);

    auto bar = Image::named("BottomBar_Icon");
    userLableImageView = std::make_shared<ImageView>(bar);
    userLableImageView->setFrame(Rect{0, h - bar->size().height - 44, w, bar->size().height});
    view()->addSubview(userLableImageView);
    // The picker button's size comes from "AddArtist_Button", not from the images it shows.
    const Size size = Image::named("AddArtist_Button")->size();
    pickerButton = Button::buttonWithType(ButtonType::Custom);
    pickerButton->setImage(Image::named("Artist_SortSearch_Button"), ControlState::Normal);
    pickerButton->setImage(Image::named("Artist_SortSearch_Button_Sel"), ControlState::Highlighted);
    pickerButton->setFrame(Rect{0, 0, size.width, size.height});
    pickerButton->setCenter(Point{w / 2, h - 70});
    pickerButton->addAction([weak](Control&) {
        if (auto s = weak.lock()) s->pickerSearchArtistBtnClick();
    }, ControlEvent::TouchUpInside);
    view()->addSubview(pickerButton);

    tableViewControl = TableViewControl::initWithTableView(theTableView, TableViewControl::kFloor);
    tableViewControl->setTableviewControlDelegate(self);
    tableViewControl->setRefreshDelegate(self);
    dataRequest = std::make_unique<DataRequest>();
    // pages_ works with the table control and with the same DataRequest that sendPage sends
    // through.
    pages_ = std::make_unique<ListPageFlow>(*this, tableViewControl, *dataRequest);
    pages_->useCount();

    // The artist page changed a row's subscription.
    refreshCellObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        DetailArtistViewController::kRefreshCellNotification, [weak](const base::Notification&) {
            if (auto s = weak.lock()) s->refreshCurrentCell();
        });
    // A subscription with an unknown outcome: the rows' states are asked again, as after a change of login.
    subStateObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        ArtistSubObj::kStateUnknownNotification, [weak](const base::Notification&) {
            if (auto s = weak.lock()) s->loginChanged();
        });
    // A subscription made from another screen (the recommended batch, say): its rows follow.
    writeObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        WriteRequest::kEndedNotification, [weak](const base::Notification& note) {
            auto s = weak.lock();
            // Rows reload only when followEndedWrite returns true for the rows in dataAry and the
            // note's userInfo.
            if (s && ArtistSubObj::followEndedWrite(s->tableViewControl->dataAry, note.userInfo)) s->refreshCurrentCell();
        });

    // With no connection no page is requested, and the error view shows the weak-network text
    // instead.
    if (DataRequest::isReachable()) {
        showLoadingView();
        refreshNewestData();
    } else {
        showErrorView(0, std::string(kWeakNetworkText));
    }
}

void AddSubscriptionViewController::clickBackButton(Button&) {
    pages_->drop();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void AddSubscriptionViewController::refreshViewData() { refreshNewestData(); }

void AddSubscriptionViewController::loginChanged() {
    // Before viewDidLoad there is no page flow, so a login change does nothing then.
    if (!pages_) return;
    showLoadingView();
    refreshNewestData();
}

void AddSubscriptionViewController::searchBtnTouchAction() {
    auto search = std::make_shared<SearchViewController>();
    search->setIsArtists(true);
    if (auto nav = navigationController()) nav->pushViewController(search, true);
}

void AddSubscriptionViewController::refreshCurrentCell() {
    // Every row reloads, not only the one subscribed.
    if (theTableView) theTableView->reloadData();
}

// ---- Filters ----

void AddSubscriptionViewController::setTypeValue(const std::string& v) { store(typeValue_, v); }
void AddSubscriptionViewController::setNameValue(const std::string& v) { store(nameValue_, v); }
void AddSubscriptionViewController::setPlaceValue(const std::string& v) { store(placeValue_, v); }

// Only filters that were set go in, and filtersOf turns a dict of nothing but empty texts into a
// null Value.
base::Value AddSubscriptionViewController::getSearchParams() const {
    base::Value params = base::Value::dict();
    if (typeValue_) params.set("singerType", *typeValue_);
    if (nameValue_) params.set("initial", *nameValue_);
    if (placeValue_) params.set("area", *placeValue_);
    return filtersOf(params);
}

// A turned wheel changes nothing yet: "确定" takes what the wheels show, "取消"
// leaves the filters as they were.
void AddSubscriptionViewController::pickerDidChangeStatus(ArtistChooseView&) {}

void AddSubscriptionViewController::takeFilters(const ArtistChoose& choose) {
    // A type or area text missing from its table leaves that filter as it was.
    if (auto v = mapped(kTypeValues, choose.type)) setTypeValue(*v);
    // Any other text of the initial column is the initial itself.
    setNameValue(mapped(kNameValues, choose.name).value_or(choose.name));
    if (auto v = mapped(kPlaceValues, choose.place)) setPlaceValue(*v);
}

// Works the other way from takeFilters, so the wheels open on the filters in use. A type or area
// value with no text gives "", while an initial with no text is shown as itself.
ArtistChoose AddSubscriptionViewController::filtersAsChoice() const {
    ArtistChoose choose;
    if (typeValue_) choose.type = textOf(kTypeValues, *typeValue_).value_or("");
    if (nameValue_) choose.name = textOf(kNameValues, *nameValue_).value_or(*nameValue_);
    if (placeValue_) choose.place = textOf(kPlaceValues, *placeValue_).value_or("");
    return choose;
}

void AddSubscriptionViewController::pickerSearchArtistBtnClick() {
    const Rect app = Screen::mainScreen().applicationFrame();
    const double h = app.size.height;
    auto self = selfAs<AddSubscriptionViewController>();
    // kConfirmTitle is the only other button, and clickedButtonAtIndex acts on index 0 alone.
    auto sheet = std::make_shared<ActionSheet>("", self, kCancelTitle, "", std::vector<std::string>{kConfirmTitle});
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->showInView(view());
    // The bounds are set after showInView, making the sheet 400 points tall at the bottom.
    sheet->setBounds(Rect{0, h - 400, Screen::mainScreen().bounds().size.width, 400});
    artistPicker = ArtistChooseView::initWithDelegate(self);
    // Without a picker the sheet stays up with only its buttons.
    if (!artistPicker) return;
    artistPicker->setFrame(Rect{0, h - 440, app.size.width, PickerView::kHeight});
    // The wheels open on the filters in use.
    artistPicker->selectEntries(filtersAsChoice());
    sheet->addSubview(artistPicker);
}

void AddSubscriptionViewController::willPresentActionSheet(ActionSheet& sheet) {
    // The two buttons side by side under the picker.
    const double y = Screen::mainScreen().applicationFrame().size.height - 200;
    for (const auto& button : sheet.buttons()) {
        const std::string title = button->titleForState(ControlState::Normal);
        if (title == kConfirmTitle) button->setFrame(Rect{170, y, 130, 46});
        if (title == kCancelTitle) button->setFrame(Rect{20, y, 130, 46});
    }
}

void AddSubscriptionViewController::clickedButtonAtIndex(ActionSheet&, int index) {
    if (index != 0) return;  // only "确定" searches, with what the wheels show
    if (artistPicker) takeFilters(artistPicker->artistChoose());
    // Filters never set become empty texts, so the request below always carries all three keys,
    // empty ones included.
    for (auto* value : {&typeValue_, &nameValue_, &placeValue_})
        if (!*value) *value = std::string();
    showLoadingView();
    // refreshState 0 marks a first-page load; refreshMoreData sets 1.
    tableViewControl->refreshState = 0;
    const base::Value filters =
        base::Value::dict({{"singerType", *typeValue_}, {"initial", *nameValue_}, {"area", *placeValue_}});
    // The request keeps the filters as its query, and a separate deep copy is sent as parameters,
    // so neither changes through the other.
    sendPage({kSearchPath, 0, ListPageRequest::Kind::FirstPage, filters}, filters.deepCopy());
}

// ---- Pages ----

void AddSubscriptionViewController::refreshNewestData() {
    tableViewControl->refreshState = 0;
    base::Value params = getSearchParams();
    // When no filter holds a non-empty text, the first page is requested with an empty dict.
    if (params.isNull()) params = base::Value::dict();
    sendPage({kSearchPath, 0, ListPageRequest::Kind::FirstPage, params.deepCopy()}, params);
}

// A further page continues the list shown, with its filters, whatever was
// asked since and not shown.
void AddSubscriptionViewController::refreshMoreData() {
    tableViewControl->refreshState = 1;
    const ListPageRequest next = pages_->nextPage();
    // The next page's offset goes in first, then the filters its query held; filtersOf sends none
    // when all of them were empty.
    base::Value params = base::Value::dict({{"offset", next.offset}});
    const base::Value filters = filtersOf(next.query);
    for (const auto& [key, value] : filters.entries()) params.set(key, value);
    sendPage(next, params);
}

void AddSubscriptionViewController::sendPage(const ListPageRequest& request, base::Value params) {
    // The page flow is told of the request before it is sent, and both callbacks carry that same
    // request back.
    pages_->begin(request);
    // lastParams_ holds the parameters the pull handlers resend with.
    lastParams_ = params.deepCopy();
    std::weak_ptr<AddSubscriptionViewController> weak = selfAs<AddSubscriptionViewController>();
    dataRequest->sendWithError(
        shared_from_this(), ShareConfig::apiBase() + kSearchPath + "#GET#TOKEN", std::move(params),
        [weak, request](const base::Value& reply) {
            // A reply that arrives after the controller is gone is dropped.
            if (auto self = weak.lock()) self->searchRequestSucess(reply, request);
        },
        [weak, request](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed, request);
        });
}

void AddSubscriptionViewController::searchRequestSucess(const base::Value& reply, const ListPageRequest& request) {
    pages_->answered();
    hideLoadingView();
    const base::Value success = reply.dictValue("success");
    // A reply with a "success" dict is a page. Any other reply ends the pull and shows the error
    // view, with the reply's display_message, or nullopt when that is empty.
    if (!success.isNull()) {
        dealWithSuccessData(success, request);
        return;
    }
    // The pull that asked ends; the error view shows, also over rows.
    tableViewControl->doneLoading(request);
    const std::string message = reply.stringValue("display_message");
    showErrorView(1, message.empty() ? std::nullopt : std::optional<std::string>(message));
}

void AddSubscriptionViewController::dealWithSuccessData(const base::Value& success, const ListPageRequest& request) {
    hideLoadingView();
    hideErrorView();
    // The page flow gets the number of artists in this reply before tableViewControl takes the
    // rows.
    pages_->shown(request, success.arrayValue("artist").size());
    tableViewControl->tableViewSucessRequest(success, request);
    // For a pulled-up page the table is neither reloaded nor scrolled back to the top here.
    if (request.kind == ListPageRequest::Kind::PullUp) return;
    theTableView->reloadData();
    // A new first page starts at the top; with no rows there is nothing to scroll to.
    if (rows() > 0) theTableView->scrollToRowAtIndexPath(IndexPath::make(0, 0), TableViewScrollPosition::Top, true);
}

void AddSubscriptionViewController::requestError(const std::shared_ptr<net::Request>& failed,
                                                 const ListPageRequest& request) {
    pages_->failed(failed, request);
}

void AddSubscriptionViewController::reloadHeadRefresh() {
    auto self = selfAs<AddSubscriptionViewController>();
    // The first callback resends a given request with the last parameters and the second asks
    // afresh; pull decides which one runs.
    pages_->pull(ListPageRequest::Kind::FirstPage, true,
                 [self](const ListPageRequest& r) { self->sendPage(r, self->lastParams_.deepCopy()); },
                 [self] { self->refreshNewestData(); });
}

void AddSubscriptionViewController::reloadFloorRefresh() {
    auto self = selfAs<AddSubscriptionViewController>();
    // more(totalCount) tells pull whether a further page exists.
    pages_->pull(ListPageRequest::Kind::PullUp, pages_->more(tableViewControl->totalCount),
                 [self](const ListPageRequest& r) { self->sendPage(r, self->lastParams_.deepCopy()); },
                 [self] { self->refreshMoreData(); });
}

void AddSubscriptionViewController::refreshFail(const std::shared_ptr<net::Request>& failed) {
    pages_->refreshFail(failed);
}

// ---- Rows ----

std::shared_ptr<TableViewCell> AddSubscriptionViewController::customTableView(TableView& table, const IndexPath&) {
    auto reused = std::dynamic_pointer_cast<ArtistSubscriptionViewCell>(
        table.dequeueReusableCellWithIdentifier(ArtistSubscriptionViewCell::kReuseIdentifier));
    // The old head image is cleared so a reused cell does not show the previous artist's picture.
    if (reused) {
        reused->clearHeadImageView();
        return reused;
    }
    // A newly made row is always the button variant, loaded from its nib.
    return AddSubscriptionViewCell::cellFromNib();
}

void AddSubscriptionViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    // Rows outside dataAry are left unfilled.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) return;
    cellController_->managerTheCell(std::dynamic_pointer_cast<ArtistSubscriptionViewCell>(cell), ip,
                                    tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
}

bool AddSubscriptionViewController::customCellDataAry(base::Value& list, const base::Value& success) {
    // An artist the list holds already is not listed twice.
    base::Value page = base::Value::array();
    ArtistSubscriptionCellController::appendArtists(page, success);
    PageCount::appendNew(list, tableViewControl->dataAry, page);
    return true;
}

bool AddSubscriptionViewController::didSelectRowAtIndexPath(const IndexPath& ip) {
    // An out-of-range row is reported as handled and opens nothing.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) return true;
    DetailArtistViewController::openFromArtistList(*this, tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
    return true;
}

// ---- Subscribing from a row ----

IndexPath AddSubscriptionViewController::rowOf(const base::Value& artist) const {
    if (!artist.isDict()) return IndexPath::none();
    // Rows match by identity through sameObject, not by content, so an artist from rows a new
    // search has replaced no longer matches.
    for (size_t i = 0; i < rows(); ++i)
        if (tableViewControl->dataAry[i].sameObject(artist)) return IndexPath::make(static_cast<int>(i), 0);
    return IndexPath::none();
}

void AddSubscriptionViewController::controllerCellIndex(const IndexPath& ip) {
    showLoadingView();
    currentSubCellIndex = ip;
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows()) {
        hideLoadingView();  // nothing is sent, nothing would hide it
        return;
    }
    // subSuccess and subError later find the row through subObj_->artistInfoData().
    subObj_->subArtist(tableViewControl->dataAry[static_cast<size_t>(ip.row)]);
}

void AddSubscriptionViewController::subSuccess(const base::Value& success) {
    hideLoadingView();
    // The row subscribed, only while the list still shows it (a new search replaces the rows).
    const base::Value artist = subObj_->artistInfoData();
    const IndexPath ip = rowOf(artist);
    if (ip.isNone()) return;
    // Only this row reloads, with a fade, to show its new button.
    theTableView->reloadRowsAtIndexPaths({ip}, TableViewRowAnimation::Fade);
    std::weak_ptr<AddSubscriptionViewController> weak = selfAs<AddSubscriptionViewController>();
    // The tip waits kTipDelay; being held weakly, it is dropped if the controller is gone by then.
    scheduled_.after(kTipDelay, [weak, success, artist] {
        if (auto self = weak.lock()) self->showSuccessTip(success, artist);
    });
}

void AddSubscriptionViewController::showSuccessTip(const base::Value& success, const base::Value& artist) {
    // A true "subState" picks kCancelledTip and false picks kSubscribedTip; type 0 is passed here,
    // while subError passes 1.
    showRowTip(artist, 0, success.boolValue("subState") ? kCancelledTip : kSubscribedTip);
}

void AddSubscriptionViewController::subError(const base::Value& error) {
    hideLoadingView();
    // The error tip goes on the row of the artist subObj_ holds, showing the service's
    // display_message.
    showRowTip(subObj_->artistInfoData(), 1, error.stringValue("display_message"));
}

void AddSubscriptionViewController::subOutcomeUnknown() {
    // Nothing to tell: the rows and the page ask the service what it holds.
    hideLoadingView();
}

void AddSubscriptionViewController::showRowTip(const base::Value& artist, int type, const std::string& text) {
    const IndexPath ip = rowOf(artist);
    if (ip.isNone()) return;
    // No tip shows when the table gives no cell for the row.
    if (auto cell = theTableView->cellForRowAtIndexPath(ip)) KRMUITipView::showCentredIn(*cell, type, text);
}
