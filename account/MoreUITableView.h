#pragma once
// The More menu's table: four groups of 1, 1, 3 and 4 rows drawn with the
// menu cell's pictures (an only row 39 points high, a group's first row 47,
// the others 46). The account row shows the logged-in user's nickname. A
// tapped row is deselected and the delegate told which it was; what the row
// leads to is the screen's business.

#include <memory>
#include <string>

#include "uikit/TableView.h"

class MoreTableViewControlDelegate {
public:
    virtual ~MoreTableViewControlDelegate() = default;
    virtual void didSelectCellWithIndexPath(const uikit::IndexPath& indexPath) = 0;
};

// The rows of the menu, in order.
enum class MoreRow { Account, Traffic, ShareSettings, Rating, PushSettings, Guide, FeedBack, Help, About, None };

class MoreUITableView : public uikit::TableViewDataSource, public uikit::TableViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "MoreCell";
    static constexpr int kSectionCount = 4;

    MoreUITableView();

    // The row at an index path; MoreRow::None outside the table.
    static MoreRow rowAt(const uikit::IndexPath& indexPath);
    // The row's text and image base name ("" for None).
    static std::string rowText(MoreRow row);
    static std::string rowImage(MoreRow row);
    // The nickname of the login record, "" without a login or without a text "nickName".
    static std::string nickName();

    // Not retained.
    void setTableviewControlDelegate(std::weak_ptr<MoreTableViewControlDelegate> d) { delegate_ = std::move(d); }

    int numberOfSectionsInTableView(uikit::TableView& table) override;
    int numberOfRowsInSection(uikit::TableView& table, int section) override;
    std::shared_ptr<uikit::TableViewCell> cellForRowAtIndexPath(uikit::TableView& table,
                                                                const uikit::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;
    void didSelectRowAtIndexPath(uikit::TableView& table, const uikit::IndexPath& ip) override;

private:
    // Rows per section.
    int pLineAry_[kSectionCount];
    int lineCount_ = kSectionCount;
    std::weak_ptr<MoreTableViewControlDelegate> delegate_;
};
