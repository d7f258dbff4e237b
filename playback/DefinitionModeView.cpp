/*
 * Builds the two-row definition picker on ModeView's rows, then switches each row between its
 * normal image and a disabled image. setInvalidImage also drops the row's highlight, and
 * setImageViewImage gives every row back its normal look.
 */
#include "playback/DefinitionModeView.h"

DefinitionModeView::DefinitionModeView(const uikit::Rect&)
    : ModeView(uikit::Rect{0, 0, 95, 81}, uikit::Image::named("Switch_BackGround.png")) {
    // Rows are indexed in the order they are added: standard is 0, high is 1.
    addRow({"SD", "SD_Switch_Sel", {30, 33, 40, 40}, "SD_Definition_Sel", {4, 37, 88, 41}});
    addRow({"HD", "HD_Switch_Sel", {30, 0, 40, 40}, "HD_Definition_Sel", {4, 4, 89, 33}});
    selectImageViewAry[0]->setImage(selectImageViewAry[0]->image()->stretchableImage(0, 0));
    invalidImageAry = {uikit::Image::named("SD_Invalid.png"), uikit::Image::named("HD_Invalid.png")};
}

void DefinitionModeView::setImageViewImage() {
    for (size_t i = 0; i < imageViewAry.size(); ++i) {
        imageViewAry[i]->setImage(imageAry[i]);
        imageViewAry[i]->setExclusiveTouch(false);
    }
}

void DefinitionModeView::setInvalidImage(int row) {
    // A row outside 0 to rowCount()-1 is ignored, so the image arrays are only indexed in range.
    if (row < 0 || row >= rowCount()) return;
    const auto r = static_cast<size_t>(row);
    imageViewAry[r]->setImage(invalidImageAry[r]);
    imageViewAry[r]->setExclusiveTouch(true);
    // A disabled row shows no highlight, even one it had before.
    if (selectImageViewAry[r]->superview()) selectImageViewAry[r]->removeFromSuperview();
}
