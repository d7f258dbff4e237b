/*
 * Draws one badge inside its own view. setBadgeText picks the number or word kind from the text,
 * makes that kind's image view the first time it is needed, moves the single shared label into it
 * and sets the label's frame and text. show and hide fade whichever kind is current. Switching
 * kind sets the previous image's alpha to 0, so the old kind does not stay visible.
 */
#include "account/BadgeView.h"

#include "base/Value.h"

namespace {
constexpr double kFadeSeconds = 0.3;

std::shared_ptr<uikit::ImageView> makeImageView(const char* image, const uikit::Rect& frame) {
    auto view = std::make_shared<uikit::ImageView>(frame);
    view->setImage(uikit::Image::named(image));
    view->setAlpha(0);
    return view;
}
}  // namespace

BadgeView::BadgeView(const uikit::Rect& frame) : uikit::View(frame) {}

void BadgeView::setBadgeText(const std::optional<std::string>& text) {
    if (!text) return;
    // "3" makes a number badge; "0", "-2" or "new" make a word badge.
    const bool number = base::Value(*text).intValue() > 0;
    // Taken before isNumberBadge changes, so it is the image of the kind shown until now.
    const auto previous = currentView();
    isNumberBadge = number;
    if (!label) {
        label = std::make_shared<uikit::Label>();
        label->setFont(uikit::Font::systemFont(10));
        label->setTextColor(uikit::Color::whiteColor());
        label->setBackgroundColor(uikit::Color::clearColor());
        label->setTextAlignment(uikit::TextAlignment::Center);
    }
    auto& view = number ? badgeNumberView : badgeStringView;
    if (!view) {
        view = number ? makeImageView("Badge_Num", {0, 0, 23, 22}) : makeImageView("Badge_New", {0, 0, 34, 22});
        addSubview(view);
    }
    // The one label goes with the kind shown, and a badge that changes kind
    // leaves no image of the other kind behind it.
    if (previous && previous != view) previous->setAlpha(0);
    if (label->superview().get() != view.get()) view->addSubview(label);
    label->setFrame(number ? uikit::Rect{3, 5, 16, 10} : uikit::Rect{5, 5, 24, 10});
    label->setText(*text);
}

std::shared_ptr<uikit::ImageView> BadgeView::currentView() const {
    return isNumberBadge ? badgeNumberView : badgeStringView;
}

// Nothing happens until the first setBadgeText has made the current kind's image.
void BadgeView::fadeTo(double alpha, bool animated) {
    auto view = currentView();
    if (!view) return;
    if (!animated) {
        view->setAlpha(alpha);
        return;
    }
    uikit::View::animate(kFadeSeconds, 0, uikit::AnimationOption::AllowUserInteraction,
                         [view, alpha] { view->setAlpha(alpha); });
}

void BadgeView::show(bool animated) { fadeTo(1, animated); }

void BadgeView::hide(bool animated) { fadeTo(0, animated); }
