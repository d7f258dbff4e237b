#pragma once
// The MV tab: MVs by region. Its list arrives with its own issue; for now the screen
// has what every tab screen has (library and search buttons, badges).

#include "ui/MainBaseViewController.h"

class MVViewController : public MainBaseViewController {
public:
    MVViewController() = default;
    std::string className() const override { return "MVViewController"; }
};
