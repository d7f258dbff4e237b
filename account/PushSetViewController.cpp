/*
 * Runs the push settings screen. It holds pending values for the four channels and the period,
 * starting from what PushControl::pushInfo reads, and updates them from the table's switch and
 * picker reports. Each change is checked against the stored settings, which swaps the back button
 * for a cancel button. The finish button sends the pending record to the service under kPath along
 * with the device token. When the reply has "success", the record is stored through
 * PushControl::storePushInfo and the screen rereads the store; a failed transfer is sent again up
 * to kResends times.
 */
#include "account/PushSetViewController.h"

#include "account/AccountForm.h"
#include "account/AccountRetry.h"
#include "account/BadgeUtil.h"
#include "account/PushControl.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "ui/KRMUIAlertView.h"
#include "ui/KRMUIButton.h"
#include "ui/KRMUISwitch.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/BarButtonItem.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

namespace {

// An hour as the comparisons read it: text that is no number counts as 0.
int hourValue(const std::string& hour) { return base::Value(hour).intValue(); }

// Sets the left button's normal and pressed images. A name with no image leaves that state without
// one.
void setLeftButtonLook(KRMUIButton& button, const std::string& normal, const std::string& highlighted) {
    auto image = uikit::Image::named(normal);
    auto pressed = uikit::Image::named(highlighted);
    button.setImage(image ? image->stretchableImage(0, 0) : nullptr, uikit::ControlState::Normal);
    button.setImage(pressed ? pressed->stretchableImage(0, 0) : nullptr, uikit::ControlState::Highlighted);
}

}  // namespace

PushSetViewController::~PushSetViewController() = default;

void PushSetViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    auto root = view();
    root->setFrame(uikit::Screen::mainScreen().applicationFrame());
    AccountForm::setTitleImage(*this, "Title_PushSet");

    std::weak_ptr<PushSetViewController> weakSelf = selfAs<PushSetViewController>();
    finishButton_ = makeBarButton("finishButton", [weakSelf](uikit::Button&) {
        if (auto self = weakSelf.lock()) self->editTableView();
    });
    // Finish stays off until a switch or the picker changes something.
    finishButton_->setEnabled(false);
    navigationItem()->setRightBarButtonItem(uikit::BarButtonItem::withCustomView(finishButton_));

    auto background = std::make_shared<uikit::ImageView>(uikit::Image::named("backgroundView")->stretchableImage(0, 0));
    background->setFrame(root->bounds());
    root->addSubview(background);
    const double width = root->bounds().width();
    // Five rows of 45 points make a 225-point table. The backdrop adds 30 above and below (285 in
    // all), and the table starts at y 30.
    const double tableHeight = PushSetUITableView::kRowCount * PushSetUITableView::kRowHeight;
    root->addSubview(TrendsBackgroundView::create({0, 0, width, 30 + tableHeight + 30}));

    pushSetUITableView_ = std::make_shared<PushSetUITableView>();
    // The table reports switch and picker changes to this screen, which it does not retain.
    pushSetUITableView_->setDelegate(std::static_pointer_cast<PushSetDelegate>(selfAs<PushSetViewController>()));
    theTableView_ = std::make_shared<uikit::TableView>(uikit::Rect{0, 30, width, tableHeight}, uikit::TableViewStyle::Plain);
    theTableView_->setScrollEnabled(false);
    theTableView_->setSeparatorStyle(uikit::TableViewCellSeparatorStyle::None);
    theTableView_->setBackgroundColor(uikit::Color::clearColor());
    theTableView_->setDataSource(pushSetUITableView_);
    theTableView_->setDelegate(pushSetUITableView_);
    root->addSubview(theTableView_);
    if (auto shadow = shadowView()) root->bringSubviewToFront(shadow);

    // The pending values start from the store, so the first check finds nothing changed.
    readStoredSettings();
}

void PushSetViewController::viewWillAppear(bool animated) {
    DetailBaseViewController::viewWillAppear(animated);
    BadgeUtil::hideAllTabBarBadge();
    // What the phone holds may change with the answer of a save an earlier visit left.
    if (!save_ && saveWait_.waitFor(kPath, [this] {
            hideLoadingView();
            showStoredSettings();
        })) {
        // Reached only when this screen has no save of its own and waitFor accepts a wait. The
        // loading view and a disabled finish button hold off edits until the callback rereads the
        // store.
        showLoadingView();
        disableRightButton();
    }
}

// Counts any write to kPath in flight, including one left by an earlier visit, so finish stays off
// until it ends.
bool PushSetViewController::saveOnTheWay() { return WriteRequest::inFlight(kPath); }

// Used after a save and after waiting for one. It clears the marks, and reloadData makes each row
// reread the store.
void PushSetViewController::showStoredSettings() {
    readStoredSettings();
    firstChanged_ = qChartChanged_ = mvChanged_ = mvListChanged_ = false;
    if (theTableView_) theTableView_->reloadData();
    if (auto label = pushSetUITableView_ ? pushSetUITableView_->timeLabel() : nullptr)
        label->setText(PushSetUITableView::periodText(beginTime_, endTime_));
    showBackButton();
    disableRightButton();
}

