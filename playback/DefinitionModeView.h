#pragma once
// The definition picker: two rows by definition (0 standard below, 1 high on
// top), 95 x 81 points; a row without an address to play is disabled.

#include "playback/ModeView.h"

class DefinitionModeView : public ModeView {
public:
    // The frame is not used: the picker has its own size. Made with ModeView::create.
    explicit DefinitionModeView(const uikit::Rect& frame = {});
    std::string className() const override { return "DefinitionModeView"; }

    // Every row enabled, with its normal image.
    void setImageViewImage();
    // The row disabled, with its disabled image.
    void setInvalidImage(int row);

    std::vector<std::shared_ptr<uikit::Image>> invalidImageAry;
};
