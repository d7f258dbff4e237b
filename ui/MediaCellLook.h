#pragma once
// The look shared by the MV and playlist rows: their labels, the plain and the
// lit row background, and the play mark over the thumbnail.

#include <memory>

#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

namespace media_cell {

constexpr double kCellHeight = 88;

const uikit::Font& font();
const uikit::Color& green();
// Captions and descriptions.
const uikit::Color& grey();

// A clear, left-aligned 12-point label with a black shadow.
std::shared_ptr<uikit::Label> makeLabel(const uikit::Rect& frame, const uikit::Color& color);

// Whether the table holding the cell is in its editing mode.
bool tableIsEditing(const uikit::View& cell);

// Whether the point (cell coordinates) lies inside the thumbnail.
bool isInThumbnail(const uikit::View& cell, const uikit::View* thumbnail, uikit::Point p);

void lightRow(uikit::ImageView& background, uikit::Size cellSize);
void plainRow(uikit::ImageView& background);

// Centres the play mark (made on first use) on the thumbnail and puts it on the cell.
void showPlayMark(std::shared_ptr<uikit::ImageView>& mark, uikit::View& cell, const uikit::View& thumbnail);
void hidePlayMark(const std::shared_ptr<uikit::ImageView>& mark, const uikit::View& cell);

}  // namespace media_cell
