/*
 * Builds the rows of the own playlists list. The constructor takes the private Token, so only
 * create() can make a cell, and create() always fills playListTitleLabel and playListCountLabel
 * before returning the cell. The two labels are the subtitle style's own text and detail labels
 * and are styled the same except for their colour.
 */
#include "playback/UserVideoListTableViewCell.h"

#include "uikit/Image.h"
#include "uikit/ImageView.h"
#include "uikit/Screen.h"

using namespace uikit;

namespace {
void styleLabel(Label& label, const Color& color) {
    label.setFont(Font::systemFont(12));
    label.setBackgroundColor(Color::clearColor());
    label.setTextColor(color);
    label.setShadowColor(Color::blackColor());
    label.setShadowOffset(Size{0, 1});
}
}  // namespace

// The subtitle style is what provides the detail label that create() uses for the count.
UserVideoListTableViewCell::UserVideoListTableViewCell(Token, const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Subtitle, reuseIdentifier) {}

std::shared_ptr<UserVideoListTableViewCell> UserVideoListTableViewCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<UserVideoListTableViewCell>(Token{}, reuseIdentifier);
    cell->playListTitleLabel = cell->textLabel();
    cell->playListCountLabel = cell->detailTextLabel();
    styleLabel(*cell->playListTitleLabel, Color::whiteColor());
    styleLabel(*cell->playListCountLabel, Color::withWhite(0.5, 0.8));
    cell->setBackgroundColor(Color::clearColor());
    cell->setSelectedBackgroundView(std::make_shared<ImageView>(Image::named("cellSelect")));
    // The line spans the main screen's width, not the cell's frame. At y 42 with height 2 it fills
    // the last two points of a 44-point row.
    const double width = Screen::mainScreen().bounds().size.width;
    auto line = std::make_shared<ImageView>(Image::named("horizontalLine"));
    line->setFrame(Rect{0, 42, width, 2});
    cell->addSubview(line);
    cell->setAccessoryView(std::make_shared<ImageView>(Image::named("playListButton")));
    return cell;
}
