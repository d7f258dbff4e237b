/*
 * Shared styling helpers for media rows: a cached font and colours, label setup, the row
 * background images, and a play mark that is made lazily, centred on the thumbnail and attached to
 * or detached from the cell. The static locals build each style object on the first call and
 * return the same reference afterwards.
 */
#include "ui/MediaCellLook.h"

#include "uikit/Image.h"
#include "uikit/Screen.h"
#include "uikit/TableView.h"

using namespace uikit;

namespace media_cell {

const Font& font() {
    static const Font f = Font::systemFont(12);
    return f;
}

const Color& green() {
    static const Color c = Color::rgb255(112, 144, 31);
    return c;
}

const Color& grey() {
    static const Color c = Color::rgb255(117, 117, 117);
    return c;
}

std::shared_ptr<Label> makeLabel(const Rect& frame, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(font());
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(TextAlignment::Left);
    label->setShadowColor(Color::blackColor());
    label->setShadowOffset(Size{0, 1});
    label->setTextColor(color);
    return label;
}

// Walks up the superview chain and answers the editing state of the nearest table view; a cell
// that is not inside any table reads as not editing.
bool tableIsEditing(const View& cell) {
    for (View* v = cell.superviewRaw(); v; v = v->superviewRaw())
        if (auto* table = dynamic_cast<TableView*>(v)) return table->isEditing();
    return false;
}

bool isInThumbnail(const View& cell, const View* thumbnail, Point p) {
    if (!thumbnail) return false;
    return thumbnail->convertRectTo(thumbnail->bounds(), &cell).contains(p);
}

void lightRow(ImageView& background, Size cellSize) {
    // The lit background stops one point short of the cell's height, so the bottom point is left
    // uncovered.
    background.setFrame(Rect{0, 0, cellSize.width, cellSize.height - 1});
    background.setImage(Image::named("UITableViewCell_Sel.png")->stretchableImage(0, 0));
}

void plainRow(ImageView& background) {
    background.setFrame(Rect{0, 0, Screen::mainScreen().bounds().size.width, kCellHeight});
    background.setImage(Image::named("tabviewCell.png")->stretchableImage(0, 0));
}

void showPlayMark(std::shared_ptr<ImageView>& mark, View& cell, const View& thumbnail) {
    if (!mark) mark = std::make_shared<ImageView>(Image::named("UITableViewCellPlay_Sel.png"));
    const Rect thumb = thumbnail.convertRectTo(thumbnail.bounds(), &cell);
    mark->setCenter(Point{thumb.origin.x + thumb.size.width / 2, thumb.origin.y + thumb.size.height / 2});
    // Re-adding is skipped when the mark is already on this cell, so repeated calls only move it.
    if (mark->superviewRaw() != &cell) cell.addSubview(mark);
}

void hidePlayMark(const std::shared_ptr<ImageView>& mark, const View& cell) {
    if (mark && mark->superviewRaw() == &cell) mark->removeFromSuperview();
}

}  // namespace media_cell
