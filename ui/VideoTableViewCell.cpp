/*
 * Builds an MV row and splits its touches into three zones: the add button right of kAddZoneX, the
 * thumbnail, and the rest of the row. initWithStyle builds the views after construction, since
 * buildCell passes shared_from_this to the thumbnail. A begin lights the row outside the add zone,
 * and a move or cancel restores it. The end runs endTouchViewChange after kEndTouchDelay; in the
 * add zone that fires the add button's action instead. Touches reach TableViewCell only where
 * isSuperTouchPoint allows, and none are handled while the table is editing.
 */
#include "ui/VideoTableViewCell.h"

#include "base/Device.h"
#include "ui/MediaCellLook.h"
#include "uikit/Image.h"
#include "uikit/Screen.h"
#include "uikit/TableView.h"

using namespace uikit;

namespace {
using media_cell::green;
using media_cell::makeLabel;
}  // namespace

std::shared_ptr<VideoTableViewCell> VideoTableViewCell::initWithStyle(TableViewCellStyle style,
                                                                      const std::string& reuseIdentifier,
                                                                      bool isFromWeixin) {
    auto cell = std::make_shared<VideoTableViewCell>(style, reuseIdentifier);
    cell->buildCell();
    cell->isFromWeixin_ = isFromWeixin;
    if (isFromWeixin && cell->accessoryView()) cell->accessoryView()->setHidden(true);
    return cell;
}

VideoTableViewCell::VideoTableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier) {}

void VideoTableViewCell::buildCell() {
    const double screenWidth = Screen::mainScreen().bounds().size.width;
    cellBackgroundView = std::make_shared<ImageView>(Image::named("tabviewCell.png"));
    cellBackgroundView->setFrame(Rect{0, 0, screenWidth, kCellHeight});
    insertSubview(cellBackgroundView, 0);

    auto frameImage = std::make_shared<ImageView>(Image::named("mvImage.png"));
    frameImage->setFrame(Rect{5, 7, 121, 68});
    contentView()->addSubview(frameImage);
    // The thumbnail is one point lower and two points shorter than its frame image.
    videoHeadImage = std::make_shared<CachedImageView>(Rect{5, 8, 121, 66});
    videoHeadImage->setCallbackOnSetImage(std::static_pointer_cast<VideoTableViewCell>(shared_from_this()));
    contentView()->addSubview(videoHeadImage);

    const double line = media_cell::font().lineHeight();
    videoTitleLabel = makeLabel(Rect{137, 20, 155.5, line}, Color::whiteColor());
    // The artist line starts 7 points below the bottom of the title.
    nameLabel = makeLabel(Rect{137, line + 27, 155.5, line}, green());
    contentView()->addSubview(videoTitleLabel);
    contentView()->addSubview(nameLabel);

    auto addImage = Image::named("addVideo.png");
    accessoryButton = std::make_shared<Button>();
    accessoryButton->setFrame(Rect{0, 0, addImage->size().width, addImage->size().height});
    accessoryButton->setImage(addImage, ControlState::Normal);
    // The button is the accessory view, so initWithStyle hides it in WeChat-pick mode.
    setAccessoryView(accessoryButton);

    setSelectionStyle(TableViewCellSelectionStyle::None);
    imageIsAnimation = true;
}

const std::shared_ptr<ImageView>& VideoTableViewCell::playImageView() {
    // The image view is made on first request only.
    if (!playImageView_) playImageView_ = std::make_shared<ImageView>(Image::named("UITableViewCellPlay_Sel.png"));
    return playImageView_;
}

bool VideoTableViewCell::isInThumbnail(Point p) const {
    return media_cell::isInThumbnail(*this, videoHeadImage.get(), p);
}

bool VideoTableViewCell::isSuperTouchPoint(Point p) const {
    if (isFromWeixin_) return true;
    // The add zone never selects the row; a touch at x 300 returns false here outside WeChat-pick
    // mode.
    if (p.x > kAddZoneX) return false;
    return !isInThumbnail(p);
}

bool VideoTableViewCell::tableIsEditing() const { return media_cell::tableIsEditing(*this); }

