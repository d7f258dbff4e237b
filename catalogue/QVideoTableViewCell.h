#pragma once
// A row of the chart: an MV row with its rank badge over the left end and the
// rank number on the badge.

#include <memory>

#include "ui/ExpandVideoTableViewCell.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"

class QVideoTableViewCell : public ExpandVideoTableViewCell {
public:
    static std::shared_ptr<QVideoTableViewCell> initWithStyle(uikit::TableViewCellStyle style,
                                                              const std::string& reuseIdentifier);
    using ExpandVideoTableViewCell::ExpandVideoTableViewCell;
    std::string className() const override { return "QVideoTableViewCell"; }

    // The badge of the rank and the rank's number.
    std::shared_ptr<uikit::ImageView> topImgaeView;
    std::shared_ptr<uikit::Label> topLabel;

protected:
    void buildCell() override;
};
