#pragma once
// The playlists tab. Its list arrives with its own issue; for now the screen
// has what every tab screen has (library and search buttons, badges).

#include "ui/MainBaseViewController.h"

class MusicListViewController : public MainBaseViewController {
public:
    MusicListViewController() = default;
    std::string className() const override { return "MusicListViewController"; }
};
