#pragma once
// The push handler. The application delegate hands it each remote notification
// together with whether the application was active. A notification outside the
// user's reception hours, without "data" or "dataType", or with pushed values
// out of bounds is dropped; any other resets the icon badge (and tells the
// server), and, when its type's channel is on, leaves its data for the tab it
// concerns, shows or caches that tab's badge as the selected tab's stack
// allows, and calls the delegate back to select a tab or open a page
// ("subscribe" only tells the logged-in user's screens of the new message).

#include <memory>
#include <string>
#include <vector>

#include "base/Value.h"

class DataRequest;
namespace net {
class Request;
}
namespace uikit {
class TabBarController;
}

class PushDelegate {
public:
    // The four operations are optional: the handler sends one only to a
    // delegate that answers it (respondsToPushOperation).
    enum class Operation { PushQchart, PushVideo, PushMVList, PushHomePage };

    virtual ~PushDelegate() = default;
    virtual bool respondsToPushOperation(Operation operation) const {
        (void)operation;
        return false;
    }
    virtual void pushQchart() {}
    virtual void pushVideo(const base::Value& data, const std::string& text, bool isActive) { (void)data, (void)text, (void)isActive; }
    virtual void pushMVList(const base::Value& data, const std::string& text, bool isActive) { (void)data, (void)text, (void)isActive; }
    virtual void pushHomePage() {}
    // The root tab bar controller: each tab a navigation stack whose root is
    // the library page and whose second controller is the tab's own screen.
    virtual std::shared_ptr<uikit::TabBarController> rootTabBarController() const { return nullptr; }
};

class PushControl : public std::enable_shared_from_this<PushControl> {
public:
    // The reception settings (a keyed archive of a dictionary) and its keys.
    static constexpr const char* kPushInfoKey = "PUSH_INFO";
    static constexpr const char* kHomePageAllowKey = "PUSH_HOMEPAGE_ISALLOW";
    static constexpr const char* kQChartAllowKey = "PUSH_QCHART_ISALLOW";
    static constexpr const char* kMvAllowKey = "PUSH_MV_ISALLOW";
    static constexpr const char* kMvListAllowKey = "PUSH_MVLIST_ISALLOW";
    static constexpr const char* kBeginTimeKey = "PUSH_BEGINTIME";
    static constexpr const char* kEndTimeKey = "PUSH_ENDTIME";
    static constexpr const char* kDeviceTokenKey = "PUSH_DEVICE_TOKEN";
    static constexpr const char* kBadgePath = "apns/badge/setting.json";

    // The reception settings as they apply: the one reading of "PUSH_INFO",
    // shared by the handler and the settings screen, so that the screen shows
    // what the handler does. An entry that is missing or unreadable reads as
    // its default (a channel on; the period 8 to 22), and so does an hour
    // outside 0 to 24.
    struct PushInfo {
        bool stored = false;  // whether a record that reads as a dictionary is stored
        bool homePage = true, qchart = true, mv = true, mvList = true;
        int beginHour = 8, endHour = 22;
        // A channel by the settings screen's tag: 1 home, 2 chart, 3 MV, 4 playlist.
        bool channel(int tag) const;
    };
    static PushInfo pushInfo();
    // The stored record as it is, a dictionary; null when there is none or
    // what is stored cannot be read as one. Settings are read through pushInfo().
    static base::Value storedPushInfo();
    // Stores the settings (as a keyed archive) and writes the defaults out.
    static void storePushInfo(const base::Value& info);

    // The delegate is not retained.
    static std::shared_ptr<PushControl> initWithDelegate(std::weak_ptr<PushDelegate> delegate);
    explicit PushControl(std::weak_ptr<PushDelegate> delegate);
    ~PushControl();

    void setIsActive(bool active) { isActive_ = active; }
    bool isActive() const { return isActive_; }

    // Whether the device's local hour lies in the reception period of
    // "PUSH_INFO" (8 to 22 without one; a period may run past midnight).
    bool isAllowPush() const;

    // Handles one notification (anything but a dictionary is ignored). What it
    // was handed, with the active flag at that moment, is kept (the newest
    // kHandledKept, handled()).
    void pushWithDictionary(const base::Value& notification);
    struct Handed {
        base::Value notification;
        bool isActive = false;
    };
    static constexpr size_t kHandledKept = 32;
    const std::vector<Handed>& handled() const { return handled_; }

    // The handlers of the five types, on the last notification's data, badge,
    // alert and active flag.
    void pushSubMessage();
    void pushHomePageWithDictionary();
    void pushQchartWithDictionary();
    void pushVideoWithDictionary();
    void pushPlayListWithDictionary();

    // When the icon badge shows a number and a device token is stored, resets
    // the badge to 0 and tells the server; a failed transfer is sent again up
    // to three times, never after a cancel.
    void changeBadgeNumber();
    void requestBadgeSuccess(const base::Value& reply);
    void requestBadgeError(const std::shared_ptr<net::Request>& failed);

private:
    void sendBadgeReset();
    // Shows or caches a tab badge as the selected tab's stack allows; false
    // when the user is on a library page, where the handler stops.
    bool placeBadge(int slot, int badgeType, const std::string& text);
    std::shared_ptr<PushDelegate> delegateAnswering(PushDelegate::Operation operation) const;

    std::weak_ptr<PushDelegate> delegate_;
    base::Value data_;
    int badgeNum_ = 0;
    std::string alertText_;
    std::unique_ptr<DataRequest> dataRequest_;
    int retryCount_ = 0;
    bool isActive_ = false;
    std::vector<Handed> handled_;
};
