#pragma once
// The More menu, the screen of the fifth tab.

#include "ui/MainBaseViewController.h"

class MoreViewController : public MainBaseViewController {
public:
    MoreViewController() = default;
    std::string className() const override { return "MoreViewController"; }
};
