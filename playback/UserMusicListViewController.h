#pragma once
// The user's own playlists. Its list is still to come; for now the screen
// opens, keeps its WeChat mode and goes back.

#include "ui/PushedListScreen.h"
#include "ui/UserDetailBaseViewController.h"

class UserMusicListViewController : public PushedListScreen<UserDetailBaseViewController> {
public:
    explicit UserMusicListViewController(std::string nibName = {}) : PushedListScreen<UserDetailBaseViewController>(std::move(nibName)) {}
    std::string className() const override { return "UserMusicListViewController"; }
};
