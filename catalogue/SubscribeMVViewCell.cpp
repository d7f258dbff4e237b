/*
 * Lets touches anywhere in WeChat mode, or up to kAddZoneX, select the row, and drops the play
 * mark at once.
 */
#include "catalogue/SubscribeMVViewCell.h"

bool SubscribeMVViewCell::isSuperTouchPoint(uikit::Point p) const { return isFromWeixin_ || p.x <= kAddZoneX; }

void SubscribeMVViewCell::beginTouchViewChange(uikit::Point p) {
    VideoTableViewCell::beginTouchViewChange(p);
    playImageView()->removeFromSuperview();
}
