#pragma once
// One MV per row: thumbnail, title, artist and the add button at the right
// edge. The cell lights itself while touched; a touch on the thumbnail shows
// the play mark and does not select the row; a touch that ends in the
// rightmost 35 points acts as a tap on the add button half a second later.
// In WeChat-pick mode the cell neither lights up nor offers its buttons.

#include <memory>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/CachedImageView.h"
#include "ui/MediaCellLook.h"
#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

class VideoTableViewCell : public uikit::TableViewCell, public CachedImageViewDelegate {
public:
    static constexpr double kCellHeight = media_cell::kCellHeight;
    // Touches right of this x belong to the add button.
    static constexpr double kAddZoneX = 285;
    static constexpr double kEndTouchDelay = 0.5;

    static std::shared_ptr<VideoTableViewCell> initWithStyle(uikit::TableViewCellStyle style,
                                                             const std::string& reuseIdentifier,
                                                             bool isFromWeixin = false);
    VideoTableViewCell(uikit::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "VideoTableViewCell"; }

    std::shared_ptr<CachedImageView> videoHeadImage;
    std::shared_ptr<uikit::Label> videoTitleLabel;
    std::shared_ptr<uikit::Label> nameLabel;
    std::shared_ptr<uikit::Button> accessoryButton;
    std::shared_ptr<uikit::ImageView> cellBackgroundView;
    bool imageIsAnimation = true;

    // A subclass may keep a WeChat flag of its own in place of this one (the
    // cell's own highlight keeps reading this one).
    virtual bool isFromWeixin() const { return isFromWeixin_; }
    virtual void setIsFromWeixin(bool v) { isFromWeixin_ = v; }
    const std::shared_ptr<uikit::ImageView>& playImageView();

    // Whether a touch at the point (cell coordinates) may select the row.
    virtual bool isSuperTouchPoint(uikit::Point p) const;
    virtual void beginTouchViewChange(uikit::Point p);
    virtual void endTouchViewChange(uikit::Point p);
    void setVideoTableCellWithData(const base::Value& data);
    void setSelected(bool selected, bool animated = false) override;

    void touchesBegan(const uikit::Touch& t) override;
    void touchesEnded(const uikit::Touch& t) override;
    void touchesMoved(const uikit::Touch& t) override;
    void touchesCancelled(const uikit::Touch& t) override;

    void managedImageSet(CachedImageView& view) override;
    void managedImageCancelled(CachedImageView&) override {}

protected:
    virtual void buildCell();
    bool isInThumbnail(uikit::Point p) const;
    bool tableIsEditing() const;
    // The row background as it is when the row is not touched.
    virtual void restoreBackground();

private:
    bool isFromWeixin_ = false;
    std::shared_ptr<uikit::ImageView> playImageView_;
    base::Scheduled delayed_;
};
