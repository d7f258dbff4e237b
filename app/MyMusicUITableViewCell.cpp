/*
 * Switches the cell's image between its row's normal icon and the "_Sel" version, looking up the
 * row by the cell's tag.
 */
#include "app/MyMusicUITableViewCell.h"

#include "app/MyMusicUITableView.h"
#include "uikit/ImageView.h"

MyMusicUITableViewCell::MyMusicUITableViewCell(std::string reuseIdentifier)
    : uikit::TableViewCell(uikit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

void MyMusicUITableViewCell::showIcon(bool pressed) {
    const std::string icon = MyMusicUITableView::rowIcon(tag());
    // When the tag gives no row, the name is empty and the image is cleared, whether pressed or
    // not.
    imageView()->setImage(icon.empty() ? nullptr : uikit::Image::named(pressed ? icon + "_Sel" : icon));
}

void MyMusicUITableViewCell::touchesBegan(const uikit::Touch& touch) {
    // The pressed icon shows before the base class handles the touch.
    showIcon(true);
    uikit::TableViewCell::touchesBegan(touch);
}

void MyMusicUITableViewCell::touchesMoved(const uikit::Touch&) {
    // The move is not passed on.
    showIcon(false);
}
