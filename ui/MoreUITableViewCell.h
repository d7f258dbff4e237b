#pragma once
// The More menu's cell: a background picture chosen by the cell's place in its
// group (0 first, 1 middle, 2 last, 3 only row) with a pressed variant; an
// only-row cell also presses its content 2 points down while touched (from the
// second touch on, once its resting centres are saved).

#include <memory>
#include <string>

#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

class MoreUITableViewCell : public uikit::TableViewCell {
    struct Token {};

public:
    static std::shared_ptr<MoreUITableViewCell> create(uikit::TableViewCellStyle style,
                                                       const std::string& reuseIdentifier);
    MoreUITableViewCell(Token, uikit::TableViewCellStyle style, const std::string& reuseIdentifier)
        : uikit::TableViewCell(style, reuseIdentifier) {}

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;

    int cellType() const { return cellType_; }
    void setCellType(int t) { cellType_ = t; }
    std::shared_ptr<uikit::ImageView> backGroundImageView() const { return backGroundImageView_; }
    void setBackGroundImageView(std::shared_ptr<uikit::ImageView> v) { backGroundImageView_ = std::move(v); }
    std::shared_ptr<uikit::Label> userNameLabel() const { return userNameLabel_; }
    void setUserNameLabel(std::shared_ptr<uikit::Label> l) { userNameLabel_ = std::move(l); }

    std::string className() const override { return "MoreUITableViewCell"; }

private:
    void build();
    void showBackground(bool pressed);

    uikit::Point headCellImageViewPoint_{0, 0};
    uikit::Point headCellTextLabelPoint_{0, 0};
    uikit::Point headCellUserNameLabelPoint_{0, 0};
    int cellType_ = 0;
    std::shared_ptr<uikit::ImageView> backGroundImageView_;
    std::shared_ptr<uikit::Label> userNameLabel_;
};
