/*
 * Builds a chart row: the base MV row is built first, then the rank badge and the rank number
 * label go into its content view.
 */
#include "catalogue/QVideoTableViewCell.h"

#include "uikit/Font.h"

using namespace uikit;

std::shared_ptr<QVideoTableViewCell> QVideoTableViewCell::initWithStyle(TableViewCellStyle style,
                                                                        const std::string& reuseIdentifier) {
    auto cell = std::make_shared<QVideoTableViewCell>(style, reuseIdentifier);
    cell->buildCell();
    return cell;
}

void QVideoTableViewCell::buildCell() {
    // The base cell's subviews come first, so the badge and the number, added after them, draw
    // above.
    ExpandVideoTableViewCell::buildCell();
    topImgaeView = std::make_shared<ImageView>(Rect{4, 3, 49.5, 62.5});
    contentView()->addSubview(topImgaeView);
    topLabel = std::make_shared<Label>(Rect{20, 20, 36, 30});
    topLabel->setBackgroundColor(Color::clearColor());
    // Only the number's look is set here: the caller gives its text and centres it on the badge.
    topLabel->setTextAlignment(TextAlignment::Center);
    topLabel->setTextColor(Color::whiteColor());
    topLabel->setFont(Font::systemFont(30));
    contentView()->addSubview(topLabel);
}
