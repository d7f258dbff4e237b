/*
 * Builds the More menu cell and swaps its stretched background between the normal image and the
 * _Sel image as the cell is selected or highlighted. cellType_ picks the base name from
 * kBackgrounds. Type 3 also moves its image, text and user-name label while highlighted, using
 * resting centres captured on its first un-highlight.
 */
#include "ui/MoreUITableViewCell.h"

namespace {
const char* const kBackgrounds[4] = {"More_CellHead", "More_CellMiddle", "More_CellFloor", "More_HeadCell"};

std::shared_ptr<uikit::Image> stretched(const std::string& name) {
    auto image = uikit::Image::named(name + ".png");
    // A missing image is passed on as null rather than stretched.
    return image ? image->stretchableImage(0, 0) : image;
}
}  // namespace

std::shared_ptr<MoreUITableViewCell> MoreUITableViewCell::create(uikit::TableViewCellStyle style,
                                                                 const std::string& reuseIdentifier) {
    auto cell = std::make_shared<MoreUITableViewCell>(Token{}, style, reuseIdentifier);
    cell->build();
    return cell;
}

void MoreUITableViewCell::build() {
    setSelectionStyle(uikit::TableViewCellSelectionStyle::None);
    setBackgroundColor(uikit::Color::clearColor());
    backGroundImageView_ = std::make_shared<uikit::ImageView>(stretched("More_CellMiddle"));
    setBackgroundView(backGroundImageView_);
    textLabel()->setTextColor(uikit::Color::rgb255(196, 196, 196));
    textLabel()->setShadowColor(uikit::Color::blackColor());
    textLabel()->setShadowOffset({0, 1});
    textLabel()->setFont(uikit::Font::systemFont(13));

    userNameLabel_ = std::make_shared<uikit::Label>(uikit::Rect{170, 12, 90, 15});
    userNameLabel_->setBackgroundColor(uikit::Color::clearColor());
    userNameLabel_->setTextAlignment(uikit::TextAlignment::Right);
    userNameLabel_->setFont(uikit::Font::systemFont(13));
    userNameLabel_->setTextColor(uikit::Color::whiteColor());
    userNameLabel_->setShadowColor(uikit::Color::blackColor());
    userNameLabel_->setShadowOffset({0, 1});
    addSubview(userNameLabel_);
}

void MoreUITableViewCell::showBackground(bool pressed) {
    // Types outside 0–3 would index past kBackgrounds, so they leave the current background as it
    // is.
    if (cellType_ < 0 || cellType_ > 3) return;
    const std::string name = std::string(kBackgrounds[cellType_]) + (pressed ? "_Sel" : "");
    backGroundImageView_->setImage(stretched(name));
}

void MoreUITableViewCell::setSelected(bool selected, bool animated) {
    uikit::TableViewCell::setSelected(selected, animated);
    showBackground(selected);
}

void MoreUITableViewCell::setHighlighted(bool highlighted, bool /*animated*/) {
    // Replaces the cell's own highlighting.
    if (cellType_ != 3) {
        showBackground(highlighted);
        return;
    }
    auto image = imageView();
    auto text = textLabel();
    // An all-zero saved image centre means the resting centres have not been captured yet.
    const bool saved = !(headCellImageViewPoint_ == uikit::Point{0, 0});
    if (highlighted) {
        showBackground(true);
        if (saved) {
            image->setCenter({headCellImageViewPoint_.x, headCellImageViewPoint_.y + 2});
            text->setCenter({headCellTextLabelPoint_.x, headCellTextLabelPoint_.y + 2});
            userNameLabel_->setCenter({headCellUserNameLabelPoint_.x, headCellUserNameLabelPoint_.y + 2});
        }
    } else {
        showBackground(false);
        // The first un-highlight records the current centres as the resting positions, and every
        // later one restores them, undoing the 2-point offset. For example, an image centre of
        // (30, 22) is saved, shown at (30, 24) while pressed, and put back to (30, 22).
        if (!saved) {
            headCellImageViewPoint_ = image->center();
            headCellTextLabelPoint_ = text->center();
            headCellUserNameLabelPoint_ = userNameLabel_->center();
        }
        image->setCenter(headCellImageViewPoint_);
        text->setCenter(headCellTextLabelPoint_);
        userNameLabel_->setCenter(headCellUserNameLabelPoint_);
    }
}
