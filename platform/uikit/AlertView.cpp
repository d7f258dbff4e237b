/*
 * Builds, lays out, shows and dismisses alert panels. show() builds the subviews when none are
 * current, lets the delegate prepare, centres the panel at the height arrange(false) measures,
 * hands it to an overlay window and records it in a process-wide list; didPresent follows after
 * kPresentDuration. A button tap reports the click, then dismisses, which takes the alert off that
 * list and out of its overlay. Layout passes call arrange(true), which places only views still
 * parented to the panel.
 */
#include "uikit/AlertView.h"

#include <algorithm>

#include "base/RunLoop.h"
#include "uikit/Internal.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"

namespace uikit {

namespace {
// Holds weak references, so this list never keeps an alert alive; entries whose alert is gone are
// pruned on each dismiss and skipped by visibleAlerts.
std::vector<std::weak_ptr<AlertView>>& shownAlerts() {
    static std::vector<std::weak_ptr<AlertView>> v;
    return v;
}
constexpr double kWidth = 284;
constexpr double kButtonHeight = 43;
}  // namespace

AlertView::AlertView() { setBackgroundColor(Color::rgba(0.1, 0.15, 0.35, 0.9)); }

AlertView::AlertView(std::string title, std::string message, const std::shared_ptr<AlertViewDelegate>& delegate,
                     const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : AlertView() {
    title_ = std::move(title);
    message_ = std::move(message);
    delegate_ = delegate;
    if (!cancelButtonTitle.empty()) {
        buttonTitles_.push_back(cancelButtonTitle);
        // The cancel button, when given, is always index 0; the others follow in the order passed.
        cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) buttonTitles_.push_back(t);
}

AlertView::~AlertView() = default;

void AlertView::setTitle(const std::string& t) {
    title_ = t;
    if (titleLabel_) titleLabel_->setText(t);
}

void AlertView::setMessage(const std::string& m) {
    message_ = m;
    if (messageLabel_) messageLabel_->setText(m);
}

int AlertView::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    // Marks the panel for rebuilding at the next show, so the new button gets a view; a shown
    // alert keeps its old buttons until then.
    if (built_) built_ = false;
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[static_cast<size_t>(index)];
}

int AlertView::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) {
    // Fields needed by style: none for Default, two for LoginAndPasswordInput, one for the secure
    // and plain input styles.
    int needed = style_ == AlertViewStyle::Default ? 0 : style_ == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
    if (index < 0 || index >= needed) return nullptr;
    // Any valid index makes all the missing fields at once; fields already made are reused.
    while (static_cast<int>(fields_.size()) < needed) {
        auto f = std::make_shared<TextField>(Rect{0, 0, kWidth - 24, 31});
        f->setBorderStyle(TextBorderStyle::Line);
        f->setBackgroundColor(Color::whiteColor());
        // In the login style the second field made, found when one already exists, is the secure
        // one.
        f->setSecureTextEntry(style_ == AlertViewStyle::SecureTextInput ||
                              (style_ == AlertViewStyle::LoginAndPasswordInput && fields_.size() == 1));
        fields_.push_back(f);
    }
    return fields_[static_cast<size_t>(index)];
}

void AlertView::build() {
    // Iterates a copy, since removing a view changes subviews(); any view added to the panel is
    // removed too.
    for (auto& s : std::vector<ViewPtr>(subviews())) s->removeFromSuperview();
    buttons_.clear();
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setText(title_);
    titleLabel_->setFont(Font::boldSystemFont(18));
    titleLabel_->setTextColor(Color::whiteColor());
    titleLabel_->setBackgroundColor(Color::clearColor());
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    messageLabel_ = std::make_shared<Label>();
    messageLabel_->setText(message_);
    messageLabel_->setFont(Font::systemFont(16));
    messageLabel_->setTextColor(Color::whiteColor());
    messageLabel_->setBackgroundColor(Color::clearColor());
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    addSubview(titleLabel_);
    addSubview(messageLabel_);
    // Makes the style's fields before they are added; under Default index 0 is out of range and
    // nothing is made.
    textFieldAtIndex(0);
    for (auto& f : fields_) addSubview(f);
    std::weak_ptr<AlertView> wself = selfAs<AlertView>();
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto b = std::make_shared<Button>(ButtonType::Custom);
        b->setTitle(buttonTitles_[static_cast<size_t>(i)]);
        b->setTag(i + 1);
        // A weak capture keeps the button's action from holding the alert alive; a tap after the
        // alert is freed does nothing.
        b->addAction([wself, i](Control&) {
            if (auto s = wself.lock()) s->buttonTapped(i);
        }, ControlEvent::TouchUpInside);
        addSubview(b);
        buttons_.push_back(b);
    }
    built_ = true;
}

