#pragma once
// The play history. Its list is still to come; for now the screen
// opens, keeps its WeChat mode and goes back.

#include "ui/PushedListScreen.h"
#include "ui/UserDetailBaseViewController.h"

class PlayHistoryListViewController : public PushedListScreen<UserDetailBaseViewController> {
public:
    explicit PlayHistoryListViewController(std::string nibName = {}) : PushedListScreen<UserDetailBaseViewController>(std::move(nibName)) {}
    std::string className() const override { return "PlayHistoryListViewController"; }
};
