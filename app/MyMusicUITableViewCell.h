#pragma once
// A row of the library page's menu. Its tag is its row number: a touch shows
// the row's pressed icon, moving the finger shows the normal one again.

#include "uikit/TableViewCell.h"

class MyMusicUITableViewCell : public uikit::TableViewCell {
public:
    explicit MyMusicUITableViewCell(std::string reuseIdentifier);
    std::string className() const override { return "MyMusicUITableViewCell"; }

    // The row's icon (pressed or not) by the cell's tag; none outside 0 to 5.
    void showIcon(bool pressed);

    void touchesBegan(const uikit::Touch& touch) override;
    void touchesMoved(const uikit::Touch& touch) override;
};
