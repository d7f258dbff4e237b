#pragma once
// The search page. Its list arrives with its own issue; for now the screen
// opens, keeps its WeChat mode and the kind it was opened on, and goes back.

#include "ui/PushedListScreen.h"

class SearchViewController : public PushedListScreen<DetailBaseViewController> {
public:
    SearchViewController() = default;
    std::string className() const override { return "SearchViewController"; }

    // Set before the push: the artist kind is chosen when the page loads.
    bool isArtists = false;
};
