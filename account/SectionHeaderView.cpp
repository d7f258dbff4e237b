/*
 * Builds a help header as a stack of subviews: a full-width background image, a title label, and a
 * disclosure button whose selected state marks the question as open. A tap on the button and a tap
 * anywhere on the header both reach toggleOpen. Each toggle flips the button and tells the weakly
 * held delegate the section number and its new state. The handlers hold the header only weakly,
 * because a handler that held it strongly would keep alive the header that owns its button and
 * recognizer.
 */
#include "account/SectionHeaderView.h"

#include "uikit/GestureRecognizer.h"

std::shared_ptr<SectionHeaderView> SectionHeaderView::create(uikit::Rect frame, const std::string& title, int section,
                                                             std::weak_ptr<SectionHeaderViewDelegate> delegate) {
    // The Token type is private, so only create can construct a header. build runs after
    // make_shared, so the weak self it hands to the handlers has a shared owner to refer to.
    auto header = std::make_shared<SectionHeaderView>(Token{}, frame);
    header->section_ = section;
    header->delegate_ = std::move(delegate);
    header->build(title);
    return header;
}

void SectionHeaderView::build(const std::string& title) {
    const double width = bounds().width();
    auto background = std::make_shared<uikit::ImageView>(uikit::Image::named("Help_Head_Background"));
    background->setFrame({0, 0, width, kHeight});
    addSubview(background);

    // The label spans x 15 to 280, ending where the 35-point button begins, whatever width the
    // frame has.
    titleLabel_ = std::make_shared<uikit::Label>(uikit::Rect{15, 0, 265, kHeight});
    titleLabel_->setText(title);
    titleLabel_->setFont(uikit::Font::systemFont(14));
    titleLabel_->setBackgroundColor(uikit::Color::clearColor());
    addSubview(titleLabel_);

    std::weak_ptr<SectionHeaderView> weakSelf = selfAs<SectionHeaderView>();
    disclosureButton_ = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
    disclosureButton_->setFrame({280, 5, 35, 35});
    disclosureButton_->setImage(uikit::Image::named("Help_Bottom"), uikit::ControlState::Normal);
    disclosureButton_->setImage(uikit::Image::named("Help_Top"), uikit::ControlState::Selected);
    disclosureButton_->addTarget(weakSelf, [weakSelf](uikit::Control&) {
        if (auto self = weakSelf.lock()) self->toggleOpen();
    }, uikit::ControlEvent::TouchUpInside);
    addSubview(disclosureButton_);

    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    tap->addTarget(weakSelf, [weakSelf](uikit::GestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->toggleOpen();
    });
    addGestureRecognizer(tap);
}

void SectionHeaderView::toggleOpen() { toggleOpenWithUserAction(true); }

void SectionHeaderView::toggleOpenWithUserAction(bool userAction) {
    // The flip happens before the userAction check, so a call from code still keeps the button's
    // state in step with the open state while telling nobody. After the flip, selected means open.
    disclosureButton_->setSelected(!disclosureButton_->isSelected());
    if (!userAction) return;
    auto delegate = delegate_.lock();
    // When the delegate is gone, the flip still happens and no one is told.
    if (!delegate) return;
    if (disclosureButton_->isSelected())
        delegate->sectionHeaderViewSectionOpened(*this, section_);
    else
        delegate->sectionHeaderViewSectionClosed(*this, section_);
}
