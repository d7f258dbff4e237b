/*
 * Builds the push settings table's cells and controls and passes the user's changes on to the
 * screen. Each cell takes its row's title. Row 0 gets the single period button, and rows 1 to 4
 * get their switch, made the first time the row is shown and set from the stored settings
 * (PushControl::pushInfo) each time it is shown. A tap on the period button opens an action sheet,
 * which willPresentActionSheet fills with a fresh picker over pickerStore_. The sheet's confirm
 * button reports the chosen entry of kPeriods to the delegate, and switch changes reach the
 * delegate through switchChange.
 */
#include "account/PushSetUITableView.h"

#include "account/PushControl.h"
#include "ui/KRMUISwitch.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBar.h"
#include "uikit/TabBarController.h"
#include "uikit/TableViewCell.h"
#include "uikit/ViewController.h"

namespace {

// Marks the extra bottom line so that a reused cell can find it again.
constexpr int kBottomLineTag = 901;
constexpr double kTimeButtonWidth = 112;
constexpr double kTimeButtonHeight = 36;
// While the button is held down, the label sits 2 points lower (y 9 instead of 7).
constexpr double kLabelTop = 7;
constexpr double kLabelTopPressed = 9;

// A picker row's period, as the hour texts sent to the delegate.
struct Period {
    const char* beginTime;
    const char* endTime;
};
// The picker's rows in order: all day, the night, 8 to 22.
constexpr Period kPeriods[] = {{"0", "24"}, {"22", "8"}, {"8", "22"}};

// The stored state of a switch, as the push handler applies it.
bool storedSwitch(int tag) { return PushControl::pushInfo().channel(tag); }

// The period label's text for the stored period, as the push handler applies it.
std::string storedPeriodText() {
    // Example: a stored 8 to 22 gives "8:00 : 22:00", and a stored start other than 0, 8 or 22
    // gives an empty label.
    const PushControl::PushInfo stored = PushControl::pushInfo();
    return PushSetUITableView::periodText(std::to_string(stored.beginHour), std::to_string(stored.endHour));
}

// Titles by row; a row outside 0 to 4 gets an empty title.
const char* rowText(int row) {
    static const char* const texts[] = {"通知接收时段", "首页通知", "Q榜通知", "MV通知", "澜单通知"};
    return row >= 0 && row < PushSetUITableView::kRowCount ? texts[row] : "";
}

}  // namespace

// The picker's three titles, in the order of kPeriods. The third is written "8:00 - 22:00", unlike
// the label's form, so willPresentActionSheet matches only the two named periods by text.
PushSetUITableView::PushSetUITableView()
    : pickerStore_{kAllDay, kNight, timeFormat("8", "00") + " - " + timeFormat("22", "00")} {}

std::string PushSetUITableView::timeFormat(const std::string& time, const std::string& string) {
    return time + ":" + string;
}

// Example: "22:00" gives "22". With no ':', find returns npos and the whole text is kept.
std::string PushSetUITableView::getHourByTime(const std::string& time) {
    return time.substr(0, time.find(':'));
}

// The text is chosen on the start hour alone, and the end is shown only for a start of 8. So a
// stored 8 to 20 reads "8:00 : 20:00", while a start of 22 reads as the night whatever the end.
std::string PushSetUITableView::periodText(const std::string& beginTime, const std::string& endTime) {
    if (beginTime == "8") return timeFormat(beginTime, "00") + " : " + timeFormat(endTime, "00");
    if (beginTime == "22") return kNight;
    if (beginTime == "0") return kAllDay;
    return {};
}

int PushSetUITableView::numberOfRowsInSection(uikit::TableView&, int) { return kRowCount; }

std::optional<double> PushSetUITableView::heightForRowAtIndexPath(uikit::TableView&, const uikit::IndexPath&) {
    return kRowHeight;
}

// Tags 1 to 4 map to switches_[0] to [3]. A slot stays null until cellForRowAtIndexPath first
// shows that row.
std::shared_ptr<KRMUISwitch> PushSetUITableView::switchWithTag(int tag) const {
    return tag >= 1 && tag <= 4 ? switches_[tag - 1] : nullptr;
}

