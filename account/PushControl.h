#pragma once
// The push handler. The application delegate hands it each remote notification
// together with whether the application was active; by its "dataType" the
// handler leaves the data and the badge for the tab it concerns and calls its
// delegate back to select a tab or open a page ("subscribe" only tells the
// logged-in user's screens of the new message).

#include <memory>
#include <string>
#include <vector>

#include "base/Value.h"

class DataRequest;

class PushDelegate {
public:
    virtual ~PushDelegate() = default;
    virtual void pushHomePage() {}
    virtual void pushQchart() {}
    virtual void pushVideo(const base::Value& data, const std::string& text, bool isActive) { (void)data, (void)text, (void)isActive; }
    virtual void pushMVList(const base::Value& data, const std::string& text, bool isActive) { (void)data, (void)text, (void)isActive; }
};

class PushControl : public std::enable_shared_from_this<PushControl> {
public:
    // The delegate is not retained.
    static std::shared_ptr<PushControl> initWithDelegate(std::weak_ptr<PushDelegate> delegate);
    explicit PushControl(std::weak_ptr<PushDelegate> delegate);
    ~PushControl();

    void setIsActive(bool active) { isActive_ = active; }
    bool isActive() const { return isActive_; }

    // Takes a notification (anything but a dictionary is ignored). What it was
    // handed, with the active flag at that moment, is kept in order (handled()).
    void pushWithDictionary(const base::Value& notification);
    struct Handed {
        base::Value notification;
        bool isActive = false;
    };
    const std::vector<Handed>& handled() const { return handled_; }

    // When the icon badge shows a number and a device token is stored, resets
    // the badge to 0 and tells the server ("apns/badge/setting.json").
    void changeBadgeNumber();

private:
    std::weak_ptr<PushDelegate> delegate_;
    bool isActive_ = false;
    std::vector<Handed> handled_;
    std::unique_ptr<DataRequest> badgeRequest_;
};
