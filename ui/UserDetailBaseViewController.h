#pragma once
// Marks the lists of the user's own library (favourites, history, own playlists).

#include "ui/DetailBaseViewController.h"

class UserDetailBaseViewController : public DetailBaseViewController {
public:
    explicit UserDetailBaseViewController(std::string nibName = {}) : DetailBaseViewController(std::move(nibName)) {}
    std::string className() const override { return "UserDetailBaseViewController"; }
};
