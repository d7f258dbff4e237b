#pragma once
// An MV row without the row background, with thin separator lines: lit while
// touched and plain otherwise. Used by most catalogue lists.

#include "ui/VideoTableViewCell.h"

class ExpandVideoTableViewCell : public VideoTableViewCell {
public:
    static std::shared_ptr<ExpandVideoTableViewCell> initWithStyle(uikit::TableViewCellStyle style,
                                                                   const std::string& reuseIdentifier,
                                                                   bool isFromWeixin = false);
    using VideoTableViewCell::VideoTableViewCell;
    std::string className() const override { return "ExpandVideoTableViewCell"; }

protected:
    void buildCell() override;
    void restoreBackground() override;
};
