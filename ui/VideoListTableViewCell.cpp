/*
 * Builds a playlist row and drives its touch highlight. initWithStyle makes the cell and only then
 * builds its views, because buildCell registers the cell through shared_from_this, which needs the
 * shared pointer to exist already. Touches light the row on begin and restore it on move or
 * cancel, or half a second after the end through a delayed call; each touch is passed on to
 * TableViewCell only where isSuperTouchPoint allows. While the table is editing, touches are
 * ignored altogether. Thumbnail loading reports back through managedImageSet.
 */
#include "ui/VideoListTableViewCell.h"

#include "uikit/Image.h"
#include "uikit/Screen.h"

using namespace uikit;

namespace {
const Color kPale = Color::withWhite(0.5, 0.8);
const Color kGrey = Color::rgb255(117, 117, 117);
}  // namespace

std::shared_ptr<VideoListTableViewCell> VideoListTableViewCell::initWithStyle(TableViewCellStyle style,
                                                                              const std::string& reuseIdentifier,
                                                                              bool isFromWeixin) {
    auto cell = std::make_shared<VideoListTableViewCell>(style, reuseIdentifier);
    cell->buildCell();
    // The flag is set after buildCell, which does not read it, and the accessory view is then
    // hidden for WeChat-pick mode.
    cell->isFromWeixin_ = isFromWeixin;
    if (isFromWeixin && cell->accessoryView()) cell->accessoryView()->setHidden(true);
    return cell;
}

VideoListTableViewCell::VideoListTableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier) {}

void VideoListTableViewCell::buildCell() {
    cellBackgroundView = std::make_shared<ImageView>(Image::named("tabviewCell.png"));
    cellBackgroundView->setFrame(Rect{0, 0, Screen::mainScreen().bounds().size.width, kCellHeight});
    // Index 0 puts the background under every other subview of the cell.
    insertSubview(cellBackgroundView, 0);

    auto frameImage = std::make_shared<ImageView>(Image::named("PlayListImage.png"));
    frameImage->setFrame(Rect{5, 8, 117, 69});
    contentView()->addSubview(frameImage);
    // The thumbnail sits inside the frame image and is 7 points narrower and 6 shorter.
    listHeadImageView = std::make_shared<CachedImageView>(Rect{5, 8, 110, 63});
    listHeadImageView->setCallbackOnSetImage(std::static_pointer_cast<VideoListTableViewCell>(shared_from_this()));
    contentView()->addSubview(listHeadImageView);

    const double line = media_cell::font().lineHeight();
    listTitleLabel = media_cell::makeLabel(Rect{125, 20, 155.5, line}, Color::whiteColor());
    contentView()->addSubview(listTitleLabel);

    // The count follows the fixed words, and the unit follows the count.
    const Size describe = media_cell::font().sizeOfText(kDescribeText);
    // The second line starts 7 points below the bottom of the first (20 + line height + 7).
    const double y2 = line + 27;
    describeLabel = media_cell::makeLabel(Rect{125, y2, describe.width, describe.height}, kPale);
    describeLabel->setText(kDescribeText);
    // If the fixed words measure 60 points, the count starts at 189 and is 95.5 wide, and the unit
    // label starts at 204.
    videoCountLabel = media_cell::makeLabel(Rect{125 + describe.width + 4, y2, 155.5 - describe.width, line},
                                            media_cell::green());
    label_ = media_cell::makeLabel(Rect{videoCountLabel->frame().origin.x + 15, y2, 15, line}, kGrey);
    label_->setText("首");
    contentView()->addSubview(describeLabel);
    contentView()->addSubview(videoCountLabel);
    contentView()->addSubview(label_);

    auto arrow = Image::named("playListButton.png");
    accessoryImgView = std::make_shared<ImageView>(arrow);
    if (arrow) accessoryImgView->setFrame(Rect{0, 0, arrow->size().width, arrow->size().height});
    setAccessoryView(accessoryImgView);

    setSelectionStyle(TableViewCellSelectionStyle::None);
    imageIsAnimation = true;
}

