#pragma once
// One playlist per row: thumbnail, title, "收录高清MV" with the number of MVs,
// and an arrow at the right edge. It lights itself while touched; a touch on
// the thumbnail shows the play mark and does not select the row. In
// WeChat-pick mode the cell neither lights up nor shows its arrow.

#include <memory>

#include "base/RunLoop.h"
#include "base/Value.h"
#include "core/CachedImageView.h"
#include "ui/MediaCellLook.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

class VideoListTableViewCell : public uikit::TableViewCell, public CachedImageViewDelegate {
public:
    static constexpr double kCellHeight = media_cell::kCellHeight;
    static constexpr double kEndTouchDelay = 0.5;
    static constexpr const char* kDescribeText = "收录高清MV";

    static std::shared_ptr<VideoListTableViewCell> initWithStyle(uikit::TableViewCellStyle style,
                                                                 const std::string& reuseIdentifier,
                                                                 bool isFromWeixin = false);
    VideoListTableViewCell(uikit::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "VideoListTableViewCell"; }

    std::shared_ptr<CachedImageView> listHeadImageView;
    std::shared_ptr<uikit::Label> listTitleLabel;
    std::shared_ptr<uikit::Label> videoCountLabel;
    std::shared_ptr<uikit::Label> describeLabel;
    std::shared_ptr<uikit::ImageView> accessoryImgView;
    std::shared_ptr<uikit::ImageView> cellBackgroundView;
    bool imageIsAnimation = true;

    bool isFromWeixin() const { return isFromWeixin_; }
    void setIsFromWeixin(bool v) { isFromWeixin_ = v; }
    // The word after the count.
    const std::shared_ptr<uikit::Label>& unitLabel() const { return label_; }
    const std::shared_ptr<uikit::ImageView>& playImageView() const { return playImageView_; }

    // Whether a touch at the point (cell coordinates) may select the row.
    bool isSuperTouchPoint(uikit::Point p) const;
    void beginTouchViewChange(uikit::Point p);
    void endTouchViewChange(uikit::Point p);
    void setVideoListTableCellWithData(const base::Value& data);
    void setSelected(bool selected, bool animated = false) override;

    void touchesBegan(const uikit::Touch& t) override;
    void touchesEnded(const uikit::Touch& t) override;
    void touchesMoved(const uikit::Touch& t) override;
    void touchesCancelled(const uikit::Touch& t) override;

    void managedImageSet(CachedImageView& view) override;
    void managedImageCancelled(CachedImageView&) override {}

private:
    void buildCell();
    bool isInThumbnail(uikit::Point p) const;

    bool isFromWeixin_ = false;
    std::shared_ptr<uikit::Label> label_;
    std::shared_ptr<uikit::ImageView> playImageView_;
    base::Scheduled delayed_;
};
