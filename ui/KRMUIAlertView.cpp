/*
 * Replaces a platform alert's own content with an image panel built on its first layout pass.
 * layoutSubviews picks the dialog builder for types 2 to 4 and the toast builder for any other
 * type, then removes every subview tagged below 1000, so every added view carries a tag from 1001
 * up. Toasts schedule hide after hideTimeInterval_ seconds, while dialog buttons go through
 * onButtonPress, which tells the delegate the field's text and then dismisses. Scheduled callbacks
 * and button actions capture weak pointers, so they do nothing once the view is gone.
 */
#include "ui/KRMUIAlertView.h"

#include "core/WriteRequest.h"
#include "uikit/Label.h"

namespace {
// One 12 pt system font for every toast label, dialog label and the input field, built on the
// first call and reused after.
const uikit::Font& toastFont() {
    static const uikit::Font f = uikit::Font::systemFont(12);
    return f;
}
// These tags, and 1004 to 1007 below, are all at least 1000, so layoutSubviews' sweep of tags
// under 1000 keeps them.
constexpr int kBackgroundTag = 1001;
constexpr int kIconTag = 1002;
constexpr int kLabelTag = 1003;
}  // namespace

KRMUIAlertView::KRMUIAlertView() : hideTimeInterval_(0.8) {}

KRMUIAlertView::KRMUIAlertView(uikit::Point point) : point_(point), hideTimeInterval_(0.8) {}

void KRMUIAlertView::layoutSubviews() {
    uikit::AlertView::layoutSubviews();
    // The panel is built and its hiding scheduled once, not on every layout pass.
    if (built_) return;
    built_ = true;
    // Only 2, 3 and 4 build a dialog; 0, 1 and any other value, negative ones included, build a
    // toast.
    if (type_ >= 2 && type_ <= 4) buildDialog();
    else buildToast();
    // Throw away the platform alert's own content.
    auto subs = subviews();
    for (auto& v : subs)
        if (v->tag() < 1000) v->removeFromSuperview();
}

void KRMUIAlertView::buildToast() {
    // Only the width of this measure is used, for the label, whose height stays 20.
    const uikit::Size size = toastFont().sizeOfText(title(), uikit::Size{1000, 1000}, uikit::LineBreakMode::WordWrap);
    uikit::Rect backFrame, iconFrame;
    std::string backName, iconName;
    if (type_ == 0) {
        // A type 0 toast left at the default point moves to (30, 10), the spot the error toast
        // always uses; any other point places the 235 by 39 panel, with its icon 202 right and 5
        // down.
        if (point_.x == 0 && point_.y == 0) point_ = {30, 10};
        backName = "AlertTipBackground";
        iconName = "AlertTipIcon";
        backFrame = {point_.x, point_.y, 235, 39};
        iconFrame = {point_.x + 202, point_.y + 5, 27, 27};
    } else {
        backName = "AlertErrorBackground";
        iconName = "AlertErrorIcon";
        backFrame = {30, 10, 235, 72};
        iconFrame = {220, 33, 25, 25};
    }
    auto back = std::make_shared<uikit::ImageView>(uikit::Image::named(backName + ".png"));
    back->setFrame(backFrame);
    back->setTag(kBackgroundTag);
    addSubview(back);
    // This replaces any icon given through setIcon before the first layout.
    icon_ = std::make_shared<uikit::ImageView>(uikit::Image::named(iconName + ".png"));
    icon_->setFrame(iconFrame);
    icon_->setTag(kIconTag);
    addSubview(icon_);

    auto label = std::make_shared<uikit::Label>(uikit::Rect{0, 0, size.width, 20});
    label->setText(title());
    label->setFont(toastFont());
    label->setTextColor(uikit::Color::withWhite(1, 1));
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setTag(kLabelTag);
    // With titleX_ at 0 the label sits 5 left of the panel's center: a panel at (30, 10) has
    // center (147.5, 29.5), so the label is centered at (142.5, 29.5).
    label->setCenter({titleX_ != 0 ? titleX_ : back->center().x - 5, back->center().y});
    addSubview(label);

    std::weak_ptr<KRMUIAlertView> weak = selfAs<KRMUIAlertView>();
    // The delay counts from the first layout, not from show.
    scheduled_.after(hideTimeInterval_, [weak] {
        if (auto self = weak.lock()) self->hide();
    });
}