bool VideoListTableViewCell::isInThumbnail(Point p) const {
    return media_cell::isInThumbnail(*this, listHeadImageView.get(), p);
}

// In WeChat-pick mode every touch goes to the table; otherwise only touches outside the thumbnail
// can select the row.
bool VideoListTableViewCell::isSuperTouchPoint(Point p) const { return isFromWeixin_ || !isInThumbnail(p); }

void VideoListTableViewCell::beginTouchViewChange(Point p) {
    if (isFromWeixin_) return;
    media_cell::lightRow(*cellBackgroundView, bounds().size);
    listTitleLabel->setTextColor(Color::whiteColor());
    videoCountLabel->setTextColor(Color::whiteColor());
    describeLabel->setTextColor(Color::whiteColor());
    // The play mark is shown only when the touch starts on the thumbnail.
    if (isInThumbnail(p)) media_cell::showPlayMark(playImageView_, *this, *listHeadImageView);
}

void VideoListTableViewCell::endTouchViewChange(Point p) {
    // The look is restored even in WeChat-pick mode, where beginTouchViewChange changed nothing.
    media_cell::plainRow(*cellBackgroundView);
    listTitleLabel->setTextColor(Color::whiteColor());
    videoCountLabel->setTextColor(media_cell::green());
    describeLabel->setTextColor(kPale);
    if (isInThumbnail(p)) media_cell::hidePlayMark(playImageView_, *this);
}

void VideoListTableViewCell::touchesBegan(const Touch& t) {
    if (media_cell::tableIsEditing(*this)) return;
    const Point p = t.locationInView(this);
    beginTouchViewChange(p);
    if (isSuperTouchPoint(p)) TableViewCell::touchesBegan(t);
}

void VideoListTableViewCell::touchesEnded(const Touch& t) {
    if (media_cell::tableIsEditing(*this)) return;
    const Point p = t.locationInView(this);
    if (isSuperTouchPoint(p)) TableViewCell::touchesEnded(t);
    // The cell is held weakly so that the delayed restore skips a cell that is gone by then.
    std::weak_ptr<VideoListTableViewCell> weak =
        std::static_pointer_cast<VideoListTableViewCell>(shared_from_this());
    // The restore waits kEndTouchDelay (0.5 s), keeping the highlight visible briefly after a tap;
    // it is scheduled under the name endTouch.
    delayed_.after(kEndTouchDelay, [weak, p] {
        if (auto cell = weak.lock()) cell->endTouchViewChange(p);
    }, "endTouch");
}

void VideoListTableViewCell::touchesMoved(const Touch& t) {
    if (media_cell::tableIsEditing(*this)) return;
    const Point p = t.locationInView(this);
    // A move ends the highlight at once, and the move is forwarded only where selection is
    // allowed.
    endTouchViewChange(p);
    if (isSuperTouchPoint(p)) TableViewCell::touchesMoved(t);
}

void VideoListTableViewCell::touchesCancelled(const Touch& t) {
    if (media_cell::tableIsEditing(*this)) return;
    const Point p = t.locationInView(this);
    endTouchViewChange(p);
    if (isSuperTouchPoint(p)) TableViewCell::touchesCancelled(t);
}

void VideoListTableViewCell::setVideoListTableCellWithData(const base::Value& data) {
    listHeadImageView->setUrl(data.stringValue("thumbnailPic"));
    listHeadImageView->showLoadingWheel();
    describeLabel->setText(kDescribeText);
    listTitleLabel->setText(data.stringValue("title"));
    // The count comes from the integer videoCount and fills the label between the fixed words and
    // the unit.
    videoCountLabel->setText(std::to_string(data.intValue("videoCount")));
}

void VideoListTableViewCell::setSelected(bool selected, bool animated) { TableViewCell::setSelected(selected, animated); }

void VideoListTableViewCell::managedImageSet(CachedImageView& view) {
    // The fade-in runs only while imageIsAnimation is set, which buildCell turns on.
    if (imageIsAnimation) view.showImageAnimation();
    view.setImageCorner();
}
