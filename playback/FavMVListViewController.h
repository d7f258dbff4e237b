#pragma once
// The user's favourite 澜单 ("playlist/favorites.json"), on the shared
// favourite list (FavouriteListScreen): a row opens the 澜单 on the one detail
// page the screen keeps (emptied for each opening, never pushed while it is on
// the stack), a picture plays the 澜单 from its first MV. A delete needs a
// login; a failed one is sent again up to three times.

#include <memory>

#include "catalogue/DetailMusicListViewController.h"
#include "core/CachedImageView.h"
#include "core/ImageObjectManager.h"
#include "playback/FavouriteListScreen.h"

class FavMVListViewController : public FavouriteListScreen {
public:
    static constexpr const char* kCellIdentifier = "MVVideoList";
    static const Kind kKind;

    explicit FavMVListViewController(std::string nibName = {}) : FavouriteListScreen(std::move(nibName), kKind) {}
    std::string className() const override { return "FavMVListViewController"; }

    std::shared_ptr<ImageObjectManager> videoListObjManager;
    std::shared_ptr<DetailMusicListViewController> detailMusicList;
    // The row whose picture was tapped.
    int currentCellRow = -1;

    static int& retryCounter();

    void viewDidLoad() override;
    void clickCellImage(CachedImageView& picture);
    void playCellVideo();

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) override;
    // EditTableViewDelegate
    void tableViewDataCount(uikit::TableView& table, long dataCount) override;

protected:
    base::Value cachedList() const override;
    void cacheFirstPage(const base::Value& success) override;
    void cacheFurtherPage(const base::Value& success) override;
    int& retryCount() const override { return retryCounter(); }
    bool mayDelete() override;
    void deleteFailed(const base::Value& row) override;
    uikit::Rect emptyViewFrame() override;
};
