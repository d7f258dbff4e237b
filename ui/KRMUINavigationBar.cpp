/*
 * Draws one image stretched over the bar's bounds; install makes this class the default bar
 * factory.
 */
#include "ui/KRMUINavigationBar.h"

void KRMUINavigationBar::drawRect(uikit::DrawContext& ctx, const uikit::Rect&) {
    ctx.drawImage(uikit::Image::named("titleView.png"), {0, 0, bounds().width(), bounds().height()});
}

void KRMUINavigationBar::install() {
    uikit::NavigationBar::setDefaultFactory([] { return std::make_shared<KRMUINavigationBar>(); });
}
