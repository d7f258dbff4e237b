/*
 * Lays out the MV description part. build places the caption, the description label at the
 * caption's own origin and the hidden fold button, whose arrow and title it adds as subviews 0 and
 * 1. restoreSecondView puts the label and the button back to their folded frames and resets those
 * two subviews, which it finds by position.
 */
#include "catalogue/PartSecondView.h"

#include "ui/MediaCellLook.h"
#include "uikit/Image.h"
#include "uikit/ImageView.h"

using namespace uikit;

namespace {
// The fold button's distance below three title lines: 3 at creation, 2 after a restore.
constexpr double kCreatedGap = 3;
constexpr double kRestoredGap = 2;
}  // namespace

Size PartSecondView::captionSize() { return media_cell::font().sizeOfText(kCaption); }
Size PartSecondView::unfoldTitleSize() { return media_cell::font().sizeOfText(kUnfoldTitle); }

std::shared_ptr<PartSecondView> PartSecondView::create(const Rect& frame) {
    auto v = std::make_shared<PartSecondView>(Token{}, frame);
    v->build();
    return v;
}

// The label spans the part's width less 8 points on each side and is one caption line high.
Rect PartSecondView::labelFrame() const {
    return Rect{8, 10, frame().size.width - 16, captionSize().height};
}

// Right-aligned: the button is the title's width plus 25 wide (arrow at 0, title at 17), below
// three title lines plus the gap. A title 56 by 15 gives x = width − 81 and y = 10 + 45 + gap.
Rect PartSecondView::unfoldButtonFrame(double gap) const {
    const Size t = unfoldTitleSize();
    return Rect{frame().size.width - (t.width + 25), 10 + 3 * t.height + gap, t.width + 25, t.height};
}

void PartSecondView::build() {
    const Size c = captionSize();
    auto caption = media_cell::makeLabel(Rect{8, 10, c.width, c.height}, media_cell::grey());
    caption->setText(kCaption);
    addSubview(caption);

    contentLabel = media_cell::makeLabel(labelFrame(), media_cell::grey());
    contentLabel->setLineBreakMode(LineBreakMode::TruncateTail);
    // Zero lines lets the text wrap as far as the frame's height allows; beyond that the tail is
    // cut.
    contentLabel->setNumberOfLines(0);
    addSubview(contentLabel);

    const Size t = unfoldTitleSize();
    unfoldButton = Button::buttonWithType(ButtonType::Custom);
    unfoldButton->setFrame(unfoldButtonFrame(kCreatedGap));
    // The button starts hidden; nothing in this part shows it.
    unfoldButton->setHidden(true);
    auto arrow = std::make_shared<ImageView>(Image::named("unfold.png"));
    arrow->setFrame(Rect{0, 2, 14, 13});
    unfoldButton->addSubview(arrow);
    auto title = media_cell::makeLabel(Rect{17, 0, t.width, t.height}, media_cell::green());
    title->setText(kUnfoldTitle);
    unfoldButton->addSubview(title);
    addSubview(unfoldButton);
}

void PartSecondView::restoreSecondView() {
    contentLabel->setFrame(labelFrame());
    unfoldButton->setFrame(unfoldButtonFrame(kRestoredGap));
    const auto& parts = unfoldButton->subviews();
    // Without both parts only the frames change, so the index accesses below stay in range.
    if (parts.size() < 2) return;
    // A part of an unexpected type is left as it is.
    if (auto arrow = std::dynamic_pointer_cast<ImageView>(parts[0])) arrow->setImage(Image::named("unfold.png"));
    if (auto title = std::dynamic_pointer_cast<Label>(parts[1])) title->setText(kUnfoldTitle);
}
