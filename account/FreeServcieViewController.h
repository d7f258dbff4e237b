#pragma once
// The traffic page: the mobile data the client has counted off Wi-Fi (the
// counter is never reset) and the money the free-traffic route saved, at
// 0.3072 yuan per megabyte. Both are read once, when the page is built; the
// More menu makes a new page for every visit.

#include <memory>
#include <string>

#include "ui/DetailBaseViewController.h"
#include "uikit/Label.h"

class FreeServcieViewController : public DetailBaseViewController {
public:
    FreeServcieViewController() = default;
    std::string className() const override { return "FreeServcieViewController"; }

    // "%.1f M" of the megabytes, and "%.1f 元" of megabytes x 0.0003 x 1024.
    static std::string trafficText(double megabytes);
    static std::string savingText(double megabytes);

    void viewDidLoad() override;
    void addSubviews();
    void clickBackButton(uikit::Button& sender) override;

    const std::shared_ptr<uikit::Label>& trafficLabel() const { return trafficLabel_; }
    const std::shared_ptr<uikit::Label>& savingLabel() const { return savingLabel_; }

private:
    std::shared_ptr<uikit::Label> trafficLabel_;
    std::shared_ptr<uikit::Label> savingLabel_;
};
