#pragma once
// The action sheet on screen, as a person sees it: the last one shown that is
// still visible (null when none). Header only.

#include <memory>

#include "uikit/ActionSheet.h"
#include "uikit/ScreenReader.h"

namespace krmtest {

inline std::shared_ptr<uikit::ActionSheet> shownActionSheet() {
    std::shared_ptr<uikit::ActionSheet> shown;
    for (const auto& v : uikit::ScreenReader::viewsOfClass("UIActionSheet"))
        if (auto s = std::dynamic_pointer_cast<uikit::ActionSheet>(v); s && s->isVisible()) shown = s;
    return shown;
}

}  // namespace krmtest
