/*
 * Builds the one-line text prompt on top of CueAlertView. The constructor lays a text field over
 * an input image and grows the running height by 36; the static makers choose a constructor and
 * may hand back the field. show subscribes to the keyboard, shows the alert, schedules focus after
 * 0.6 s and sets the confirm button from the minimum length; dismissWithClickedButtonIndex drops
 * that subscription before the base close. Edits reach the prompt through a FieldDelegate it owns,
 * which applies the length and character rules.
 */
#include "ui/CueTextPromptAlertView.h"

#include <algorithm>

#include "base/RunLoop.h"
#include "ui/AlertInputRules.h"
#include "uikit/Font.h"
#include "uikit/ImageView.h"
#include "uikit/Keyboard.h"

namespace {
// Time from show until the field is asked to take the keyboard.
constexpr double kFocusDelay = 0.6;
// Length of the animation that lifts the panel above the keyboard.
constexpr double kMoveDuration = 0.3;
}  // namespace

// The field's delegate: owned by the prompt, so that the field (which holds
// it weakly) never calls a prompt that has gone.
class CueTextPromptAlertView::FieldDelegate : public uikit::TextFieldDelegate {
public:
    explicit FieldDelegate(CueTextPromptAlertView* owner) : owner_(owner) {}
    bool shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                       const std::string& replacement) override {
        return owner_->shouldChangeCharactersInRange(field, range, replacement);
    }
    bool textFieldShouldReturn(uikit::TextField& field) override { return owner_->textFieldShouldReturn(field); }

private:
    CueTextPromptAlertView* owner_;
};

std::shared_ptr<CueTextPromptAlertView> CueTextPromptAlertView::promptWithTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& message, const std::string& defaultText) {
    return std::make_shared<CueTextPromptAlertView>(title, message, defaultText, nullptr);
}

std::shared_ptr<CueTextPromptAlertView> CueTextPromptAlertView::promptWithTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& message, const std::string& defaultText,
    PromptBlock block) {
    return std::make_shared<CueTextPromptAlertView>(title, message, defaultText, std::move(block));
}

std::shared_ptr<CueTextPromptAlertView> CueTextPromptAlertView::promptWithTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& message,
    std::shared_ptr<uikit::TextField>* textField) {
    return promptWithTitle(title, message, textField, nullptr);
}

std::shared_ptr<CueTextPromptAlertView> CueTextPromptAlertView::promptWithTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& message,
    std::shared_ptr<uikit::TextField>* textField, PromptBlock block) {
    // No default text here, so the field starts empty; the field is written back only through a
    // non-null pointer.
    auto prompt = std::make_shared<CueTextPromptAlertView>(title, message, std::nullopt, std::move(block));
    if (textField) *textField = prompt->textField();
    return prompt;
}

std::shared_ptr<CueTextPromptAlertView> CueTextPromptAlertView::promptWithTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& message,
    const std::optional<std::string>& defaultText, const std::string& placeholderText,
    std::shared_ptr<uikit::TextField>* textField, PromptBlock block) {
    auto prompt =
        std::make_shared<CueTextPromptAlertView>(title, message, defaultText, placeholderText, std::move(block));
    if (textField) *textField = prompt->textField();
    return prompt;
}

CueTextPromptAlertView::CueTextPromptAlertView(const std::optional<std::string>& title,
                                               const std::optional<std::string>& message,
                                               const std::optional<std::string>& defaultText, PromptBlock block)
    : CueAlertView(title, message), text_(defaultText), callBack_(std::move(block)) {
    // Panel coordinates. The field's centre is (154, 65.5), and the 218-wide input image centred
    // on it spans x from 45 to 263.
    textField_ = std::make_shared<uikit::TextField>(uikit::Rect{54, 50, 200, 31});
    textField_->setContentVerticalAlignment(uikit::ContentVerticalAlignment::Center);
    textField_->setTextColor(uikit::Color::whiteColor());
    textField_->setFont(uikit::Font::systemFont(12));
    textField_->setBackgroundColor(uikit::Color::clearColor());
    textField_->setReturnKeyType(uikit::ReturnKeyType::Go);
    // A missing default text shows as an empty field.
    textField_->setText(defaultText.value_or(""));
    // With a block the prompt becomes the field's delegate at once; otherwise only the rule
    // setters attach it, and until then the field keeps its default editing behaviour.
    if (callBack_) becomeFieldDelegate();
    view_->addSubview(textField_);

    auto input = std::make_shared<uikit::ImageView>(uikit::Image::named("AlertInput.png"));
    input->setFrame({0, 0, 218, 31});
    input->setCenter(textField_->center());
    view_->addSubview(input);
    // The input image was added after the field, so the field is brought back to the front to stay
    // visible and tappable.
    view_->bringSubviewToFront(textField_);

    // Grows the height the base alert keeps by 36 for the field row.
    runningHeight() += 36;
}

