#pragma once
// The home page, the screen of the first tab. Its list arrives with its own issue; for now the screen
// has what every tab screen has (library and search buttons, badges).

#include "ui/MainBaseViewController.h"

class FirstViewController : public MainBaseViewController {
public:
    FirstViewController() = default;
    std::string className() const override { return "FirstViewController"; }
};
