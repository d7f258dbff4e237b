#pragma once
// One of the user's own playlists. Its list is still to come; for now
// the screen opens, keeps its WeChat mode and goes back. The editable list base
// knows the screen by its class name: it leaves the screen's edit button alone.

#include "ui/PushedListScreen.h"
#include "ui/UserDetailBaseViewController.h"

class UserDetailMusicListViewController : public PushedListScreen<UserDetailBaseViewController> {
public:
    explicit UserDetailMusicListViewController(std::string nibName = {})
        : PushedListScreen<UserDetailBaseViewController>(std::move(nibName)) {}
    std::string className() const override { return "UserDetailMusicListViewController"; }
};
