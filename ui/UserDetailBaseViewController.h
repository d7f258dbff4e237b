#pragma once
// Marks the lists of the user's own library (favourites, history, own
// playlists). Like every screen that shows the user's own data, they forget
// it when the login changes (BaseViewController::loginChanged).

#include "ui/DetailBaseViewController.h"

class UserDetailBaseViewController : public DetailBaseViewController {
public:
    explicit UserDetailBaseViewController(std::string nibName = {}) : DetailBaseViewController(std::move(nibName)) {}
    std::string className() const override { return "UserDetailBaseViewController"; }
};
