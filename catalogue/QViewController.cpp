/*
 * Shows the chart of one area and one period. Choosing an area, a push, the arrow buttons and the
 * period picker each build a ChartRequest and pass it to sendChart, which drops any transfer still
 * on its way and records the request in inFlight_ and chosenArea_. requestSucess files every chart
 * in ShareMemCache under "area&datecode" and shows it only while its area is still the one chosen.
 * Cached charts reach the same dealWithSuccessData after a short delay. The period picker fetches
 * years and periods, merges them into a per-area archive in user defaults and offers them in an
 * action sheet with a two-wheel picker.
 */
#include "catalogue/QViewController.h"

#include <algorithm>

#include "account/BadgeUtil.h"
#include "base/Analytics.h"
#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"
#include "catalogue/QVideoTableViewCell.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Font.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/Image.h"
#include "uikit/NavigationController.h"
#include "uikit/Screen.h"
#include "uikit/TabBarController.h"

using namespace uikit;

namespace {
constexpr double kCachedChartDelay = 0.1;
constexpr const char* kChartPath = "qchart/show.json#GET#";
constexpr const char* kPeriodPath = "qchart/period.json#GET#";
constexpr const char* kConfirmTitle = "确定";
constexpr const char* kCancelTitle = "取消";

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

// The "data" dictionary a "qchart" push left (a keyed archive), null when none is readable.
base::Value pushedData() {
    // The push may be stored as archive data or as a plain value; either is read, then a
    // non-dictionary counts as none.
    base::Value stored = defaults().objectForKey(QViewController::kPushDataKey);
    base::Value data = stored.isData() ? base::KeyedArchive::unarchive(stored.dataValue()) : stored;
    return data.isDict() ? data : base::Value();
}

// The pushed area, "" when the push names none that can be asked for.
std::string pushedArea(const base::Value& data) {
    const std::string area = data.stringValue("area");
    // An area the base class cannot use reads as "", so the caller keeps its own area.
    return AreaTabViewController::isUsableAreaCode(area) ? area : std::string();
}

// A neighbouring period's datecode in a chart; 0 when there is none.
long long neighbour(const base::Value& chart, const char* key) {
    const long long code = chart.longLongValue(key);
    // A missing, zero or negative code reads as 0, which the callers take as no neighbour.
    return code > 0 ? code : 0;
}

// The stored periods of every area; an unreadable archive counts as none.
base::Value storedPeriods() {
    base::Value stored = defaults().objectForKey(QViewController::kPeriodsKey);
    // Unlike pushedData, a stored value that is not data counts as none here.
    base::Value all = stored.isData() ? base::KeyedArchive::unarchive(stored.dataValue()) : base::Value();
    return all.isDict() ? all : base::Value();
}

std::string periodsEntryKey(const std::string& area) { return "QLIST_PERIODS_" + area; }

base::Value arrayOrEmpty(const base::Value& v) { return v.isArray() ? v : base::Value::array(); }

// The entries of a reply's list that can be held: periods are dictionaries,
// years plain numbers or texts. Null when the list is not an array.
base::Value holdable(const base::Value& list, bool dictionaries) {
    if (!list.isArray()) return {};
    base::Value out = base::Value::array();
    // Entries of any other kind are dropped; the order of the rest is kept.
    for (const auto& item : list.items())
        if (dictionaries ? item.isDict() : (item.isNumber() || item.isString())) out.append(item);
    return out;
}

// "第%d期 (%@ - %@)" and the period line "%d年 %d期 (%@ - %@)": missing texts read as empty.
std::string periodTitle(const base::Value& period) {
    // For example no 12 with begin "a" and end "b" gives "第12期 (a - b)".
    return "第" + std::to_string(period.intValue("no")) + "期 (" + period.stringValue("beginDateText") + " - " +
           period.stringValue("endDateText") + ")";
}
}  // namespace

