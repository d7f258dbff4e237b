// The More menu's cell.

#include "WidgetFixture.h"
#include "ui/MoreUITableViewCell.h"

// The cell type picks the family of background images: type 0 (the default) uses More_CellHead, 3
// uses More_HeadCell and 2 uses More_CellFloor. Highlighted or selected adds _Sel.
TEST_F(WidgetTest, MenuCellPicturesAndTheOnlyRowPress) {
    auto cell = MoreUITableViewCell::create(uikit::TableViewCellStyle::Default, "more");
    cell->setHighlighted(true, false);  // never set: type 0
    EXPECT_EQ(cell->backGroundImageView()->image()->name(), "More_CellHead_Sel");
    cell->setHighlighted(false, false);
    EXPECT_EQ(cell->backGroundImageView()->image()->name(), "More_CellHead");

    cell->setCellType(3);
    // The frames are set by hand so the 2-point sink can be measured against known centres.
    cell->imageView()->setFrame({10, 10, 24, 24});
    cell->textLabel()->setFrame({40, 10, 100, 20});
    const uikit::Point icon = cell->imageView()->center(), name = cell->userNameLabel()->center();
    cell->setHighlighted(true, false);  // first touch: nothing moves
    EXPECT_EQ(cell->backGroundImageView()->image()->name(), "More_HeadCell_Sel");
    EXPECT_EQ(cell->imageView()->center(), icon);
    cell->setHighlighted(false, false);
    cell->setHighlighted(true, false);  // later touches sink the content 2 points
    EXPECT_EQ(cell->imageView()->center(), (uikit::Point{icon.x, icon.y + 2}));
    EXPECT_EQ(cell->userNameLabel()->center(), (uikit::Point{name.x, name.y + 2}));
    cell->setHighlighted(false, false);
    // Releasing the highlight lifts the content back exactly 2 points and restores the plain
    // image.
    EXPECT_EQ(cell->imageView()->center(), icon);
    EXPECT_EQ(cell->backGroundImageView()->image()->name(), "More_HeadCell");

    cell->setCellType(2);
    cell->setSelected(true, false);
    EXPECT_EQ(cell->backGroundImageView()->image()->name(), "More_CellFloor_Sel");
}
