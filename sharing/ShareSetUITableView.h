#pragma once
// The share settings list: always four rows (Sina Weibo, Qzone, Tencent
// Weibo, Renren), 45 points high, each with the network's picture and title
// and a switch showing whether the network's switch key is stored on (absent
// reads off). A touched switch is handed to the switch delegate with its new
// state; the screen decides what it means.

#include <memory>
#include <optional>
#include <string>

#include "ui/KRMUISwitch.h"
#include "uikit/TableView.h"

// The screen behind a list of switches.
class KRMUISwitchDelegate {
public:
    virtual ~KRMUISwitchDelegate() = default;
    virtual void switchValueChange(KRMUISwitch& sender, bool isOn) = 0;
    virtual void didSelectRowAtIndexPath(const uikit::IndexPath& indexPath) = 0;
};

class ShareSetUITableView : public uikit::TableViewDataSource,
                            public uikit::TableViewDelegate,
                            public std::enable_shared_from_this<ShareSetUITableView> {
public:
    static constexpr const char* kReuseIdentifier = "ShareSetCell";
    static constexpr int kRows = 4;
    static constexpr double kRowHeight = 45;
    static constexpr double kSwitchWidth = 66;
    static constexpr double kSwitchHeight = 27;
    // Tags of the lines drawn over a cell and of its switch.
    static constexpr int kTopLineTag = 301;
    static constexpr int kBottomLineTag = 302;
    static constexpr int kSwitchTag = 303;

    // The stored switch key of a row, none outside 0 to 3.
    static std::optional<std::string> switchKey(int row);
    // The row's title ("" outside the list).
    static std::string title(int row);
    // Whether the network of the row is stored as linked (absent reads off).
    static bool storedOn(int row);

    std::shared_ptr<KRMUISwitchDelegate> switchDelegate() const { return switchDelegate_.lock(); }
    void setSwitchDelegate(const std::weak_ptr<KRMUISwitchDelegate>& d) { switchDelegate_ = d; }
    // The row whose title is drawn green; -1: all grey.
    int row() const { return row_; }
    void setRow(int r) { row_ = r; }

    int numberOfRowsInSection(uikit::TableView& table, int section) override;
    std::shared_ptr<uikit::TableViewCell> cellForRowAtIndexPath(uikit::TableView& table,
                                                                const uikit::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void didSelectRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;
    // A switch of the list changed.
    void switchChange(KRMUISwitch& sender);

private:
    std::weak_ptr<KRMUISwitchDelegate> switchDelegate_;  // not retained
    int row_ = -1;
};
