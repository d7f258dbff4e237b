/*
 * Builds a multi-line text alert on top of CueAlertView in a portrait or landscape layout: a user
 * icon, a framed placeholder text view and a label counting how many characters remain under the
 * maximum. show subscribes to keyboard show and hide, shows the alert, moves the two tagged
 * buttons down 5 points and sets the confirm button and counter from the starting text. Edits
 * arrive through a TextDelegate the composer owns: shouldChangeTextInRange decides each change and
 * textViewDidChange cuts pasted text to the maximum afterwards. The keyboard-show handler saves
 * the panel frame and the hide handler puts it back.
 */
#include "ui/CueTextViewAlertView.h"

#include <algorithm>

#include "ui/AlertInputRules.h"
#include "uikit/Font.h"
#include "uikit/ImageView.h"
#include "uikit/Keyboard.h"
#include "uikit/Screen.h"

namespace {

constexpr double kMoveDuration = 0.3;
// Gap left between the panel's bottom and the top of the keyboard.
constexpr double kAboveKeyboard = 35;

// Function-local statics are built once, on first use.
const uikit::Color& grey() {
    static const uikit::Color c = uikit::Color::rgb255(117, 117, 117);
    return c;
}
const uikit::Color& green() {
    static const uikit::Color c = uikit::Color::rgb255(112, 144, 31);
    return c;
}

std::shared_ptr<uikit::Label> makeLabel(const uikit::Rect& frame, const uikit::Color& color,
                                        uikit::TextAlignment alignment, const std::string& text) {
    auto label = std::make_shared<uikit::Label>(frame);
    label->setFont(uikit::Font::systemFont(12));
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setShadowColor(uikit::Color::blackColor());
    label->setShadowOffset({0, 1});
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setText(text);
    return label;
}

std::shared_ptr<uikit::ImageView> makeImage(const char* name, const uikit::Rect& frame) {
    auto image = std::make_shared<uikit::ImageView>(uikit::Image::named(name));
    image->setFrame(frame);
    return image;
}

// A text of more than one user-perceived character arrives by paste (a key
// types one, a flag or a toned emoji included).
bool isPasted(const std::string& replacement) { return uikit::graphemeCount(replacement) > 1; }

}  // namespace

// The text view's delegate: owned by the composer, so that the text view
// (which holds it weakly) never calls a composer that has gone.
class CueTextViewAlertView::TextDelegate : public uikit::TextViewDelegate {
public:
    explicit TextDelegate(CueTextViewAlertView* owner) : owner_(owner) {}
    bool shouldChangeTextInRange(uikit::TextView& view, uikit::TextRange range,
                                 const std::string& replacement) override {
        return owner_->shouldChangeTextInRange(view, range, replacement);
    }
    void textViewDidChange(uikit::TextView& view) override { owner_->textViewDidChange(view); }

private:
    CueTextViewAlertView* owner_;
};

// Always the portrait layout; the text view is written back only through a non-null pointer.
std::shared_ptr<CueTextViewAlertView> CueTextViewAlertView::promptWithTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& message,
    const std::string& defaultText, const std::string& placeholderText,
    std::shared_ptr<UIPlaceHolderTextView>* textView, PromptBlock block) {
    auto composer =
        std::make_shared<CueTextViewAlertView>(title, message, defaultText, placeholderText, std::move(block));
    if (textView) *textView = composer->textView();
    return composer;
}

// Portrait without a placeholder.
CueTextViewAlertView::CueTextViewAlertView(const std::optional<std::string>& title,
                                           const std::optional<std::string>& message, const std::string& defaultText,
                                           PromptBlock block)
    : CueTextViewAlertView(title, message, defaultText, std::nullopt, std::move(block), Layout::Portrait) {}

CueTextViewAlertView::CueTextViewAlertView(const std::optional<std::string>& title,
                                           const std::optional<std::string>& message, const std::string& defaultText,
                                           const std::string& placeholderText, PromptBlock block)
    : CueTextViewAlertView(title, message, defaultText, placeholderText, std::move(block), Layout::Portrait) {}

CueTextViewAlertView::CueTextViewAlertView(const std::optional<std::string>& title,
                                           const std::optional<std::string>& message, const std::string& defaultText,
                                           const std::optional<std::string>& placeholderText, PromptBlock block,
                                           Layout layout)
    : CueAlertView(title, message), text_(defaultText), callBack_(std::move(block)) {
    if (layout == Layout::Portrait)
        buildPortrait();
    else
        buildLandscape();
    // Either layout has built textView_ by now, so the placeholder can go on for both.
    if (placeholderText) textView_->setPlaceholder(*placeholderText);
    // Grows the base alert's running height by 36 after the layout.
    runningHeight() += 36;
}

