/*
 * Declares the text field control, its optional delegate and the three notification names. The
 * field owns its text and display attributes. It keeps its delegate weakly, so a freed delegate
 * simply counts as absent. Being first responder is the field's only editing state. The keyboard
 * reaches it through the TextInput interface, and the responder-hook overrides tie first-responder
 * changes to the delegate calls and notifications.
 */
#pragma once
// A one-line text field. A tap makes it first responder (if its delegate
// lets it begin); typed keys go through the delegate's should-change check
// with the UTF-16 range they replace; the return key asks should-return and
// sends "editing did end on exit" (which ends editing when someone listens).
// Posts "UITextFieldTextDidBeginEditingNotification",
// "UITextFieldTextDidChangeNotification" and "UITextFieldTextDidEndEditingNotification"
// with the field as object. Setting the text in code tells nobody.

#include <memory>
#include <string>

#include "uikit/Control.h"
#include "uikit/TextInput.h"

namespace uikit {

class TextField;

// Defined in TextField.cpp; each is posted with the field as the notification object.
extern const char* const kTextFieldTextDidBeginEditingNotification;
extern const char* const kTextFieldTextDidChangeNotification;
extern const char* const kTextFieldTextDidEndEditingNotification;

// Every method has a default, so a delegate overrides only what it needs; each should-method
// allows the action by default.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // range is in UTF-16 units of the current text and replacement is UTF-8; deleting passes an
    // empty replacement.
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& replacement) {
        (void)range, (void)replacement;
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
// Decides when the left and right views show: WhileEditing and UnlessEditing follow
// first-responder state.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// Both a control, whose targets receive the editing events, and a text input that the keyboard
// drives.
class TextField : public Control, public TextInput {
public:
    TextField();
    explicit TextField(const Rect& frame);
    std::string className() const override { return "UITextField"; }

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& p) { placeholder_ = p; setNeedsDisplay(); }
    Font font() const { return font_; }
    void setFont(const Font& f) { font_ = f; setNeedsDisplay(); }
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; }
    std::shared_ptr<Image> background() const { return background_; }
    void setBackground(const std::shared_ptr<Image>& i) { background_ = i; setNeedsDisplay(); }
    KeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    bool enablesReturnKeyAutomatically() const override { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool v) { enablesReturnKeyAutomatically_ = v; }
    bool secureTextEntry() const { return secure_; }
    // Affects only the text that descriptions and visibleTexts report; the stored text stays as
    // typed.
    void setSecureTextEntry(bool v) { secure_ = v; }
    TextAutocapitalizationType autocapitalizationType() const { return autocap_; }
    void setAutocapitalizationType(TextAutocapitalizationType t) { autocap_ = t; }
    TextAutocorrectionType autocorrectionType() const { return autocorrect_; }
    void setAutocorrectionType(TextAutocorrectionType t) { autocorrect_ = t; }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode m) { clearButtonMode_ = m; }
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    // When set, each start of editing empties the text without telling anyone.
    void setClearsOnBeginEditing(bool v) { clearsOnBegin_ = v; }
    ViewPtr leftView() const { return leftView_; }
    // Replaces the view; the new one appears at the next layout if its mode shows it.
    void setLeftView(const ViewPtr& v);
    ViewPtr rightView() const { return rightView_; }
    void setRightView(const ViewPtr& v);
    // Modes are read by layoutSubviews.
    void setLeftViewMode(TextFieldViewMode m) { leftViewMode_ = m; }
    void setRightViewMode(TextFieldViewMode m) { rightViewMode_ = m; }
    // Editing is defined as being first responder; there is no separate flag.
    bool editing() const { return isFirstResponder(); }
    bool isEditing() const { return isFirstResponder(); }

    // Held weakly: the caller must keep the delegate alive, or the field behaves as if it had
    // none.
    void setDelegate(const std::shared_ptr<TextFieldDelegate>& d) { delegate_ = d; }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

    // The clear button (asks textFieldShouldClear).
    void clearButtonTapped();

    // TextInput.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void returnKey() override;
    // Read by the keyboard to enable its return key automatically.
    bool hasText() const override { return !text_.empty(); }

    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    void touchesEnded(const Touch& t) override;
    void layoutSubviews() override;
    // The suggested size is ignored; see TextField.cpp for the height.
    Size sizeThatFits(Size size) const override;
    std::string contentDescription() const override;
    std::vector<std::string> visibleTexts() const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    // Common route for insertText and deleteBackward.
    void change(TextRange range, const std::string& replacement);
    // The text masked for secure entry, or the text itself otherwise.
    std::string shownText() const;
    std::string text_, placeholder_;
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    std::shared_ptr<Image> background_;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    bool enablesReturnKeyAutomatically_ = false;
    bool secure_ = false;
    TextAutocapitalizationType autocap_ = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrect_ = TextAutocorrectionType::Default;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    bool clearsOnBegin_ = false;
    ViewPtr leftView_, rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never, rightViewMode_ = TextFieldViewMode::Never;
    // Weak, so the field never keeps its delegate alive.
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace uikit
