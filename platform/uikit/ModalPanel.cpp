/*
 * Builds the panel's three parts in the constructor but adds them as subviews only once the panel
 * joins a tree or is laid out. The look setters keep the rounded rectangle's layer and both
 * backgrounds in step with the stored values. show and hide fade the alpha, coordinated by the
 * showing_, shown_ and hiding_ flags. A later call clears the earlier one's flag so that the
 * earlier completion returns without reporting.
 */
#include "uikit/ModalPanel.h"

namespace uikit {

ModalPanel::ModalPanel(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::blackColor().withAlpha(0.5));
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);

    // The parts start with empty frames; layoutSubviews gives them their frames.
    roundedRect_ = std::make_shared<View>(Rect{});
    roundedRect_->setBackgroundColor(contentColor_);
    roundedRect_->layer().cornerRadius = cornerRadius_;
    roundedRect_->layer().borderWidth = borderWidth_;
    roundedRect_->layer().borderColor = borderColor_;
    roundedRect_->setClipsToBounds(true);

    contentView_ = std::make_shared<View>(Rect{});
    contentView_->setBackgroundColor(contentColor_);

    closeButton_ = Button::buttonWithType(ButtonType::Custom);
    closeButton_->setTitle("×");
    // The button's action captures a raw pointer, so the panel's own subview holds no shared
    // reference back to the panel.
    View* self = this;
    closeButton_->addAction(
        [self](Control&) { static_cast<ModalPanel*>(self)->hide(); }, ControlEvent::TouchUpInside);
}

void ModalPanel::attachParts() {
    // The parts count as attached when the rounded rectangle's superview is this panel, so
    // repeated calls add nothing twice.
    if (roundedRect_->superview().get() == this) return;
    addSubview(roundedRect_);
    addSubview(contentView_);
    addSubview(closeButton_);
    setNeedsLayout();
}

void ModalPanel::didMoveToSuperview() {
    View::didMoveToSuperview();
    if (superview()) attachParts();
}

void ModalPanel::setBorderWidth(double w) {
    borderWidth_ = w;
    // The border width also enters contentViewFrame's inset, hence the relayout. Border colour and
    // corner radius only change the layer.
    roundedRect_->layer().borderWidth = w;
    setNeedsLayout();
}

void ModalPanel::setBorderColor(const Color& c) {
    borderColor_ = c;
    roundedRect_->layer().borderColor = c;
}

void ModalPanel::setCornerRadius(double r) {
    cornerRadius_ = r;
    roundedRect_->layer().cornerRadius = r;
}

void ModalPanel::setContentColor(const Color& c) {
    contentColor_ = c;
    roundedRect_->setBackgroundColor(c);
    contentView_->setBackgroundColor(c);
}

bool ModalPanel::closeButtonHidden() const { return closeButton_->hidden(); }

void ModalPanel::setCloseButtonHidden(bool hidden) { closeButton_->setHidden(hidden); }

Rect ModalPanel::roundedRectFrame() const { return bounds().insetBy(outerMargin_, outerMargin_); }

Rect ModalPanel::contentViewFrame() const {
    // For example, with bounds 320×480, outer margin 20, inner margin 10 and border 1.5, the
    // rounded rect is (20,20,280,440) and the content view is (31.5,31.5,257,417).
    const double inset = innerMargin_ + borderWidth_;
    return roundedRectFrame().insetBy(inset, inset);
}

void ModalPanel::layoutSubviews() {
    View::layoutSubviews();
    // Adds the parts if layout runs before didMoveToSuperview has attached them.
    attachParts();
    const Rect rounded = roundedRectFrame();
    roundedRect_->setFrame(rounded);
    contentView_->setFrame(contentViewFrame());
    // The button's centre on the rounded rectangle's corner, over everything.
    closeButton_->setFrame({rounded.x() - kCloseButtonSize / 2, rounded.y() - kCloseButtonSize / 2, kCloseButtonSize,
                            kCloseButtonSize});
    // Raised on every layout so the button stays above views added to the panel later.
    bringSubviewToFront(closeButton_);
}

void ModalPanel::show() {
    // Show does nothing while already showing or shown. A show during a fade-out is allowed, and
    // clearing hiding_ makes that hide's completion return early.
    if (showing_ || shown_) return;
    showing_ = true;
    hiding_ = false;
    layoutIfNeeded();
    setAlpha(0);
    // The animation block holds the panel strongly. The completion holds it only weakly and stops
    // if the panel is gone.
    auto keep = std::static_pointer_cast<ModalPanel>(shared_from_this());
    std::weak_ptr<ModalPanel> weak = keep;
    View::animate(kShowDuration, [keep] { keep->setAlpha(1); },
                  [weak](bool finished) {
                      auto self = weak.lock();
                      if (!self || !self->showing_) return;
                      self->showing_ = false;
                      // An interrupted fade, or a hide started in the meantime, ends the show
                      // without setting shown_ or reporting.
                      if (!finished || self->hiding_) return;
                      self->shown_ = true;
                      if (auto d = self->delegate()) d->didShowModalPanel(*self);
                  });
}

void ModalPanel::hide() {
    if (hiding_) return;
    hiding_ = true;
    showing_ = false;
    // Cleared at once, so isShown is false for the whole fade-out.
    shown_ = false;
    auto keep = std::static_pointer_cast<ModalPanel>(shared_from_this());
    // The completion keeps the panel alive, so the delegate receives a live panel even after
    // removeFromSuperview drops the tree's reference.
    View::animate(kHideDuration, [keep] { keep->setAlpha(0); },
                  [keep](bool) {
                      // A show begun during the fade-out cleared hiding_, so the panel is neither
                      // removed nor reported closed.
                      if (!keep->hiding_) return;
                      keep->hiding_ = false;
                      keep->removeFromSuperview();
                      if (auto d = keep->delegate()) d->didCloseModalPanel(*keep);
                  });
}

}  // namespace uikit
