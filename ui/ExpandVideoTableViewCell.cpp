/*
 * Builds the video row on the base cell, then clears its background image and adds two thin lines.
 * The horizontal line is added on the cell itself and the vertical one inside the content view. In
 * WeChat-pick mode the accessory view is hidden.
 */
#include "ui/ExpandVideoTableViewCell.h"

#include "uikit/Image.h"

using namespace uikit;

std::shared_ptr<ExpandVideoTableViewCell> ExpandVideoTableViewCell::initWithStyle(TableViewCellStyle style,
                                                                                  const std::string& reuseIdentifier,
                                                                                  bool isFromWeixin) {
    auto cell = std::make_shared<ExpandVideoTableViewCell>(style, reuseIdentifier);
    // buildCell is called after make_shared because a virtual override is not reached from inside
    // a constructor.
    cell->buildCell();
    cell->setIsFromWeixin(isFromWeixin);
    // The accessory view may be null; it is hidden only when present.
    if (isFromWeixin && cell->accessoryView()) cell->accessoryView()->setHidden(true);
    return cell;
}

void ExpandVideoTableViewCell::buildCell() {
    VideoTableViewCell::buildCell();
    cellBackgroundView->setImage(nullptr);
    auto horizontal = std::make_shared<ImageView>(Image::named("horizontalLine.png"));
    horizontal->setFrame(Rect{0, 80, 320, 2});
    addSubview(horizontal);
    auto vertical = std::make_shared<ImageView>(Image::named("verticalLine.png"));
    vertical->setFrame(Rect{131, 0, 2, 81});
    contentView()->addSubview(vertical);
}

// Plain again outside WeChat-pick mode, wherever the touch ended.
void ExpandVideoTableViewCell::restoreBackground() {
    VideoTableViewCell::restoreBackground();
    // The base restore runs first and its image is then cleared again; in WeChat-pick mode the
    // base's result stands.
    if (!isFromWeixin()) cellBackgroundView->setImage(nullptr);
}