// Lays the parts out from the top; answers the height they need.
double AlertView::arrange(bool apply) {
    // With apply false this only measures; views moved out of the panel take no room. Example: a
    // 20-high title, an empty message, no fields and one button give 16+20+6+0+4+43+8, then +8,
    // making 105.
    double y = 16;
    double inner = kWidth - 24;
    if (titleLabel_ && titleLabel_->superviewRaw() == this) {
        Size s = titleLabel_->sizeThatFits({inner, 0});
        if (apply) titleLabel_->setFrame({12, y, inner, s.height});
        y += s.height + (s.height > 0 ? 6 : 0);
    }
    if (messageLabel_ && messageLabel_->superviewRaw() == this) {
        Size s = messageLabel_->sizeThatFits({inner, 0});
        if (apply) messageLabel_->setFrame({12, y, inner, s.height});
        y += s.height + (s.height > 0 ? 8 : 0);
    }
    for (auto& f : fields_) {
        if (f->superviewRaw() != this) continue;
        if (apply) f->setFrame({12, y, inner, 31});
        y += 31 + 6;
    }
    y += 4;
    std::vector<std::shared_ptr<Button>> shown;
    for (auto& b : buttons_)
        if (b->superviewRaw() == this) shown.push_back(b);
    // Exactly two buttons sit side by side, each (260 - 8) / 2 = 126 wide; any other count is
    // stacked at full width.
    if (shown.size() == 2) {
        double bw = (inner - 8) / 2;
        if (apply) shown[0]->setFrame({12, y, bw, kButtonHeight});
        if (apply) shown[1]->setFrame({12 + bw + 8, y, bw, kButtonHeight});
        y += kButtonHeight + 8;
    } else {
        for (auto& b : shown) {
            if (apply) b->setFrame({12, y, inner, kButtonHeight});
            y += kButtonHeight + 8;
        }
    }
    return y + 8;
}

void AlertView::layoutSubviews() { arrange(true); }

void AlertView::show() {
    // A second show while visible does nothing.
    if (visible_) return;
    auto self = selfAs<AlertView>();
    if (!built_) build();
    if (auto d = delegate()) d->willPresentAlertView(*this);
    Rect screen = Screen::mainScreen().bounds();
    double h = arrange(false);
    setFrame({(screen.width() - kWidth) / 2, (screen.height() - h) / 2, kWidth, h});
    window_ = internal::presentOverlay(self);
    visible_ = true;
    shownAlerts().push_back(self);
    // Forces the layout pass now, so arrange(true) places the subviews within the new frame.
    setNeedsLayout();
    layoutIfNeeded();
    std::weak_ptr<AlertView> wself = self;
    // didPresent waits kPresentDuration and is dropped if the alert was freed or dismissed in the
    // meantime.
    base::RunLoop::main().after(kPresentDuration, [wself] {
        auto s = wself.lock();
        if (!s || !s->visible_) return;
        if (auto d = s->delegate()) d->didPresentAlertView(*s);
    });
}

void AlertView::buttonTapped(int index) {
    if (!visible_) return;
    // The strong reference keeps the alert alive through the delegate callbacks and the dismissal
    // that follows.
    auto keep = selfAs<AlertView>();
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
    if (!visible_) return;
    auto keep = selfAs<AlertView>();
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
    // Cleared before the overlay goes, so a tap or a second dismiss during the remaining callbacks
    // returns at once.
    visible_ = false;
    auto& shown = shownAlerts();
    // Also drops entries whose alert no longer exists.
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [this](const std::weak_ptr<AlertView>& w) {
                                   auto s = w.lock();
                                   return !s || s.get() == this;
                               }),
                shown.end());
    internal::dismissOverlay(window_, keep);
    if (auto d = delegate()) d->didDismissWithButtonIndex(*this, index);
}

// Strong references in show order, expired entries left out.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    std::vector<std::shared_ptr<AlertView>> out;
    for (auto& w : shownAlerts())
        if (auto a = w.lock()) out.push_back(a);
    return out;
}

}  // namespace uikit
