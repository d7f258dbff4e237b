/*
 * Implements the shared account-form helpers as stateless static functions. Factories build
 * labels, input lines and buttons with the common look; setTitleImage installs the title; and two
 * view moves keep the form clear of the keyboard. moveViewUp and moveViewBack both place the
 * view's centre relative to the bottom of the navigation bar, read at the time of the call, and
 * animate only the y coordinate.
 */
#include "account/AccountForm.h"

#include "base/TextTrim.h"
#include "ui/AlertErrorObj.h"
#include "ui/AlertInputRules.h"
#include "ui/KRMUIButton.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

std::string AccountForm::trimmed(const std::string& text) { return base::trimmingWhitespaceAndNewlines(text); }

size_t AccountForm::length(const std::string& text) { return alert_input::length(text); }

std::shared_ptr<uikit::Label> AccountForm::caption(const std::string& text, uikit::Rect frame) {
    // The short form fixes the common caption: 14-point white text on one line.
    return caption(text, frame, 14, uikit::Color::whiteColor());
}

std::shared_ptr<uikit::Label> AccountForm::caption(const std::string& text, uikit::Rect frame, double fontSize,
                                                   const uikit::Color& colour, int lines) {
    auto label = std::make_shared<uikit::Label>(frame);
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setFont(uikit::Font::systemFont(fontSize));
    label->setTextColor(colour);
    label->setShadowColor(uikit::Color::blackColor());
    label->setShadowOffset({0, 1});
    // A lines value of 0 lets the label wrap over as many lines as its text needs.
    label->setNumberOfLines(lines);
    label->setText(text);
    return label;
}

std::shared_ptr<KRMUITextField> AccountForm::inputField(uikit::Rect frame, const std::string& icon,
                                                        const std::string& placeholder, int tag,
                                                        std::weak_ptr<KRMUITextFieldDelegate> delegate,
                                                        std::function<void(uikit::TextField&)> onReturn) {
    auto line = KRMUITextField::create(frame);
    line->setIcon(uikit::Image::named(icon));
    auto field = line->textField();
    field->setTag(tag);
    field->setPlaceholder(placeholder);
    field->setAutocapitalizationType(uikit::TextAutocapitalizationType::None);
    field->setAutocorrectionType(uikit::TextAutocorrectionType::No);
    line->setDelegate(std::move(delegate));
    if (onReturn) {
        // The action is registered on the inner field, so the control it receives is always that
        // field and the cast holds. EditingDidEndOnExit fires on the return key.
        field->addAction([onReturn](uikit::Control& c) { onReturn(static_cast<uikit::TextField&>(c)); },
                         uikit::ControlEvent::EditingDidEndOnExit);
    }
    return line;
}

std::shared_ptr<KRMUIButton> AccountForm::formButton(const std::string& image, uikit::Rect frame,
                                                     std::function<void()> action) {
    auto button = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
    button->setFrame(frame);
    button->setImage(uikit::Image::named(image), uikit::ControlState::Normal);
    // Both states take their image by name, so each button needs a matching "_Sel" image for its
    // pressed look.
    button->setImage(uikit::Image::named(image + "_Sel"), uikit::ControlState::Highlighted);
    button->addAction([action](uikit::Control&) { action(); }, uikit::ControlEvent::TouchUpInside);
    return button;
}

void AccountForm::setTitleImage(uikit::ViewController& screen, const std::string& image) {
    auto title = std::make_shared<uikit::ImageView>(uikit::Image::named(image));
    // sizeToFit gives the title view its image's size before the navigation item lays it out.
    title->sizeToFit();
    screen.navigationItem()->setTitleView(title);
    if (auto nav = screen.navigationController()) nav->view()->setBackgroundColor(uikit::Color::blackColor());
}

namespace {

// Where the area under the navigation bar begins in the view's superview.
double contentTop(uikit::ViewController& screen) {
    auto nav = screen.navigationController();
    // Without a navigation controller, or with its bar hidden, the offset is 0, so centerY is
    // measured from the superview's top.
    if (!nav || nav->navigationBarHidden()) return 0;
    return nav->navigationBar()->frame().maxY();
}

void moveCentre(uikit::ViewController& screen, double centerY, double duration) {
    auto view = screen.view();
    const double x = view->center().x;
    // The x coordinate is read back and kept, so only the vertical position animates.
    const double y = contentTop(screen) + centerY;
    uikit::View::animate(duration, [view, x, y] { view->setCenter({x, y}); });
}

}  // namespace

void AccountForm::moveViewUp(uikit::ViewController& screen, double centerY) { moveCentre(screen, centerY, 0.5); }

void AccountForm::moveViewBack(uikit::ViewController& screen, const base::Notification& keyboardWillHide) {
    // For an application frame 460 points high, the centre goes back to 208 points below the bar.
    // The duration matches the keyboard's own hide animation, so the two move together.
    moveCentre(screen, uikit::Screen::mainScreen().applicationFrame().height() / 2 - 22,
               alert_input::keyboardAnimationDuration(keyboardWillHide));
}

void AccountForm::showReplyError(const base::Value& reply) {
    const std::string message = reply.stringValue("display_message");
    AlertErrorObj::alertErrorInfo(message);
}
