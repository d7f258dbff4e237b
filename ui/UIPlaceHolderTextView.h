#pragma once
// A multi-line text view that shows a grey placeholder while it is empty.

#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "uikit/Label.h"
#include "uikit/TextView.h"

class UIPlaceHolderTextView : public uikit::TextView {
public:
    static constexpr int kPlaceholderTag = 999;

    UIPlaceHolderTextView();
    explicit UIPlaceHolderTextView(const uikit::Rect& frame);

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& p);
    const uikit::Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const uikit::Color& c) { placeholderColor_ = c; setNeedsLayout(); }
    std::shared_ptr<uikit::Label> placeHolderLabel() const { return placeHolderLabel_; }

    void setText(const std::string& text);
    // Pastes at the end of the text; the placeholder goes at once.
    void paste(const std::string& text);
    void textChanged();

    void layoutSubviews() override;
    std::string className() const override { return "UIPlaceHolderTextView"; }

private:
    void awakeFromNib();

    std::string placeholder_;
    uikit::Color placeholderColor_;
    std::shared_ptr<uikit::Label> placeHolderLabel_;
    base::NotificationCenter::ObserverToken observer_;
};
