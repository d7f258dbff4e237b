#pragma once
// The screens' loading indicator: with isIcon a spinner and a label, without
// it the label alone.

#include "ui/ProgressHUD.h"

class KRMLoadingHUD : public ProgressHUD {
public:
    static std::shared_ptr<KRMLoadingHUD> create(const std::shared_ptr<uikit::View>& view, bool isIcon);
    // Made over the view and added to it, hidden until shown (the actions' indicators).
    static std::shared_ptr<KRMLoadingHUD> addedTo(const std::shared_ptr<uikit::View>& view, bool isIcon, int tag = 0);
    KRMLoadingHUD(const std::shared_ptr<uikit::View>& view, bool isIcon);

    bool isIcon() const { return isIcon_; }
    void setIsIcon(bool v) { isIcon_ = v; }

    std::string className() const override { return "KRMLoadingHUD"; }

protected:
    void updateIndicators() override;

private:
    bool isIcon_ = true;
};