// One button serves the period row for the table's whole life. Touch down drops the label, touch
// up outside lifts it back, and touch up inside lifts it and opens the sheet. Each target holds
// this object weakly, so the button it owns does not keep it alive.
void PushSetUITableView::makeTimeButton() {
    timeButton_ = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
    timeButton_->setBackgroundImage(uikit::Image::named("PushSet_Time_Background"), uikit::ControlState::Normal);
    timeButton_->setBackgroundImage(uikit::Image::named("PushSet_Time_Background_Sel"), uikit::ControlState::Highlighted);
    timeButton_->setBackgroundImage(uikit::Image::named("PushSet_Time_Background_Sel"), uikit::ControlState::Selected);
    std::weak_ptr<PushSetUITableView> weak = weak_from_this();
    timeButton_->addTarget(weak, [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->clickDownTimeButton();
    }, uikit::ControlEvent::TouchDown);
    timeButton_->addTarget(weak, [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->clickCancelTimeButton();
    }, uikit::ControlEvent::TouchUpOutside);
    timeButton_->addTarget(weak, [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->clickTimeButton();
    }, uikit::ControlEvent::TouchUpInside);

    // The label spans the button's full width (112), so centred text stays centred in the button.
    timeLabel_ = std::make_shared<uikit::Label>(uikit::Rect{0, kLabelTop, kTimeButtonWidth, 20});
    timeLabel_->setTextAlignment(uikit::TextAlignment::Center);
    timeLabel_->setTextColor(uikit::Color::rgb255(117, 117, 117));
    timeLabel_->setBackgroundColor(uikit::Color::clearColor());
    timeLabel_->setFont(uikit::Font::systemFont(12));
    timeButton_->addSubview(timeLabel_);
}

// Tag and row are both the table row (1 to 4), the number that the screen's changeMark and
// pendingSwitch and PushInfo::channel take.
std::shared_ptr<KRMUISwitch> PushSetUITableView::makeSwitch(int tag) {
    auto control = std::make_shared<KRMUISwitch>(uikit::Rect{0, 0, 66, 27});
    control->setTag(tag);
    control->setRow(tag);
    std::weak_ptr<PushSetUITableView> weak = weak_from_this();
    control->addTarget(weak, [weak](uikit::Control& c) {
        if (auto self = weak.lock()) self->switchChange(static_cast<KRMUISwitch&>(c));
    }, uikit::ControlEvent::ValueChanged);
    return control;
}

