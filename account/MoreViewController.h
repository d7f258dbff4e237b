#pragma once
// The More menu, the screen of the fifth tab.

#include "uikit/ViewController.h"

class MoreViewController : public uikit::ViewController {
public:
    MoreViewController() = default;
    std::string className() const override { return "MoreViewController"; }
};