CueTextViewAlertView::~CueTextViewAlertView() = default;

void CueTextViewAlertView::buildPortrait() {
    // The panel keeps the width of the ordinary background; this one sets its least height.
    setPanelBackground(uikit::Image::named("Alert_Background_TextView.png"));
    view_->addSubview(makeImage("FeedBack_Icon_User.png", {10, 22, 24, 25}));
    view_->addSubview(makeImage("Alert_TextView_Back.png", {35, 10, 260, 96}));
    addTextView({47, 14, 240, 86});
    // The count label sits between two fixed grey labels at y 108, just under the text view, which
    // ends at 14 + 86 = 100.
    view_->addSubview(makeLabel({180, 108, 60, 12}, grey(), uikit::TextAlignment::Left, "还可以输入"));
    textCountLabel_ = makeLabel({240, 108, 26, 12}, green(), uikit::TextAlignment::Center, "");
    view_->addSubview(textCountLabel_);
    view_->addSubview(makeLabel({266, 108, 26, 12}, grey(), uikit::TextAlignment::Left, "个字"));
}

void CueTextViewAlertView::buildLandscape() {
    const double appHeight = uikit::Screen::mainScreen().applicationFrame().height();
    view_->setFrame({0, 0, 395, 122});
    // The application frame's height is used as the landscape width: with a height of 460 the
    // panel is centred at x 240, y 160.
    view_->setCenter({(appHeight + 20) * 0.5, 160});
    setPanelBackground(uikit::Image::named("Alert_Background_TextView_Landscape.png"));
    view_->addSubview(makeImage("FeedBack_Icon_User.png", {10, 22, 24, 25}));
    view_->addSubview(makeImage("Alert_TextView_Back_Landscape.png", {35, 10, 347, 66}));
    addTextView({47, 14, 327, 56});
    const uikit::Rect tv = textView_->frame();
    // Placed at the text view's lower right: the frame {47, 14, 327, 56} puts the label at x 366,
    // y 70.
    textCountLabel_ = makeLabel({tv.maxX() - 8, tv.maxY(), 26, 12}, green(), uikit::TextAlignment::Center, "");
    view_->addSubview(textCountLabel_);
}

void CueTextViewAlertView::addTextView(const uikit::Rect& frame) {
    textView_ = std::make_shared<UIPlaceHolderTextView>(frame);
    textView_->setTextColor(grey());
    textView_->setFont(uikit::Font::systemFont(12));
    textView_->setBackgroundColor(uikit::Color::clearColor());
    textView_->setReturnKeyType(uikit::ReturnKeyType::Go);
    textView_->setKeyboardType(uikit::KeyboardType::EmailAddress);
    textView_->setText(text_);
    // As in the portrait path: the delegate is attached now only if there is a block, otherwise by
    // the setters.
    if (callBack_) becomeTextDelegate();
    view_->addSubview(textView_);
}

void CueTextViewAlertView::becomeTextDelegate() {
    if (!textDelegate_) textDelegate_ = std::make_shared<TextDelegate>(this);
    textView_->setDelegate(textDelegate_);
}

void CueTextViewAlertView::moveButton(int tag, double dx, double dy) {
    if (!view_) return;
    // A missing tag, or a view that is not a button, is ignored; the button is moved by the offset
    // from its current frame.
    if (auto button = std::dynamic_pointer_cast<uikit::Button>(view_->viewWithTag(tag)))
        button->setFrame(button->frame().offsetBy(dx, dy));
}

void CueTextViewAlertView::showCount(size_t length) {
    // Worked out in signed 64-bit so a length over the maximum goes negative instead of wrapping.
    // Example: a maximum of 140 and a length of 150 give -10, shown as 0; with no maximum the
    // label always reads 0.
    const long long left = static_cast<long long>(maxLength_) - static_cast<long long>(length);
    textCountLabel_->setText(std::to_string(std::max(0LL, left)));
}

void CueTextViewAlertView::show() {
    if (showing_ || !view_) return;
    showing_ = true;
    std::weak_ptr<CueAlertView> weakSelf = weak_from_this();
    auto& center = base::NotificationCenter::defaultCenter();
    showObserver_ = center.addObserver(uikit::kKeyboardWillShowNotification, [weakSelf](const base::Notification& n) {
        if (auto self = std::static_pointer_cast<CueTextViewAlertView>(weakSelf.lock())) self->keyboardWillShow(n);
    });
    hideObserver_ = center.addObserver(uikit::kKeyboardWillHideNotification, [weakSelf](const base::Notification& n) {
        if (auto self = std::static_pointer_cast<CueTextViewAlertView>(weakSelf.lock())) self->keyboardWillHide(n);
    });
    CueAlertView::show();
    // Done after the base show, which has placed the buttons; both move down 5 points.
    moveButton(1, 0, 5);
    moveButton(alert_input::kConfirmTag, 0, 5);
    const size_t length = alert_input::length(textView_->text());
    alert_input::applyMinLength(*view_, minLength_, length);
    showCount(length);
}

