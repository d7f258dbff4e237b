#pragma once
// The navigation bar of every navigation stack: one image over its whole area.

#include "uikit/NavigationBar.h"

class KRMUINavigationBar : public uikit::NavigationBar {
public:
    using uikit::NavigationBar::NavigationBar;
    // Makes this the bar class of every navigation controller made from now on.
    static void install();
    void drawRect(uikit::DrawContext& ctx, const uikit::Rect& rect) override;
    std::string className() const override { return "KRMUINavigationBar"; }
};