void KRMUIAlertView::buildDialog() {
    auto back = std::make_shared<uikit::ImageView>(uikit::Image::named("AlertBack.png"));
    back->setTag(kBackgroundTag);
    back->sizeToFit();
    // 142 is half the 284-point width that show gives dialogs.
    back->setCenter({142, 40});
    addSubview(back);

    auto label = std::make_shared<uikit::Label>(uikit::Rect{15, -15, 254, 20});
    label->setText(title());
    label->setFont(toastFont());
    label->setTextColor(uikit::Color::withWhite(1, 1));
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setTag(kLabelTag);
    addSubview(label);

    std::weak_ptr<KRMUIAlertView> weak = selfAs<KRMUIAlertView>();
    if (type_ == 2) {
        auto inputBack = std::make_shared<uikit::ImageView>(uikit::Image::named("AlertInput.png"));
        inputBack->setFrame({32, 28, 220, 31});
        inputBack->setTag(1004);
        addSubview(inputBack);
        inputTextField_ = std::make_shared<uikit::TextField>(uikit::Rect{40, 33, 204, 21});
        inputTextField_->setPlaceholder("请输入澜单名称");
        // Only text set before the first layout reaches the field.
        inputTextField_->setText(originalInputText_);
        inputTextField_->setFont(toastFont());
        inputTextField_->setTag(1005);
        addSubview(inputTextField_);
    } else {
        auto errorIcon = std::make_shared<uikit::ImageView>(uikit::Image::named("AlertErrorIcon.png"));
        // An iconX_ of 0 means the default x of 15.
        errorIcon->setFrame({iconX_ != 0 ? iconX_ : 15, 30, 25, 25});
        errorIcon->setTag(kIconTag);
        icon_ = errorIcon;
        addSubview(errorIcon);
    }
    okButton_ = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
    // inputType_ 1 picks the delete images, any other value the confirm ones; the highlighted
    // image adds the _Sel suffix.
    const std::string sure = inputType_ == 1 ? "AlertDelete" : "AlertSure";
    okButton_->setBackgroundImage(uikit::Image::named(sure + ".png"), uikit::ControlState::Normal);
    okButton_->setBackgroundImage(uikit::Image::named(sure + "_Sel.png"), uikit::ControlState::Highlighted);
    okButton_->setFrame({0, 0, 90, 35});
    // Type 4 has only this button, centered at x 142; types 2 and 3 put it at 196 and the cancel
    // button at 92.
    okButton_->setCenter(type_ == 4 ? uikit::Point{142, 80} : uikit::Point{196, 82});
    okButton_->setTag(1006);
    // The OK button reports index 1 and the cancel button index 0.
    okButton_->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->onButtonPress(1); },
                         uikit::ControlEvent::TouchUpInside);
    addSubview(okButton_);
    if (type_ == 2 || type_ == 3) {
        auto cancel = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
        cancel->setBackgroundImage(uikit::Image::named("AlertCancel.png"), uikit::ControlState::Normal);
        cancel->setBackgroundImage(uikit::Image::named("AlertCancel_Sel.png"), uikit::ControlState::Highlighted);
        cancel->setFrame({0, 0, 90, 35});
        cancel->setCenter({92, 82});
        cancel->setTag(1007);
        cancel->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->onButtonPress(0); },
                          uikit::ControlEvent::TouchUpInside);
        addSubview(cancel);
    }
}

void KRMUIAlertView::onButtonPress(int index) {
    // Types 3 and 4 have no field, so their delegate gets an empty string.
    const std::string input = inputTextField_ ? inputTextField_->text() : std::string();
    // The held pointer keeps the view alive if the delegate drops its last reference during the
    // callback.
    auto self = selfAs<KRMUIAlertView>();
    if (auto d = alertViewDelegate_.lock()) d->alertViewClickedButtonAtIndex(*this, index, input);
    self->dismissWithClickedButtonIndex(index, true);
}

// Dismisses with index 0, the cancel index, without calling the delegate.
void KRMUIAlertView::hide() { dismissWithClickedButtonIndex(0, true); }

void KRMUIAlertView::showTip(const std::string& title) {
    auto tip = std::make_shared<KRMUIAlertView>();
    tip->setType(0);
    tip->setTitle(title);
    tip->show();
}

void KRMUIAlertView::show() {
    if (WriteRequest::formerLoginsOutcome()) return;  // nothing of a former login's write is told
    uikit::AlertView::show();
    if (type_ >= 2 && type_ <= 4) {
        // The dialog panel reaches below the platform alert's own text: make room for its buttons.
        const uikit::Point c = center();
        // Centers a 284 by 110 frame on the current center: x runs from c.x - 142 and y from c.y -
        // 55.
        setFrame({c.x - 142, c.y - 55, 284, 110});
    }
    if (type_ == 2) {
        std::weak_ptr<KRMUIAlertView> weak = selfAs<KRMUIAlertView>();
        // This delay is fixed at 0.8 seconds and does not follow hideTimeInterval_.
        scheduled_.after(0.8, [weak] {
            if (auto self = weak.lock())
                if (self->inputTextField_) self->inputTextField_->becomeFirstResponder();
        });
    }
}
