#pragma once
// The push settings table: five rows of 45 points, the reception period's
// button with its label, then the home, chart, MV and playlist switches (tag
// and row 1 to 4). The rows show what is stored; the screen hears of each
// change. A tap on the period opens an action sheet with a one-wheel picker
// of the three periods ("全天", "夜间", 8:00 - 22:00).

#include <memory>
#include <string>
#include <vector>

#include "account/PushSetDelegate.h"
#include "uikit/ActionSheet.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/PickerView.h"
#include "uikit/TableView.h"

class KRMUISwitch;

class PushSetUITableView : public std::enable_shared_from_this<PushSetUITableView>,
                           public uikit::TableViewDataSource,
                           public uikit::TableViewDelegate,
                           public uikit::PickerViewDataSource,
                           public uikit::PickerViewDelegate,
                           public uikit::ActionSheetDelegate {
public:
    static constexpr const char* kReuseIdentifier = "PushSetCell";
    static constexpr int kRowCount = 5;
    static constexpr double kRowHeight = 45;
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kAllDay = "全天";
    static constexpr const char* kNight = "夜间";

    PushSetUITableView();

    // The period label's text for a start and end hour: "8" shows
    // "8:00 : 22:00" (the two joined), "22" "夜间", "0" "全天", anything else nothing.
    static std::string periodText(const std::string& beginTime, const std::string& endTime);
    // Two strings joined with ":" ("8", "00" gives "8:00").
    static std::string timeFormat(const std::string& time, const std::string& string);
    // The text before the first ":" (the whole text without one).
    static std::string getHourByTime(const std::string& time);

    int numberOfRowsInSection(uikit::TableView& table, int section) override;
    std::shared_ptr<uikit::TableViewCell> cellForRowAtIndexPath(uikit::TableView& table,
                                                                const uikit::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;

    void switchChange(KRMUISwitch& sender);
    // Moves the period label to the origin within its button.
    void changeX(double x, double y);
    void clickCancelTimeButton();
    void clickDownTimeButton();
    void clickTimeButton();

    // uikit::PickerViewDataSource / PickerViewDelegate
    int numberOfComponentsInPickerView(uikit::PickerView& picker) override;
    int numberOfRowsInComponent(uikit::PickerView& picker, int component) override;
    std::optional<std::string> titleForRow(uikit::PickerView& picker, int row, int component) override;
    std::optional<double> widthForComponent(uikit::PickerView& picker, int component) override;
    // uikit::ActionSheetDelegate
    void willPresentActionSheet(uikit::ActionSheet& sheet) override;
    void clickedButtonAtIndex(uikit::ActionSheet& sheet, int index) override;

    // Not retained.
    void setDelegate(std::weak_ptr<PushSetDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<uikit::Label>& timeLabel() const { return timeLabel_; }
    void setTimeLabel(std::shared_ptr<uikit::Label> label) { timeLabel_ = std::move(label); }
    const std::shared_ptr<uikit::Button>& timeButton() const { return timeButton_; }
    const std::shared_ptr<uikit::PickerView>& pickerView() const { return pickerView_; }
    const std::vector<std::string>& pickerStore() const { return pickerStore_; }
    // The switch of tag 1 to 4, once its row has been shown; else null.
    std::shared_ptr<KRMUISwitch> switchWithTag(int tag) const;

private:
    void makeTimeButton();
    std::shared_ptr<KRMUISwitch> makeSwitch(int tag);

    std::vector<std::string> pickerStore_;
    std::shared_ptr<uikit::PickerView> pickerView_;
    std::shared_ptr<uikit::Label> timeLabel_;
    std::shared_ptr<uikit::Button> timeButton_;
    std::shared_ptr<KRMUISwitch> switches_[4];
    std::weak_ptr<PushSetDelegate> delegate_;
};
