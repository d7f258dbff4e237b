/*
 * Builds an input bar in code: a text field as wide as the bar less 50 points and a 20 by 21 clear
 * button 35 points from the right edge, both centered vertically. create wires the button through
 * a weak pointer, so the action does not keep the bar alive, and then applies awakeFromNib's
 * styling.
 */
#include "ui/KRMUIInputView.h"

std::shared_ptr<KRMUIInputView> KRMUIInputView::create(uikit::Rect frame) {
    auto v = std::make_shared<KRMUIInputView>(Token{}, frame);
    const double W = frame.width(), H = frame.height();
    // For a 300 by 40 frame the field is (10, 10, 250, 20) and the button's origin is (265, 9.5).
    v->fieldText_ = std::make_shared<uikit::TextField>(uikit::Rect{10, (H - 20) / 2, W - 50, 20});
    v->addSubview(v->fieldText_);
    v->cacelBtn_ = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
    v->cacelBtn_->setFrame({W - 35, (H - 21) / 2, 20, 21});
    v->cacelBtn_->setImage(uikit::Image::named("UITextfield_Clear_Button"), uikit::ControlState::Normal);
    std::weak_ptr<KRMUIInputView> weak = v;
    v->cacelBtn_->addAction(
        [weak](uikit::Control& sender) {
            if (auto self = weak.lock()) self->clickCancelBtn(static_cast<uikit::Button&>(sender));
        },
        uikit::ControlEvent::TouchUpInside);
    v->addSubview(v->cacelBtn_);
    v->awakeFromNib();
    return v;
}

void KRMUIInputView::awakeFromNib() {
    fieldText_->setBackgroundColor(uikit::Color::clearColor());
    fieldText_->setTextColor(uikit::Color::withWhite(1.0, 1));
    fieldText_->setReturnKeyType(uikit::ReturnKeyType::Done);
}

void KRMUIInputView::clickCancelBtn(uikit::Button&) {
    if (fieldText_->text().empty()) return;
    fieldText_->setText("");
    cacelBtn_->setHidden(true);
}
