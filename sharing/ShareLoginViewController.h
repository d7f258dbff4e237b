#pragma once
// The modal page on which a social network is linked: it covers the screen and
// carries the network's login view with its bar, whose close button closes the
// page. The opener sets the type (0 to 3) and presents it modally, animated.

#include <memory>
#include <string>

#include "sharing/ShareUtil.h"
#include "uikit/ViewController.h"

class ShareLoginViewController : public uikit::ViewController, public ShareDelegate {
public:
    ShareLoginViewController() = default;
    std::string className() const override { return "ShareLoginViewController"; }

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    // "Sina", "QZone", "Tencent" or "Renren" by type; "" for another.
    const std::string& typeName() const { return typeName_; }
    void setTypeNameByType(int type);
    const std::shared_ptr<ShareUtil>& shareUtil() const { return shareUtil_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    int type_ = 0;
    std::string typeName_;
    std::shared_ptr<ShareUtil> shareUtil_;
};