// The area items key, the areas' path, the push key, the titles and the header height go to the
// base class.
QViewController::QViewController()
    : AreaTabViewController("QViewController", {kAreaItemsKey, "qchart/get_qchart_areas.json", kPushDataKey,
                                                "Title_QList", "TextFlow", "Q榜", kHeaderHeight}) {}

// For example area "A" and code 42 give "A&42"; showAreasFromStore splits such a key at its first
// '&'.
std::string QViewController::chartKey(const std::string& area, long long dateCode) {
    return area + "&" + std::to_string(dateCode);
}

// ---- View ----

void QViewController::viewDidLoad() {
    AreaTabViewController::viewDidLoad();
    // A shared pointer to this controller, captured only weakly below so the header's buttons and
    // tap do not keep it alive.
    auto self = std::static_pointer_cast<QViewController>(shared_from_this());
    // The header: the strip lies over its top; under it the buttons and the period line.
    auto header = headerView_;
    // The arrows start transparent; dealWithSuccessData makes them visible once a chart is shown.
    auto makeButton = [&](double x, const std::string& image, void (QViewController::*action)()) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(Rect{x, 54, 38, 39});
        button->setImage(Image::named(image + ".png"), ControlState::Normal);
        button->setImage(Image::named(image + "_Sel.png"), ControlState::Highlighted);
        button->setAlpha(0);
        button->addAction(
            [weak = std::weak_ptr<QViewController>(self), action](Control&) {
                // The action calls the member function it was given, and only while the controller
                // still exists.
                if (auto s = weak.lock()) ((*s).*action)();
            },
            ControlEvent::TouchUpInside);
        header->addSubview(button);
        return button;
    };
    leftButton = makeButton(18, "QList_Left", &QViewController::clickLeftButton);
    rightButton = makeButton(266, "QList_Right", &QViewController::clickRightButton);
    currentDateLabel = std::make_shared<Label>(Rect{62, 64, 200, 20});
    currentDateLabel->setFont(Font::systemFont(12));
    currentDateLabel->setTextAlignment(TextAlignment::Center);
    currentDateLabel->setTextColor(Color::whiteColor());
    currentDateLabel->setBackgroundColor(Color::clearColor());
    // Interaction is enabled so a tap on the period line reaches labelsTouchHandler and opens the
    // picker.
    currentDateLabel->setUserInteractionEnabled(true);
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget(self, [weak = std::weak_ptr<QViewController>(self)](GestureRecognizer&) {
        if (auto s = weak.lock()) s->labelsTouchHandler();
    });
    currentDateLabel->addGestureRecognizer(tap);
    header->addSubview(currentDateLabel);

    // The list starts below the header, and its table control reports back to this controller.
    makeList(kHeaderHeight);
    tableViewControl = TableViewControl::initWithTableView(theTableView, 0);
    tableViewControl->setTableviewControlDelegate(self);
    retryCount_ = 0;
}

void QViewController::addTextFlowView(const base::Value& areas) {
    // made records whether the strip existed before the base call; the line is added only on the
    // first strip.
    const bool made = textFlowView != nullptr;
    AreaTabViewController::addTextFlowView(areas);
    if (made || stripLine_) return;
    // The strip stays out of sight until the first chart is shown.
    if (areaTypeFlg_.empty()) textFlowView->setAlpha(0);
    // One line under the strip, however often the areas come.
    const Rect strip = textFlowView->frame();
    stripLine_ = std::make_shared<ImageView>(Image::named("horizontalLine.png"));
    // The 2-point line starts one point above the strip's bottom edge and spans the application
    // frame's width.
    stripLine_->setFrame(Rect{0, strip.origin.y + strip.size.height - 1, Screen::mainScreen().applicationFrame().size.width, 2});
    view()->addSubview(stripLine_);
}

// ---- Areas ----

