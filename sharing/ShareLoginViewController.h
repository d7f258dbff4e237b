#pragma once
// The modal page on which a social network is linked: it covers the screen and
// carries the network's login view with its bar, whose close button closes the
// page. The opener sets the type (0 to 3) and presents it modally, animated.

#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "sharing/ShareUtil.h"
#include "uikit/ViewController.h"

class ShareLoginViewController : public uikit::ViewController, public ShareDelegate {
public:
    ShareLoginViewController() = default;
    std::string className() const override { return "ShareLoginViewController"; }

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    // After a Sina Weibo link, follow the official account at once (handed to the share object).
    bool isShip() const { return isShip_; }
    void setIsShip(bool v) { isShip_ = v; }
    // "Sina", "QZone", "Tencent" or "Renren" by type; "" for another.
    const std::string& typeName() const { return typeName_; }
    void setTypeNameByType(int type);
    const std::shared_ptr<ShareUtil>& shareUtil() const { return shareUtil_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The custom tab bar's buttons (below system 5.0 only).
    void showTabBar(bool show);

private:
    int type_ = 0;
    bool isShip_ = false;
    std::string typeName_;
    base::Scheduled scheduled_;
    std::shared_ptr<ShareUtil> shareUtil_;
};
