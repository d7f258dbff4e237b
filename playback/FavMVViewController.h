#pragma once
// The user's favourite MVs ("video/favorites.json"), on the shared favourite
// list (FavouriteListScreen): MV rows, a row opening the MV's detail page, a
// thumbnail playing the MV. A failed delete is not sent again: it says so and
// leaves edit mode.

#include <memory>

#include "playback/FavouriteListScreen.h"
#include "ui/PlayVideoDelegate.h"
#include "ui/VideoCellControl.h"

class FavMVViewController : public FavouriteListScreen, public PlayVideoDelegate {
public:
    static constexpr const char* kCellIdentifier = "MVVideo";
    static const Kind kKind;

    explicit FavMVViewController(std::string nibName = {}) : FavouriteListScreen(std::move(nibName), kKind) {}
    std::string className() const override { return "FavMVViewController"; }

    std::shared_ptr<VideoCellControl> cellControl;

    static int& retryCounter();

    void viewDidLoad() override;

    // TableViewControlDelegate
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override;
    bool didSelectRowAtIndexPath(const uikit::IndexPath& ip) override;
    // PlayVideoDelegate
    void playVideoCellRow(int row) override;

protected:
    base::Value cachedList() const override;
    void cacheFirstPage(const base::Value& success) override;
    void cacheFurtherPage(const base::Value& success) override;
    int& retryCount() const override { return retryCounter(); }
    void deleteFailed(const base::Value& row) override;
    void rowsChanged() override;
    uikit::Rect emptyViewFrame() override;
};