void QViewController::showAreasFromStore() {
    // A waiting push goes before the stored current chart.
    if (pushWaiting()) {
        refreshNewestData();  // the pushed chart, once
        return;
    }
    auto& cache = ShareMemCache::getInstance();
    const std::string key = cache.currentQListArea();
    const size_t amp = key.find('&');
    // The stored key is "area&datecode"; it is used only with a non-empty area part and a cached
    // chart under the whole key. "A&42" shows area "A" at code 42; anything else fetches the
    // newest chart.
    if (amp != std::string::npos && amp > 0 && !cache.qListModuleCacheData(key).isNull()) {
        tableViewControl->refreshState = 0;
        showCachedChart(key.substr(0, amp), base::Value(key.substr(amp + 1)).longLongValue());
    } else {
        refreshNewestData();
    }
}

void QViewController::queryQListByIndex(const base::Value& area) {
    if (isScroll_) return;  // a new scroll has begun
    const std::string code = area.stringValue("code");
    if (code.empty()) return;
    // The cache is looked up with the current period's code, so an area whose chart for that code
    // is cached shows it at once.
    if (!ShareMemCache::getInstance().qListModuleCacheData(chartKey(code, currentDateCode_)).isNull()) {
        showLoadingView();
        tableViewControl->refreshState = 0;
        showCachedChart(code, currentDateCode_);
        return;
    }
    if (DataRequest::isReachable()) {
        // Tapping the area already shown sends nothing.
        if (code == areaTypeFlg_) {
            // Back on the chart shown: another area's chart on its way is no longer wanted.
            if (inFlight_ && inFlight_->area != code) {
                dropRequestInFlight();
                chosenArea_.clear();
                hideLoadingView();
            }
            return;
        }
        base::Analytics::shared().event("QChart_Area_Change", area.stringValue("name"));
        showLoadingView();
        retryCount_ = 0;
        // The chosen area is set before sending, so requestSucess takes the reply for this area.
        chosenArea_ = code;
        // The new area opens on its newest period: the user's choice, never a pushed chart.
        tableViewControl->refreshState = 0;
        sendNewest(code);
        return;
    }
    // Without a network, the choice goes to chooseAreaOffline.
    chooseAreaOffline(code);
}

void QViewController::showCachedChart(const std::string& area, long long dateCode) {
    // The cached chart wins over one still on its way.
    dropRequestInFlight();
    chosenArea_ = area;
    std::weak_ptr<QViewController> weak = std::static_pointer_cast<QViewController>(shared_from_this());
    // The delayed display is named "cachedChart" so sendChart and sendPeriodRequest can cancel it
    // before it runs.
    scheduled_.after(kCachedChartDelay, [weak, area, dateCode] {
        auto self = weak.lock();
        if (!self || self->chosenArea_ != area) return;  // another area was chosen meanwhile
        self->dealWithSuccessData(ShareMemCache::getInstance().qListModuleCacheData(chartKey(area, dateCode)),
                                  {area, dateCode, {}});
    }, "cachedChart");
}

std::string QViewController::currentArea() const {
    // The area being chosen comes first, then areaKey, then the first area.
    if (!chosenArea_.empty()) return chosenArea_;
    return requestArea();
}

std::string QViewController::requestArea() const { return areaKey.empty() ? firstArea() : areaKey; }

// ---- Chart requests ----

void QViewController::refreshNewestData() {
    // Offline, the error view shows the weak-network text in place of the chart.
    if (!DataRequest::isReachable()) {
        hideLoadingView();
        showErrorView(0, std::string(kWeakNetworkText));
        return;
    }
    tableViewControl->refreshState = 0;
    if (!pushWaiting()) {
        sendNewest(currentArea());
        return;
    }
    // The pushed chart: only the chart's own keys of the push go out, as text.
    const base::Value data = pushedData();
    // pushed is true, so requestSucess forgets the push whatever the reply.
    ChartRequest request{currentArea(), currentDateCode_, base::Value::dict(), true};
    if (!pushedArea(data).empty()) request.area = pushedArea(data);
    // The pushed datecode goes out as text; request.dateCode stays currentDateCode_, and the reply
    // is filed and shown under that code.
    if (data.has("datecode")) request.params.set("datecode", data.stringValue("datecode"));
    request.params.set("area", request.area);
    sendChart(request);
}