CueTextPromptAlertView::CueTextPromptAlertView(const std::optional<std::string>& title,
                                               const std::optional<std::string>& message,
                                               const std::optional<std::string>& defaultText,
                                               const std::string& placeholderText, PromptBlock block)
    : CueTextPromptAlertView(title, message, defaultText, std::move(block)) {
    textField_->setPlaceholder(placeholderText);
}

// Cancels run-loop work tagged with this prompt, such as the pending focus call, so none of it
// runs after destruction.
CueTextPromptAlertView::~CueTextPromptAlertView() { base::RunLoop::main().cancelAll(this); }

void CueTextPromptAlertView::becomeFieldDelegate() {
    // Made once and reused, so repeated setters only reattach the same delegate.
    if (!fieldDelegate_) fieldDelegate_ = std::make_shared<FieldDelegate>(this);
    textField_->setDelegate(fieldDelegate_);
}

void CueTextPromptAlertView::show() {
    // A second show does nothing; a null view means the alert has already closed.
    if (showing_ || !view_) return;
    showing_ = true;
    // weak_from_this is empty unless the prompt is owned by a shared_ptr, as the makers ensure;
    // otherwise the observer and the focus call never reach it.
    std::weak_ptr<CueAlertView> weakSelf = weak_from_this();
    keyboardObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        uikit::kKeyboardWillShowNotification, [weakSelf](const base::Notification& n) {
            // The static cast holds because weakSelf was taken from this prompt.
            if (auto self = std::static_pointer_cast<CueTextPromptAlertView>(weakSelf.lock())) self->keyboardWillShow(n);
        });
    CueAlertView::show();
    // The field takes the keyboard once the panel has settled, unless the prompt has closed by then.
    base::RunLoop::main().after(
        kFocusDelay,
        [weakSelf] {
            auto self = std::static_pointer_cast<CueTextPromptAlertView>(weakSelf.lock());
            if (!self || self->isClosing() || !self->view()) return;
            self->textField_->becomeFirstResponder();
        },
        this, "focus");
    // A field that starts shorter than the minimum starts with the confirm button off.
    alert_input::applyMinLength(*view_, minLength_, alert_input::length(textField_->text()));
}

void CueTextPromptAlertView::dismissWithClickedButtonIndex(int index, bool animated) {
    // Unsubscribed before the base close, so a keyboard that shows during the close no longer
    // moves the panel.
    keyboardObserver_.reset();
    CueAlertView::dismissWithClickedButtonIndex(index, animated);
}

void CueTextPromptAlertView::keyboardWillShow(const base::Notification& n) {
    if (!view_) return;
    const double keyboard = alert_input::keyboardHeight(n);
    const double screen = alert_input::screenHeight();
    uikit::Rect frame = view_->frame();
    if (frame.maxY() <= screen - keyboard) return;  // already above the keyboard
    // Example: a screen of 480, a keyboard of 216 and a panel 200 high at y 170 (bottom 370, past
    // 264) give y = 64.
    double y = screen - keyboard - frame.height();
    if (alert_input::systemBelow5()) {
        // On the older system the panel stays on screen: y 64 stays 64.
        y = std::max(0.0, y);
    } else {
        y -= 36;
        // Otherwise 64 - 36 = 28, which is under 56, so y becomes 55.5; a 150-high panel gives 114
        // - 36 = 78 and keeps it.
        if (y < 56) y = 55.5;
    }
    frame.origin.y = y;
    alert_input::animatePanel(view_, frame, kMoveDuration);
}

void CueTextPromptAlertView::setAllowableCharacters(const std::string& characters) {
    // Stores the complement of the allowed characters, so any replacement that contains a
    // character outside the list is refused.
    unacceptedInput_ = uikit::CharacterSet::characterSetWithCharactersInString(characters).invertedSet();
    becomeFieldDelegate();
}

void CueTextPromptAlertView::setMaxLength(int maxLength) {
    // A maximum below 1 means no limit, since the check in shouldChangeCharactersInRange requires
    // at least 1.
    maxLength_ = maxLength;
    becomeFieldDelegate();
}

void CueTextPromptAlertView::setMinLength(int minLength) {
    minLength_ = minLength;
    becomeFieldDelegate();
}

// Without a block the return key is answered with false.
bool CueTextPromptAlertView::textFieldShouldReturn(uikit::TextField&) { return callBack_ ? callBack_() : false; }

bool CueTextPromptAlertView::shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                                           const std::string& replacement) {
    const size_t current = alert_input::length(field.text());
    const size_t next = alert_input::lengthAfterChange(field.text(), range, replacement);
    // Too long: refused, unless the change shortens the text (a default text
    // over the limit can still be cut down).
    bool accept = !(maxLength_ >= 1 && next > static_cast<size_t>(maxLength_) && next > current);
    // The character rule is checked only for changes that pass the length rule.
    if (accept && unacceptedInput_ && unacceptedInput_->intersectsText(replacement)) accept = false;
    // The confirm button follows what the field holds once the change is decided.
    if (view_) alert_input::applyMinLength(*view_, minLength_, accept ? next : current);
    return accept;
}
