#pragma once
// The library page's menu: six rows of 45 points (subscriptions, downloads,
// own playlists, favourite MVs, favourite playlists, play history). A tapped
// row is deselected, its images are restored 0.5 s later, and the delegate is
// told which row it was.

#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "uikit/TableView.h"

class MyMusicTableViewControlDelegate {
public:
    virtual ~MyMusicTableViewControlDelegate() = default;
    virtual void didSelectCellWithIndexPath(const uikit::IndexPath& indexPath) = 0;
};

class MyMusicUITableView : public uikit::TableViewDataSource, public uikit::TableViewDelegate {
public:
    static constexpr int kRowCount = 6;
    static constexpr double kRowHeight = 45;
    static constexpr const char* kReuseIdentifier = "MoreCell";

    // Text and icon base name of a row; empty for a row outside 0 to 5.
    static std::string rowText(int row);
    static std::string rowIcon(int row);

    // Not retained.
    void setTableviewControlDelegate(std::weak_ptr<MyMusicTableViewControlDelegate> d) { delegate_ = std::move(d); }

    int numberOfRowsInSection(uikit::TableView& table, int section) override;
    std::shared_ptr<uikit::TableViewCell> cellForRowAtIndexPath(uikit::TableView& table,
                                                                const uikit::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void didSelectRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;

    // The tapped cell gets its arrow and normal icon back.
    static void removeCellSelectedImageView(const std::shared_ptr<uikit::TableViewCell>& cell);

private:
    std::weak_ptr<MyMusicTableViewControlDelegate> delegate_;
    // Cancelled with the menu, so a restore never reaches a page that went away.
    base::Scheduled scheduled_;
};
