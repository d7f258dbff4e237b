/*
 * Builds the related-MV part: a caption sized to its text and, 29 points down, a transparent table
 * that does not scroll, as wide as the part.
 */
#include "catalogue/PartThirdView.h"

#include "ui/MediaCellLook.h"

using namespace uikit;

std::shared_ptr<PartThirdView> PartThirdView::create(const Rect& frame) {
    auto v = std::make_shared<PartThirdView>(Token{}, frame);
    v->build();
    return v;
}

void PartThirdView::build() {
    const Size r = media_cell::font().sizeOfText(kCaption);
    auto caption = media_cell::makeLabel(Rect{8, 5.5, r.width, r.height}, media_cell::grey());
    caption->setText(kCaption);
    addSubview(caption);

    // 328 points is four rows of 82.
    theTableView = std::make_shared<TableView>(Rect{0, 29, frame().size.width, 328}, TableViewStyle::Plain);
    theTableView->setBackgroundColor(Color::clearColor());
    theTableView->setSeparatorColor(Color::clearColor());
    theTableView->setScrollEnabled(false);
    addSubview(theTableView);
}
