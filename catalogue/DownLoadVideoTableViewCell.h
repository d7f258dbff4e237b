/*
 * Reuses the feed's MV cell as the downloads row, changing only the type that the factory returns
 * and the class name it reports.
 */
#pragma once
// The downloads screen's MV row: the feed's row under its own class name.

#include "catalogue/SubscribeMVViewCell.h"

class DownLoadVideoTableViewCell : public SubscribeMVViewCell {
public:
    // Passes this type to the base's template factory, so the returned cell is a
    // DownLoadVideoTableViewCell.
    static std::shared_ptr<DownLoadVideoTableViewCell> initWithStyle(uikit::TableViewCellStyle style,
                                                                     const std::string& reuseIdentifier,
                                                                     bool isFromWeixin = false) {
        return SubscribeMVViewCell::initWithStyle<DownLoadVideoTableViewCell>(style, reuseIdentifier, isFromWeixin);
    }

    using SubscribeMVViewCell::SubscribeMVViewCell;
    std::string className() const override { return "DownLoadVideoTableViewCell"; }
};
