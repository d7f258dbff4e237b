/*
 * Declares the text view, its delegate and the three notification names. The delegate extends the
 * scroll view delegate, so one object can handle both scrolling and editing. The view keeps that
 * delegate weakly and also reports it as its scroll delegate. Being first responder is the view's
 * editing state. The keyboard drives the view through the TextInput interface.
 */
#pragma once
// A multi-line text view (a scroll view). Typed keys, pastes and the return key
// (a "\n") go through the delegate's should-change check; changes post
// "UITextViewTextDidChangeNotification" with the view as object and call the
// delegate's did-change. Setting the text in code tells nobody.

#include <memory>
#include <string>

#include "uikit/ScrollView.h"
#include "uikit/TextInput.h"

namespace uikit {

class TextView;

// Defined in TextView.cpp; each is posted with the view as the notification object.
extern const char* const kTextViewTextDidBeginEditingNotification;
extern const char* const kTextViewTextDidChangeNotification;
extern const char* const kTextViewTextDidEndEditingNotification;

// Each method has a default, and each should-method allows the action unless overridden.
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // range is in UTF-16 units; the return key arrives here as the replacement "\n".
    virtual bool shouldChangeTextInRange(TextView&, TextRange range, const std::string& replacement) {
        (void)range, (void)replacement;
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

class TextView : public ScrollView, public TextInput {
public:
    TextView();
    explicit TextView(const Rect& frame);
    std::string className() const override { return "UITextView"; }

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    Font font() const { return font_; }
    void setFont(const Font& f);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool editable() const { return editable_; }
    void setEditable(bool v) { editable_ = v; }
    KeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    bool enablesReturnKeyAutomatically() const override { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool v) { enablesReturnKeyAutomatically_ = v; }
    // Always a caret at the end of the text, with no selection: "héllo" gives {5, 0}.
    TextRange selectedRange() const { return {utf16Length(text_), 0}; }
    bool editing() const { return isFirstResponder(); }

    // Also installs the delegate as the scroll view's delegate.
    void setDelegate(const std::shared_ptr<TextViewDelegate>& d);
    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }

    void insertText(const std::string& text) override;
    void deleteBackward() override;
    // Return inserts a newline, so it passes through the same should-change check as any key.
    void returnKey() override { insertText("\n"); }
    bool hasText() const override { return !text_.empty(); }

    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    void touchesEnded(const Touch& t) override;
    std::string contentDescription() const override;
    std::vector<std::string> visibleTexts() const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    // Hands the text view delegate to the scroll view, so scrolling callbacks reach it for as long
    // as it lives.
    std::shared_ptr<ScrollViewDelegate> scrollDelegate() const override { return delegate_.lock(); }

private:
    // Common route for insertText and deleteBackward.
    void change(TextRange range, const std::string& replacement);
    // Recomputes the content size from the font, the text and the current width.
    void updateContentSize();
    std::string text_;
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    bool enablesReturnKeyAutomatically_ = false;
    // Weak, so the view never keeps its delegate alive.
    std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace uikit