void QViewController::sendNewest(const std::string& area) {
    // No datecode is sent; the reply is filed under currentDateCode_.
    ChartRequest request{area, currentDateCode_, base::Value::dict()};
    request.params.set("area", request.area);
    sendChart(request);
}

// The push waits while its key exists; forgetPush removes it.
bool QViewController::pushWaiting() const { return defaults().exists(kPushDataKey); }

bool QViewController::showPushedChart() {
    // Returns true when the push took over the screen.
    if (!pushWaiting()) return false;
    showLoadingView();
    retryCount_ = 0;
    refreshNewestData();
    return true;
}

void QViewController::refreshMoreData() { step("prevDateCode"); }
void QViewController::refreshNextData() { step("nextDateCode"); }

void QViewController::step(const char* neighbourKey) {
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        hideLoadingView();
        return;
    }
    tableViewControl->refreshState = 0;
    // Neighbours are read from the chart shown (videoRankWeekInfo). With a prevDateCode of 41,
    // "datecode" 41 goes out and the reply is filed under 41; with none, the request goes without
    // a datecode under the current code.
    ChartRequest request{requestArea(), currentDateCode_, base::Value::dict()};
    request.params.set("area", request.area);
    if (const long long code = neighbour(videoRankWeekInfo, neighbourKey)) {
        request.params.set("datecode", code);
        request.dateCode = code;
    }
    sendChart(request);
}

void QViewController::clickLeftButton() {
    showLoadingView();
    retryCount_ = 0;
    refreshMoreData();
}

void QViewController::clickRightButton() {
    showLoadingView();
    retryCount_ = 0;
    refreshNextData();
}

void QViewController::sendChart(const ChartRequest& request) {
    if (request.area.empty()) {
        hideLoadingView();  // no area known yet: the area reply will ask for the chart
        return;
    }
    // A cached chart waiting to show and any transfer on its way both give way to this request.
    scheduled_.cancel("cachedChart");
    dropRequestInFlight();
    chosenArea_ = request.area;
    inFlight_ = request;
    // The request rides along as context, so the success and error handlers know which area and
    // code they answer.
    sendWithContext(kChartPath, request.params, request, &QViewController::requestSucess, &QViewController::requestError);
}

void QViewController::dropRequestInFlight() {
    // The client's one transfer (a chart or the periods) goes to another request.
    inFlight_.reset();
    if (dataRequest) dataRequest->cacelRequest();
}

void QViewController::requestSucess(const base::Value& reply, const ChartRequest& request) {
    // The request has its answer, so nothing is in flight any more.
    inFlight_.reset();
    hideLoadingView();
    // A pushed chart is asked once: whatever the answer, the push is done with.
    if (request.pushed) forgetPush();
    // A reply that is not a dictionary is ignored, after the push is forgotten and before the
    // retry count is reset.
    if (!reply.isDict()) return;
    retryCount_ = 0;
    const base::Value success = reply.dictValue("success");
    // With rows on screen, the message is an alert and giveUp keeps the chart shown; with none,
    // the error view (kind 1) replaces the list. An empty message is passed as nullopt.
    if (reply.has("error") || success.isNull()) {
        const std::string message = reply.stringValue("display_message");
        const auto shown = message.empty() ? std::nullopt : std::optional<std::string>(message);
        if (!tableViewControl->dataAry.empty()) {
            AlertErrorObj::alertErrorInfo(shown);
            giveUp(request);
        } else {
            showErrorView(1, shown);
        }
        return;
    }
    auto& cache = ShareMemCache::getInstance();
    // The current key is remembered, so a chart no longer wanted is cached without moving the
    // current key.
    const std::string before = cache.currentQListArea();
    // Filed under the area asked for and the period chosen for it, in any case.
    cache.setQListModuleCacheData(success, chartKey(request.area, request.dateCode));
    // The reply is shown when its area is the chosen one, or when nothing is chosen and it is the
    // area on screen.
    if (request.area == chosenArea_ || (chosenArea_.empty() && request.area == areaTypeFlg_)) {
        // currentDateCode_ follows only the charts that are shown.
        currentDateCode_ = request.dateCode;
        dealWithSuccessData(success, request);
    } else {
        cache.setCurrentQListArea(before);
    }
}

