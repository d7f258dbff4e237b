/*
 * Runs the area list shared by both tabs: a list younger than a day is read back from the user
 * defaults, otherwise one is asked of the server, up to three automatic retries. Either list is
 * filtered by usableAreas before it is kept or shown. The areas feed the strip, and the strip's
 * scroll callbacks, with the isScroll/isScrolled flags, tell the user's choices from the screen's
 * own turns. The tab's hooks (refreshNewest, showAreasFromStore, dropRequestInFlight,
 * queryQListByIndex) then load the MV lists. Row taps and thumbnails open the detail page or the
 * player.
 */
#include "catalogue/AreaTabViewController.h"

#include "base/Analytics.h"
#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "catalogue/DetailMVViewController.h"
#include "core/ShareConfig.h"
#include "net/Request.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "ui/AlertErrorObj.h"
#include "ui/CustomNavigation.h"
#include "ui/TableViewControl.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"
#include "uikit/TabBar.h"
#include "uikit/TabBarController.h"

using namespace uikit;

namespace {
base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
}  // namespace

AreaTabViewController::AreaTabViewController(std::string nibName, Settings settings)
    : MainBaseViewController(std::move(nibName)), settings_(settings) {}

// Counts bytes, not characters: a 65-byte code is refused, and so is an empty one.
bool AreaTabViewController::isUsableAreaCode(const std::string& code) {
    constexpr size_t kMaxAreaCodeBytes = 64;
    return !code.empty() && code.size() <= kMaxAreaCodeBytes;
}

// Keeps server order; non-dictionaries and entries with a refused code are dropped, so an empty or
// non-array input gives an empty array.
base::Value AreaTabViewController::usableAreas(const base::Value& items) {
    base::Value areas = base::Value::array();
    for (const auto& area : items.items())
        if (area.isDict() && isUsableAreaCode(area.stringValue("code"))) areas.append(area);
    return areas;
}

// ---- View ----

void AreaTabViewController::viewDidLoad() {
    MainBaseViewController::viewDidLoad();
    const double width = Screen::mainScreen().applicationFrame().size.width;
    navigationItem()->setTitleView(std::make_shared<ImageView>(Image::named(std::string(settings_.titleImage) + ".png")));
    dataRequest = std::make_unique<DataRequest>();
    // The table is not made here; the tab calls makeList with the top it needs below this header.
    headerView_ = TrendsBackgroundView::create(Rect{0, 0, width, settings_.headerHeight});
    view()->addSubview(headerView_);
}

void AreaTabViewController::makeList(double top) {
    auto self = std::static_pointer_cast<AreaTabViewController>(shared_from_this());
    const double width = Screen::mainScreen().applicationFrame().size.width;
    const Rect bounds = view()->bounds();
    // The table runs from top to the bottom of the view, so its height is the view's height less
    // top.
    theTableView = std::make_shared<TableView>(Rect{0, top, bounds.size.width, bounds.size.height - top});
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    view()->addSubview(theTableView);
    auto line = std::make_shared<ImageView>(Image::named("horizontalLine.png"));
    // At y = -2 in the table's own coordinates, the line sits just above the first row.
    line->setFrame(Rect{0, -2, width, 2});
    theTableView->addSubview(line);

    // tabBar stays null when there is no navigation or tab bar controller; the cell control gets
    // it as it is.
    ViewPtr tabBar;
    if (auto nav = navigationController())
        if (auto tabs = nav->tabBarController()) tabBar = tabs->tabBar();
    cellControl = VideoCellControl::initWithTableView(theTableView, tabBar, self);
    cellControl->setPlayVideoDelegate(self);
}

void AreaTabViewController::viewWillAppear(bool animated) {
    MainBaseViewController::viewWillAppear(animated);
    // The push check looks at cellControl's rows, while tellNoNetwork and playVideoCellRow look at
    // tableViewControl's.
    if (cellControl && !cellControl->dataAry.empty() && defaults().exists(settings_.pushDataKey)) {
        showLoadingView();
        refreshNewest();
    } else if (isPull_) {
        // Clearing the flag makes the next appearance run the area query again.
        isPull_ = false;  // back from the detail page or the player: nothing to reload
    } else {
        queryAreaItems();
    }
}

void AreaTabViewController::viewDidUnload() {
    MainBaseViewController::viewDidUnload();
    isScrolled_ = false;
}

void AreaTabViewController::refreshViewData() { queryAreaItems(); }

// ---- Areas ----

std::string AreaTabViewController::firstArea() const {
    return areaItems.empty() ? std::string() : areaItems[0].stringValue("code");
}

void AreaTabViewController::queryAreaItems() {
    // Only a fresh query resets the counter; retries go through queryAreaItemsKeepingRetries so
    // the count keeps growing up to three.
    retryCount_ = 0;
    queryAreaItemsKeepingRetries();
}

