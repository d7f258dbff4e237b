#pragma once
// The favourite MVs. Its list is still to come; for now the screen
// opens, keeps its WeChat mode and goes back.

#include "ui/PushedListScreen.h"
#include "ui/UserDetailBaseViewController.h"

class FavMVViewController : public PushedListScreen<UserDetailBaseViewController> {
public:
    explicit FavMVViewController(std::string nibName = {}) : PushedListScreen<UserDetailBaseViewController>(std::move(nibName)) {}
    std::string className() const override { return "FavMVViewController"; }
};