void QViewController::requestError(const std::shared_ptr<net::Request>& failed, const ChartRequest& request) {
    inFlight_.reset();
    // When retryOrTell does not resend and rows are on screen, giveUp keeps the shown chart.
    const bool rows = !tableViewControl->dataAry.empty();
    if (!retryOrTell(failed, rows, [&] { sendChart(request); }) && rows) giveUp(request);
}

// A failed request for another area turns the strip back; a failed one for the shown area only
// clears the choice.
void QViewController::giveUp(const ChartRequest& request) {
    // The chart shown stays, and the strip with it.
    if (request.area != areaTypeFlg_)
        turnStripBackToShownArea();
    else if (chosenArea_ == request.area)
        chosenArea_.clear();
}

void QViewController::dealWithSuccessData(const base::Value& success, const ChartRequest& request) {
    // A null chart, such as a cache entry that is gone, changes nothing.
    if (success.isNull()) return;
    hideLoadingView();
    hideErrorView();
    // The current key "area&datecode" is what showAreasFromStore reads at the next start.
    ShareMemCache::getInstance().setCurrentQListArea(chartKey(request.area, request.dateCode));
    // The rows are replaced as a first page, then the cell control gets the same list.
    tableViewControl->tableViewSucessRequest(success, ListPageRequest{request.area, 0, ListPageRequest::Kind::FirstPage});
    cellControl->dataAry = tableViewControl->dataAry;
    // Each arrow is enabled only when the chart has a positive neighbouring code.
    leftButton->setEnabled(neighbour(success, "prevDateCode") > 0);
    rightButton->setEnabled(neighbour(success, "nextDateCode") > 0);
    theTableView->reloadData();
    // The table scrolls to its top row only when it has rows.
    if (theTableView->numberOfRowsInSection(0) > 0)
        theTableView->scrollToRowAtIndexPath(IndexPath::make(0, 0), TableViewScrollPosition::Top, true);
    areaKey = request.area;
    areaTypeFlg_ = request.area;
    // The choice is cleared only when it is the area now shown, so a later choice stays pending.
    if (chosenArea_ == request.area) chosenArea_.clear();
    if (textFlowView) textFlowView->setAlpha(1);
    leftButton->setAlpha(1);
    rightButton->setAlpha(1);
    // The strip rests on the area shown (a pushed one included) when it is among the areas.
    const std::string stripArea = areaTypeFlg_;
    // The strip turns only when the area is one of its words, the user is not scrolling it and it
    // rests elsewhere.
    const int stripIndex = getIndexByText(stripArea);
    auto carousel = textFlowView ? textFlowView->currentiCarouse() : nullptr;
    const int resting = carousel ? carousel->currentItemIndex() : 0;  // a new strip rests on its first word
    if (textFlowView && !isScroll_ && stripIndex >= 0 && resting != stripIndex) turnStripTo(stripArea);
    BadgeUtil::hideTabBarBadge(kBadgeSlot, true);
}

void QViewController::forgetPush() {
    // The badge key goes with the push data, and both removals are synchronized at once.
    defaults().removeObjectForKey(kPushDataKey);
    defaults().removeObjectForKey(BadgeUtil::kQChartKey);
    defaults().synchronize();
}

// ---- Rows ----

bool QViewController::customCellDataAry(base::Value& rows, const base::Value& success) {
    // A deep copy of the chart is kept, so step can read its neighbouring codes later.
    videoRankWeekInfo = success.deepCopy();
    currentYear = success.intValue("year");
    currentPeriods = success.intValue("no");
    // Without "year" and "no" the line is empty; when only one is present, the other reads as 0.
    // Year 5, no 3, begin "b" and end "e" give "5年 3期 (b - e)".
    const bool named = success.has("year") || success.has("no");
    currentDateLabel->setText(named ? std::to_string(currentYear) + "年 " + std::to_string(currentPeriods) + "期 (" +
                                          success.stringValue("beginDateText") + " - " +
                                          success.stringValue("endDateText") + ")"
                                    : std::string());
    // Only dictionaries among the videos become rows.
    for (const auto& mv : success.arrayValue("videos").items())
        if (mv.isDict()) rows.append(mv);
    return true;
}

