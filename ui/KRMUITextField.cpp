/*
 * Builds a login-style input field: a background image over the whole bounds, a 25-point icon at
 * the left, an inner text field beside it and a clear button that starts fully transparent. create
 * builds the subviews, makes this view the inner field's delegate and wires the clear button
 * through a weak pointer. The editing callbacks show the clear button while there is text and hide
 * it when the field is or becomes empty, then pass each call on to delegate_. setIcon and
 * layoutSubviews place the field next to the icon or near the left edge.
 */
#include "ui/KRMUITextField.h"

#include "uikit/Font.h"

std::shared_ptr<KRMUITextField> KRMUITextField::create(uikit::Rect frame) {
    auto v = std::make_shared<KRMUITextField>(Token{}, frame);
    v->addSubviews();
    // Setting the delegate needs a shared pointer to this view, which is why building goes through
    // create.
    v->textField_->setDelegate(v);
    std::weak_ptr<KRMUITextField> weak = v;
    v->clearButton_->addAction(
        [weak](uikit::Control&) {
            if (auto self = weak.lock()) self->clearButtonClickHandler();
        },
        uikit::ControlEvent::TouchUpInside);
    return v;
}

void KRMUITextField::addSubviews() {
    const double W = bounds().width(), H = bounds().height();
    backgroundImageView_ = std::make_shared<uikit::ImageView>(uikit::Image::named("Login_InputBack.png"));
    backgroundImageView_->setFrame(bounds());
    backgroundImageView_->setUserInteractionEnabled(true);
    addSubview(backgroundImageView_);

    iconImageView_ = std::make_shared<uikit::ImageView>(uikit::Image::named("Login_mailIcon.png"));
    iconImageView_->setFrame({5, (H - 25) / 2, 25, 25});
    addSubview(iconImageView_);

    // A text field that is already set is kept and not rebuilt or restyled.
    if (!textField_) {
        // The icon ends at x 30, so the field starts at 34 and is W - 40 wide.
        const double x = iconImageView_->frame().maxX() + 4;
        textField_ = std::make_shared<uikit::TextField>(uikit::Rect{x, (H - 16) / 2, W - x - 6, 16});
        textField_->setBackgroundColor(uikit::Color::clearColor());
        textField_->setKeyboardType(uikit::KeyboardType::EmailAddress);
        textField_->setReturnKeyType(uikit::ReturnKeyType::Next);
        textField_->setTextColor(uikit::Color::whiteColor());
        textField_->setFont(uikit::Font::systemFont(12));
        addSubview(textField_);
    }

    clearButton_ = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
    clearButton_->setAlpha(0);
    // The button's right edge lines up with the field's right edge, so it overlaps the end of the
    // field.
    clearButton_->setFrame({textField_->frame().maxX() - 20, (H - 20) / 2, 20, 21});
    clearButton_->setImage(uikit::Image::named("UITextfield_Clear_Button.png"), uikit::ControlState::Normal);
    clearButton_->setImage(uikit::Image::named("UITextfield_Clear_Button_Sel.png"), uikit::ControlState::Highlighted);
    addSubview(clearButton_);
}

void KRMUITextField::placeField(bool besideIcon) {
    const double W = bounds().width(), H = bounds().height();
    uikit::Rect f = textField_->frame();
    if (besideIcon) {
        const double x = iconImageView_->frame().maxX() + 4;
        textField_->setFrame({x, (H - 16) / 2, W - x - 6, f.height()});
    } else {
        // Without an icon the field starts at x 6 and keeps its current y, without being centered
        // again.
        textField_->setFrame({6, f.y(), W - 8, f.height()});
    }
}

void KRMUITextField::layoutSubviews() {
    uikit::View::layoutSubviews();
    // icon_ starts empty, so until setIcon gives an image the built-in mail icon stays hidden and
    // the field sits at the left.
    if (!icon_) {
        iconImageView_->setHidden(true);
        placeField(false);
    }
}

void KRMUITextField::setBackgroundImage(std::shared_ptr<uikit::Image> image) {
    // Passing the same pointer again changes nothing.
    if (image == backgroundImage_) return;
    backgroundImage_ = std::move(image);
    backgroundImageView_->setImage(backgroundImage_);
}

void KRMUITextField::setIcon(std::shared_ptr<uikit::Image> image) {
    if (image == icon_) return;
    icon_ = std::move(image);
    iconImageView_->setImage(icon_);
    // setIcon with no image hides the icon view and moves the field to the left.
    iconImageView_->setHidden(!icon_);
    placeField(icon_ != nullptr);
}

void KRMUITextField::setClearImage(std::shared_ptr<uikit::Image> image) {
    if (image == clearImage_) return;
    clearImage_ = std::move(image);
    clearButton_->setImage(clearImage_, uikit::ControlState::Normal);
}

void KRMUITextField::setClearImageSel(std::shared_ptr<uikit::Image> image) {
    if (image == clearImageSel_) return;
    clearImageSel_ = std::move(image);
    clearButton_->setImage(clearImageSel_, uikit::ControlState::Highlighted);
}

void KRMUITextField::setEnabled(bool enabled) {
    // textField_ is checked but clearButton_ is not, so this must be called after create has built
    // the button.
    enabled_ = enabled;
    if (textField_) textField_->setEnabled(enabled);
    clearButton_->setEnabled(enabled);
}

void KRMUITextField::clearButtonClickHandler() {
    // Keeps this view alive while the delegate runs.
    auto keep = selfAs<KRMUITextField>();
    clearButton_->setAlpha(0);
    textField_->setText("");
    // The field is already empty when the delegate hears of the clear.
    if (auto d = delegate_.lock()) d->clearButtonTouches();
}

bool KRMUITextField::textFieldShouldBeginEditing(uikit::TextField& field) {
    // With no delegate, editing may always begin.
    auto d = delegate_.lock();
    return d ? d->textFieldShouldBeginEditing(field) : true;
}

void KRMUITextField::textFieldDidBeginEditing(uikit::TextField& field) {
    if (!field.text().empty()) clearButton_->setAlpha(1);
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(field);
}

void KRMUITextField::textFieldDidEndEditing(uikit::TextField& field) {
    if (field.text().empty()) clearButton_->setAlpha(0);
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(field);
}

bool KRMUITextField::shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                                            const std::string& replacement) {
    // Both lengths are in UTF-16 units, the unit the range uses: for "ab", the range {0, 2} with
    // an empty replacement empties the field and makes the button transparent, and any other
    // change makes it opaque.
    const size_t oldLength = uikit::utf16Length(field.text());
    const size_t inserted = uikit::utf16Length(replacement);
    // The change empties the field when it removes everything and inserts nothing.
    const bool empties = range.length == oldLength && inserted == 0;
    clearButton_->setAlpha(empties ? 0 : 1);
    auto d = delegate_.lock();
    // With no delegate, every change is allowed.
    return d ? d->shouldChangeCharactersInRange(field, range, replacement) : true;
}