void PushSetViewController::readStoredSettings() {
    const PushControl::PushInfo info = PushControl::pushInfo();
    pushEnableHomePage_ = info.homePage;
    pushEnableQchart_ = info.qchart;
    pushEnableMV_ = info.mv;
    pushEnableMVList_ = info.mvList;
    // Hours become text (22 becomes "22"), the form the picker reports and periodText matches.
    beginTime_ = std::to_string(info.beginHour);
    endTime_ = std::to_string(info.endHour);
}

// The pending values under the store's own keys. After a successful save this is what
// storePushInfo receives.
base::Value PushSetViewController::pendingRecord() const {
    return base::Value::dict({{PushControl::kHomePageAllowKey, pushEnableHomePage_},
                              {PushControl::kQChartAllowKey, pushEnableQchart_},
                              {PushControl::kMvAllowKey, pushEnableMV_},
                              {PushControl::kMvListAllowKey, pushEnableMVList_},
                              {PushControl::kBeginTimeKey, beginTime_},
                              {PushControl::kEndTimeKey, endTime_}});
}

// Kinds follow the switch tags 1 to 4 (home, chart, MV, playlist). Any other kind, such as the
// picker's -1, gives null and touches nothing.
bool* PushSetViewController::changeMark(int kind) {
    switch (kind) {
        case 1: return &firstChanged_;
        case 2: return &qChartChanged_;
        case 3: return &mvChanged_;
        case 4: return &mvListChanged_;
        default: return nullptr;
    }
}

// Same numbering as changeMark, but points at the pending value itself.
bool* PushSetViewController::pendingSwitch(int kind) {
    switch (kind) {
        case 1: return &pushEnableHomePage_;
        case 2: return &pushEnableQchart_;
        case 3: return &pushEnableMV_;
        case 4: return &pushEnableMVList_;
        default: return nullptr;
    }
}

// showsCancel_ decides what the left button does in clickBackButton.
void PushSetViewController::showCancelButton() {
    showsCancel_ = true;
    if (auto button = backButton()) setLeftButtonLook(*button, "CancelBtn", "CancelHightBtn");
}

void PushSetViewController::showBackButton() {
    showsCancel_ = false;
    if (auto button = backButton()) setLeftButtonLook(*button, "return", "return_Sel");
}

void PushSetViewController::clickBackButton(uikit::Button&) {
    if (showsCancel_) {
        clickCancelBtn();
        return;
    }
    // A save on its way is left to finish: the service may take it all the same.
    auto nav = navigationController();
    // Pops only while this screen is on top, so a late tap does not pop another screen.
    if (nav && nav->topViewController().get() == this) nav->popViewControllerAnimated(true);
}

void PushSetViewController::switchValueChange(KRMUISwitch& sender, bool isOn) {
    // Finish turns on with any switch change, even one back to the stored value; editTableView
    // then stops at checkForm when nothing differs.
    if (finishButton_ && !saveOnTheWay()) finishButton_->setEnabled(true);
    if (bool* pending = pendingSwitch(sender.tag())) *pending = isOn;
    checkIsChanged(sender.tag(), isOn, "", "");
}

void PushSetViewController::pickerValueChange(uikit::PickerView&, const base::Value& value) {
    if (!value.isDict()) return;
    const std::string begin = value.stringValue("beginTime");
    const std::string end = value.stringValue("endTime");
    // Unlike a switch, the picker turns finish on only when the period differs from the pending
    // one, for example choosing 夜间 (22 to 8) over a pending 8 to 22.
    if (finishButton_ && !saveOnTheWay() && (begin != beginTime_ || end != endTime_)) finishButton_->setEnabled(true);
    beginTime_ = begin;
    endTime_ = end;
    checkIsChanged(-1, false, begin, end);
}

// Returns whether the one reported change differs from the store. Only switches leave a mark; a
// period change sets none. Example: turning the chart switch off sets mark 2 and shows cancel.
// Turning it on again clears the mark, and with the other marks clear the back button returns.
bool PushSetViewController::checkIsChanged(int kind, bool value, const std::string& beginTime,
                                           const std::string& endTime) {
    const PushControl::PushInfo stored = PushControl::pushInfo();
    bool changed = false;
    if (kind < 1) {
        // Picker hours are compared as numbers, so "22" against a stored 22 is no change.
        changed = stored.beginHour != hourValue(beginTime) || stored.endHour != hourValue(endTime);
    } else if (bool* mark = changeMark(kind)) {
        *mark = stored.channel(kind) != value;
        changed = *mark;
    }
    if (changed) {
        showCancelButton();
    } else if (!firstChanged_ && !qChartChanged_ && !mvChanged_ && !mvListChanged_) {
        showBackButton();
    }
    return changed;
}