void CueTextViewAlertView::dismissWithClickedButtonIndex(int index, bool animated) {
    // Both subscriptions are dropped before the base close, so keyboard notifications no longer
    // move the closing panel.
    showObserver_.reset();
    hideObserver_.reset();
    CueAlertView::dismissWithClickedButtonIndex(index, animated);
}

void CueTextViewAlertView::keyboardWillShow(const base::Notification& n) {
    if (!view_) return;
    uikit::Rect frame = view_->frame();
    // Saved on every show notification, even when the panel does not move, so the hide handler has
    // a frame to restore.
    tempRect_ = frame;
    const double top = alert_input::screenHeight() - alert_input::keyboardHeight(n);
    if (frame.maxY() <= top) return;  // already above the keyboard
    // Example: a screen of 480 and a keyboard of 216 give top 264; a panel 122 high at y 180 ends
    // at 302, so y becomes max(0, 264 - 122 - 35) = 107.
    frame.origin.y = std::max(0.0, top - frame.height() - kAboveKeyboard);
    alert_input::animatePanel(view_, frame, kMoveDuration);
}

void CueTextViewAlertView::keyboardWillHide(const base::Notification& n) {
    // Nothing saved yet means no keyboard has shown, so there is nothing to restore; the move uses
    // the keyboard's own duration.
    if (!view_ || !tempRect_) return;
    alert_input::animatePanel(view_, *tempRect_, alert_input::keyboardAnimationDuration(n));
}

void CueTextViewAlertView::setAllowableCharacters(const std::string& characters) {
    unacceptedInput_ = uikit::CharacterSet::characterSetWithCharactersInString(characters).invertedSet();
    becomeTextDelegate();
}

void CueTextViewAlertView::setMaxLength(int maxLength) {
    maxLength_ = maxLength;
    becomeTextDelegate();
}

void CueTextViewAlertView::setMinLength(int minLength) {
    minLength_ = minLength;
    // Only a minimum of exactly 1 makes the return key turn itself off while the text is empty.
    if (minLength == 1) textView_->setEnablesReturnKeyAutomatically(true);
    becomeTextDelegate();
}

bool CueTextViewAlertView::shouldChangeTextInRange(uikit::TextView& view, uikit::TextRange range,
                                                   const std::string& replacement) {
    // Only a replacement that is exactly a newline counts: the alert closes with index 1 and the
    // newline is never inserted, while pasted text that contains newlines goes through the rules
    // below.
    if (replacement == "\n") {
        // The return key confirms.
        dismissWithClickedButtonIndex(1, true);
        return false;
    }
    const size_t current = alert_input::length(view.text());
    const size_t next = alert_input::lengthAfterChange(view.text(), range, replacement);
    const bool limited = maxLength_ >= 1;
    const size_t max = limited ? static_cast<size_t>(maxLength_) : 0;
    // A key beyond the maximum is refused; a pasted text is taken and cut to it
    // afterwards; a change that shortens the text is always taken.
    const bool accept = !(limited && next > max && next > current) || isPasted(replacement);
    // The confirm button is judged on the length the text will end with: the current length if
    // refused, else the new length capped at the maximum (13 becomes 10 in the paste example).
    if (view_) alert_input::applyMinLength(*view_, minLength_, !accept ? current : limited ? std::min(next, max) : next);
    // The counter uses the uncut length, so the paste example briefly shows 0 until the cut.
    if (accept) showCount(next);
    return accept;
}

void CueTextViewAlertView::textViewDidChange(uikit::TextView& view) {
    // Acts only when a limit is set and the text is over it, as after an accepted paste.
    if (maxLength_ < 1 || alert_input::length(view.text()) <= static_cast<size_t>(maxLength_)) return;
    textView_->setText(alert_input::cutToLength(view.text(), static_cast<size_t>(maxLength_)));
    showCount(alert_input::length(textView_->text()));
}

// Gives up the keyboard; the will-hide notification then returns the panel to its saved frame.
void CueTextViewAlertView::tappedMe() { textView_->resignFirstResponder(); }
