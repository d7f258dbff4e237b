#pragma once
// The "Q榜" chart tab. Its list arrives with its own issue; for now the screen
// has what every tab screen has (library and search buttons, badges).

#include "ui/MainBaseViewController.h"

class QViewController : public MainBaseViewController {
public:
    QViewController() = default;
    std::string className() const override { return "QViewController"; }
};
