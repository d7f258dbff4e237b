#pragma once
// The description part of the MV detail page: the caption "MV描述:", the
// description label in the same place (the page starts the text with blanks
// where the caption stands) and the fold button, whose subview 0 is its arrow
// image and subview 1 its title. 81 points high.

#include <memory>

#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/View.h"

class PartSecondView : public uikit::View {
    struct Token {};

public:
    static constexpr double kHeight = 81;
    static constexpr const char* kCaption = "MV描述:";
    static constexpr const char* kUnfoldTitle = "展开全部";
    static constexpr const char* kFoldTitle = "收起";

    static std::shared_ptr<PartSecondView> create(const uikit::Rect& frame);
    PartSecondView(Token, const uikit::Rect& frame) : uikit::View(frame) {}
    std::string className() const override { return "PartSecondView"; }

    std::shared_ptr<uikit::Label> contentLabel;
    std::shared_ptr<uikit::Button> unfoldButton;

    // The folded places of the label and the fold button, the arrow and the
    // title of a folded description; the part's height and the button's
    // visibility stay as they are.
    void restoreSecondView();

    // The sizes of the caption and of the fold button's title in the part's font.
    static uikit::Size captionSize();
    static uikit::Size unfoldTitleSize();

private:
    void build();
    uikit::Rect labelFrame() const;
    uikit::Rect unfoldButtonFrame(double gap) const;
};