void AreaTabViewController::queryAreaItemsKeepingRetries() {
    bool fromStore = false;
    base::Value stored = defaults().objectForKey(settings_.areaItemsKey);
    base::Value archived = stored.isData() ? base::KeyedArchive::unarchive(stored.dataValue()) : base::Value();
    if (archived.isDict()) {
        // The dates go through the archive. Example: a list stored 86399.9995 s ago is not under
        // 86400 - 0.001, so it counts as stale and the server is asked.
        const double age = base::RunLoop::main().wallNow() - archived["time"].dateValue();
        // A time in the future (a clock set back) makes the list stale, not young.
        // Stored dates pass through the archive's epoch, so allow a millisecond
        // of rounding: a list a whole day old is stale.
        base::Value items = usableAreas(archived.arrayValue("areaItems"));
        // A stored list that filters down to nothing counts as missing.
        if (age >= 0 && age < kAreaListLifetime - 1e-3 && !items.empty()) {
            areaItems = items;
            addTextFlowView(areaItems);
            fromStore = true;
        }
    }
    // This check runs after a stored strip may already be shown; without a network the full-page
    // view goes over it and no list is loaded.
    if (!DataRequest::isReachable()) {
        showErrorView(0, std::string(kWeakNetworkText));
        return;
    }
    showLoadingView();
    if (!fromStore) {
        dropRequestInFlight();  // the client's one transfer goes to the area list now
        // The "#GET#" suffix is part of the path handed to DataRequest. Both callbacks go through
        // weakCall, so neither runs once the screen is gone.
        dataRequest->sendWithError(shared_from_this(), ShareConfig::contentBase() + settings_.areasPath + "#GET#",
                                   base::Value::dict(), weakCall(&AreaTabViewController::requestAreaTypeSucess),
                                   weakCall(&AreaTabViewController::requestAreaTypeError));
        return;
    }
    showAreasFromStore();
}

void AreaTabViewController::requestAreaTypeSucess(const base::Value& reply) {
    if (!reply.isDict()) {
        // A reply that is not a dictionary only hides the loading view; areas and store stay as
        // they were.
        hideLoadingView();
        return;
    }
    if (reply.has("error")) {
        showErrorView(1, reply.stringValue("display_message"));
        return;
    }
    base::Value areas = usableAreas(reply.arrayValue("success"));
    areaItems = areas;
    // An empty list is stored too, but the read path treats an empty stored list as stale.
    defaults().setObject(settings_.areaItemsKey,
                         base::Value::data(base::KeyedArchive::archive(base::Value::dict(
                             {{"areaItems", areas}, {"time", base::Value::date(base::RunLoop::main().wallNow())}}))));
    defaults().synchronize();
    addTextFlowView(areaItems);
    refreshNewest();
}

void AreaTabViewController::requestAreaTypeError(const std::shared_ptr<net::Request>& failed) {
    // Something counts as shown when any area list is already known, from the store or an earlier
    // reply.
    retryOrTell(failed, !areaItems.empty(), [this] { queryAreaItemsKeepingRetries(); });
}

bool AreaTabViewController::retryOrTell(const std::shared_ptr<net::Request>& failed, bool somethingShown,
                                        const std::function<void()>& retry) {
    // A null request gives code 0, which is retried like any other failure.
    const int code = failed ? failed->errorCode() : 0;
    // Example: failures with the counter at 0, 1 and 2 retry (counter 1, 2, 3); the fourth, at 3,
    // is told. That makes four attempts in all.
    if (retryCount_ < 3 && code != TableViewControl::kCancelledCode) {
        ++retryCount_;
        retry();
        return true;
    }
    hideLoadingView();
    retryCount_ = 0;
    if (!somethingShown)
        showErrorView(0, std::string(kWeakNetworkText));
    else if (code != TableViewControl::kCancelledCode)
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
    return false;
}

void AreaTabViewController::tellNoNetwork() {
    if (tableViewControl && !tableViewControl->dataAry.empty())
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
    else
        showErrorView(0, std::string(kWeakNetworkText));
}

void AreaTabViewController::chooseAreaOffline(const std::string& code) {
    // The strip is turned back only over rows of another area; with no rows there is nothing to
    // match it to.
    if (tableViewControl && !tableViewControl->dataAry.empty() && code != shownArea()) turnStripBackToShownArea();
    tellNoNetwork();
}

