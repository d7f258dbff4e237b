#pragma once
// The MV row of the subscription feed (and, as DownLoadVideoTableViewCell, of
// the downloads screen). It keeps a WeChat flag of its own in place of the
// MV cell's: setting isFromWeixin sets this one, while the MV cell's own look
// (its highlight and play mark) keeps reading the MV cell's flag, which stays
// off. So in WeChat mode a touch up to x 285 still lights the row.
//
// Touches that may select the row: all of them in WeChat mode, else every
// touch at x 285 or less, the thumbnail included (it selects like the rest of
// the row). The play mark the MV cell shows for a touch on the thumbnail is
// taken away at once.
//
// The row background is the MV cell's cellBackgroundView.

#include <memory>
#include <string>

#include "ui/VideoTableViewCell.h"

class SubscribeMVViewCell : public VideoTableViewCell {
public:
    template <class Cell = SubscribeMVViewCell>
    static std::shared_ptr<Cell> initWithStyle(uikit::TableViewCellStyle style, const std::string& reuseIdentifier,
                                               bool isFromWeixin = false) {
        auto cell = std::make_shared<Cell>(style, reuseIdentifier);
        cell->buildCell();
        cell->setIsFromWeixin(isFromWeixin);
        // No add button to offer when picking for WeChat.
        if (isFromWeixin && cell->accessoryView()) cell->accessoryView()->setHidden(true);
        return cell;
    }

    using VideoTableViewCell::VideoTableViewCell;
    std::string className() const override { return "SubscribeMVViewCell"; }

    bool isFromWeixin() const override { return isFromWeixin_; }
    void setIsFromWeixin(bool v) override { isFromWeixin_ = v; }
    bool isSuperTouchPoint(uikit::Point p) const override;
    void beginTouchViewChange(uikit::Point p) override;

private:
    bool isFromWeixin_ = false;
};
