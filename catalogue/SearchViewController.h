#pragma once
// The search page. Its list arrives with its own issue; for now the screen
// opens, keeps its WeChat mode and goes back.

#include "ui/PushedListScreen.h"

class SearchViewController : public PushedListScreen<DetailBaseViewController> {
public:
    SearchViewController() = default;
    std::string className() const override { return "SearchViewController"; }
};
