/*
 * Keeps a placeholder label behind the text view's text. Both constructors run awakeFromNib to set
 * defaults and subscribe to text-change notifications; layoutSubviews builds and refreshes the
 * label, and textChanged, setText and paste show it only while the text is empty. The label is
 * found again through kPlaceholderTag.
 */
#include "ui/UIPlaceHolderTextView.h"

UIPlaceHolderTextView::UIPlaceHolderTextView() { awakeFromNib(); }

UIPlaceHolderTextView::UIPlaceHolderTextView(const uikit::Rect& frame) : uikit::TextView(frame) { awakeFromNib(); }

void UIPlaceHolderTextView::awakeFromNib() {
    placeholder_.clear();
    placeholderColor_ = uikit::Color::lightGrayColor();
    // The token goes with the view, so the observer never outlives it.
    observer_ = base::NotificationCenter::defaultCenter().addObserver(
        uikit::kTextViewTextDidChangeNotification, [this](const base::Notification&) { textChanged(); });
}

void UIPlaceHolderTextView::setPlaceholder(const std::string& p) {
    placeholder_ = p;
    // Only the text is stored here; the label picks it up on the next layout pass.
    setNeedsLayout();
}

// The placeholder label is made and refreshed in the layout pass, which runs
// before each display of the view.
void UIPlaceHolderTextView::layoutSubviews() {
    uikit::TextView::layoutSubviews();
    // With an empty placeholder the label is neither made nor refreshed.
    if (placeholder_.empty()) return;
    if (!placeHolderLabel_) {
        placeHolderLabel_ = std::make_shared<uikit::Label>(uikit::Rect{8, 8, bounds().width() - 16, 0});
        placeHolderLabel_->setLineBreakMode(uikit::LineBreakMode::WordWrap);
        placeHolderLabel_->setNumberOfLines(0);
        placeHolderLabel_->setFont(font());
        placeHolderLabel_->setBackgroundColor(uikit::Color::clearColor());
        placeHolderLabel_->setTextColor(placeholderColor_);
        // The label starts hidden and becomes visible below only when the text is empty; otherwise
        // textChanged sets its alpha.
        placeHolderLabel_->setAlpha(0);
        placeHolderLabel_->setTag(kPlaceholderTag);
        addSubview(placeHolderLabel_);
    }
    placeHolderLabel_->setText(placeholder_);
    placeHolderLabel_->setTextColor(placeholderColor_);
    // The height of 0 lets sizeToFit grow the label to the wrapped placeholder within the 16-point
    // narrower width.
    placeHolderLabel_->setFrame({8, 8, bounds().width() - 16, 0});
    placeHolderLabel_->sizeToFit();
    sendSubviewToBack(placeHolderLabel_);
    if (text().empty()) placeHolderLabel_->setAlpha(1);
}

void UIPlaceHolderTextView::textChanged() {
    if (placeholder_.empty()) return;
    if (auto label = viewWithTag(kPlaceholderTag)) label->setAlpha(text().empty() ? 1 : 0);
}

void UIPlaceHolderTextView::setText(const std::string& text) {
    uikit::TextView::setText(text);
    textChanged();
}

void UIPlaceHolderTextView::paste(const std::string& text) {
    insertText(text);
    textChanged();
}