std::shared_ptr<TableViewCell> QViewController::customTableView(TableView& table, const IndexPath&) {
    // A reusable cell is taken first; a new one is made only when none can be reused.
    if (auto reused = dequeueVideoCell(table)) return reused;
    return QVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier);
}

void QViewController::customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    auto row = std::dynamic_pointer_cast<QVideoTableViewCell>(cell);
    if (!row) return;
    cellControl->managerTheCell(row, ip);
    // Rows 0 to 2 get badges QList_Top1 to QList_Top3, all others QList_TopN. The number sits 4
    // points below the badge's centre on the first three, 2 above on the rest; row 0 shows "1".
    const bool podium = ip.row < 3;
    row->topImgaeView->setImage(
        Image::named(podium ? "QList_Top" + std::to_string(ip.row + 1) + ".png" : std::string("QList_TopN.png")));
    row->topLabel->setText(std::to_string(ip.row + 1));
    const Point badge = row->topImgaeView->center();
    row->topLabel->setCenter(Point{badge.x, badge.y + (podium ? 4 : -2)});
}

bool QViewController::didSelectCellWithData(const base::Value& row) {
    openDetail(row);
    return true;
}

void QViewController::toMyMusciView(Button& sender) {
    // The current key becomes the first area with code 0 ("A&0"), which showAreasFromStore looks
    // up at the next start.
    if (!areaItems.empty()) ShareMemCache::getInstance().setCurrentQListArea(chartKey(firstArea(), 0));
    MainBaseViewController::toMyMusciView(sender);
}

// ---- The period picker ----

void QViewController::labelsTouchHandler() {
    // The tap asks for the periods of the area the chart requests use.
    retryCount_ = 0;
    sendPeriodRequest(requestArea());
}

void QViewController::sendPeriodRequest(const std::string& area) {
    base::Analytics::shared().event("Period_Click");
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    // An empty area sends nothing, after the analytics event and the network check.
    if (area.empty()) return;
    showLoadingView();
    base::Value params = base::Value::dict({{"area", area}});
    // The stored newest dateCode of the area goes along only when positive.
    const long long stored = storedPeriods().dictValue(periodsEntryKey(area)).longLongValue("dateCode");
    if (stored > 0) params.set("datecode", stored);
    // The periods replace a chart still on its way: the strip goes back to the chart shown.
    scheduled_.cancel("cachedChart");
    dropRequestInFlight();
    // A chosen area not yet shown loses its request, so the strip goes back to the area on screen.
    if (!chosenArea_.empty() && chosenArea_ != areaTypeFlg_) turnStripBackToShownArea();
    // The area is the context, so the reply's lists are filed under the area they were asked for.
    sendWithContext(kPeriodPath, params, area, &QViewController::requestPeriodSucess, &QViewController::requestPeriodError);
}

void QViewController::requestPeriodSucess(const base::Value& reply, const std::string& area) {
    hideLoadingView();
    hideErrorView();
    if (!reply.isDict()) return;
    retryCount_ = 0;
    if (reply.has("error")) {
        const std::string message = reply.stringValue("display_message");
        showErrorView(1, message.empty() ? std::nullopt : std::optional<std::string>(message));
        return;
    }
    const base::Value success = reply.dictValue("success");
    // The filtered lists go through insertCacheItem, which also fills yearsArray and
    // tempPeriodsArray.
    insertCacheItem(holdable(success["years"], false), holdable(success["periods"], true), area);
    // periodsArea_ is the area a confirmed period will be asked for.
    periodsArea_ = area;
    // The lists are kept even when the sheet is not shown, that is when this screen is not the
    // visible one of the selected tab.
    if (!isVisibleTabScreen()) return;
    auto self = std::static_pointer_cast<QViewController>(shared_from_this());
    auto sheet = std::make_shared<ActionSheet>("", self, kCancelTitle, "", std::vector<std::string>{kConfirmTitle});
    sheet->showFromTabBar(navigationController()->tabBarController()->tabBar());
    // The larger bounds give room for the picker and for the buttons placed in
    // willPresentActionSheet.
    sheet->setBounds(Rect{0, 0, 320, 420});
}

