/*
 * Implements the one-line text field's editing flow. A completed tap inside the field asks for
 * first responder. Keyboard input becomes a UTF-16 range replacement that the delegate may veto.
 * Each accepted edit or clear redraws, sends EditingChanged to targets and posts the change
 * notification. Beginning and ending editing tell the delegate, then targets, then notification
 * observers, in that order. Layout adds or removes the left and right views as subviews according
 * to their modes and the editing state. Secure entry changes only the text that descriptions
 * report, never the stored text.
 */
#include "uikit/TextField.h"

#include "base/NotificationCenter.h"

namespace uikit {

const char* const kTextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
const char* const kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
const char* const kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

TextField::TextField() = default;
TextField::TextField(const Rect& frame) : Control(frame) {}

// Setting text in code only requests a redraw: no delegate check, no control event and no
// notification, unlike change().
void TextField::setText(const std::string& t) {
    text_ = t;
    setNeedsDisplay();
}

void TextField::setLeftView(const ViewPtr& v) {
    // The old view is detached only if it is still this field's subview; the new one is added
    // later by layoutSubviews, and only when its mode shows it.
    if (leftView_ && leftView_->superviewRaw() == this) leftView_->removeFromSuperview();
    leftView_ = v;
    setNeedsLayout();
}

void TextField::setRightView(const ViewPtr& v) {
    if (rightView_ && rightView_->superviewRaw() == this) rightView_->removeFromSuperview();
    rightView_ = v;
    setNeedsLayout();
}

// A disabled field, or one outside a window, refuses before the delegate is asked. With no
// delegate, or one already freed, the answer is yes. The const_cast is there because the delegate
// method takes a non-const field.
bool TextField::canBecomeFirstResponder() const {
    if (!enabled() || !window()) return false;
    auto d = delegate();
    auto self = const_cast<TextField*>(this);
    return !d || d->textFieldShouldBeginEditing(*self);
}

bool TextField::canResignFirstResponder() const {
    auto d = delegate();
    return !d || d->textFieldShouldEndEditing(*const_cast<TextField*>(this));
}

// The strong self-reference keeps the field alive while the delegate, targets and observers run,
// since any of them may remove and release it. Clearing on begin happens before the delegate hears
// of it and is not reported as a change.
void TextField::didBecomeFirstResponder() {
    auto keep = shared_from_this();
    if (clearsOnBegin_) text_.clear();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    base::NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification, this);
    setNeedsDisplay();
}

void TextField::didResignFirstResponder() {
    auto keep = shared_from_this();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    base::NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification, this);
    setNeedsDisplay();
}

// Shared path for typed and deleted text. A delegate that returns false drops the edit, and
// nothing is redrawn, sent or posted.
void TextField::change(TextRange range, const std::string& replacement) {
    auto keep = shared_from_this();
    if (auto d = delegate())
        if (!d->shouldChangeCharactersInRange(*this, range, replacement)) return;
    text_ = replaceUtf16Range(text_, range, replacement);
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    base::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
}

// Text is always appended at the end: for text "ab" and the key "c", the range is {2, 0}.
void TextField::insertText(const std::string& text) {
    if (!isFirstResponder() || text.empty()) return;
    change({utf16Length(text_), 0}, text);
}

// lastCharacterRange covers a whole code point, so a character outside the Basic Multilingual
// Plane (two UTF-16 units) goes in one press.
void TextField::deleteBackward() {
    if (!isFirstResponder() || text_.empty()) return;
    change(lastCharacterRange(text_), "");
}

void TextField::returnKey() {
    if (!isFirstResponder()) return;
    auto keep = shared_from_this();
    auto d = delegate();
    if (d && !d->textFieldShouldReturn(*this)) return;
    // Listeners are counted before sending. The field resigns only when some target was registered
    // for EditingDidEndOnExit; without one, the return key leaves it editing.
    bool listened = actionCount(ControlEvent::EditingDidEndOnExit) > 0;
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    if (listened) resignFirstResponder();
}

// Clearing asks textFieldShouldClear instead of the should-change check, and it works whether or
// not the field is editing.
void TextField::clearButtonTapped() {
    auto d = delegate();
    if (d && !d->textFieldShouldClear(*this)) return;
    text_.clear();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    base::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
}

void TextField::touchesEnded(const Touch& t) {
    // Tracking and the inside test are captured before the base handler runs. A touch that was not
    // tracked, or that ends outside the field, does not start editing.
    bool wasTracking = tracking();
    bool inside = inTrackingArea(t);
    Control::touchesEnded(t);
    if (wasTracking && inside && !isFirstResponder()) becomeFirstResponder();
}

void TextField::layoutSubviews() {
    Rect b = bounds();
    auto shows = [&](TextFieldViewMode m) {
        return m == TextFieldViewMode::Always || (m == TextFieldViewMode::WhileEditing && editing()) ||
               (m == TextFieldViewMode::UnlessEditing && !editing());
    };
    // The left view goes at x 0 and the right view at the right edge, both vertically centred at
    // their own size. For example, bounds 200x30 and a 20x20 right view give the frame {180, 5,
    // 20, 20}.
    for (auto [v, mode, left] : {std::tuple{leftView_, leftViewMode_, true}, std::tuple{rightView_, rightViewMode_, false}}) {
        if (!v) continue;
        if (shows(mode)) {
            if (v->superviewRaw() != this) addSubview(v);
            Rect f = v->frame();
            v->setFrame({left ? 0 : b.width() - f.width(), (b.height() - f.height()) / 2, f.width(), f.height()});
        } else if (v->superviewRaw() == this) {
            v->removeFromSuperview();
        }
    }
}

// Keeps the current width; the height is one line plus 4 points, so a 16-point line height gives
// 20.
Size TextField::sizeThatFits(Size) const { return {bounds().width(), font_.lineHeight() + 4}; }

std::string TextField::shownText() const {
    if (!secure_) return text_;
    std::string dots;
    // Secure text shows one mark per Unicode code point, not per byte: "aé" (three UTF-8 bytes)
    // shows two marks.
    for (size_t i = 0, n = utf8ToUtf32(text_).size(); i < n; ++i) dots += "\xE2\x80\xA2";
    return dots;
}

// Text takes priority over the placeholder, and secure text is described masked. The background
// image name and an editing flag follow, separated by spaces.
std::string TextField::contentDescription() const {
    std::string out;
    if (!text_.empty()) out = "text=\"" + shownText() + "\"";
    else if (!placeholder_.empty()) out = "placeholder=\"" + placeholder_ + "\"";
    if (background_) out += (out.empty() ? "" : " ") + std::string("bg=") + background_->name();
    if (editing()) out += out.empty() ? "editing" : " editing";
    return out;
}

std::vector<std::string> TextField::visibleTexts() const {
    if (!text_.empty()) return {shownText()};
    if (!placeholder_.empty()) return {placeholder_};
    return {};
}

}  // namespace uikit
