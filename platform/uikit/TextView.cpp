/*
 * Implements the multi-line text view's editing. Each edit goes through the delegate's
 * should-change check. The text is then replaced, the content size recomputed from the font, and
 * the delegate and notification observers told. Becoming and resigning first responder inform the
 * delegate and post the begin and end notifications.
 */
#include "uikit/TextView.h"

#include "base/NotificationCenter.h"

namespace uikit {

const char* const kTextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
const char* const kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
const char* const kTextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

TextView::TextView() { setBackgroundColor(Color::whiteColor()); }
TextView::TextView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::whiteColor()); }

// The same object also receives scroll callbacks through the base class.
void TextView::setDelegate(const std::shared_ptr<TextViewDelegate>& d) {
    delegate_ = d;
    ScrollView::setDelegate(d);
}

void TextView::setText(const std::string& t) {
    text_ = t;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(const Font& f) {
    font_ = f;
    updateContentSize();
}

// Content height follows the wrapped text: a bounds width of 320 wraps at 304, and text 40 high
// gives a content size of 320 x 56.
void TextView::updateContentSize() {
    // 8 points of padding on every side, as the phone's text view has.
    Size s = font_.sizeOfText(text_, Size{std::max(0.0, bounds().width() - 16), 0});
    setContentSize({bounds().width(), s.height + 16});
}

// A non-editable view never becomes first responder, whatever the delegate would say.
bool TextView::canBecomeFirstResponder() const {
    if (!editable_ || !window()) return false;
    auto d = delegate();
    return !d || d->textViewShouldBeginEditing(*const_cast<TextView*>(this));
}

bool TextView::canResignFirstResponder() const {
    auto d = delegate();
    return !d || d->textViewShouldEndEditing(*const_cast<TextView*>(this));
}

void TextView::didBecomeFirstResponder() {
    auto keep = shared_from_this();
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    base::NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification, this);
}

void TextView::didResignFirstResponder() {
    auto keep = shared_from_this();
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
    base::NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification, this);
}

// Unlike the text field, a change calls the delegate's textViewDidChange and sends no control
// events. A vetoed change does nothing.
void TextView::change(TextRange range, const std::string& replacement) {
    auto keep = shared_from_this();
    if (auto d = delegate())
        if (!d->shouldChangeTextInRange(*this, range, replacement)) return;
    text_ = replaceUtf16Range(text_, range, replacement);
    updateContentSize();
    setNeedsDisplay();
    if (auto d = delegate()) d->textViewDidChange(*this);
    base::NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, this);
}

// The insertion point is always the end of the text, matching selectedRange.
void TextView::insertText(const std::string& text) {
    if (!isFirstResponder() || text.empty()) return;
    change({utf16Length(text_), 0}, text);
}

void TextView::deleteBackward() {
    if (!isFirstResponder() || text_.empty()) return;
    change(lastCharacterRange(text_), "");
}

// The first touch on an editable view starts editing and is not passed on to scrolling; later
// touches reach the scroll view.
void TextView::touchesEnded(const Touch& t) {
    if (!isFirstResponder() && editable_) {
        becomeFirstResponder();
        return;
    }
    ScrollView::touchesEnded(t);
}

// The text is described unmasked, followed by an editing flag.
std::string TextView::contentDescription() const {
    std::string out = text_.empty() ? std::string() : "text=\"" + text_ + "\"";
    if (editing()) out += out.empty() ? "editing" : " editing";
    return out;
}

std::vector<std::string> TextView::visibleTexts() const {
    if (text_.empty()) return {};
    return {text_};
}

}  // namespace uikit