void QViewController::requestPeriodError(const std::shared_ptr<net::Request>& failed, const std::string& area) {
    // Held years tell retryOrTell that period lists already exist.
    retryOrTell(failed, !yearsArray.empty(), [&] { sendPeriodRequest(area); });
}

bool QViewController::isVisibleTabScreen() const {
    auto nav = navigationController();
    // Visible means the top of its navigation controller, which must be the tab bar's selected
    // controller.
    if (!nav || nav->visibleViewController().get() != this) return false;
    auto tabs = nav->tabBarController();
    return tabs && tabs->selectedViewController() == nav;
}

void QViewController::insertCacheItem(const base::Value& years, const base::Value& periods, const std::string& area) {
    base::Value all = storedPeriods();
    const std::string key = periodsEntryKey(area);
    base::Value entry = all.dictValue(key);
    // An empty or missing periods list writes nothing; the lists come from the stored entry.
    if (!periods.isArray() || periods.empty()) {
        // Nothing new: the stored lists, none when the area has none.
        yearsArray = arrayOrEmpty(entry["years"]);
        tempPeriodsArray = arrayOrEmpty(entry["periods"]);
        return;
    }
    // The first period is taken as the newest one.
    const long long newest = periods[0].longLongValue("dateCode");
    if (entry.isNull()) {
        entry = base::Value::dict(
            {{"years", arrayOrEmpty(years)}, {"periods", periods}, {"dateCode", periods[0]["dateCode"]}});
    } else if (entry.longLongValue("dateCode") < newest) {
        // New items go in front of the stored ones: items [1, 2] and stored [5] give [2, 1, 5].
        base::Value mergedYears = merge(arrayOrEmpty(years), arrayOrEmpty(entry["years"]).deepCopy());
        base::Value mergedPeriods = merge(periods, arrayOrEmpty(entry["periods"]).deepCopy());
        entry = base::Value::dict({{"years", mergedYears}, {"periods", mergedPeriods}, {"dateCode", periods[0]["dateCode"]}});
    }
    yearsArray = arrayOrEmpty(entry["years"]);
    tempPeriodsArray = arrayOrEmpty(entry["periods"]);
    if (all.isNull()) all = base::Value::dict();  // none, or unreadable: replaced
    all.set(key, entry);
    // The whole dictionary of all areas is archived as data under one key.
    defaults().setObject(kPeriodsKey, base::Value::data(base::KeyedArchive::archive(all)));
    defaults().synchronize();
}

// source is taken by value and returned with the missing items added; equality is isEqual.
base::Value QViewController::merge(const base::Value& items, base::Value source) {
    for (const auto& item : items.items()) {
        const auto& held = source.items();
        // Each missing item goes to the front, so the new items end up in reverse order.
        if (std::none_of(held.begin(), held.end(), [&](const base::Value& h) { return h.isEqual(item); }))
            source.insert(0, item);
    }
    return source;
}

base::Value QViewController::getPeriodsByYear(int year) const {
    base::Value out = base::Value::array();
    // The periods wheel lists the held periods of one year, in their held order.
    for (const auto& p : tempPeriodsArray.items())
        if (p.intValue("year") == year) out.append(p);
    return out;
}

int QViewController::getIndexByYear(int year) const {
    for (size_t i = 0; i < yearsArray.size(); ++i)
        if (yearsArray[i].intValue() == year) return static_cast<int>(i);
    // kNotFound tells the caller to leave the wheel's selection as it is.
    return kNotFound;
}

