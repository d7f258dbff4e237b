#include "account/AccountForm.h"

#include "ui/AlertErrorObj.h"
#include "ui/AlertInputRules.h"
#include "ui/KRMUIButton.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/Screen.h"

namespace {

bool isBlank(char32_t c) {
    switch (c) {
        case 0x20: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// The code point starting at byte i (U+FFFD for a broken sequence) and its byte count.
char32_t decodeAt(const std::string& s, size_t i, size_t& bytes) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        bytes = 1;
        return 0xFFFD;
    }
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    bytes = n;
    return c;
}

}  // namespace

std::string AccountForm::trimmed(const std::string& text) {
    size_t begin = 0, bytes = 0;
    while (begin < text.size() && isBlank(decodeAt(text, begin, bytes))) begin += bytes;
    size_t end = begin;  // one past the last character that is not blank
    for (size_t i = begin; i < text.size(); i += bytes) {
        if (!isBlank(decodeAt(text, i, bytes))) end = i + bytes;
    }
    return text.substr(begin, end - begin);
}

size_t AccountForm::length(const std::string& text) { return alert_input::length(text); }

std::shared_ptr<uikit::Label> AccountForm::caption(const std::string& text, uikit::Rect frame) {
    auto label = std::make_shared<uikit::Label>(frame);
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setFont(uikit::Font::systemFont(14));
    label->setTextColor(uikit::Color::whiteColor());
    label->setShadowColor(uikit::Color::blackColor());
    label->setShadowOffset({0, 1});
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
    button->setImage(uikit::Image::named(image + "_Sel"), uikit::ControlState::Highlighted);
    button->addAction([action](uikit::Control&) { action(); }, uikit::ControlEvent::TouchUpInside);
    return button;
}

void AccountForm::setTitleImage(uikit::ViewController& screen, const std::string& image) {
    auto title = std::make_shared<uikit::ImageView>(uikit::Image::named(image));
    title->sizeToFit();
    screen.navigationItem()->setTitleView(title);
    if (auto nav = screen.navigationController()) nav->view()->setBackgroundColor(uikit::Color::blackColor());
}

namespace {

// Where the area under the navigation bar begins in the view's superview.
double contentTop(uikit::ViewController& screen) {
    auto nav = screen.navigationController();
    if (!nav || nav->navigationBarHidden()) return 0;
    return nav->navigationBar()->frame().maxY();
}

void moveCentre(uikit::ViewController& screen, double centerY, double duration) {
    auto view = screen.view();
    const double x = view->center().x;
    const double y = contentTop(screen) + centerY;
    uikit::View::animate(duration, [view, x, y] { view->setCenter({x, y}); });
}

}  // namespace

void AccountForm::moveViewUp(uikit::ViewController& screen, double centerY) { moveCentre(screen, centerY, 0.5); }

void AccountForm::moveViewBack(uikit::ViewController& screen, const base::Notification& keyboardWillHide) {
    moveCentre(screen, uikit::Screen::mainScreen().applicationFrame().height() / 2 - 22,
               alert_input::keyboardAnimationDuration(keyboardWillHide));
}

void AccountForm::showReplyError(const base::Value& reply) {
    const std::string message = reply.stringValue("display_message");
    AlertErrorObj::alertErrorInfo(message.empty() ? std::nullopt : std::optional<std::string>(message));
}
