/*
 * Builds a toast panel from tagged subviews whose look depends on the type: 0 gives a tip, any
 * other value an error. setTitle rebuilds the parts at alpha 0, show fades them in over 0.5 s and
 * schedules hide on the tip's own scheduler, and hide fades them out again. Static helpers centre
 * a new tip in a host view or remove every tip from one.
 */
#include "ui/KRMUITipView.h"

#include "core/WriteRequest.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"

namespace {
// Distinct tags let a rebuild find and remove the previous panel's parts.
constexpr int kBackgroundTag = 1;
constexpr int kIconTag = 2;
constexpr int kLabelTag = 3;
}  // namespace

KRMUITipView::KRMUITipView(uikit::Point centerPoint) : uikit::View(uikit::Rect{0, 0, 0, 0}), point_(centerPoint) {}

KRMUITipView::KRMUITipView(uikit::Rect frame) : uikit::View(frame) {}

void KRMUITipView::setTitle(const std::string& title) {
    // An identical title keeps the panel already built; hasTitle_ makes even a first empty title
    // build one.
    if (hasTitle_ && title == title_) return;
    hasTitle_ = true;
    title_ = title;
    addsubviews();
}

void KRMUITipView::addsubviews() {
    // A new title replaces the panel instead of stacking a second one on it.
    for (int tag : {kBackgroundTag, kIconTag, kLabelTag})
        while (auto old = viewWithTag(tag)) {
            // If the tip itself carries the tag, viewWithTag answers the tip; removing it would
            // detach the whole tip, and the loop would keep finding it.
            if (old.get() == this) break;
            old->removeFromSuperview();
        }

    const uikit::Font font = uikit::Font::systemFont(12);
    // Measured within 1000 by 1000; the label takes the measured width but a fixed height of 20.
    const uikit::Size size = font.sizeOfText(title_, uikit::Size{1000, 1000}, uikit::LineBreakMode::WordWrap);
    const bool tip = type_ == 0;

    auto back = std::make_shared<uikit::ImageView>(
        uikit::Image::named(tip ? "AlertTipBackground.png" : "AlertErrorBackground.png"));
    back->setFrame({0, 0, 235, tip ? 39.0 : 72.0});
    back->setTag(kBackgroundTag);
    auto icon = std::make_shared<uikit::ImageView>(uikit::Image::named(tip ? "AlertTipIcon.png" : "AlertErrorIcon.png"));
    icon->setFrame(tip ? uikit::Rect{0, 0, 27, 27} : uikit::Rect{0, 0, 25, 25});
    icon->setTag(kIconTag);
    auto label = std::make_shared<uikit::Label>(uikit::Rect{0, 0, size.width, 20});
    label->setText(title_);
    label->setTextColor(uikit::Color::withWhite(1, 1));
    label->setFont(font);
    label->setShadowColor(uikit::Color::blackColor());
    label->setShadowOffset({0, 1});
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setTag(kLabelTag);
    addSubview(back);
    addSubview(icon);
    addSubview(label);

    back->setCenter(point_);
    // Parts are centred on point_: a tip at (100, 50) puts its icon at (197, 49) and its label at
    // (100, 50); an error puts them at (190, 50) and (98, 50).
    icon->setCenter(tip ? uikit::Point{point_.x + 97, point_.y - 1} : uikit::Point{point_.x + 90, point_.y});
    label->setCenter({tip ? point_.x : point_.x - 2, back->center().y});
    setAlpha(0);
}

void KRMUITipView::showCentredIn(uikit::View& host, int type, const std::string& title) {
    const uikit::Size size = host.frame().size;
    // The tip's own frame is empty at the origin, so its parts land in host coordinates; a 320 by
    // 44 host gives the point (160, 22).
    auto tip = std::make_shared<KRMUITipView>(uikit::Point{size.width / 2, size.height / 2});
    tip->setType(type);
    tip->setTitle(title);
    host.addSubview(tip);
    tip->show();
}

void KRMUITipView::removeAllFrom(uikit::View& host) {
    const auto subviews = host.subviews();  // a copy: removing changes the host's list
    for (const auto& view : subviews)
        if (std::dynamic_pointer_cast<KRMUITipView>(view)) view->removeFromSuperview();
}

void KRMUITipView::show() {
    if (WriteRequest::formerLoginsOutcome()) {
        removeFromSuperview();  // nothing of a former login's write is told
        return;
    }
    auto self = selfAs<KRMUITipView>();
    uikit::View::animate(0.5, 0, uikit::AnimationOption::None, [self] { self->setAlpha(1); }, nullptr);
    std::weak_ptr<KRMUITipView> weak = self;
    // Cancelling first makes a repeated show restart the countdown instead of letting an earlier
    // hide cut it short; the weak capture lets a removed tip go.
    scheduled_.cancel("hide");
    scheduled_.after(hideTimeInterval_, [weak] {
        if (auto s = weak.lock()) s->hide();
    }, "hide");
}

void KRMUITipView::hide() {
    auto self = selfAs<KRMUITipView>();
    uikit::View::animate(0.5, 0, uikit::AnimationOption::None, [self] { self->setAlpha(0); }, nullptr);
}