int QViewController::getIndexByPeriods(int no) const {
    for (size_t i = 0; i < periodsArray.size(); ++i)
        if (periodsArray[i].intValue("no") == no) return static_cast<int>(i);
    return kNotFound;
}

void QViewController::willPresentActionSheet(ActionSheet& sheet) {
    // The picker is made once and reused for every sheet.
    if (!pickerView) {
        pickerView = std::make_shared<PickerView>(Rect{10, 10, 300, 300});
        auto self = std::static_pointer_cast<QViewController>(shared_from_this());
        pickerView->setDelegate(self);
        pickerView->setDataSource(self);
        pickerView->setShowsSelectionIndicator(true);
    }
    // The picker is added only when it is not already in this sheet.
    if (pickerView->superviewRaw() != &sheet) sheet.addSubview(pickerView);
    // The periods wheel starts on the year of the chart shown.
    periodsArray = getPeriodsByYear(currentYear);
    // Both wheels: the held years may be another area's since the last sheet.
    pickerView->reloadAllComponents();
    const int yearRow = getIndexByYear(currentYear);
    if (yearRow != kNotFound) pickerView->selectRow(yearRow, 0, false);
    const int periodRow = getIndexByPeriods(currentPeriods);
    if (periodRow != kNotFound) pickerView->selectRow(periodRow, 1, false);
    // The two buttons are found by their titles and placed side by side under the picker.
    for (auto& button : sheet.buttons()) {
        const std::string title = button->titleForState(ControlState::Normal);
        if (title == kCancelTitle) button->setFrame(Rect{20, 230, 130, 46});
        if (title == kConfirmTitle) button->setFrame(Rect{170, 230, 130, 46});
    }
}

int QViewController::numberOfRowsInComponent(PickerView&, int component) {
    // Wheel 0 holds the years, wheel 1 the periods of the selected year.
    return static_cast<int>(component == 0 ? yearsArray.size() : periodsArray.size());
}

std::optional<std::string> QViewController::titleForRow(PickerView&, int row, int component) {
    if (component == 0) return std::to_string(yearsArray[static_cast<size_t>(row)].intValue());
    return periodTitle(periodsArray[static_cast<size_t>(row)]);
}

std::optional<double> QViewController::widthForComponent(PickerView&, int component) {
    // The years wheel is 60 points wide, the periods wheel 220.
    return component == 0 ? 60 : 220;
}

void QViewController::didSelectRow(PickerView& picker, int, int) {
    // Any selection recomputes the periods from the year wheel's row; an out-of-range row changes
    // nothing.
    const int yearRow = picker.selectedRowInComponent(0);
    if (yearRow < 0 || yearRow >= static_cast<int>(yearsArray.size())) return;
    periodsArray = getPeriodsByYear(yearsArray[static_cast<size_t>(yearRow)].intValue());
    picker.reloadComponent(1);
}

void QViewController::clickedButtonAtIndex(ActionSheet&, int index) {
    if (index != 0 || !pickerView) return;  // only "确定" acts
    const int row = pickerView->selectedRowInComponent(1);
    // A period wheel with no valid row confirms nothing.
    if (row < 0 || row >= static_cast<int>(periodsArray.size())) return;
    const base::Value period = periodsArray[static_cast<size_t>(row)];
    const long long code = period.longLongValue("dateCode");
    // The area comes from the last period reply, or else from requestArea.
    const std::string area = periodsArea_.empty() ? requestArea() : periodsArea_;
    // Only the period on screen (its area, year and number) is refused: any other loads.
    if (!areaTypeFlg_.empty() && area == areaTypeFlg_ && period.intValue("year") == currentYear &&
        period.intValue("no") == currentPeriods)
        return;
    showLoadingView();
    retryCount_ = 0;
    tableViewControl->refreshState = 0;
    ChartRequest request{area, code, base::Value::dict()};
    request.params.set("area", request.area);
    // A code of 0 or less sends no datecode, yet the reply is filed under that code.
    if (code > 0) request.params.set("datecode", code);
    sendChart(request);
}