// Drops every pending change by rereading the store; the reload then puts each switch and the
// period label back.
void PushSetViewController::clickCancelBtn() {
    readStoredSettings();
    firstChanged_ = qChartChanged_ = mvChanged_ = mvListChanged_ = false;
    if (theTableView_) theTableView_->reloadData();
    showBackButton();
    std::weak_ptr<PushSetViewController> weak = selfAs<PushSetViewController>();
    // Finish is disabled 0.2 seconds later; the weak capture lets the screen go in the meantime.
    scheduled_.after(0.2, [weak] {
        if (auto self = weak.lock()) self->disableRightButton();
    });
}

void PushSetViewController::disableRightButton() {
    if (finishButton_) finishButton_->setEnabled(false);
}

bool PushSetViewController::checkForm() const {
    const PushControl::PushInfo stored = PushControl::pushInfo();
    // With no stored record, any submit goes through, so the first settings reach the service even
    // at the defaults. Otherwise a submit goes through only when some pending value differs from
    // the store.
    if (!stored.stored) return true;
    return stored.homePage != pushEnableHomePage_ || stored.qchart != pushEnableQchart_ ||
           stored.mv != pushEnableMV_ || stored.mvList != pushEnableMVList_ ||
           stored.beginHour != hourValue(beginTime_) || stored.endHour != hourValue(endTime_);
}

void PushSetViewController::editTableView() {
    // Nothing is sent while a save for kPath is on its way, when nothing differs, or when an hour
    // is empty.
    if (saveOnTheWay() || !checkForm() || beginTime_.empty() || endTime_.empty()) return;
    // sending_ freezes what is sent, so later edits do not change this save.
    sending_ = pendingRecord();
    disableRightButton();
    showLoadingView();
    submitFormToAction();
}

void PushSetViewController::submitFormToAction() {
    // The settings live on the service per device: without a token there is nothing to set.
    const std::string deviceToken = base::UserDefaults::standard().stringForKey(PushControl::kDeviceTokenKey);
    // Finish was already disabled in editTableView, so it stays off until a further change.
    if (deviceToken.empty()) {
        hideLoadingView();
        return;
    }
    // Flags go as the strings "true" and "false", and the hours as their stored text.
    auto flag = [this](const char* key) { return std::string(sending_.boolValue(key) ? "true" : "false"); };
    const base::Value params = base::Value::dict({{"start_hour", sending_.stringValue(PushControl::kBeginTimeKey)},
                                                  {"end_hour", sending_.stringValue(PushControl::kEndTimeKey)},
                                                  {"allow_frontpage", flag(PushControl::kHomePageAllowKey)},
                                                  {"allow_qchart", flag(PushControl::kQChartAllowKey)},
                                                  {"allow_video", flag(PushControl::kMvAllowKey)},
                                                  {"allow_playlist", flag(PushControl::kMvListAllowKey)},
                                                  {"device_token", deviceToken}});
    const std::string spec = ShareConfig::apiBase() + kPath + "#POST#" + (DataRequest::isLogin() ? "TOKEN" : "");
    // A copy for the reply callback, which may run after sending_ or the screen has changed.
    const base::Value sent = sending_;
    std::weak_ptr<PushSetViewController> weak = selfAs<PushSetViewController>();
    save_ = WriteRequest::send(
        {kPath}, spec, params,
        [weak, sent](WriteRequest& write, const base::Value& reply) {
            // What the service now holds is what was sent: stored whether or
            // not the screen is still there, even if cancel reset it meanwhile.
            if (reply.has("success")) PushControl::storePushInfo(sent);
            auto self = weak.lock();
            // Only the save this screen still holds reports back to it. A save left by an earlier
            // visit shows just its error.
            if (self && self->save_.get() == &write) {
                self->save_.reset();
                self->requestSuccess(reply);
            } else if (!reply.has("success")) {
                AccountForm::showReplyError(reply);
            }
        },
        [weak](WriteRequest& write, const std::shared_ptr<net::Request>& failed) {
            AccountRetry::logFailure(failed);
            // Each failure is logged, and the transfer is sent again until it has been resent
            // kResends times.
            if (write.resends() < kResends) {
                write.resend();
                return;
            }
            auto self = weak.lock();
            if (self && self->save_.get() == &write) {
                self->save_.reset();
                self->requestError(failed);
            } else {
                // A failure of a save the screen no longer holds gets only the no-network alert.
                AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
            }
        });
}

void PushSetViewController::requestSuccess(const base::Value& reply) {
    hideLoadingView();
    // A reply without "success" leaves the store and the pending values as they were, and finish
    // stays off until a further change.
    if (!reply.has("success")) {
        disableRightButton();
        AccountForm::showReplyError(reply);
        return;
    }
    // The screen shows what is stored: what was sent.
    showStoredSettings();
    KRMUIAlertView::showTip(kSavedText);
}

void PushSetViewController::requestError(const std::shared_ptr<net::Request>&) {
    hideLoadingView();
    AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
    // The pending values are kept after a failure; finish comes back only with a further change.
    disableRightButton();
}
