#pragma once
// A screen pushed from a list or the library page: it keeps its WeChat mode
// (set before its view loads) and goes back by popping itself.

#include "ui/DetailBaseViewController.h"
#include "uikit/NavigationController.h"

template <class Base = DetailBaseViewController>
class PushedListScreen : public Base {
public:
    explicit PushedListScreen(std::string nibName = {}) : Base(std::move(nibName)) {}

    bool isFromWeixin() const { return isFromWeixin_; }
    void setIsFromWeixin(bool v) { isFromWeixin_ = v; }

    void clickBackButton(uikit::Button&) override {
        if (auto nav = this->navigationController()) nav->popViewControllerAnimated(true);
    }

private:
    bool isFromWeixin_ = false;
};