void AreaTabViewController::addTextFlowView(const base::Value& areas) {
    // The strip is found by its tag, so later calls only hand it new areas and never add a second
    // background.
    if (auto existing = std::dynamic_pointer_cast<KRMTextFlowView>(view()->viewWithTag(kStripTag))) {
        textFlowView = existing;
    } else {
        const double width = Screen::mainScreen().bounds().size.width;
        auto background = std::make_shared<ImageView>(Image::named(std::string(settings_.stripImage) + ".png"));
        background->setFrame(Rect{0, 0, width, kStripHeight});
        background->setAlpha(0.7);
        // The background goes in before the strip so the strip is drawn above it.
        view()->addSubview(background);
        textFlowView = std::make_shared<KRMTextFlowView>(Rect{0, 0, width, kStripHeight});
        textFlowView->setTag(kStripTag);
        textFlowView->setTextFlowDelegate(std::static_pointer_cast<AreaTabViewController>(shared_from_this()));
        view()->addSubview(textFlowView);
        // A new strip rests on its first word: the next scroll that ends is the user's choice.
        isScrolled_ = true;
    }
    textFlowView->setItems(areas);
}

int AreaTabViewController::getIndexByText(const std::string& code) const {
    for (size_t i = 0; i < areaItems.size(); ++i)
        if (areaItems[i].stringValue("code") == code) return static_cast<int>(i);
    return -1;
}

bool AreaTabViewController::turnStripTo(const std::string& code) {
    // areaItems only hold filtered entries with non-empty codes, so an empty code always gives -1
    // and no turn.
    const int index = getIndexByText(code);
    if (index < 0 || !textFlowView) return false;
    // Cleared before the animated turn so that its end callback is not taken as a user choice;
    // that callback sets it again.
    isScrolled_ = false;
    textFlowView->scrollToItemAtIndex(index, true);
    return true;
}

void AreaTabViewController::turnStripBackToShownArea() {
    // Example: shown "A", on its way "B": chosenArea_ is cleared and the strip turns to "A". With
    // nothing shown yet, the target is chosenArea_ itself, so it is kept.
    const std::string target = shownArea().empty() ? chosenArea_ : shownArea();
    if (chosenArea_ != target) chosenArea_.clear();  // no longer wanted on screen
    turnStripTo(target);
}

void AreaTabViewController::textFlowViewDidScrollingBeginText(KRMTextFlowView&, const std::string&, int) {
    isScroll_ = true;
}

void AreaTabViewController::textFlowViewDidScrollingEndText(KRMTextFlowView&, const std::string&, int endIndex) {
    if (isScrolled_) {
        isScroll_ = false;
        base::Value area = areaItems[static_cast<size_t>(endIndex < 0 ? areaItems.size() : endIndex)];
        std::weak_ptr<AreaTabViewController> weak = std::static_pointer_cast<AreaTabViewController>(shared_from_this());
        // Deferred to the run loop through scheduled_ and a weak pointer, so the query never
        // reaches a screen that has gone.
        scheduled_.after(0, [weak, area] {
            if (auto self = weak.lock()) self->queryQListByIndex(area);
        });
    }
    isScrolled_ = true;
}

// ---- Rows ----

std::shared_ptr<VideoTableViewCell> AreaTabViewController::dequeueVideoCell(TableView& table) const {
    auto reused = std::dynamic_pointer_cast<VideoTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    // May be null when no cell is free. A reused cell's thumbnail is cleared so the old MV's image
    // does not show while the new one loads.
    if (reused) reused->videoHeadImage->clear();
    return reused;
}

void AreaTabViewController::openDetail(const base::Value& mv) {
    base::Analytics::shared().event("To_MVDetail", settings_.analyticsLabel);
    // Set so that coming back from the detail page does not reload the areas in viewWillAppear.
    isPull_ = true;
    auto detail = std::make_shared<DetailMVViewController>("DetailMVViewController");
    detail->setDetailViewDict(mv);
    detail->setHidesBottomBarWhenPushed(true);
    // The share configuration is pointed at this screen before the push.
    ShareConfig::getInstance().setSharePopViewController(std::static_pointer_cast<ViewController>(shared_from_this()));
    detail->backType = 1;
    if (auto nav = navigationController())
        CustomNavigation::pushViewController(*nav, detail, ViewAnimationTransition::FlipFromLeft);
}

void AreaTabViewController::playVideoCellRow(int row) {
    // Rows outside tableViewControl's current data, including negatives, are ignored.
    if (!tableViewControl || row < 0 || row >= static_cast<int>(tableViewControl->dataAry.size())) return;
    playMovie(tableViewControl->dataAry[static_cast<size_t>(row)]);
}

void AreaTabViewController::playMovie(const base::Value& mv) {
    base::Analytics::shared().event("Play_Movie", settings_.analyticsLabel);
    // As with the detail page, this keeps the return from the player from running the area query.
    isPull_ = true;
    presentModalViewController(KRMMoviePlayerViewController::initWithDataDict(mv, 0), true);
}
