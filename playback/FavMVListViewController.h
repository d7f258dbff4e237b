#pragma once
// The favourite playlists. Its list is still to come; for now the screen
// opens, keeps its WeChat mode and goes back.

#include "ui/PushedListScreen.h"
#include "ui/UserDetailBaseViewController.h"

class FavMVListViewController : public PushedListScreen<UserDetailBaseViewController> {
public:
    explicit FavMVListViewController(std::string nibName = {}) : PushedListScreen<UserDetailBaseViewController>(std::move(nibName)) {}
    std::string className() const override { return "FavMVListViewController"; }
};
