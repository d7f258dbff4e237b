/*
 * A progress HUD that picks its indicator by mode when isIcon is set: the custom view, the base's
 * determinate indicator, or a new spinner. Without isIcon the indicator is left untouched.
 */
#include "ui/KRMLoadingHUD.h"

#include "uikit/ActivityIndicatorView.h"

KRMLoadingHUD::KRMLoadingHUD(const std::shared_ptr<uikit::View>& view, bool isIcon)
    : ProgressHUD(view), isIcon_(isIcon) {}

std::shared_ptr<KRMLoadingHUD> KRMLoadingHUD::create(const std::shared_ptr<uikit::View>& view, bool isIcon) {
    auto hud = std::make_shared<KRMLoadingHUD>(view, isIcon);
    // build runs after make_shared, once the HUD is owned.
    hud->build();
    return hud;
}

std::shared_ptr<KRMLoadingHUD> KRMLoadingHUD::addedTo(const std::shared_ptr<uikit::View>& view, bool isIcon, int tag) {
    auto hud = create(view, isIcon);
    hud->setTag(tag);
    // A null view still yields a HUD; it just isn't added anywhere.
    if (view) view->addSubview(hud);
    return hud;
}

void KRMLoadingHUD::updateIndicators() {
    if (!isIcon_) return;  // text only
    // CustomView mode with no custom view falls through to the spinner branch.
    if (mode() == Mode::CustomView && customView()) {
        setIndicator(customView());
    } else if (mode() == Mode::Determinate) {
        ProgressHUD::updateIndicators();
    } else {
        // A new spinner is made on every update and started before it is installed.
        auto spinner = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorViewStyle::WhiteLarge);
        spinner->startAnimating();
        setIndicator(spinner);
    }
}
