#pragma once
// The push settings screen: the reception period and the four channel
// switches. Changes are pending until the finish button sends them to the
// service with the device token ("apns/setting.json"); only an accepted save
// stores them in "PUSH_INFO", which the push handler applies: what it sent,
// also when cancel was tapped while it was on its way. The save is the
// user's own write (WriteRequest): leaving the screen does not drop it, its
// answer is stored whenever it comes, and a screen opened meanwhile waits for
// it under its loading view, then shows what is stored. One save at a time:
// the finish button stays off while one is on its way. While a change
// differs from what is stored the left button cancels (back to the stored
// settings) instead of going back. The stored settings are read as the
// handler reads them (PushControl::pushInfo): a missing or unreadable entry
// shows its default; a record that cannot be read counts as none: the screen
// shows the defaults (8 to 22, every channel on) and saves.

#include <memory>
#include <string>

#include "account/PushSetDelegate.h"
#include "account/PushSetUITableView.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "base/NotificationCenter.h"
#include "core/DataRequest.h"
#include "core/WriteRequest.h"
#include "ui/DetailBaseViewController.h"
#include "uikit/TableView.h"

class KRMUIButton;

class PushSetViewController : public DetailBaseViewController, public PushSetDelegate {
public:
    static constexpr const char* kPath = "apns/setting.json";
    static constexpr const char* kSavedText = "设置成功!";
    static constexpr const char* kNoNetworkText = "访问失败,你的网络好像不给力";
    // Resends of a save whose transfer failed; each save counts its own.
    static constexpr int kResends = 3;

    PushSetViewController() = default;
    ~PushSetViewController() override;
    std::string className() const override { return "PushSetViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(uikit::InterfaceOrientation o) override {
        return o == uikit::InterfaceOrientation::Portrait;
    }

    // The left button: back (pops) or, while a change differs, cancel.
    void clickBackButton(uikit::Button& sender) override;
    // The finish button: saves a changed form.
    void editTableView();
    // Whether the pending settings differ from the stored ones (always without a readable record).
    bool checkForm() const;
    void submitFormToAction();
    // The answer to this screen's save (stored already when it was a success).
    void requestSuccess(const base::Value& reply);
    // This screen's save failed, its resends too.
    void requestError(const std::shared_ptr<net::Request>& failed);
    // Whether a change (kind 1 to 4 a switch and its state, below 1 the
    // period) differs from the stored settings; sets the left button.
    bool checkIsChanged(int kind, bool value, const std::string& beginTime, const std::string& endTime);
    void clickCancelBtn();
    void disableRightButton();

    // PushSetDelegate
    void switchValueChange(KRMUISwitch& sender, bool isOn) override;
    void pickerValueChange(uikit::PickerView& picker, const base::Value& value) override;

    const std::shared_ptr<uikit::TableView>& theTableView() const { return theTableView_; }
    const std::shared_ptr<PushSetUITableView>& pushSetUITableView() const { return pushSetUITableView_; }
    const std::shared_ptr<KRMUIButton>& finishButton() const { return finishButton_; }
    // Whether the left button is the cancel button now.
    bool showsCancelButton() const { return showsCancel_; }

private:
    // The pending state from the stored settings (the defaults without a readable record).
    void readStoredSettings();
    // The pending state as "PUSH_INFO" holds it.
    base::Value pendingRecord() const;
    void showCancelButton();
    void showBackButton();
    bool* changeMark(int kind);
    bool* pendingSwitch(int kind);
    // A save is on its way (this screen's or one left by an earlier visit).
    static bool saveOnTheWay();
    // The stored settings shown again, nothing pending.
    void showStoredSettings();

    bool pushEnableHomePage_ = true, pushEnableQchart_ = true, pushEnableMV_ = true, pushEnableMVList_ = true;
    std::string beginTime_ = "8", endTime_ = "22";
    bool firstChanged_ = false, qChartChanged_ = false, mvChanged_ = false, mvListChanged_ = false;
    bool showsCancel_ = false;
    // The settings of the save in progress, as sent (and sent again): what a
    // success stores, whatever the pending state has become meanwhile.
    base::Value sending_;
    std::shared_ptr<WriteRequest> save_;
    // Waiting for a save an earlier visit left on its way.
    WriteWait saveWait_;
    std::shared_ptr<PushSetUITableView> pushSetUITableView_;
    std::shared_ptr<uikit::TableView> theTableView_;
    std::shared_ptr<KRMUIButton> finishButton_;
    base::Scheduled scheduled_;
};
