#pragma once
// The "Q榜" chart tab: the ranked MV chart of the area the strip rests on, one
// period at a time. Under the strip, buttons step to the previous and next
// period around the line that names the period shown; a tap on that line opens
// a sheet with two wheels (years and their periods) to pick any period the
// service published. A row opens the MV detail page, a thumbnail plays the MV.
//
// Every chart shown stays in the reply cache under "area&datecode", where the
// datecode is the period last chosen with a button or the picker (0 before
// any), with the key of the chart last shown, so that a new instance shows that
// chart at once. Each request carries the area it asks for and the datecode
// its chart is filed under: the chart is filed under those in any case, and
// shown only while its area is the one on screen or on its way there; a
// chosen period becomes currentDateCode only when its chart arrives.
//
// The periods of each area are kept across runs in "QLIST_PERIOD" (one keyed
// archive, an entry per area); after the first fetch the screen asks only for
// the periods newer than the newest it holds and puts them in front.

#include <memory>
#include <optional>
#include <string>

#include "base/Value.h"
#include "catalogue/AreaTabViewController.h"
#include "ui/TableViewControl.h"
#include "uikit/ActionSheet.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/PickerView.h"

class QViewController : public AreaTabViewController,
                        public TableViewControlDelegate,
                        public uikit::ActionSheetDelegate,
                        public uikit::PickerViewDelegate,
                        public uikit::PickerViewDataSource {
public:
    static constexpr const char* kAreaItemsKey = "AREA_ITEMS_QLIST";
    static constexpr const char* kPushDataKey = "PUSH_DATA_QCHART";
    static constexpr const char* kPeriodsKey = "QLIST_PERIOD";
    static constexpr int kBadgeSlot = 1;
    static constexpr double kHeaderHeight = 102;
    // Of getIndexByYear / getIndexByPeriods when there is none.
    static constexpr int kNotFound = 2147483647;

    QViewController();
    std::string className() const override { return "QViewController"; }

    std::shared_ptr<uikit::Button> rightButton;
    std::shared_ptr<uikit::Button> leftButton;
    // "year" and "no" of the period shown.
    int currentYear = 0;
    int currentPeriods = 0;
    // A copy of the chart shown.
    base::Value videoRankWeekInfo;
    // The area the next request goes to: the area shown, or a pushed one.
    std::string areaKey;
    std::shared_ptr<uikit::Label> currentDateLabel;
    // The area whose chart is on screen.
    const std::string& areaTypeFlg() const { return areaTypeFlg_; }
    // The datecode of the period last chosen with a button or the picker and
    // loaded; 0 before any.
    long long currentDateCode() const { return currentDateCode_; }

    // The period picker: the area's years and periods as held, the periods of
    // the year chosen in the left wheel, and the picker, made once.
    base::Value yearsArray = base::Value::array();
    base::Value tempPeriodsArray = base::Value::array();
    base::Value periodsArray = base::Value::array();
    std::shared_ptr<uikit::PickerView> pickerView;

    // The pushed chart while a push waits ("PUSH_DATA_QCHART"), else the newest
    // period of the area on screen or on its way. A pushed chart is asked once:
    // the push goes when its request is answered, whatever the answer.
    void refreshNewestData();
    // The pushed chart at once (the routing selected the tab while this screen
    // is on it); false when no push waits.
    bool showPushedChart();
    // The previous / next period of the chart shown.
    void refreshMoreData();
    void refreshNextData();
    void clickLeftButton();
    void clickRightButton();

    // TableViewControlDelegate
    bool didSelectCellWithData(const base::Value& row) override;
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool customCellDataAry(base::Value& rows, const base::Value& success) override;

    void toMyMusciView(uikit::Button& sender) override;
    void viewDidLoad() override;

    // ---- The period picker ----
    // The tap on the period line: asks for the area's periods, then shows the sheet.
    void labelsTouchHandler();
    void willPresentActionSheet(uikit::ActionSheet& sheet) override;
    void clickedButtonAtIndex(uikit::ActionSheet& sheet, int index) override;
    int getIndexByYear(int year) const;
    int getIndexByPeriods(int no) const;
    int numberOfComponentsInPickerView(uikit::PickerView&) override { return 2; }
    int numberOfRowsInComponent(uikit::PickerView&, int component) override;
    std::optional<std::string> titleForRow(uikit::PickerView&, int row, int component) override;
    std::optional<double> widthForComponent(uikit::PickerView&, int component) override;
    void didSelectRow(uikit::PickerView& picker, int row, int component) override;
    // The held periods of the year, in held order.
    base::Value getPeriodsByYear(int year) const;
    // Merges a period reply of the area into its stored entry (newer periods
    // in front), stores it and holds the entry's lists.
    void insertCacheItem(const base::Value& years, const base::Value& periods, const std::string& area);
    // Puts each item the source does not hold (by equal contents) in front of
    // it, in the items' order: several end up in the reverse of that order.
    static base::Value merge(const base::Value& items, base::Value source);
    int getAreaIndexByArea(const std::string& code) const { return getIndexByText(code); }

    // The reply-cache key of a chart: "area&datecode".
    static std::string chartKey(const std::string& area, long long dateCode);

protected:
    void refreshNewest() override { refreshNewestData(); }
    void showAreasFromStore() override;
    void dropRequestInFlight() override;
    void queryQListByIndex(const base::Value& area) override;
    void addTextFlowView(const base::Value& areas) override;
    const std::string& shownArea() const override { return areaTypeFlg_; }

private:
    // One chart request: the area asked for, the datecode its chart is filed
    // under, and what was sent (a retry sends it again).
    struct ChartRequest {
        std::string area;
        long long dateCode = 0;
        base::Value params;
        // The chart a push left: its answer ends the push.
        bool pushed = false;
    };
    // The newest period of an area the user chose or shows: never a pushed chart.
    void sendNewest(const std::string& area);
    bool pushWaiting() const;
    void forgetPush();
    void sendChart(const ChartRequest& request);
    void step(const char* neighbourKey);
    void requestSucess(const base::Value& reply, const ChartRequest& request);
    void requestError(const std::shared_ptr<net::Request>& failed, const ChartRequest& request);
    void dealWithSuccessData(const base::Value& success, const ChartRequest& request);
    void giveUp(const ChartRequest& request);
    void showCachedChart(const std::string& area, long long dateCode);
    std::string currentArea() const;
    std::string requestArea() const;
    void sendPeriodRequest(const std::string& area);
    void requestPeriodSucess(const base::Value& reply, const std::string& area);
    void requestPeriodError(const std::shared_ptr<net::Request>& failed, const std::string& area);
    bool isVisibleTabScreen() const;

    std::string areaTypeFlg_;
    long long currentDateCode_ = 0;
    // The area whose periods the picker holds.
    std::string periodsArea_;
    // The chart request on the wire, until its reply or failure arrives.
    std::optional<ChartRequest> inFlight_;
    std::shared_ptr<uikit::ImageView> stripLine_;
};
