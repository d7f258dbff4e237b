#pragma once
// A label with a selected state that switches its text colour.

#include "uikit/Label.h"

class KRMUILabel : public uikit::Label {
public:
    using uikit::Label::Label;

    // Selecting remembers the text colour and shows textSelectedColor; deselecting restores it.
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    const uikit::Color& textSelectedColor() const { return textSelectedColor_; }
    void setTextSelectedColor(const uikit::Color& c) { textSelectedColor_ = c; }

    std::string className() const override { return "KRMUILabel"; }

private:
    bool selected_ = false;
    uikit::Color oldColor_;
    uikit::Color textSelectedColor_;
};
