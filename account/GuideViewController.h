#pragma once
// The guide: pages shown over the welcome image at the first launch. A tap on
// the last page tells the delegate, for the first-launch guide (type 0).

#include <memory>

#include "uikit/ViewController.h"

class GuideDelegate {
public:
    virtual ~GuideDelegate() = default;
    virtual void touchesLastImage() = 0;
};

class GuideViewController : public uikit::ViewController {
public:
    GuideViewController();
    std::string className() const override { return "GuideViewController"; }

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    void setDelegate(std::weak_ptr<GuideDelegate> delegate) { delegate_ = std::move(delegate); }

    // The user tapped the last page.
    void lastPageTapped();

protected:
    void viewDidLoad() override;

private:
    int type_ = 0;
    std::weak_ptr<GuideDelegate> delegate_;
};
