#pragma once
// The playlist page. For now it shows the title of the playlist it was given
// and goes back with the flip from the right; the page's own work (the
// playlist request, its MVs, the actions) comes later. Screens that open
// playlists keep one page and hand it a new dictionary each time.

#include "base/Value.h"
#include "ui/DetailBaseViewController.h"
#include "uikit/Label.h"

class DetailMusicListViewController : public DetailBaseViewController {
public:
    explicit DetailMusicListViewController(std::string nibName = "DetailMusicListViewController");
    std::string className() const override { return "DetailMusicListViewController"; }

    void setDetailViewDict(const base::Value& playlist);
    const base::Value& detailViewDict() const { return detailViewDict_; }

    void viewDidLoad() override;
    void clickBackButton(uikit::Button& sender) override;

private:
    base::Value detailViewDict_;
    std::shared_ptr<uikit::Label> titleLabel_;
};