std::shared_ptr<uikit::TableViewCell> PushSetUITableView::cellForRowAtIndexPath(uikit::TableView& table,
                                                                                const uikit::IndexPath& ip) {
    // A new cell gets the fixed look and a top line once; a reused cell keeps them, so only the
    // per-row parts are set below.
    auto cell = table.dequeueReusableCellWithIdentifier(kReuseIdentifier);
    const double width = table.bounds().width();
    if (!cell) {
        cell = std::make_shared<uikit::TableViewCell>(uikit::TableViewCellStyle::Default, kReuseIdentifier);
        cell->setSelectionStyle(uikit::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(uikit::Color::clearColor());
        auto top = std::make_shared<uikit::ImageView>(uikit::Image::named("horizontalLine"));
        top->setFrame({0, 0, width, 2});
        cell->addSubview(top);
        auto label = cell->textLabel();
        label->setFont(uikit::Font::systemFont(14));
        label->setTextColor(uikit::Color::rgb255(196, 196, 196));
        label->setBackgroundColor(uikit::Color::clearColor());
        label->setShadowColor(uikit::Color::blackColor());
        label->setShadowOffset({0, 1});
    }
    cell->setFrame({0, 0, width, kRowHeight});
    cell->textLabel()->setText(rowText(ip.row));

    // The last row closes the list with a second line (a reused cell may carry one).
    auto bottom = cell->viewWithTag(kBottomLineTag);
    // Only the last row needs the bottom line. It is made once per cell and found again by
    // kBottomLineTag.
    if (ip.row == kRowCount - 1 && !bottom) {
        bottom = std::make_shared<uikit::ImageView>(uikit::Image::named("horizontalLine"));
        bottom->setTag(kBottomLineTag);
        bottom->setFrame({0, kRowHeight - 2, width, 2});
        cell->addSubview(bottom);
    }
    // A reused cell that once showed the last row hides the line when it shows another row.
    if (bottom) bottom->setHidden(ip.row != kRowCount - 1);

    // The controls are made once and follow their row into whichever cell shows it.
    const double centerX = width / 2, centerY = kRowHeight / 2;
    // With a 320-point table, centerX is 160 and centerY 22.5, so the button lands at x 204, y
    // 5.5, and a switch at x 247, y 10.
    if (ip.row == 0) {
        if (!timeButton_) makeTimeButton();
        timeButton_->setFrame({centerX + 100 - kTimeButtonWidth / 2, centerY + 1 - kTimeButtonHeight / 2,
                               kTimeButtonWidth, kTimeButtonHeight});
        // The label is reset to the stored period each time row 0 is shown, which drops a period
        // that was picked but not yet stored.
        timeLabel_->setText(storedPeriodText());
        cell->addSubview(timeButton_);
    } else if (ip.row >= 1 && ip.row < kRowCount) {
        auto& control = switches_[ip.row - 1];
        if (!control) control = makeSwitch(ip.row);
        control->setFrame({centerX + 120 - 33, centerY + 1 - 13.5, 66, 27});
        // Likewise, the switch shows the stored value, not the screen's pending one, each time its
        // row is shown; a reloadData after cancel or save depends on this.
        control->setOn(storedSwitch(ip.row));
        cell->addSubview(control);
    }
    return cell;
}

void PushSetUITableView::switchChange(KRMUISwitch& sender) {
    // The screen receives the switch itself, and its tag tells which channel changed.
    if (auto delegate = delegate_.lock()) delegate->switchValueChange(sender, sender.isOn());
}

void PushSetUITableView::changeX(double x, double y) {
    if (timeLabel_) timeLabel_->setFrame({x, y, kTimeButtonWidth, 20});
}

// Pressing moves the label from y 7 to y 9; releasing or cancelling puts it back.
void PushSetUITableView::clickDownTimeButton() { changeX(0, kLabelTopPressed); }

void PushSetUITableView::clickCancelTimeButton() { changeX(0, kLabelTop); }

void PushSetUITableView::clickTimeButton() {
    changeX(0, kLabelTop);
    // The sheet names this object as its delegate, so willPresentActionSheet adds the picker. Its
    // only other button is the confirm button, at index 0.
    auto sheet = std::make_shared<uikit::ActionSheet>("", shared_from_this(), kCancelTitle, "",
                                                      std::vector<std::string>{kConfirmTitle});
    // From the screen's tab bar, where there is one (the sheet covers the screen's bottom either way).
    std::shared_ptr<uikit::View> from = timeButton_;
    // The screen is the delegate when it is a view controller. If it is not, or it has no tab bar
    // controller, the sheet is shown from the button.
    auto screen = std::dynamic_pointer_cast<uikit::ViewController>(delegate_.lock());
    if (auto tabs = screen ? screen->tabBarController() : nullptr) from = tabs->tabBar();
    sheet->showFromTabBar(from);
    sheet->setBounds({0, 0, 320, 420});
}

int PushSetUITableView::numberOfComponentsInPickerView(uikit::PickerView&) { return 1; }

int PushSetUITableView::numberOfRowsInComponent(uikit::PickerView&, int) {
    // The three titles set in the constructor; a row beyond them gets no title (see titleForRow).
    return static_cast<int>(pickerStore_.size());
}

std::optional<std::string> PushSetUITableView::titleForRow(uikit::PickerView&, int row, int) {
    if (row < 0 || row >= static_cast<int>(pickerStore_.size())) return std::nullopt;
    return pickerStore_[static_cast<size_t>(row)];
}

std::optional<double> PushSetUITableView::widthForComponent(uikit::PickerView&, int) { return 260; }

void PushSetUITableView::willPresentActionSheet(uikit::ActionSheet& sheet) {
    // A new picker is made each time the sheet opens, replacing any earlier one, and it reads its
    // rows from this object.
    pickerView_ = std::make_shared<uikit::PickerView>(uikit::Rect{10, 10, 300, 300});
    pickerView_->setShowsSelectionIndicator(true);
    auto self = shared_from_this();
    pickerView_->setDelegate(self);
    pickerView_->setDataSource(self);
    sheet.addSubview(pickerView_);
    pickerView_->reloadAllComponents();
    // The wheel starts at the period the label shows.
    const std::string shown = timeLabel_ ? timeLabel_->text() : std::string();
    // The label's text picks the wheel's row: "全天" gives row 0, "夜间" row 1, and anything else
    // (such as "8:00 : 22:00") row 2.
    pickerView_->selectRow(shown == kAllDay ? 0 : shown == kNight ? 1 : 2, 0, false);
    for (auto& button : sheet.buttons()) {
        const std::string title = button->titleForState(uikit::ControlState::Normal);
        // The buttons are found by title and placed side by side below the picker: confirm at x
        // 20, cancel at x 170, each 130 wide.
        if (title == kConfirmTitle) button->setFrame({20, 230, 130, 46});
        if (title == kCancelTitle) button->setFrame({170, 230, 130, 46});
    }
}

void PushSetUITableView::clickedButtonAtIndex(uikit::ActionSheet&, int index) {
    if (index != 0 || !pickerView_) return;  // only "确定" acts
    // The wheel's row indexes kPeriods directly, so the picker titles and kPeriods must stay in
    // the same order.
    const int row = pickerView_->selectedRowInComponent(0);
    if (row < 0 || row >= static_cast<int>(std::size(kPeriods))) return;
    const Period& period = kPeriods[row];
    // The label changes at once, but the stored settings change only when the screen saves.
    if (timeLabel_) timeLabel_->setText(periodText(period.beginTime, period.endTime));
    if (auto delegate = delegate_.lock())
        delegate->pickerValueChange(*pickerView_, base::Value::dict({{"beginTime", std::string(period.beginTime)},
                                                                      {"endTime", std::string(period.endTime)}}));
}
