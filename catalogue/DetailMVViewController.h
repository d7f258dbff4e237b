#pragma once
// The MV detail page. For now it shows the title of the MV it was given; the
// page's own work (the detail request, the actions, related MVs) comes later.

#include "base/Value.h"
#include "ui/DetailBaseViewController.h"
#include "uikit/Label.h"

class DetailMVViewController : public DetailBaseViewController {
public:
    explicit DetailMVViewController(std::string nibName = "DetailMVViewController");
    std::string className() const override { return "DetailMVViewController"; }

    void setDetailViewDict(const base::Value& mv);
    const base::Value& detailViewDict() const { return detailViewDict_; }
    // How the page was reached (1: pushed with a flip from a list, returns with the opposite flip).
    int backType = 0;

    void viewDidLoad() override;
    // Back to the list screen that opened the page (past any pages opened in between).
    void clickBackButton(uikit::Button& sender) override;

private:
    base::Value detailViewDict_;
    std::shared_ptr<uikit::Label> titleLabel_;
};
