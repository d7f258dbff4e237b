#pragma once
// What the tests of the MV tab and the chart tab do alike on an area tab.

#include <gtest/gtest.h>

#include <string>

#include "catalogue/AreaTabViewController.h"
#include "support/Harness.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/Finger.h"
#include "uikit/ScreenReader.h"

namespace area_tab {

// A finger's tap on an area's word in the strip, then the strip's scroll to the middle.
inline void chooseArea(krmtest::Harness& harness, const AreaTabViewController& screen, const std::string& name) {
    std::shared_ptr<uikit::View> word;
    for (auto& v : uikit::ScreenReader::viewsWithText(name))
        if (v->isDescendantOf(screen.textFlowView.get())) word = v;
    ASSERT_TRUE(word) << name << " is not in the strip";
    ASSERT_TRUE(uikit::Finger::tap(word)) << name;
    harness.advance(0.5);
}

// The area code the strip rests on.
inline std::string stripArea(const AreaTabViewController& screen) {
    auto carousel = screen.textFlowView->currentiCarouse();
    return screen.areaItems[static_cast<size_t>(carousel->currentItemIndex())].stringValue("code");
}

inline bool loadingShown(const AreaTabViewController& screen) {
    auto hud = screen.loadingView();
    return hud && !hud->isHidden() && hud->alpha() > 0;
}

}  // namespace area_tab