void VideoTableViewCell::beginTouchViewChange(Point p) {
    // Add-zone touches leave the row unlit, so only the add action answers them.
    if (isFromWeixin_ || p.x > kAddZoneX) return;
    media_cell::lightRow(*cellBackgroundView, bounds().size);
    videoTitleLabel->setTextColor(Color::whiteColor());
    nameLabel->setTextColor(Color::whiteColor());
    if (isInThumbnail(p)) media_cell::showPlayMark(playImageView_, *this, *videoHeadImage);
}

// Move and cancel use this restore in the add zone, where endTouchViewChange would fire the add
// action.
void VideoTableViewCell::restoreBackground() { media_cell::plainRow(*cellBackgroundView); }

void VideoTableViewCell::endTouchViewChange(Point p) {
    if (p.x > kAddZoneX) {
        // Only outside WeChat-pick mode is there an add button to act for.
        if (!isFromWeixin_) accessoryButton->sendActionsForControlEvents(ControlEvent::TouchUpInside);
        return;
    }
    restoreBackground();
    videoTitleLabel->setTextColor(Color::whiteColor());
    nameLabel->setTextColor(green());
    // The play mark is hidden only when the point is on the thumbnail, matching where begin showed
    // it.
    if (isInThumbnail(p)) media_cell::hidePlayMark(playImageView_, *this);
}

void VideoTableViewCell::touchesBegan(const Touch& t) {
    if (tableIsEditing()) return;
    const Point p = t.locationInView(this);
    beginTouchViewChange(p);
    if (isSuperTouchPoint(p)) TableViewCell::touchesBegan(t);
}

void VideoTableViewCell::touchesEnded(const Touch& t) {
    if (tableIsEditing()) return;
    const Point p = t.locationInView(this);
    if (isSuperTouchPoint(p)) TableViewCell::touchesEnded(t);
    // The add action, if any, acts for the row this cell shows now; a reuse in
    // between cancels it (see VideoCellControl).
    std::weak_ptr<VideoTableViewCell> weak = std::static_pointer_cast<VideoTableViewCell>(shared_from_this());
    // The row is read from the tag that managerTheCell sets, at the moment the touch ends.
    const int row = accessoryButton->tag();
    delayed_.after(kEndTouchDelay, [weak, p, row] {
        auto cell = weak.lock();
        if (!cell) return;
        // Only the add action is dropped on reuse; a restore of the highlight outside the add zone
        // still runs for the new row.
        if (p.x > kAddZoneX && cell->accessoryButton->tag() != row) return;  // now shows another row
        cell->endTouchViewChange(p);
    }, "endTouch");
}

void VideoTableViewCell::touchesMoved(const Touch& t) {
    if (tableIsEditing()) return;
    const Point p = t.locationInView(this);
    // Only a touch that ends in the add zone is a tap on the add button.
    if (p.x <= kAddZoneX) endTouchViewChange(p);
    else restoreBackground();
    if (isSuperTouchPoint(p)) TableViewCell::touchesMoved(t);
}

void VideoTableViewCell::touchesCancelled(const Touch& t) {
    if (tableIsEditing()) return;
    const Point p = t.locationInView(this);
    // A cancel uses the same split as a move, so a cancel in the add zone never fires the add
    // action.
    if (p.x <= kAddZoneX) endTouchViewChange(p);
    else restoreBackground();
    if (isSuperTouchPoint(p)) TableViewCell::touchesCancelled(t);
}

void VideoTableViewCell::setVideoTableCellWithData(const base::Value& data) {
    // This setter reads the thumbnail from headImg, while VideoCellControl fills the same view
    // from thumbnailPic.
    videoHeadImage->setUrl(data.stringValue("headImg"));
    videoTitleLabel->setText(data.stringValue("title"));
    nameLabel->setText(data.stringValue("artistName"));
    videoHeadImage->showLoadingWheel();
}

// The animated flag is ignored, so selection changes always animate.
void VideoTableViewCell::setSelected(bool selected, bool) { TableViewCell::setSelected(selected, true); }

void VideoTableViewCell::managedImageSet(CachedImageView& view) {
    if (imageIsAnimation) view.showImageAnimation();
    view.setImageCorner();
}
